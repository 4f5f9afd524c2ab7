// Cost of a notification pass and of carrying work to the message loop thread.
#include "Zentu/Core/EventProvider.h"
#include "Zentu/System/Event.h"
#include "Zentu/System/MessageLoop.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

namespace {

// Times the delivery of commands, first to listeners called directly by a provider, then to a
// message loop running on its own thread. The commands merely count, so nearly all the time is
// delivery.
class CCounter : public Zentu::Core::ICommand
{
public:
  void Execute() override { benchmark::DoNotOptimize(++count); }
  long count = 0;
};

class CAtomicCounter : public Zentu::Core::ICommand
{
public:
  void Execute() override { count.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<long> count{0};
};

void NotifyListeners(benchmark::State& state)
{
  Zentu::Core::CEventProvider provider;
  std::vector<CCounter> listeners(static_cast<std::size_t>(state.range(0)));
  for (CCounter& listener : listeners)
    provider.AddListener(listener);
  for (auto _ : state)
    provider.Notify();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(NotifyListeners)->Arg(1)->Arg(10)->Arg(100);

void InvokeSyncRoundTrip(benchmark::State& state)
{
  Zentu::System::CMessageLoop loop;
  loop.StartThread();
  CCounter command;
  for (auto _ : state)
    loop.InvokeSync(&command, false);
}
// The calling thread sleeps while the loop thread works, so its CPU time would miss most of the
// round trip; wall time counts it.
BENCHMARK(InvokeSyncRoundTrip)->UseRealTime();

void InvokeAsyncThenDrain(benchmark::State& state)
{
  Zentu::System::CMessageLoop loop;
  loop.StartThread();
  CAtomicCounter command;
  CCounter fence;
  for (auto _ : state)
  {
    for (int i = 0; i < 100; ++i)
      loop.InvokeAsync(&command, false);
    // Waits for the loop to reach the fence, queued behind the 100 commands. Without it the queue
    // could grow from one iteration to the next, and command could be destroyed while still
    // queued.
    loop.InvokeSync(&fence, false);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(InvokeAsyncThenDrain)->UseRealTime();

} // namespace
