// What the publishing side pays to announce an output, and what a timer proxy's tick costs.
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureValueWrapper.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureParamTimerProxy.h"
#include "Zentu/DataModel/SnapshotEventProvider.h"
#include "Zentu/System/CriticalSection.h"
#include "Zentu/System/MTEventProvider.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <map>

namespace {

using namespace Zentu;

class CFlag : public Core::ICommand
{
public:
  void Execute() override { flag.store(true, std::memory_order_relaxed); }
  std::atomic<bool> flag{false};
};

// Three flag-raising listeners, as three timer proxies put on one output.
template <class Provider>
void AnnounceToThreeProxies(benchmark::State& state)
{
  Provider provider;
  CFlag listeners[3];
  for (CFlag& listener : listeners)
    provider.AddListener(listener);
  for (auto _ : state)
    provider.Notify();
  // The listeners are destroyed before the provider, so they are taken off first and it is left
  // with no pointers to dead objects.
  for (CFlag& listener : listeners)
    provider.RemoveListener(&listener);
}
BENCHMARK_TEMPLATE(AnnounceToThreeProxies, Core::CEventProvider);
BENCHMARK_TEMPLATE(AnnounceToThreeProxies, System::CMTEventProvider);
BENCHMARK_TEMPLATE(AnnounceToThreeProxies, DataModel::CSnapshotEventProvider);

class CTimerTable : public System::ITimerProvider
{
public:
  void AddTimer(int, Core::ICommand* command) override { m_command = command; }
  void RemoveTimer(Core::ICommand*& command, bool destroy) override
  {
    if (destroy)
      delete command;
    // The caller's own pointer is cleared through the reference, whether or not the command was
    // deleted.
    command = nullptr;
  }
  Core::ICommand* m_command = nullptr;
};

void IdleParamProxyTick(benchmark::State& state)
{
  DataModel::Objects::CCaptureParam param;
  CTimerTable timer;
  // Must follow the timer: constructing the proxy fills m_command, which the loop dereferences
  // unchecked.
  DataModel::Objects::CConstCaptureParamTimerProxy proxy(param, timer);
  for (auto _ : state)
    timer.m_command->Execute();
}
BENCHMARK(IdleParamProxyTick);

struct COwner
{
  virtual ~COwner() = default;
  virtual int GetSpacing() const { return spacing; }
  int spacing = 3;
};

void WrapperGetValue(benchmark::State& state)
{
  COwner owner;
  DataModel::TConstCaptureValueWrapper<COwner, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int>
      wrapper(&owner, &COwner::GetSpacing);
  for (auto _ : state)
    benchmark::DoNotOptimize(wrapper.GetValue());
}
BENCHMARK(WrapperGetValue);

} // namespace
