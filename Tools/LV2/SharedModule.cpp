#include "SharedModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <new>
#include <utility>

namespace WavelornLV2 {

namespace {

// The one loaded module and how many hold it. Loading and closing happen under the lock: the
// plug-in's group is the process's, and must be closed before it is opened again.
struct SLoaded
{
  std::mutex lock;
  std::unique_ptr<CSharedModule> module;
  int users = 0;
};

// Made in place and never destroyed: the process may end (exit with instances alive, or while a
// host's threads make and clean them up) with the module held, and closing it would pull the
// plug-in's group from under them. It stays open; the process's end lets it go. A host that
// unloads this shared object with no instance left leaves nothing behind.
SLoaded& Loaded()
{
  alignas(SLoaded) static unsigned char storage[sizeof(SLoaded)];
  static SLoaded* const loaded = new (storage) SLoaded;
  return *loaded;
}

} // namespace

void CSharedModule::Release()
{
  SLoaded& loaded = Loaded();
  const std::lock_guard<std::mutex> guard(loaded.lock);
  if (--loaded.users == 0)
    loaded.module.reset();
}

std::string CSharedModule::OwnFolder()
{
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&CSharedModule::OwnFolder), &info) == 0 || info.dli_fname == nullptr)
    return "";
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(info.dli_fname, error);
  return error ? "" : file.parent_path().lexically_normal().string();
}

CSharedModule* CSharedModule::Acquire(std::string& error)
{
  SLoaded& loaded = Loaded();
  const std::lock_guard<std::mutex> guard(loaded.lock);
  if (loaded.module == nullptr)
  {
    const std::string folder = OwnFolder();
    if (folder.empty())
    {
      error = "cannot find the folder of the plug-in's own file";
      return nullptr;
    }
    std::unique_ptr<CSharedModule> module(new CSharedModule());
    if (!module->m_module.Load(folder + "/" + WAVELORN_MODULE_FILE))
    {
      error = module->m_module.GetError();
      return nullptr;
    }
    loaded.module = std::move(module);
  }
  ++loaded.users;
  return loaded.module.get();
}

} // namespace WavelornLV2
