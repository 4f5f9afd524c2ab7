#include "Zentu/SkinEngine/ParseEnvironment.h"

#include "Zentu/XmlReader/SaxReader.h"

#include <dlfcn.h>
#include <limits.h>
#include <locale.h>
#include <unistd.h>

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

constexpr int kOpenMode = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;

// The reason the attempts to open the library give: the first file that was there but would not
// load tells what is wrong, where a later place that has no such file would not.
struct SFailure
{
  char message[sizeof g_failure] = "";
  bool found = false;
  bool shortOfMemory = false;
};

void Keep(SFailure& failure, bool found, int error, const char* message)
{
  failure.shortOfMemory = failure.shortOfMemory || ShortOfMemory(error, message);
  if (failure.found || (!found && failure.message[0] != '\0'))
    return;
  failure.found = found;
  std::snprintf(failure.message, sizeof failure.message, "%s", message != nullptr ? message : g_libraryName);
}

// The library in the folder of the first length characters of folder, when a file of its name is
// there.
void* OpenIn(const char* folder, std::size_t length, SFailure& failure)
{
  char path[4096];
  if (std::snprintf(path, sizeof path, "%.*s/%s", static_cast<int>(length), folder, g_libraryName) >=
          static_cast<int>(sizeof path) ||
      access(path, F_OK) != 0)
    return nullptr;
  errno = 0;
  void* const handle = dlopen(path, kOpenMode);
  if (handle == nullptr)
  {
    const int error = errno;
    Keep(failure, true, error, dlerror());
  }
  return handle;
}

// The library beside the object this code is linked into (an installed module), else by name as
// the loader finds it (the object's run path), else beside the framework's shared library that
// the process loaded with this code: a loader that stands between (a sanitizer's runtime opens
// libraries on its own behalf) looks by its own run path, not ours. No C++ allocation: a parse
// short of memory says so rather than that the library is missing.
void* OpenLibrary()
{
  SFailure failure;
  Dl_info self{};
  if (std::strchr(g_libraryName, '/') == nullptr && dladdr(reinterpret_cast<void*>(&OpenLibrary), &self) != 0 &&
      self.dli_fname != nullptr)
    if (const char* const slash = std::strrchr(self.dli_fname, '/'))
      if (void* const handle = OpenIn(self.dli_fname, static_cast<std::size_t>(slash - self.dli_fname), failure))
        return handle;
  errno = 0;
  if (void* const handle = dlopen(g_libraryName, kOpenMode))
    return handle;
  {
    const int error = errno;
    const char* const message = dlerror();
    // "<name>: cannot open shared object file: No such file or directory" is the loader's word for
    // a name it found nowhere; any other is a file it found.
    const std::size_t nameLength = std::strlen(g_libraryName);
    const bool missing = message != nullptr && std::strncmp(message, g_libraryName, nameLength) == 0 &&
                         message[nameLength] == ':' && std::strstr(message, std::strerror(ENOENT)) != nullptr;
    Keep(failure, !missing, error, message);
  }
#ifdef ZENTU_XMLREADER_NEIGHBOUR
  if (std::strchr(g_libraryName, '/') == nullptr)
    if (void* const neighbour = dlopen(ZENTU_XMLREADER_NEIGHBOUR, RTLD_LAZY | RTLD_NOLOAD))
    {
      char folder[PATH_MAX] = "";
      void* handle = nullptr;
      if (dlinfo(neighbour, RTLD_DI_ORIGIN, folder) == 0)
        handle = OpenIn(folder, std::strlen(folder), failure);
      dlclose(neighbour);
      if (handle != nullptr)
        return handle;
    }
  dlerror();
#endif
  if (failure.shortOfMemory)
  {
    std::snprintf(g_failure, sizeof g_failure, "Out of memory");
    // Seen by those who tell a shortage of memory from a faulty skin.
    errno = ENOMEM;
  }
  else
    std::snprintf(g_failure, sizeof g_failure, "cannot load the XML reader: %s", failure.message);
  return nullptr;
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
  if (const XmlReader::IReader* const reader = g_reader.load(std::memory_order_acquire))
    return reader->IsEnding() ? "the process is ending" : "Unknown internal error";
  const std::lock_guard<std::mutex> lock(g_libraryLock);
  return g_failure;
}

bool IsProcessEnding()
{
  const XmlReader::IReader* const reader = g_reader.load(std::memory_order_acquire);
  return reader != nullptr && reader->IsEnding();
}

void UseXmlReaderLibrary(const char* name)
{
  g_libraryName = name;
}

} // namespace Zentu::SkinEngine
