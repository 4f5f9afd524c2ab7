// Samples clipped in an integer output, counted over the whole render: the output is written in
// pieces much longer than a block, and what one piece clipped is not forgotten in the next.

#include "HostOptions.h"
#include "ProgramRun.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <string>
#include <vector>

namespace {

using namespace WavelornHost;

TEST(OutputClippingTest, TheCountAndTheFirstClippedFrameHoldAcrossTheWrittenPieces)
{
  const ZentuTest::CTempFolder folder("wavelorn-clipping-");
  const std::string input = (folder.Path() / "hot.wav").string();
  const std::string output = (folder.Path() / "hot.flac").string();
  // Four seconds of quiet stereo floats, one frame past full scale at 0.5, 1.5, 2.5 and 3.5 s: in
  // three pieces of 65,536 frames.
  const int rate = 44100;
  std::vector<float> samples(2 * 4 * rate, 0.125f);
  for (const int at : {rate / 2, 3 * rate / 2, 5 * rate / 2, 7 * rate / 2})
  {
    samples[2 * at] = 1.5f;
    samples[2 * at + 1] = -2.0f;
  }
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = rate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(input.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(sf_writef_float(file, samples.data(), 4 * rate), 4 * rate);
  sf_close(file);

  const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", input, "-o", output});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_NE(run.err.find("warning: 8 samples beyond full scale clipped in '" + output + "' (the first at 0.500 s)\n"),
            std::string::npos)
      << run.err;
}

} // namespace
