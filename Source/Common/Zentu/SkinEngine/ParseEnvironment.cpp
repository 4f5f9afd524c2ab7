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

} // namespace

CParseEnvironment::CParseEnvironment()
{
  {
    std::lock_guard<std::mutex> lock(PlatformLock());
    try
    {
      xercesc::XMLPlatformUtils::Initialize("en_US");
      m_platformReady = true;
    }
    catch (...)
    {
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
