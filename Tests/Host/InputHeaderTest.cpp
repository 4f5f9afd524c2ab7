// Inputs as the host reads them: how far a header must reach before its audio counts, and
// streams (FIFOs, standard input) whose writer writes everything at once and leaves.

#include "HostOptions.h"
#include "ProgramRun.h"

#include "HostProcess.h"
#include "Support/FileSituations.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;

// Samples each unlike the next, in the file's format; its bytes.
std::string AudioFile(const std::string& path, int format, int frames, int channels = 2)
{
  std::vector<float> samples(static_cast<std::size_t>(channels * frames));
  for (std::size_t n = 0; n < samples.size(); ++n)
    samples[n] = static_cast<float>(n % 97) / 128.0f - 0.375f;
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = 48000;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return {};
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
  return ZentuTest::ReadFile(path);
}

// A header whose file ends less than a frame into the audio it announces holds no audio and is
// refused; one whole frame is rendered, with the cut-short warning. The audio of each file
// starts where the header ends and runs to the file's end. Stereo 16-bit (floats for AIFF-C,
// which plain AIFF cannot hold).
TEST(InputHeaderTest, AudioCountsFromItsFirstWholeFrame)
{
  const CTempFolder folder("wavelorn-input-");
  constexpr int kFrames = 64;
  const struct
  {
    const char* name;
    int format;
    const char* magic; // at byte 8 for the RIFF and IFF kinds
  } types[] = {
      {"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAVE"},   {"in.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, nullptr},
      {"in.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, "WAVE"}, {"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "AIFF"},
      {"in.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "AIFC"},  {"in.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, nullptr},
      {"in.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, nullptr},
  };
  const std::string output = (folder.Path() / "out.wav").string();
  for (const auto& type : types)
  {
    const std::string path = (folder.Path() / type.name).string();
    const std::string whole = AudioFile(path, type.format, kFrames);
    ASSERT_FALSE(whole.empty()) << type.name;
    ASSERT_TRUE(type.magic == nullptr || whole.compare(8, 4, type.magic) == 0) << type.name;
    const std::size_t frame = (type.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT ? 8 : 4;
    const std::size_t audio = whole.size() - kFrames * frame;
    SF_INFO info{};
    const std::vector<float> samples = ZentuTest::ReadInterleaved(path, info);
    ASSERT_EQ(samples.size(), 2u * kFrames) << type.name;
    const struct
    {
      std::size_t length;
      bool read;
    } lengths[] = {{audio + frame - 1, false}, {audio + frame, true}};
    for (const auto& length : lengths)
    {
      SCOPED_TRACE(std::string(type.name) + " cut at " + std::to_string(length.length));
      ZentuTest::WriteFile(path, whole.substr(0, length.length));
      ZentuTest::WriteFile(output, "earlier output");
      const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", path, "-o", output});
      if (!length.read)
      {
        EXPECT_EQ(run.code, kExitFile) << run.err;
        EXPECT_NE(run.err.find("cannot read '" + path + "': it holds none of the 64 frames its header promises"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(ZentuTest::ReadFile(output), "earlier output");
        continue;
      }
      EXPECT_EQ(run.code, kExitOK) << run.err;
      EXPECT_EQ(run.err, "wavelorn-host: warning: '" + path +
                             "' is shorter than its header says (cut short?); only the audio it holds is rendered\n");
      EXPECT_EQ(ZentuTest::ReadInterleaved(output, info), std::vector<float>(samples.begin(), samples.begin() + 2));
    }
  }
}

// A CAF file cut inside its audio, or whose data size is left open to the file's end, is
// rendered as far as it goes, as other types are.
TEST(InputHeaderTest, ACafFileIsReadAsFarAsItsAudioGoes)
{
  const CTempFolder folder("wavelorn-input-");
  const std::string path = (folder.Path() / "in.caf").string();
  const std::string output = (folder.Path() / "out.wav").string();
  const std::string whole = AudioFile(path, SF_FORMAT_CAF | SF_FORMAT_FLOAT, 3000);
  SF_INFO info{};
  const std::vector<float> samples = ZentuTest::ReadInterleaved(path, info);
  ASSERT_EQ(samples.size(), 6000u);
  const std::size_t data = whole.rfind("data");
  ASSERT_NE(data, std::string::npos);
  std::string open = whole;
  open.replace(data + 4, 8, 8, '\xFF');
  const std::size_t audio = whole.size() - 3000 * 8;
  const struct
  {
    const char* name;
    std::string bytes;
    std::size_t frames;
    bool warned;
  } files[] = {
      {"half", whole.substr(0, audio + 1500 * 8 + 5), 1500, true},
      {"one frame short", whole.substr(0, whole.size() - 8), 2999, true},
      {"open", open, 3000, false},
      {"open and cut", open.substr(0, audio + 1000 * 8), 1000, false},
  };
  for (const auto& file : files)
  {
    SCOPED_TRACE(file.name);
    ZentuTest::WriteFile(path, file.bytes);
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", path, "-o", output});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(run.err.find("is shorter than its header says (cut short?)") != std::string::npos, file.warned)
        << run.err;
    EXPECT_EQ(ZentuTest::ReadInterleaved(output, info),
              std::vector<float>(samples.begin(), samples.begin() + 2 * static_cast<std::ptrdiff_t>(file.frames)));
  }
  // Nor is one whose data chunk ends within its edit count read as a frame it does not hold.
  const std::string few = AudioFile(path, SF_FORMAT_CAF | SF_FORMAT_PCM_16, 3, 1);
  ZentuTest::WriteFile(path, few.substr(0, few.size() - 3 * 2 - 1));
  ZentuTest::WriteFile(output, "earlier output");
  const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", path, "-o", output});
  EXPECT_EQ(run.code, kExitFile) << run.err;
  EXPECT_NE(run.err.find("cannot read '" + path + "': its header is cut short or damaged"), std::string::npos)
      << run.err;
  EXPECT_EQ(ZentuTest::ReadFile(output), "earlier output");
}

// Writes bytes to the FIFO at path once it can open it, and closes it; a write that finds no
// reader fails without a signal.
class CFifoWriter
{
public:
  CFifoWriter(const std::string& path, const std::string& bytes)
    : m_path(path), m_thread([this, bytes] {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        m_task = static_cast<pid_t>(::syscall(SYS_gettid));
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
        m_opened = fd >= 0;
        for (std::size_t at = 0; fd >= 0 && at < bytes.size();)
        {
          const ssize_t wrote = ::write(fd, bytes.data() + at, bytes.size() - at);
          if (wrote <= 0)
            break;
          at += static_cast<std::size_t>(wrote);
        }
        if (fd >= 0)
          ::close(fd);
        m_done = true;
      })
  {
  }
  // A writer still waiting for a reader (the run never opened the FIFO) is let go.
  ~CFifoWriter()
  {
    const int release = m_done ? -1 : ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_thread.join();
    if (release >= 0)
      ::close(release);
  }
  CFifoWriter(const CFifoWriter&) = delete;
  CFifoWriter& operator=(const CFifoWriter&) = delete;

  bool IsOpened() const { return m_opened; }
  bool IsDone() const { return m_done; }
  // Whether the writer waits in its open for a reader.
  bool IsWaitingForReader() const
  {
    const pid_t task = m_task;
    return task != 0 && !m_opened &&
           ZentuTest::ReadFile("/proc/self/task/" + std::to_string(task) + "/wchan") == "wait_for_partner";
  }

private:
  std::string m_path;
  std::atomic<pid_t> m_task{0};
  std::atomic<bool> m_opened{false};
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};

class InputStreamTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SF_INFO info{};
    ASSERT_FALSE(AudioFile(File("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2000).empty());
    samples = ZentuTest::ReadInterleaved(File("in.wav"), info);
    ASSERT_EQ(samples.size(), 4000u);
    audio = ZentuTest::ReadFile(File("in.wav"));
    // All of it fits into the FIFO, so that its writer is done before the host reads a byte.
    ASSERT_LT(audio.size(), 65536u);
    ASSERT_EQ(::mkfifo(File("in.fifo").c_str(), 0600), 0);
  }
  std::string File(const char* name) const { return (folder.Path() / name).string(); }

  CTempFolder folder{"wavelorn-input-"};
  CTempFolder logs{"wavelorn-input-log-"};
  std::vector<float> samples;
  std::string audio;
};

// A writer that writes all at once and closes, waiting in its open before the host starts or
// racing it there: the host reads all of it every time, and never waits for a writer that left.
TEST_F(InputStreamTest, AFIFOWhoseWriterWritesAllAndLeavesIsReadWhole)
{
  constexpr int kRounds = 16;
  for (int round = 0; round < kRounds; ++round)
  {
    SCOPED_TRACE("round " + std::to_string(round));
    const bool waiting = round % 2 == 0;
    std::unique_ptr<CFifoWriter> writer;
    if (waiting)
    {
      writer = std::make_unique<CFifoWriter>(File("in.fifo"), audio);
      ASSERT_TRUE(ZentuTest::WaitFor([&] { return writer->IsWaitingForReader(); }));
    }
    ::unlink(File("out.wav").c_str());
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM,
                                    {"-q", "-m", ZentuTest::ModulePath(), "-i", File("in.fifo"), "-o", File("out.wav")},
                                    {}, (logs.Path() / "out").string(), (logs.Path() / "err").string());
    ASSERT_TRUE(program.IsStarted());
    if (!waiting)
      writer = std::make_unique<CFifoWriter>(File("in.fifo"), audio);
    // Once the writer is gone, a run that waits for one waits for ever.
    const bool stuck = program.WaitWhileRunning(
        [&] { return writer->IsDone() && program.Activity().find("wait_for_partner") != std::string::npos; });
    ASSERT_FALSE(stuck) << "the run waits for another writer after the first wrote all and left";
    ASSERT_EQ(program.Wait(), kExitOK) << program.Err();
    writer.reset();
    EXPECT_EQ(program.Err(), "");
    SF_INFO info{};
    ASSERT_EQ(ZentuTest::ReadInterleaved(File("out.wav"), info), samples);
  }
}

// Standard input, a pipe whose writer wrote all it holds and closed it before the host started,
// or a file: a header that promises audio the pipe holds not a frame of is refused, as the file
// would be; a whole AIFF stream is not taken for one cut short, nor a CAF stream, which the audio
// library cannot read, for one without audio.
TEST_F(InputStreamTest, AnInputOfMinusIsStandardInput)
{
  const std::size_t start = audio.size() - samples.size() * sizeof(float);
  const std::string aiff = AudioFile(File("in.aiff"), SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2000);
  const std::string caf = AudioFile(File("in.caf"), SF_FORMAT_CAF | SF_FORMAT_FLOAT, 2000);
  const std::string none = "it holds none of the 2000 frames its header promises";
  const struct
  {
    const char* name;
    std::string bytes;
    bool piped;
    int code;
    std::string message;
    std::size_t frames;
  } inputs[] = {
      {"whole", audio, true, kExitOK, "", 2000},
      {"a file", audio, false, kExitOK, "", 2000},
      {"header alone", audio.substr(0, start), true, kExitFile, "cannot read '-': " + none, 0},
      {"less than a frame", audio.substr(0, start + 7), true, kExitFile, "cannot read '-': " + none, 0},
      {"one frame", audio.substr(0, start + 8), true, kExitOK,
       "'-' ended after 1 of 2000 frames (cut short while it was read?)", 1},
      {"AIFF", aiff, true, kExitOK, "", 2000},
      {"AIFF cut", aiff.substr(0, aiff.size() - 800), true, kExitOK, "'-' ended after 1900 of 2000 frames", 1900},
      {"CAF", caf, true, kExitFile, "cannot read '-': the audio library cannot read this file's audio as it streams in",
       0},
  };
  for (const auto& input : inputs)
  {
    SCOPED_TRACE(input.name);
    ASSERT_LT(input.bytes.size(), 65536u) << "more than a pipe holds";
    int ends[2] = {-1, -1};
    if (input.piped)
    {
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      ASSERT_EQ(::write(ends[1], input.bytes.data(), input.bytes.size()), static_cast<ssize_t>(input.bytes.size()));
      ::close(ends[1]);
    }
    else
    {
      ZentuTest::WriteFile(File("standard.in"), input.bytes);
      ends[0] = ::open(File("standard.in").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(ends[0], 0);
    }
    ZentuTest::WriteFile(File("out.wav"), "earlier output");
    const int saved = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(::dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
    ::close(ends[0]);
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", "-", "-o", File("out.wav")});
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_EQ(run.code, input.code) << run.err;
    EXPECT_EQ(input.message.empty(), run.err.empty()) << run.err;
    EXPECT_NE(run.err.find(input.message), std::string::npos) << run.err;
    if (input.code != kExitOK)
    {
      EXPECT_EQ(ZentuTest::ReadFile(File("out.wav")), "earlier output");
      continue;
    }
    SF_INFO info{};
    EXPECT_EQ(ZentuTest::ReadInterleaved(File("out.wav"), info),
              std::vector<float>(samples.begin(), samples.begin() + 2 * static_cast<std::ptrdiff_t>(input.frames)));
  }
}

// A writer that opened the FIFO and writes nothing keeps the run waiting for the audio: a signal
// ends that wait as it ends one for a writer to come.
TEST_F(InputStreamTest, ASignalEndsTheWaitForAWritersFirstBytes)
{
  ZentuTest::WriteFile(File("out.wav"), "earlier output");
  const auto before = ZentuTest::SnapshotFolder(folder.Path());
  ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM,
                                  {"-m", ZentuTest::ModulePath(), "-i", File("in.fifo"), "-o", File("out.wav")}, {},
                                  (logs.Path() / "out").string(), (logs.Path() / "err").string());
  ASSERT_TRUE(program.IsStarted());
  // Opened as soon as the run has its end open: a writer that waited in its open would never
  // end should the run fail before.
  int writer = -1;
  ASSERT_TRUE(program.WaitWhileRunning([&] {
    writer = ::open(File("in.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return writer >= 0;
  })) << program.Err();
  // The run waits for the first bytes, in a poll or in a read.
  ASSERT_TRUE(program.WaitWhileRunning([&] {
    const std::string activity = program.Activity();
    return activity.find("poll") != std::string::npos || activity.find("pipe_read") != std::string::npos;
  })) << program.Err();
  program.Signal(SIGTERM);
  const int code = program.Wait();
  ::close(writer);
  EXPECT_EQ(code, kExitInterrupted + SIGTERM) << program.Activity();
  EXPECT_EQ(program.Err(), "wavelorn-host: interrupted; no output was written\n");
  EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(folder.Path())), "");
}

} // namespace
