#pragma once

// Sets (or, given null, unsets) an environment variable for the life of the object, then
// restores what was there.

#include <stdlib.h>

#include <string>

namespace ZentuTest {

class CEnvironmentGuard
{
public:
  CEnvironmentGuard(const char* name, const char* value) : m_name(name)
  {
    const char* old = getenv(name);
    m_hadOld = old != nullptr;
    if (m_hadOld)
      m_old = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~CEnvironmentGuard()
  {
    if (m_hadOld)
      setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      unsetenv(m_name.c_str());
  }
  CEnvironmentGuard(const CEnvironmentGuard&) = delete;
  CEnvironmentGuard& operator=(const CEnvironmentGuard&) = delete;

private:
  std::string m_name;
  std::string m_old;
  bool m_hadOld = false;
};

} // namespace ZentuTest
