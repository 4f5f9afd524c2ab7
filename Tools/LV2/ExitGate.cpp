#include "ExitGate.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace WavelornLV2 {

namespace {

// How long the process's exit waits for the calls inside.
constexpr std::chrono::seconds kExitPatience(5);

struct SGate
{
  std::mutex lock;
  std::condition_variable left;
  int inside = 0;
  bool ending = false;
  // The patience ran out once: the handler's second run does not wait again.
  bool waitedOut = false;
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

// The passes the calling thread holds: an exit called from inside a call (by the host's callback)
// runs the handler on that thread, which would otherwise wait for itself.
thread_local int t_held = 0;

void CloseAtExit()
{
  SGate& gate = Gate();
  std::unique_lock<std::mutex> guard(gate.lock);
  gate.ending = true;
  if (gate.waitedOut)
    return;
  const int own = t_held;
  gate.waitedOut = !gate.left.wait_for(guard, kExitPatience, [&gate, own] { return gate.inside <= own; });
}

void Arrange(std::once_flag& once)
{
  std::call_once(once, [] { std::atexit(CloseAtExit); });
}

} // namespace

CExitGate::CPass::CPass()
{
  SGate& gate = Gate();
  const std::lock_guard<std::mutex> guard(gate.lock);
  m_open = !gate.ending;
  if (m_open)
  {
    ++gate.inside;
    ++t_held;
  }
}

CExitGate::CPass::~CPass()
{
  if (!m_open)
    return;
  SGate& gate = Gate();
  {
    const std::lock_guard<std::mutex> guard(gate.lock);
    --gate.inside;
    --t_held;
  }
  gate.left.notify_all();
}

void CExitGate::CloseBeforeExitTakesDown(EStage stage)
{
  static std::once_flag arranged[3];
  Arrange(arranged[static_cast<int>(stage)]);
}

void CExitGate::Keep(void* left)
{
  SGate& gate = Gate();
  const std::lock_guard<std::mutex> guard(gate.lock);
  try
  {
    gate.kept.push_back(left);
  }
  catch (const std::bad_alloc&)
  {
  }
}

} // namespace WavelornLV2
