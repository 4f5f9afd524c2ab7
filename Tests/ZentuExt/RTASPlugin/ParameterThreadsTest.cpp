// The parameter road across threads: the editor moves parameters and the host reports control
// changes while the audio thread renders, with no lock on the way (run it in the
// ThreadSanitizer build).

#include "ProcessFixture.h"

#include "Platform/RTAS/ControlValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Counts what reaches the host from any thread.
class CCountingHost : public IControlHost
{
public:
  void OnControlValueSet(std::int32_t, std::int32_t) override { sets.fetch_add(1, std::memory_order_relaxed); }
  void OnControlTouched(std::int32_t) override {}
  void OnControlReleased(std::int32_t) override {}
  std::atomic<int> sets{0};
};

TEST(ParameterThreadsTest, EditorAndHostChangesMeetTheAudioThreadWithoutALock)
{
  auto* probe = new ZentuTest::CProbeFilter(2, 0);
  probe->keepBlocks = false;
  ZentuExt::RTASPlugin::CRTASEffectProcess process(probe, nullptr, nullptr, 50.0);
  CCountingHost host;
  process.SetControlHost(&host);
  process.SetHostChannelCounts(2, 2);
  ASSERT_EQ(process.Initialize(), 0);

  std::atomic<bool> done{false};
  std::thread editor([&] {
    for (int i = 0; i < 2000; ++i)
    {
      auto& level = process.GetInputAdapters().Adapter(1);
      level.Capture();
      level.SetValue(static_cast<float>(i % 100) / 100.0f);
      level.Release();
      process.OnControlValueChanged(3, FloatToControlValue(static_cast<float>(i % 4), 0.0f, 3.0f));
    }
    done.store(true);
  });

  std::vector<float> left(64, 0.25f), right(64, -0.25f);
  float* channels[] = {left.data(), right.data()};
  int blocks = 0;
  while (!done.load() || blocks < 100)
  {
    process.RenderAudio(channels, channels, 64);
    ++blocks;
  }
  editor.join();

  EXPECT_GT(host.sets.load(), 0);
  const float level = process.GetInputAdapters().Adapter(1).GetValue();
  EXPECT_FLOAT_EQ(level, 0.99f);
  EXPECT_EQ(left[0], 0.25f);
}

} // namespace
