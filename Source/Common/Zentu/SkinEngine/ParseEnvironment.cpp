#include "Zentu/SkinEngine/ParseEnvironment.h"

#include <locale.h>
#include <mutex>

#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PanicHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <cstddef>
#include <new>
#include <stdexcept>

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

// The library's own handler ends the process (exit -1) when its initialisation fails, as it does
// when memory runs short there: the failure comes back here instead, as a platform not ready.
class CThrowingPanicHandler : public xercesc::PanicHandler
{
public:
  void panic(const PanicReasons reason) override
  {
    throw std::runtime_error(xercesc::PanicHandler::getPanicReasonString(reason));
  }
};

CThrowingPanicHandler& PanicHandler()
{
  static CThrowingPanicHandler handler;
  return handler;
}

// The library's memory, from the C++ heap as its own manager takes it; and its termination
// allocates as it frees, from destructors, which end the process when that fails. A reserve kept
// for the termination (under the platform lock) lets it finish short of memory.
class CReserveMemoryManager : public xercesc::MemoryManager
{
public:
  xercesc::MemoryManager* getExceptionMemoryManager() override { return this; }
  void* allocate(XMLSize_t size) override
  {
    if (void* memory = ::operator new(size, std::nothrow))
      return memory;
    if (terminating)
      if (void* kept = FromReserve(size))
        return kept;
    throw xercesc::OutOfMemoryException();
  }
  void deallocate(void* p) override
  {
    const auto* bytes = static_cast<const unsigned char*>(p);
    if (bytes >= m_reserve && bytes < m_reserve + sizeof(m_reserve))
      return;
    ::operator delete(p);
  }

  bool terminating = false;

private:
  void* FromReserve(XMLSize_t size)
  {
    const std::size_t rounded = (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    if (rounded > sizeof(m_reserve) - m_used)
      return nullptr;
    void* memory = m_reserve + m_used;
    m_used += rounded;
    return memory;
  }

  alignas(std::max_align_t) unsigned char m_reserve[512 * 1024];
  std::size_t m_used = 0;
};

CReserveMemoryManager& MemoryManager()
{
  static CReserveMemoryManager manager;
  return manager;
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
        xercesc::XMLPlatformUtils::Initialize("en_US", nullptr, &PanicHandler(), &MemoryManager());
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
    // The library's termination allocates, and throws when memory runs short: its state is then
    // torn part-way, and not used again.
    MemoryManager().terminating = true;
    try
    {
      xercesc::XMLPlatformUtils::Terminate();
    }
    catch (...)
    {
      PlatformBroken() = true;
    }
    MemoryManager().terminating = false;
  }
}

} // namespace Zentu::SkinEngine
