#pragma once

// Where a loaded module (the executable or a shared object such as the plug-in) lives on disk.
// Every question about where the plug-in is installed starts at CModuleFile::FromThisModule.

#include <memory>

namespace Zentu {
namespace System {

// A module is known by its base address: the start of its mapping in this process.
using TModuleHandle = const void*;

class CModuleFile
{
public:
  // A null module stands for the process's executable. The path is the module's full path,
  // or "" when the address belongs to no module.
  explicit CModuleFile(TModuleHandle module);
  ~CModuleFile() = default;

  CModuleFile(const CModuleFile&) = delete;
  CModuleFile& operator=(const CModuleFile&) = delete;

  // The module that holds this code: the plug-in when it is built into one, never the host.
  static CModuleFile FromThisModule();

  TModuleHandle GetHandle() const { return m_module; }
  // The full path; never null.
  const char* GetPath() const { return m_path.get(); }
  // Points into the path just after its last '/' (the whole path when it has none).
  const char* GetFileName() const;

private:
  TModuleHandle m_module;
  std::unique_ptr<char[]> m_path;
};

} // namespace System
} // namespace Zentu
