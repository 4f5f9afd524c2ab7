#pragma once

// What a parse needs around it: the XML reader's platform entered (a process-wide count, kept by
// the reader's library under its own lock so that parses on several threads do not race), and the
// "C" locale for the calling thread only, so that numbers in skins are read with '.' without
// touching the locale of the host's other threads. Create and destroy on the same thread.
// The reader's library is opened by the first environment that needs it.

#include <string>

namespace Zentu::XmlReader {
class IReader;
}

namespace Zentu::SkinEngine {

class CParseEnvironment
{
public:
  CParseEnvironment();
  ~CParseEnvironment();
  CParseEnvironment(const CParseEnvironment&) = delete;
  CParseEnvironment& operator=(const CParseEnvironment&) = delete;

  // False when the reader's library could not be opened or its platform not be set up.
  bool IsPlatformReady() const { return m_reader != nullptr; }
  // The reader while the platform is ready, else null.
  XmlReader::IReader* GetReader() const { return m_reader; }
  // Why the platform is not ready, for the parse's log.
  std::string GetFailure() const;

private:
  XmlReader::IReader* m_reader = nullptr;
  void* m_cLocale = nullptr;
  void* m_previousLocale = nullptr;
};

// Whether the process is ending (an exit handler closed the reader): the reader refuses readings
// from now on and stops those under way, which says nothing of the files read. Any thread; false
// while the reader's library was never opened.
bool IsProcessEnding();

// The file name (or path) the reader's library is opened by, in place of its own; for tests, and
// only before the first environment of the process.
void UseXmlReaderLibrary(const char* name);

} // namespace Zentu::SkinEngine
