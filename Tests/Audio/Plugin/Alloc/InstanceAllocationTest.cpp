// The instance's audio road, publication of the output curves included, must not touch the heap
// once set up, while an editor-side reader copies the published curves and polls for changes on
// its own thread. This program replaces the global operator new (zentu_alloc_counter) and counts
// the audio thread's allocations only.

#include "Audio/Plugin/InstanceTestSupport.h"
#include "Support/AllocationCounter/AllocationCounter.h"
#include "Zentu/Math/Function.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace PluginTest;
using ZentuTest::CAllocationScope;

TEST(InstanceAllocationTest, NoHeapAllocationWhenPublishingWithReadersActive)
{
  CInstanceFolder folder;
  CTestInstance instance(folder.Config());
  bool reset = true;
  instance.Internals().SetSampleRate(44100.0, reset);
  CAudioDriver driver(instance.Internals());
  driver.Run(8, CAudioDriver::kMaxBlock); // work buffers reach their size

  auto& curves = instance.Internals().GetCurveOutputs();
  curves.AddReaders();
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!done.load())
    {
      for (int i = 0; i < curves.GetCount(); ++i)
      {
        std::unique_ptr<Zentu::Math::IFunction> copy(curves.GetElement(i).CreateValue());
        volatile float sink = copy->Evaluate(0.5f);
        (void)sink;
      }
      instance.Internals().NotifyOutputChanges();
      reads.fetch_add(1);
    }
  });
  while (reads.load() == 0)
    std::this_thread::yield();

  int published = 0;
  {
    CAllocationScope scope;
    for (int b = 0; b < 3000; ++b)
      published += driver.Block(64 + (b * 37) % 449) ? 1 : 0;
    EXPECT_EQ(scope.GetCount(), 0u);
  }
  done.store(true);
  reader.join();
  curves.RemoveReaders();
  EXPECT_GT(published, 500);
  EXPECT_GT(reads.load(), 0);
}

// The host sets the rate an instance was made at: the curves' published copies made at its
// construction fit already, and are refilled rather than made again.
TEST(InstanceAllocationTest, CurvesOfTheSameSizeAreNotCopiedAnew)
{
  CInstanceFolder folder;
  CTestInstance instance(folder.Config());
  bool reset = true;
  instance.Internals().SetSampleRate(44100.0, reset);
  auto& curves = instance.Internals().GetCurveOutputs();
  const auto& live = instance.Internals().GetFilter().GetOutputCurves();
  ASSERT_GT(curves.GetCount(), 0);
  CAllocationScope scope;
  for (int i = 0; i < curves.GetCount(); ++i)
    curves.GetElement(i).PrepareStorage(live.GetValue(i));
  EXPECT_EQ(scope.GetCount(), 0u);
  std::unique_ptr<Zentu::Math::IFunction> copy(curves.GetElement(0).CreateValue());
  for (float x : {-0.9f, 0.1f, 0.8f})
    EXPECT_EQ(copy->Evaluate(x), live.GetValue(0).Evaluate(x));
}

} // namespace
