#pragma once

// The module of the bundle, loaded once for the process and shared by its instances: opened with
// the first instance, closed once the last one is gone. Instances are made and deleted under its
// lock, on whatever threads the host instantiates them.

#include "PluginModule.h"

#include <mutex>
#include <string>

namespace WavelornLV2 {

class CSharedModule
{
public:
  CSharedModule(const CSharedModule&) = delete;
  CSharedModule& operator=(const CSharedModule&) = delete;

  // The module beside this shared object, held until Release; null with the reason in error when
  // it cannot be loaded.
  static CSharedModule* Acquire(std::string& error);
  // Closes the module when no one else holds it.
  static void Release();

  WavelornHost::CPluginModule& Get() { return m_module; }
  // Held while an instance of the module is made or deleted.
  std::mutex& GetLock() { return m_lock; }

  // The folder this shared object was loaded from, as an absolute path; "" when unknown.
  static std::string OwnFolder();

private:
  CSharedModule() = default;

  WavelornHost::CPluginModule m_module;
  std::mutex m_lock;
};

// One hold on the shared module, given back at the end of its scope.
class CModuleHold
{
public:
  explicit CModuleHold(CSharedModule* module) : m_module(module) {}
  CModuleHold(const CModuleHold&) = delete;
  CModuleHold& operator=(const CModuleHold&) = delete;
  ~CModuleHold()
  {
    if (m_module != nullptr)
      CSharedModule::Release();
  }

  CSharedModule* operator->() const { return m_module; }
  // The hold is never given back: what it keeps stays to the process's end.
  void KeepToTheEnd() { m_module = nullptr; }

private:
  CSharedModule* m_module;
};

} // namespace WavelornLV2
