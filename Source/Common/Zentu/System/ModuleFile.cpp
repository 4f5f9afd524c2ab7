#include "Zentu/System/ModuleFile.h"

#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace Zentu {
namespace System {

namespace {

// Any object of this module will do: its address tells which module holds this code.
const char kModuleAnchor = 0;

TModuleHandle ModuleOf(const void* address)
{
  Dl_info info{};
  if (dladdr(address, &info) == 0)
    return nullptr;
  return info.dli_fbase;
}

TModuleHandle ExecutableBase()
{
  // The program headers of the executable are mapped inside the executable itself.
  return ModuleOf(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
}

std::string ExecutablePath()
{
  // The loader only knows the executable by argv[0], which may be relative.
  std::string path(4096, '\0');
  for (;;)
  {
    const ssize_t length = readlink("/proc/self/exe", &path[0], path.size());
    if (length < 0)
      return std::string();
    if (static_cast<std::size_t>(length) < path.size())
    {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The file mapped at the address, as the kernel names it: absolute, whatever name the module
// was opened with.
std::string MappedFilePath(const void* address)
{
  const auto target = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
  {
    std::uintmax_t begin = 0;
    std::uintmax_t end = 0;
    int pathStart = 0;
    // begin-end perms offset dev inode path
    if (std::sscanf(line.c_str(), "%" SCNxMAX "-%" SCNxMAX " %*s %*s %*s %*s %n", &begin, &end, &pathStart) < 2 ||
        pathStart == 0)
      continue;
    if (target < begin || target >= end)
      continue;
    const std::string path = line.substr(static_cast<std::size_t>(pathStart));
    return !path.empty() && path[0] == '/' ? path : std::string();
  }
  return std::string();
}

std::string ModulePath(TModuleHandle module)
{
  Dl_info info{};
  if (dladdr(module, &info) == 0 || info.dli_fbase == nullptr)
    return std::string();
  if (info.dli_fbase == ExecutableBase())
  {
    std::string path = ExecutablePath();
    if (!path.empty())
      return path;
  }
  const std::string name = info.dli_fname != nullptr ? info.dli_fname : "";
  if (!name.empty() && name[0] == '/')
    return name;
  // Opened under a relative name: the working folder may have changed since.
  const std::string mapped = MappedFilePath(info.dli_fbase);
  return mapped.empty() ? name : mapped;
}

std::unique_ptr<char[]> CopyText(const std::string& text)
{
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

} // namespace

CModuleFile::CModuleFile(TModuleHandle module)
  : m_module(module != nullptr ? module : ExecutableBase()), m_path(CopyText(ModulePath(m_module)))
{
}

CModuleFile CModuleFile::FromThisModule()
{
  return CModuleFile(ModuleOf(&kModuleAnchor));
}

const char* CModuleFile::GetFileName() const
{
  const char* separator = std::strrchr(m_path.get(), '/');
  return separator != nullptr ? separator + 1 : m_path.get();
}

} // namespace System
} // namespace Zentu
