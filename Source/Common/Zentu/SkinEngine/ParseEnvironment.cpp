#include "Zentu/SkinEngine/ParseEnvironment.h"

#include "Zentu/XmlReader/SaxReader.h"

#include <dlfcn.h>
#include <locale.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Zentu::SkinEngine {

namespace {

const char* g_libraryName = XmlReader::kLibraryName;

std::mutex g_libraryLock;
std::atomic<XmlReader::IReader*> g_reader{nullptr};
// Why the last attempt to open the library failed (under the lock).
char g_failure[512] = "Unknown internal error";

// Whether a failed dlopen ran short of memory: the loader maps segments and allocates as it goes.
bool ShortOfMemory(int error, const char* message)
{
  return error == ENOMEM || (message != nullptr && (std::strstr(message, "failed to map segment") != nullptr ||
                                                    std::strstr(message, "Cannot allocate memory") != nullptr));
}

// The library beside the object this code is linked into (an installed module), else by name as
// the loader finds it (the build tree's run path). No C++ allocation: a parse short of memory
// says so rather than that the library is missing.
void* OpenLibrary()
{
  Dl_info self{};
  if (std::strchr(g_libraryName, '/') == nullptr && dladdr(reinterpret_cast<void*>(&OpenLibrary), &self) != 0 &&
      self.dli_fname != nullptr)
  {
    const char* const slash = std::strrchr(self.dli_fname, '/');
    char beside[4096];
    if (slash != nullptr && std::snprintf(beside, sizeof beside, "%.*s/%s", static_cast<int>(slash - self.dli_fname),
                                          self.dli_fname, g_libraryName) < static_cast<int>(sizeof beside))
      if (void* const handle = dlopen(beside, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
        return handle;
  }
  errno = 0;
  void* handle = dlopen(g_libraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
#ifdef ZENTU_XMLREADER_BUILT
  // A loader that stands between (a sanitizer's runtime opens libraries on its own behalf) looks
  // by its own run path, not ours: the build's own copy is found where the build put it.
  if (handle == nullptr && g_libraryName == XmlReader::kLibraryName)
  {
    errno = 0;
    handle = dlopen(ZENTU_XMLREADER_BUILT, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  }
#endif
  if (handle == nullptr)
  {
    const int error = errno;
    const char* const message = dlerror();
    if (ShortOfMemory(error, message))
    {
      std::snprintf(g_failure, sizeof g_failure, "Out of memory");
      // Seen by those who tell a shortage of memory from a faulty skin.
      errno = ENOMEM;
    }
    else
      std::snprintf(g_failure, sizeof g_failure, "cannot load the XML reader: %s",
                    message != nullptr ? message : g_libraryName);
  }
  return handle;
}

// Opened by the first environment that finds it; a failure is tried again by the next one, as it
// may have been a passing shortage of memory.
XmlReader::IReader* Reader()
{
  if (XmlReader::IReader* const reader = g_reader.load(std::memory_order_acquire))
    return reader;
  const std::lock_guard<std::mutex> lock(g_libraryLock);
  if (g_reader.load(std::memory_order_relaxed) == nullptr)
    if (void* const handle = OpenLibrary())
    {
      const auto get = reinterpret_cast<XmlReader::FGetReader>(dlsym(handle, XmlReader::kGetReaderName));
      if (get != nullptr)
        g_reader.store(get(), std::memory_order_release);
      else
        std::snprintf(g_failure, sizeof g_failure, "cannot load the XML reader: %s has no %s", g_libraryName,
                      XmlReader::kGetReaderName);
    }
  return g_reader.load(std::memory_order_relaxed);
}

} // namespace

CParseEnvironment::CParseEnvironment()
{
  XmlReader::IReader* const reader = Reader();
  if (reader != nullptr && reader->Enter())
    m_reader = reader;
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
  if (m_reader != nullptr)
    m_reader->Leave();
}

std::string CParseEnvironment::GetFailure() const
{
  if (m_reader != nullptr)
    return std::string();
  if (g_reader.load(std::memory_order_acquire) != nullptr)
    return "Unknown internal error";
  const std::lock_guard<std::mutex> lock(g_libraryLock);
  return g_failure;
}

void UseXmlReaderLibrary(const char* name)
{
  g_libraryName = name;
}

} // namespace Zentu::SkinEngine
