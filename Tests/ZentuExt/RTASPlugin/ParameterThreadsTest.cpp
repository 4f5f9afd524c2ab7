// The parameter road across threads: the editor moves parameters and the host reports control
// changes while the audio thread renders. The parameter adapters serialise their events with a
// lock; the audio thread takes none (run it in the ThreadSanitizer build).

#include "ProcessFixture.h"

#include "Platform/RTAS/ControlValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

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

// A listener of a parameter's changes that notes whether it was ever entered while it ran.
class COverlapListener : public Zentu::Core::ICommand
{
public:
  void Execute() override
  {
    if (inside.fetch_add(1) != 0)
      overlaps.fetch_add(1);
    // Stays a while, so that a notification from another thread would meet it here.
    for (int i = 0; i < 20; ++i)
      std::this_thread::yield();
    inside.fetch_sub(1);
    calls.fetch_add(1);
  }
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> calls{0};
};

std::vector<unsigned char> SaveState(ZentuExt::RTASPlugin::CRTASEffectProcess& process)
{
  using ZentuExt::RTASPlugin::kStateChunkType;
  std::int32_t size = 0;
  process.GetChunkSize(kStateChunkType, &size);
  std::vector<unsigned char> chunk(static_cast<std::size_t>(size), 0);
  auto* header = reinterpret_cast<SFicPlugInChunk*>(chunk.data());
  header->fSize = size;
  header->fChunkID = kStateChunkType;
  process.GetChunk(kStateChunkType, header);
  return chunk;
}

// A state restored on a host thread sets the parameters while the host reports control changes
// on its GUI thread: both notify the same parameters, never at once.
TEST(ParameterThreadsTest, ARestoredStateAndHostControlChangesNeverNotifyAtOnce)
{
  using ZentuExt::RTASPlugin::kStateChunkType;
  ZentuExt::RTASPlugin::CRTASEffectProcess process(new ZentuTest::CProbeFilter(2, 0), nullptr, nullptr, 50.0);
  CCountingHost host;
  process.SetControlHost(&host);
  process.SetHostChannelCounts(2, 2);
  ASSERT_EQ(process.Initialize(), 0);
  auto& level = process.GetInputAdapters().Adapter(1);
  COverlapListener listener;
  level.GetValueChangedEvents().AddListener(listener);
  std::vector<std::vector<unsigned char>> states;
  for (float value : {0.25f, 0.75f})
  {
    level.SetValue(value);
    states.push_back(SaveState(process));
  }

  constexpr int kRestores = 300;
  std::atomic<bool> done{false};
  std::thread restorer([&] {
    for (int i = 0; i < kRestores; ++i)
      process.SetChunk(kStateChunkType, reinterpret_cast<SFicPlugInChunk*>(states[i % 2].data()));
    done.store(true);
  });
  for (int i = 0; !done.load(); ++i)
    process.OnControlValueChanged(level.GetControlIndex(), FloatToControlValue(i % 2 == 0 ? 0.1f : 0.9f, 0.0f, 1.0f));
  restorer.join();
  level.GetValueChangedEvents().RemoveListener(&listener);

  EXPECT_EQ(listener.overlaps.load(), 0);
  EXPECT_GE(listener.calls.load(), kRestores);
}

} // namespace
