#pragma once

// What a parse needs around it: the XML platform initialised (a process-wide count, changed
// under one lock so that parses on several threads do not race), and the "C" locale for the
// calling thread only, so that numbers in skins are read with '.' without touching the
// locale of the host's other threads. Create and destroy on the same thread.

namespace Zentu::SkinEngine {

class CParseEnvironment
{
public:
  CParseEnvironment();
  ~CParseEnvironment();
  CParseEnvironment(const CParseEnvironment&) = delete;
  CParseEnvironment& operator=(const CParseEnvironment&) = delete;

  // False when the XML platform could not be initialised.
  bool IsPlatformReady() const { return m_platformReady; }

private:
  bool m_platformReady = false;
  void* m_cLocale = nullptr;
  void* m_previousLocale = nullptr;
};

} // namespace Zentu::SkinEngine
