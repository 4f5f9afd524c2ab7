#include "Zentu/SkinEngine/ParseEnvironment.h"

#include <locale.h>
#include <mutex>

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

namespace Zentu::SkinEngine {

namespace {

std::mutex& PlatformLock()
{
  static std::mutex lock;
  return lock;
}

// Set, under the lock, when an initialisation failed part-way (out of memory): the platform's
// count then stays raised over an incomplete state, and any later use of it would crash, so
// the process does not use it again and every parse reports the platform as not ready.
bool& PlatformBroken()
{
  static bool broken = false;
  return broken;
}

} // namespace

CParseEnvironment::CParseEnvironment()
{
  {
    std::lock_guard<std::mutex> lock(PlatformLock());
    try
    {
      if (!PlatformBroken())
      {
        xercesc::XMLPlatformUtils::Initialize("en_US");
        m_platformReady = true;
      }
    }
    catch (...)
    {
      PlatformBroken() = true;
      m_platformReady = false;
    }
  }
  locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (cLocale != static_cast<locale_t>(nullptr))
  {
    m_cLocale = cLocale;
    m_previousLocale = uselocale(cLocale);
  }
}

CParseEnvironment::~CParseEnvironment()
{
  if (m_cLocale != nullptr)
  {
    uselocale(static_cast<locale_t>(m_previousLocale));
    freelocale(static_cast<locale_t>(m_cLocale));
  }
  if (m_platformReady)
  {
    std::lock_guard<std::mutex> lock(PlatformLock());
    xercesc::XMLPlatformUtils::Terminate();
  }
}

} // namespace Zentu::SkinEngine
