#include "Interruption.h"
#include "DamagedFlac.h"
#include "HostOptions.h"
#include "Input/AudioFiles.h"
#include "Input/DamagedInput.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using WavelornHost::CInterruptionScope;

// Every signal's action as it was, put back when the test ends: the scope's last words end
// the program.
class CSavedActions
{
public:
  CSavedActions() : m_actions(NSIG)
  {
    for (int signal = 1; signal < NSIG; ++signal)
      sigaction(signal, nullptr, &m_actions[static_cast<std::size_t>(signal)]);
  }
  ~CSavedActions()
  {
    for (int signal = 1; signal < NSIG; ++signal)
      if (signal != SIGKILL && signal != SIGSTOP)
        sigaction(signal, &m_actions[static_cast<std::size_t>(signal)], nullptr);
  }
  CSavedActions(const CSavedActions&) = delete;
  CSavedActions& operator=(const CSavedActions&) = delete;

private:
  std::vector<struct sigaction> m_actions;
};

bool IsDefault(int signal)
{
  struct sigaction action
  {
  };
  sigaction(signal, nullptr, &action);
  return action.sa_handler == SIG_DFL;
}

void SetDefault(int signal)
{
  struct sigaction action
  {
  };
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

TEST(InterruptionTest, AScopeThatEndsSayingHandsItsSignalsOnWithoutTheDefaultBetween)
{
  const CSavedActions saved;
  // Odd while a scope ends: a sample counts only when the count is the same odd one on both
  // sides of it.
  std::atomic<unsigned> ending{0};
  std::atomic<bool> stop{false};
  std::atomic<long> defaultsSeen{0};
  std::atomic<long> samples{0};
  std::thread sampler([&] {
    while (!stop.load())
    {
      const unsigned before = ending.load();
      const bool found = IsDefault(SIGTERM);
      if ((before & 1u) != 0 && ending.load() == before)
      {
        samples.fetch_add(1);
        if (found)
          defaultsSeen.fetch_add(1);
      }
    }
  });
  // Collected, not asserted, while the sampler runs: a failure must not leave the thread behind.
  int termRound = -1;
  int hupRound = -1;
  for (int round = 0; round < 2000 && defaultsSeen.load() == 0 && termRound < 0 && hupRound < 0; ++round)
  {
    SetDefault(SIGTERM);
    SetDefault(SIGHUP);
    {
      CInterruptionScope scope;
      scope.EndSaying("wavelorn-host: test\n");
      ending.fetch_add(1);
    }
    ending.fetch_add(1);
    if (IsDefault(SIGTERM))
      termRound = round;
    if (IsDefault(SIGHUP))
      hupRound = round;
  }
  stop.store(true);
  sampler.join();
  EXPECT_EQ(termRound, -1) << "the scope ended with SIGTERM's default in place";
  EXPECT_EQ(hupRound, -1) << "the scope ended with SIGHUP's default in place";
  EXPECT_EQ(defaultsSeen.load(), 0) << "of " << samples.load() << " samples taken while scopes ended";
}

// Two signals at once after the run: the one that came first has the last words, and the other
// waits rather than cut them short with its own code.
TEST(InterruptionTest, TheLastWordsAreThoseOfTheFirstSignalWhenTwoComeAtOnce)
{
  EXPECT_EXIT(
      {
        SetDefault(SIGTERM);
        SetDefault(SIGHUP);
        {
          CInterruptionScope scope;
          scope.EndSaying("wavelorn-host: last words\n");
        }
        // Both pending, then let through together: the kernel hands over SIGHUP, the lower,
        // first, and SIGTERM as soon as it may.
        sigset_t both;
        sigemptyset(&both);
        sigaddset(&both, SIGHUP);
        sigaddset(&both, SIGTERM);
        sigprocmask(SIG_BLOCK, &both, nullptr);
        raise(SIGHUP);
        raise(SIGTERM);
        sigprocmask(SIG_UNBLOCK, &both, nullptr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(WavelornHost::kExitInterrupted + SIGHUP), "wavelorn-host: last words");
}

TEST(InterruptionTest, AScopeThatLeftNothingInPlaceGivesBackTheActionsItFound)
{
  const CSavedActions saved;
  SetDefault(SIGTERM);
  struct sigaction ignore
  {
  };
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGHUP, &ignore, nullptr);
  {
    const CInterruptionScope scope;
    EXPECT_FALSE(IsDefault(SIGTERM));
  }
  EXPECT_TRUE(IsDefault(SIGTERM));
  struct sigaction hup
  {
  };
  sigaction(SIGHUP, nullptr, &hup);
  EXPECT_EQ(hup.sa_handler, SIG_IGN);
  // Ignored by the caller, it stays ignored when the scope ends saying what is in place.
  {
    CInterruptionScope scope;
    scope.EndSaying("wavelorn-host: test\n");
  }
  sigaction(SIGHUP, nullptr, &hup);
  EXPECT_EQ(hup.sa_handler, SIG_IGN);
  EXPECT_FALSE(IsDefault(SIGTERM));
}

// A signal that comes while an input is read ends the reading where it is, in every loop that
// reads on without handing frames back: a FLAC stream damaged from its second frame to its end,
// read and read to its end, by the host's decoder alone and as a file; and an Ogg Vorbis stream,
// which the audio library decodes, through the file's bytes. Before the signal the reads give
// what the stream holds.
TEST(InterruptionTest, ASignalEndsTheReadingOfAnInputWhereItIs)
{
  const CSavedActions saved;
  SetDefault(SIGINT);
  const ZentuTest::CTempFolder folder("wavelorn-interrupted-read-");
  const std::string wholePath = (folder.Path() / "whole.flac").string();
  const std::string whole = ZentuTest::WriteSinesFlac(wholePath, 8);
  ASSERT_FALSE(whole.empty());
  const std::vector<std::size_t> starts = ZentuTest::FlacFrameStarts(wholePath);
  ASSERT_GT(starts.size(), 10u);
  const std::string damaged = ZentuTest::DamageFrames(whole, starts, 1, starts.size() - 2);
  const std::string flacPath = (folder.Path() / "damaged.flac").string();
  {
    std::FILE* out = std::fopen(flacPath.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(damaged.data(), 1, damaged.size(), out);
    std::fclose(out);
  }
  // A minute of a tone as Vorbis.
  const std::string oggPath = (folder.Path() / "long.ogg").string();
  constexpr int kOggFrames = 60 * ZentuTest::kDamagedFlacRate;
  {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = ZentuTest::kDamagedFlacRate;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(oggPath.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    // The Vorbis encoder is given a few frames at a time, as it takes them.
    constexpr int kPiece = 4096;
    std::vector<float> samples(2 * static_cast<std::size_t>(kPiece));
    for (int from = 0; from < kOggFrames; from += kPiece)
    {
      for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<float>(
            0.3 * std::sin(2 * M_PI * 440 * static_cast<double>(from + static_cast<int>(n / 2)) / 44100));
      sf_writef_float(file, samples.data(), std::min(kPiece, kOggFrames - from));
    }
    ASSERT_EQ(sf_close(file), 0);
  }

  std::vector<float> left(512);
  std::vector<float> right(512);
  float* channels[] = {left.data(), right.data()};
  {
    SCOPED_TRACE("the host's FLAC decoder");
    ZentuTest::SCountedBytes bytes{damaged};
    WavelornHost::CFlacReader reader(bytes.io, &bytes, 2, -1);
    const CInterruptionScope scope;
    // The first frame, whole.
    ASSERT_EQ(reader.Read(channels, 512), 512);
    ::raise(SIGINT);
    ASSERT_EQ(CInterruptionScope::GetSignal(), SIGINT);
    const std::uint64_t before = bytes.read;
    EXPECT_EQ(reader.Read(channels, 512), -1);
    reader.ReadToEnd();
    EXPECT_FALSE(reader.HasEnded());
    EXPECT_EQ(bytes.read, before) << "bytes read after the signal";
  }
  // The reading ends: the host's decoder reads on no further, the audio library no further than
  // what it held decoded, or had read ahead, when the signal came (a few seconds of the minute).
  const struct
  {
    const char* name;
    std::string path;
    std::int64_t most; // frames read after the signal
  } files[] = {{"a damaged FLAC file", flacPath, 0}, {"an Ogg Vorbis file", oggPath, 5 * ZentuTest::kDamagedFlacRate}};
  for (const auto& file : files)
  {
    SCOPED_TRACE(file.name);
    const CInterruptionScope scope;
    WavelornHost::CFileSource source;
    std::string error;
    ASSERT_TRUE(source.Open(file.path, error)) << error;
    ASSERT_EQ(source.Read(channels, 512), 512);
    ::raise(SIGINT);
    std::int64_t after = 0;
    for (int got = 0; (got = source.Read(channels, 512)) > 0;)
      after += got;
    EXPECT_LE(after, file.most) << "frames read after the signal";
  }
}

} // namespace
