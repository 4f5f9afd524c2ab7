#include "ExitGate.h"

#include "Zentu/System/ExitGate.h"

#include <chrono>
#include <mutex>
#include <new>
#include <vector>

namespace WavelornLV2 {

namespace {

// How long the process's exit waits for the calls inside.
constexpr std::chrono::seconds kExitPatience(5);

struct SGate
{
  Zentu::System::TExitGate<CExitGate> calls;
  std::mutex keptLock;
  std::vector<void*> kept;
};

// Made in place and never destroyed: it is used until the process's last thread ends, and this
// shared object may be unloaded and loaded again by its host without a leak.
SGate& Gate()
{
  alignas(SGate) static unsigned char storage[sizeof(SGate)];
  static SGate* const gate = new (storage) SGate;
  return *gate;
}

void CloseAtExit()
{
  Gate().calls.Close(kExitPatience);
}

} // namespace

CExitGate::CPass::CPass() : m_open(Gate().calls.ComeIn()) {}

CExitGate::CPass::~CPass()
{
  if (m_open)
    Gate().calls.GoOut();
}

void CExitGate::CloseBeforeExitTakesDown(EStage stage)
{
  static std::once_flag arranged[3];
  Zentu::System::RunAtExitOnce(arranged[static_cast<int>(stage)], CloseAtExit);
}

void CExitGate::Keep(void* left)
{
  SGate& gate = Gate();
  const std::lock_guard<std::mutex> guard(gate.keptLock);
  try
  {
    gate.kept.push_back(left);
  }
  catch (const std::bad_alloc&)
  {
  }
}

} // namespace WavelornLV2
