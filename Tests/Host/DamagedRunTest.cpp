// A FLAC stream damaged over a run of frames is read once, whatever the run's length: the host's
// decoder goes on at each damaged frame's next header, and reads the bytes of the run a few times
// at the most, not once for each frame of it. Time is the benchmark's to measure: here the bytes.

#include "DamagedFlac.h"
#include "Input/DamagedInput.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using ZentuTest::CTempFolder;
using ZentuTest::kDamagedFlacBlock;
using ZentuTest::kDamagedFlacRate;
using ZentuTest::SCountedBytes;

constexpr int kSeconds = 8;
constexpr std::int64_t kFrames = kSeconds * kDamagedFlacRate;

// The frames of the stream, each channel in turn, read through bytes; the bytes' count of what
// was read tells what reading cost.
std::vector<std::vector<float>> ReadAll(SCountedBytes& bytes, std::int64_t frames)
{
  WavelornHost::CFlacReader reader(bytes.io, &bytes, 2, frames);
  std::vector<std::vector<float>> channels(2);
  std::vector<float> left(512);
  std::vector<float> right(512);
  float* pointers[] = {left.data(), right.data()};
  for (int got = 0; (got = reader.Read(pointers, 512)) > 0;)
  {
    channels[0].insert(channels[0].end(), left.begin(), left.begin() + got);
    channels[1].insert(channels[1].end(), right.begin(), right.begin() + got);
  }
  reader.ReadToEnd();
  return channels;
}

TEST(DamagedRunTest, IsReadOnceWhateverItsLength)
{
  const CTempFolder folder("wavelorn-damaged-run-");
  const std::string path = (folder.Path() / "whole.flac").string();
  const std::string whole = ZentuTest::WriteSinesFlac(path, kSeconds);
  ASSERT_FALSE(whole.empty());
  const std::vector<std::size_t> starts = ZentuTest::FlacFrameStarts(path);
  const std::size_t count = starts.size() - 1;
  ASSERT_EQ(static_cast<std::int64_t>(count), (kFrames + kDamagedFlacBlock - 1) / kDamagedFlacBlock);

  SCountedBytes clean{whole};
  const std::vector<std::vector<float>> expected = ReadAll(clean, kFrames);
  ASSERT_EQ(expected[0].size(), static_cast<std::size_t>(kFrames));

  const struct
  {
    const char* name;
    std::string bytes;
    std::int64_t frames;      // the stream holds, -1 for not known
    std::size_t firstDamaged; // the first and last frame of the run, or none
    std::size_t lastDamaged;
  } rows[] = {
      {"every frame but the first and the last five", ZentuTest::DamageFrames(whole, starts, 1, count - 6), kFrames,
       1, count - 6},
      {"4,096 frame headers alone", ZentuTest::FrameHeadersAlone(whole.substr(0, starts.front()), 4096), -1, 0, 0},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    SCountedBytes damaged{row.bytes};
    const std::vector<std::vector<float>> read = ReadAll(damaged, row.frames);
    // Each byte is read for the decoder, and again in the look for the next header where it is
    // damage: no more than that, and a little to spare.
    EXPECT_LE(damaged.read, 4 * row.bytes.size()) << "of " << row.bytes.size();
    if (row.frames < 0)
      continue;
    // The run is silence in its place, the frames around it as they are.
    ASSERT_EQ(read[0].size(), static_cast<std::size_t>(kFrames));
    const auto from = static_cast<std::ptrdiff_t>(row.firstDamaged * kDamagedFlacBlock);
    const auto to = static_cast<std::ptrdiff_t>((row.lastDamaged + 1) * kDamagedFlacBlock);
    for (std::size_t c = 0; c < 2; ++c)
    {
      EXPECT_TRUE(std::equal(read[c].begin(), read[c].begin() + from, expected[c].begin()));
      EXPECT_TRUE(std::all_of(read[c].begin() + from, read[c].begin() + to, [](float x) { return x == 0.0f; }));
      EXPECT_TRUE(std::equal(read[c].begin() + to, read[c].end(), expected[c].begin() + to));
    }
  }
}

} // namespace
