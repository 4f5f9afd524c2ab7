#include "Lv2UiXmlReader.h"

#include "Zentu/XmlReader/SaxReader.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace WavelornLV2 {

namespace {

// Set once the reader is set up; the library stays loaded to the process's end.
std::atomic<Zentu::XmlReader::IReader*> g_reader{nullptr};

// As the module opens it, so that the two opens find the one library.
constexpr int kOpenMode = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;

// The reader beside this shared object; null when it is not there or will not load.
Zentu::XmlReader::IReader* OpenReader()
{
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&OpenReader), &self) == 0 || self.dli_fname == nullptr)
    return nullptr;
  const char* const slash = std::strrchr(self.dli_fname, '/');
  if (slash == nullptr)
    return nullptr;
  char path[4096];
  if (std::snprintf(path, sizeof path, "%.*s/%s", static_cast<int>(slash - self.dli_fname), self.dli_fname,
                    Zentu::XmlReader::kLibraryName) >= static_cast<int>(sizeof path))
    return nullptr;
  void* const library = dlopen(path, kOpenMode);
  if (library == nullptr)
    return nullptr;
  const auto get = reinterpret_cast<Zentu::XmlReader::FGetReader>(dlsym(library, Zentu::XmlReader::kGetReaderName));
  return get != nullptr ? get() : nullptr;
}

} // namespace

void CUiXmlReader::SetUpFromLoad()
{
  static std::once_flag once;
  std::call_once(once, [] {
    Zentu::XmlReader::IReader* const reader = OpenReader();
    if (reader != nullptr && reader->SetUpForGood())
      g_reader.store(reader);
  });
}

void CUiXmlReader::Close()
{
  if (Zentu::XmlReader::IReader* const reader = g_reader.load())
    reader->Close();
}

} // namespace WavelornLV2
