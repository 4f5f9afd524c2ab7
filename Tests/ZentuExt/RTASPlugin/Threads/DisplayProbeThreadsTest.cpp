// The display probe read beside the blocks: an inline display's thread reads the published
// curves (ReadDisplayCurve, ReadDisplayRanges, the publication count) while the audio thread
// renders and publishes. Each read sees one whole publication, never a mix of two; run it in the
// ThreadSanitizer build too.

#include "Support/Eventually.h"
#include "ZentuExt/RTASPlugin/EffectProcessFactory.h"
#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZentuExt::RTASPlugin::CRTASEffectProcess;

constexpr int kRate = 48000;
constexpr int kColumns = 150;

std::unique_ptr<CProcess> MakeStereoProcess()
{
  std::unique_ptr<CProcess> created(ZentuExt::RTASPlugin::CreateEffectProcess());
  if (created == nullptr)
    return nullptr;
  auto& process = dynamic_cast<CEffectProcess&>(*created);
  process.SetHostChannelCounts(2, 2);
  process.SetInitialSampleRate(kRate);
  if (process.Initialize() != 0)
    return nullptr;
  return created;
}

// The input rises at every sample, from 0, and the waveform shows the last second oldest first:
// every publication is a curve that never falls from one column to the next. A read that mixed
// two publications would show newer, higher samples where older ones belong, and then fall.
TEST(DisplayProbeThreadsTest, ReadsBesideTheBlocksSeeWholePublications)
{
  const std::unique_ptr<CProcess> created = MakeStereoProcess();
  ASSERT_NE(created, nullptr);
  auto& process = dynamic_cast<CRTASEffectProcess&>(*static_cast<CEffectProcess*>(created.get()));
  std::int32_t waveform = -1;
  std::int32_t histogram = -1;
  for (std::int32_t curve = 0; curve < process.GetDisplayCurveCount(); ++curve)
  {
    char name[64] = {};
    process.GetDisplayCurveName(curve, name, sizeof name);
    if (waveform < 0 && std::string(name).rfind("Waveform", 0) == 0)
      waveform = curve;
    if (histogram < 0 && std::string(name).rfind("Histogram", 0) == 0)
      histogram = curve;
  }
  ASSERT_GE(waveform, 0);
  ASSERT_GE(histogram, 0);
  process.AddDisplayReader();

  // The ramp spans ten minutes of audio; the blocks go on until the display read enough of it
  // (at least four seconds, the waveform's ring over several times).
  constexpr long kTotal = static_cast<long>(kRate) * 600;
  constexpr long kLeast = static_cast<long>(kRate) * 4;
  constexpr int kReads = 50;
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> falls{0};
  std::atomic<int> outside{0};
  std::atomic<std::uint64_t> readUpTo{process.GetDisplayPublicationCount()};
  std::thread display([&] {
    std::vector<float> edges(kColumns + 1);
    for (int i = 0; i <= kColumns; ++i)
      edges[static_cast<std::size_t>(i)] = static_cast<float>(i) / kColumns;
    std::vector<SDisplayRange> ranges(kColumns);
    std::vector<float> counts(64);
    std::uint64_t seen = readUpTo.load();
    while (!done.load())
    {
      const std::uint64_t published = process.GetDisplayPublicationCount();
      if (published == seen)
      {
        std::this_thread::yield();
        continue;
      }
      seen = published;
      readUpTo.store(published);
      if (!process.ReadDisplayRanges(waveform, edges.data(), kColumns, ranges.data()))
        continue;
      reads.fetch_add(1);
      for (int i = 0; i < kColumns; ++i)
      {
        const SDisplayRange& range = ranges[static_cast<std::size_t>(i)];
        if (range.count > 0 && range.low > range.high)
          falls.fetch_add(1);
        if (i > 0 && range.count > 0 && ranges[static_cast<std::size_t>(i - 1)].count > 0 &&
            range.low < ranges[static_cast<std::size_t>(i - 1)].high)
          falls.fetch_add(1);
      }
      if (process.ReadDisplayCurve(histogram, static_cast<std::int32_t>(counts.size()), counts.data()))
        for (float count : counts)
          if (!(count >= 0.0f && count <= 1.0f))
            outside.fetch_add(1);
    }
  });

  const int blocks[] = {512, 64, 4096, 1, 333, 1024};
  std::vector<float> left(4096);
  std::vector<float> right(4096);
  std::vector<float> outLeft(4096);
  std::vector<float> outRight(4096);
  float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  long position = 0;
  const ZentuTest::CPatience patience(ZentuTest::kPatience);
  for (int b = 0; position < kTotal && (position < kLeast || reads.load() < kReads) && !patience.IsOver(); ++b)
  {
    const int n = blocks[b % 6];
    for (int k = 0; k < n; ++k)
    {
      // Rises by one step of the curve's axis a sample: a position a little higher each time.
      const float value = static_cast<float>(position + k) / static_cast<float>(kTotal);
      left[static_cast<std::size_t>(k)] = value;
      right[static_cast<std::size_t>(k)] = value;
    }
    process.RenderAudio(inputs, outputs, n);
    position += n;
    // A few periods ahead of the display at most, so that it reads while the blocks go on.
    while (process.GetDisplayPublicationCount() > readUpTo.load() + 16 && !patience.IsOver())
      std::this_thread::yield();
  }
  done.store(true);
  display.join();
  EXPECT_GE(reads.load(), kReads);
  EXPECT_EQ(falls.load(), 0);
  EXPECT_EQ(outside.load(), 0);
}

} // namespace
