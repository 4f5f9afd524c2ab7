#include "Platform/RTAS/PlugInEntry.h"

#include "Platform/RTAS/HostServices.h"

#include <memory>
#include <mutex>
#include <string>

namespace {

// The module's thread-local block, which the loader allocates from the heap on each thread's
// first use, is aligned beyond the heap's 16 bytes so that it never starts 16 bytes past a page.
// GCC's LeakSanitizer takes a block there for glibc 2.19's own layout, reads a size from the
// bytes before it and walks a range that is not mapped: the host crashed at exit whenever the
// heap's earlier allocations happened to leave the block there.
[[gnu::used]] alignas(32) thread_local char t_blockAlignment = 0;

struct CLoadedGroup
{
  std::mutex lock;
  std::unique_ptr<CProcessGroupInterface> group;
};

// Never destroyed: a host may still make or delete an instance on another thread while exit()
// runs the process's exit handlers, and the group goes with the process.
CLoadedGroup& LoadedGroup()
{
  static CLoadedGroup& loaded = *new CLoadedGroup;
  return loaded;
}

int CreateAndInitialize(std::unique_ptr<CProcessGroupInterface>& slot)
{
  std::unique_ptr<CProcessGroupInterface> group(CreateProcessGroup());
  if (group == nullptr)
    return kPI_NoProcessGroup;
  const int result = group->Initialize();
  if (result == kPI_NoError)
    slot = std::move(group);
  return result;
}

} // namespace

int NewPlugIn()
{
  try
  {
    CLoadedGroup& loaded = LoadedGroup();
    const std::lock_guard<std::mutex> guard(loaded.lock);
    if (loaded.group != nullptr)
      return kPI_NoError;
    return CreateAndInitialize(loaded.group);
  }
  catch (...)
  {
    return kPI_UnknownError;
  }
}

int OpenPlugIn(const char* modulePath)
{
  try
  {
    DigiExtOpenResourceFile((std::string(modulePath != nullptr ? modulePath : "") + ".rsr").c_str());
  }
  catch (...)
  {
    return kPI_UnknownError;
  }
  return NewPlugIn();
}

void ClosePlugIn()
{
  try
  {
    CLoadedGroup& loaded = LoadedGroup();
    std::unique_ptr<CProcessGroupInterface> group;
    const std::lock_guard<std::mutex> guard(loaded.lock);
    group = std::move(loaded.group);
    DigiExtCloseResourceFile();
  }
  catch (...)
  {
  }
}

CProcessGroupInterface* GetProcessGroup()
{
  try
  {
    CLoadedGroup& loaded = LoadedGroup();
    const std::lock_guard<std::mutex> guard(loaded.lock);
    return loaded.group.get();
  }
  catch (...)
  {
    return nullptr;
  }
}

PIRoutine _PI_GetRoutineDescriptor(int selector)
{
  switch (selector)
  {
  case kPIRoutine_NewPlugIn:
    return reinterpret_cast<PIRoutine>(&NewPlugIn);
  case kPIRoutine_ClosePlugIn:
    return reinterpret_cast<PIRoutine>(&ClosePlugIn);
  case kPIRoutine_GetProcessGroup:
    return reinterpret_cast<PIRoutine>(&GetProcessGroup);
  case kPIRoutine_OpenPlugIn:
    return reinterpret_cast<PIRoutine>(&OpenPlugIn);
  default:
    return nullptr;
  }
}
