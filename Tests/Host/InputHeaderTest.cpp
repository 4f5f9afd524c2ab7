// Inputs as the host reads them: how far a header must reach before its audio counts, and
// streams (FIFOs, standard input) whose writer writes everything at once and leaves.

#include "HostOptions.h"
#include "ProgramRun.h"

#include "HostProcess.h"
#include "Support/FileSituations.h"
#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sndfile.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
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
                             "' is cut short: its audio ends after 1 frame of the 64 its header counts; the 1 it "
                             "holds is rendered\n");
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
  // A size that, added to where the chunk starts, would wrap round past 2^64.
  std::string huge = whole;
  huge.replace(data + 4, 8, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xF0", 8);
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
      {"a size past any file", huge, 3000, true},
  };
  for (const auto& file : files)
  {
    SCOPED_TRACE(file.name);
    ZentuTest::WriteFile(path, file.bytes);
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", path, "-o", output});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(run.err.find("is cut short: its audio ends after ") != std::string::npos, file.warned)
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

// The run with arguments and fd (which it closes) as its standard input.
ZentuTest::SProgramRun RunWithStandardInput(int fd, const std::vector<std::string>& arguments)
{
  // -1: the tests run with standard input closed (fd may have its number then). It is left on
  // /dev/null, never closed: a descriptor the run makes for itself would take its number.
  const int saved = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  const bool given = fd >= 0 && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO;
  if (fd >= 0 && fd != STDIN_FILENO)
    ::close(fd);
  const ZentuTest::SProgramRun run =
      given ? ZentuTest::RunHostProgram(arguments) : ZentuTest::SProgramRun{-1, "", "no standard input to give"};
  const int restored = saved >= 0 ? saved : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::dup2(restored, STDIN_FILENO);
  ::close(restored);
  return run;
}

// The run with the read end of a pipe that holds bytes, all written and closed, as its standard
// input.
ZentuTest::SProgramRun RunWithPipedInput(const std::string& bytes, const std::vector<std::string>& arguments)
{
  int ends[2] = {-1, -1};
  if (bytes.size() >= 65536u || ::pipe2(ends, O_CLOEXEC) != 0)
    return {-1, "", "no pipe for the input (or more than it holds)"};
  const bool written = ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(ends[1]);
  if (!written)
    ::close(ends[0]);
  return RunWithStandardInput(written ? ends[0] : -1, arguments);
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
// or a file, read from where its reader stands: a header that promises audio the pipe holds not
// a frame of is refused, as the file would be; a whole AIFF stream is not taken for one cut
// short; a CAF stream is read as its file.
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
    std::string before = ""; // in the file, before where its reader stands
  } inputs[] = {
      {"whole", audio, true, kExitOK, "", 2000},
      {"a file", audio, false, kExitOK, "", 2000},
      {"a file read from its middle", audio, false, kExitOK, "", 2000, "what came before"},
      {"header alone", audio.substr(0, start), true, kExitFile, "cannot read '-': " + none, 0},
      {"less than a frame", audio.substr(0, start + 7), true, kExitFile, "cannot read '-': " + none, 0},
      {"one frame", audio.substr(0, start + 8), true, kExitOK,
       "'-' is cut short: its audio ends after 1 frame of the 2000 its header counts; the 1 it holds is rendered", 1},
      {"AIFF", aiff, true, kExitOK, "", 2000},
      {"AIFF cut", aiff.substr(0, aiff.size() - 800), true, kExitOK,
       "'-' is cut short: its audio ends after 1900 frames of the 2000 its header counts; the 1900", 1900},
      {"CAF", caf, true, kExitOK, "", 2000},
  };
  for (const auto& input : inputs)
  {
    SCOPED_TRACE(input.name);
    ZentuTest::WriteFile(File("out.wav"), "earlier output");
    const std::vector<std::string> arguments = {"-q", "-i", "-", "-o", File("out.wav")};
    ZentuTest::SProgramRun run{};
    if (input.piped)
    {
      run = RunWithPipedInput(input.bytes, arguments);
    }
    else
    {
      ZentuTest::WriteFile(File("standard.in"), input.before + input.bytes);
      const int file = ::open(File("standard.in").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(file, 0);
      ASSERT_EQ(::lseek(file, static_cast<off_t>(input.before.size()), SEEK_SET),
                static_cast<off_t>(input.before.size()));
      run = RunWithStandardInput(file, arguments);
    }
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
  EXPECT_EQ(program.Err(), "wavelorn-host: terminated; no output was written\n");
  EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(folder.Path())), "");
}

// One run's outcome as a user sees it, the input's name in the words said as '-'.
struct SOutcome
{
  int code;
  std::string err;
  std::vector<float> audio; // the output's samples; empty when the run failed
};

std::string Replaced(std::string text, const std::string& name, const std::string& by)
{
  for (std::size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += by.size())
    text.replace(at, name.size(), by);
  return text;
}

// The big-endian bytes of value.
std::string BigEndianBytes(std::uint64_t value, int count)
{
  std::string bytes(static_cast<std::size_t>(count), '\0');
  for (int n = 0; n < count; ++n)
    bytes[static_cast<std::size_t>(n)] = static_cast<char>(value >> (8 * (count - 1 - n)));
  return bytes;
}

std::string LittleEndianBytes(std::uint64_t value, int count)
{
  std::string bytes = BigEndianBytes(value, count);
  return std::string(bytes.rbegin(), bytes.rend());
}

// Each type as a file, through a pipe on standard input and (some) through a FIFO gives the same
// exit code, words and audio: whole; cut in its audio's size field, where its audio starts and a
// byte short of its first frame; cut in its audio; with a chunk of its kind, or zeros, after its
// audio; joined to a copy of itself. Frames come from the audio's chunk alone, up to its size.
TEST_F(InputStreamTest, TheSameBytesGiveTheSameResultByAnyRoad)
{
  constexpr int kFrames = 1000;
  const std::string w64List("list\x2F\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00", 16);
  const struct
  {
    const char* name;
    int format;
    const char* marker;    // the audio's chunk: its size follows at sizeAt; null where the header has no chunks
    std::size_t sizeAt;    // from the marker, or from the file's start where there is none
    std::size_t sizeBytes; // 0: the type's frames are not of a fixed size
    std::string chunk;     // a chunk of the type's kind, 120 bytes; empty where it has none
    const char* fifo;      // the row given through a FIFO too
  } kinds[] = {
      {"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "data", 4, 4,
       "LIST" + LittleEndianBytes(112, 4) + std::string(112, 'x'), "cut at 42"},
      {"in.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, "data", 4, 4,
       "LIST" + LittleEndianBytes(112, 4) + std::string(112, 'x'), "whole"},
      {"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "SSND", 4, 4,
       "ANNO" + BigEndianBytes(112, 4) + std::string(112, 'x'), ""},
      {"in.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "SSND", 4, 4,
       "ANNO" + BigEndianBytes(112, 4) + std::string(112, 'x'), ""},
      {"in.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, "data", 16, 8,
       w64List + LittleEndianBytes(120, 8) + std::string(96, 'x'), "a chunk after"},
      {"in.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, "data", 4, 8,
       "free" + BigEndianBytes(108, 8) + std::string(108, 'x'), "joined"},
      {"in.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, nullptr, 8, 4, "", ""},
      {"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, nullptr, 0, 0, "", "whole"},
      {"in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, nullptr, 0, 0, "", ""},
  };
  const std::string zeros(4096, '\0');
  for (const auto& kind : kinds)
  {
    const std::string path = File(kind.name);
    const std::string whole = AudioFile(path, kind.format, kFrames);
    ASSERT_FALSE(whole.empty()) << kind.name;
    struct SRow
    {
      std::string what;
      std::string bytes;
      int code;          // -1: whatever the file gives
      int frames;        // -1: as many as the file gives
      const char* words; // in what is said; null: whatever the file says
    };
    std::vector<SRow> rows = {
        {"whole", whole, kExitOK, kFrames, ""},
        {"zeros after", whole + zeros, kExitOK, kFrames, ""},
        // An Ogg file joined on is a chain of streams, read one after another; a FLAC stream
        // joined on is said and left out.
        {"joined", whole + whole, kExitOK, (kind.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG ? 2 * kFrames : kFrames,
         (kind.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? "another FLAC stream (a file joined on)" : ""},
    };
    if (!kind.chunk.empty())
      rows.push_back({"a chunk after", whole + kind.chunk, kExitOK, kFrames, ""});
    if (kind.sizeBytes == 0)
    {
      // Compressed: cut in its header, and half way.
      rows.push_back({"cut at 30", whole.substr(0, 30), kExitFile, 0, "cannot read "});
      rows.push_back({"cut half way", whole.substr(0, whole.size() / 2), -1, -1, nullptr});
      // FLAC from a writer that could not go back to its stream information: no length.
      std::string open = whole;
      if (open.compare(0, 4, "fLaC") == 0)
      {
        open[21] = static_cast<char>(open[21] & 0xF0);
        open.replace(22, 4, 4, '\0');
        rows.push_back({"length left open", open, kExitOK, kFrames, ""});
      }
    }
    else
    {
      const std::size_t frame = (kind.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT ? 8 : 4;
      const std::size_t start = whole.size() - kFrames * frame;
      const std::size_t sizeAt = kind.marker == nullptr ? kind.sizeAt : whole.find(kind.marker, 12) + kind.sizeAt;
      ASSERT_LT(sizeAt, start) << kind.name;
      std::vector<std::size_t> cuts = {start, start + frame - 1};
      for (std::size_t at = sizeAt; at < sizeAt + kind.sizeBytes; ++at)
        cuts.push_back(at);
      for (const std::size_t cut : cuts)
        rows.push_back({"cut at " + std::to_string(cut), whole.substr(0, cut), kExitFile, 0, "cannot read "});
      rows.push_back({"cut in its audio", whole.substr(0, start + 500 * frame + 1), kExitOK, 500,
                      "is cut short: its audio ends after 500 frames of the 1000 its header counts; the 500 it "
                      "holds are rendered"});
    }
    for (const SRow& row : rows)
    {
      SCOPED_TRACE(std::string(kind.name) + " " + row.what);
      const std::string output = File("out.wav");
      const auto outcome = [&](const ZentuTest::SProgramRun& run, const std::string& name) {
        SOutcome seen{run.code, Replaced(run.err, "'" + name + "'", "'-'"), {}};
        SF_INFO info{};
        if (run.code == kExitOK)
          seen.audio = ZentuTest::ReadInterleaved(output, info);
        EXPECT_EQ(ZentuTest::ReadFile(output) == "earlier output", run.code != kExitOK) << run.err;
        ZentuTest::WriteFile(output, "earlier output");
        return seen;
      };
      ZentuTest::WriteFile(output, "earlier output");
      ZentuTest::WriteFile(path, row.bytes);
      const SOutcome file = outcome(ZentuTest::RunHostProgram({"-q", "-i", path, "-o", output}), path);
      EXPECT_TRUE(row.code < 0 || file.code == row.code) << file.err;
      EXPECT_TRUE(row.frames < 0 || file.audio.size() == 2u * static_cast<std::size_t>(row.frames))
          << file.audio.size() / 2 << " frames";
      if (row.words != nullptr)
      {
        EXPECT_EQ(file.err.empty(), *row.words == '\0') << file.err;
        EXPECT_NE(file.err.find(row.words), std::string::npos) << file.err;
      }
      std::vector<SOutcome> others = {outcome(RunWithPipedInput(row.bytes, {"-q", "-i", "-", "-o", output}), "-")};
      if (row.what == kind.fifo)
      {
        CFifoWriter writer(File("in.fifo"), row.bytes);
        ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM,
                                        {"-q", "-m", ZentuTest::ModulePath(), "-i", File("in.fifo"), "-o", output}, {},
                                        (logs.Path() / "out").string(), (logs.Path() / "err").string());
        const int code = program.Wait();
        others.push_back(outcome({code, "", program.Err()}, File("in.fifo")));
      }
      for (const SOutcome& other : others)
      {
        EXPECT_EQ(other.code, file.code) << other.err;
        EXPECT_EQ(other.err, file.err);
        EXPECT_EQ(other.audio, file.audio);
      }
    }
  }
}

// An empty input, by any road, is refused as empty; a text named as AU audio is refused as
// having no AU header (not read as 8 kHz mu-law without one), while the kinds that have no
// header at all are still known by their names. An AU header of an encoding or a count of
// channels the library does not read is refused for what it holds. Earlier outputs are kept.
TEST_F(InputStreamTest, AnInputThatIsNoAudioIsRefusedForWhatItIs)
{
  std::string vox(3000, '\0');
  for (std::size_t n = 0; n < vox.size(); ++n)
    vox[n] = static_cast<char>(n * 37 % 251);
  // An AU header, big-endian or little-endian, with 100 bytes of audio after it.
  const auto au = [](std::uint32_t encoding, std::uint32_t channels, bool big = true) {
    std::string bytes = big ? ".snd" : "dns.";
    for (const std::uint32_t field : {24u, 100u, encoding, 8000u, channels})
      for (int n = 0; n < 4; ++n)
        bytes += static_cast<char>(field >> (big ? 24 - 8 * n : 8 * n));
    return bytes + std::string(100, '\x40');
  };
  const struct
  {
    const char* name; // "-": standard input, a pipe
    std::string bytes;
    int code;
    std::string words;
    std::size_t frames;
  } inputs[] = {
      {"empty.au", "", kExitFile, "cannot read '@empty.au': it is empty", 0},
      {"-", "", kExitFile, "cannot read '-': standard input is empty or closed", 0},
      {"text.au", "a text file\n", kExitFile, "cannot read '@text.au': it has no AU header", 0},
      {"text.SND", "a text file\n", kExitFile, "cannot read '@text.SND': it has no AU header", 0},
      {"none.au", au(0, 1), kExitFile, "cannot read '@none.au': its AU header names encoding 0, which the host cannot read",
       0},
      {"other.snd", au(99, 1, false), kExitFile,
       "cannot read '@other.snd': its AU header names encoding 99, which the host cannot read", 0},
      {"many.au", au(3, 0xFFFFFFFF), kExitFile,
       "cannot read '@many.au': its AU header gives it 4294967295 channels (the host reads 1 to 1024)", 0},
      {"silent.au", au(3, 0), kExitFile,
       "cannot read '@silent.au': its AU header gives it 0 channels (the host reads 1 to 1024)", 0},
      // G.721, which the host reads, of no channels: the channels are what it cannot read.
      {"g721.au", au(23, 0), kExitFile,
       "cannot read '@g721.au': its AU header gives it 0 channels (the host reads 1 to 1024)", 0},
      {"mono.au", au(3, 1), kExitOK, "", 50},
      {"speech.vox", vox, kExitOK, "", 6000},
  };
  const std::string output = File("out.wav");
  for (const auto& input : inputs)
  {
    SCOPED_TRACE(input.name);
    ZentuTest::WriteFile(output, "earlier output");
    const bool piped = std::string(input.name) == "-";
    if (!piped)
      ZentuTest::WriteFile(File(input.name), input.bytes);
    const std::vector<std::string> arguments = {"-q", "-i", piped ? "-" : File(input.name), "-o", output};
    const ZentuTest::SProgramRun run =
        piped ? RunWithPipedInput(input.bytes, arguments) : ZentuTest::RunHostProgram(arguments);
    EXPECT_EQ(run.code, input.code) << run.err;
    EXPECT_EQ(run.err, input.words.empty() ? "" : "wavelorn-host: " + Replaced(input.words, "@", File("")) + "\n");
    SF_INFO info{};
    const std::size_t frames = input.code == kExitOK ? ZentuTest::ReadInterleaved(output, info).size() : 0;
    EXPECT_EQ(frames, input.frames);
    EXPECT_EQ(ZentuTest::ReadFile(output) == "earlier output", input.code != kExitOK);
  }
  // Standard input closed by the caller reads as empty.
  ZentuTest::WriteFile(output, "earlier output");
  const int saved = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  ::close(STDIN_FILENO);
  ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, {"-q", "-m", ZentuTest::ModulePath(), "-i", "-", "-o", output},
                                  {}, (logs.Path() / "out").string(), (logs.Path() / "err").string());
  if (saved >= 0)
  {
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
  }
  EXPECT_EQ(program.Wait(), kExitFile);
  EXPECT_EQ(program.Err(), "wavelorn-host: cannot read '-': standard input is empty or closed\n");
  EXPECT_TRUE(ZentuTest::ReadFile(output) == "earlier output");
}

// A writer that writes the header, waits until the host took it and waits for more, then writes
// the audio: all of it is rendered. A signal while the host waits there ends the run as any
// signal does: no output changed, no copy of the input left behind.
TEST_F(InputStreamTest, AWriterThatPausesAfterTheHeaderIsWaitedFor)
{
  const std::size_t start = audio.size() - samples.size() * sizeof(float);
  const CTempFolder temporary("wavelorn-input-copy-");
  for (const bool interrupted : {false, true})
  {
    SCOPED_TRACE(interrupted ? "interrupted" : "waited for");
    ZentuTest::WriteFile(File("out.wav"), "earlier output");
    const auto before = ZentuTest::SnapshotFolder(folder.Path());
    ZentuTest::CHostProgram program(
        WAVELORN_HOST_PROGRAM, {"-q", "-m", ZentuTest::ModulePath(), "-i", File("in.fifo"), "-o", File("out.wav")},
        {"TMPDIR=" + temporary.Path().string()}, (logs.Path() / "out").string(), (logs.Path() / "err").string());
    int writer = -1;
    ASSERT_TRUE(program.WaitWhileRunning([&] {
      writer = ::open(File("in.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return writer >= 0;
    })) << program.Err();
    ASSERT_EQ(::write(writer, audio.data(), start), static_cast<ssize_t>(start));
    const bool waits = program.WaitWhileRunning([&] {
      int held = -1;
      return ::ioctl(writer, FIONREAD, &held) == 0 && held == 0 && program.Activity().find("poll") != std::string::npos;
    });
    if (!waits || interrupted)
      program.Signal(SIGTERM);
    else
      EXPECT_EQ(::write(writer, audio.data() + start, audio.size() - start),
                static_cast<ssize_t>(audio.size() - start));
    ::close(writer);
    const int code = program.Wait();
    ASSERT_TRUE(waits) << "the run never took the header and waited for more: " << program.Err();
    if (interrupted)
    {
      EXPECT_EQ(code, kExitInterrupted + SIGTERM);
      EXPECT_EQ(program.Err(), "wavelorn-host: terminated; no output was written\n");
      EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(folder.Path())), "");
    }
    else
    {
      EXPECT_EQ(code, kExitOK) << program.Err();
      EXPECT_EQ(program.Err(), "");
      SF_INFO info{};
      EXPECT_EQ(ZentuTest::ReadInterleaved(File("out.wav"), info), samples);
    }
    EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
  }
}

// A stream is copied as far as there is room, and reason: into memory where the temporary
// folder's file system has no unnamed files; refused saying so and where when its copy finds no
// room (here under a limit on file sizes); refused as such a file is when it starts as no audio,
// not copied on and on (it would find no room either). An earlier output is kept.
TEST_F(InputStreamTest, AStreamIsCopiedAsFarAsThereIsRoomAndReason)
{
  if (ZentuTest::kUnderThreadSanitizer)
    GTEST_SKIP() << "ThreadSanitizer's runtime cannot start under a file size limit";
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/prlimit")) << "util-linux's prlimit is missing";
  const CTempFolder temporary("wavelorn-input-copy-");
  const std::string tmp = temporary.Path().string();
  const struct
  {
    std::string input;
    const char* limit;
    std::string folder; // $TMPDIR
    std::string words;  // empty: the run renders the input
  } runs[] = {
      {File("in.fifo"), "--fsize=unlimited", "/proc", ""},
      {File("in.fifo"), "--fsize=4096", tmp,
       "cannot read '" + File("in.fifo") + "': no room for a copy of it in '" + tmp + "' (File too large)"},
      {File("in.fifo"), "--fsize=4096", "/proc",
       "cannot read '" + File("in.fifo") + "': no room for a copy of it in memory (File too large)"},
      {"/dev/zero", "--fsize=1048576", tmp, "cannot read '/dev/zero': Format not recognised"},
  };
  const int unnamed = ::open("/proc", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  const bool procRefusesUnnamedFiles = unnamed < 0 && errno == EOPNOTSUPP;
  if (unnamed >= 0)
    ::close(unnamed);
  for (const auto& run : runs)
  {
    SCOPED_TRACE(run.input + " " + run.limit + " " + run.folder);
    if (run.folder == "/proc" && !procRefusesUnnamedFiles)
    {
      std::cout << "[ SKIPPED  ] /proc takes unnamed files here: no folder to make the copy go to memory\n";
      continue;
    }
    ZentuTest::WriteFile(File("out.wav"), "earlier output");
    CFifoWriter writer(File("in.fifo"), audio);
    ZentuTest::CHostProgram program(
        "/usr/bin/prlimit",
        {run.limit, WAVELORN_HOST_PROGRAM, "-q", "-m", ZentuTest::ModulePath(), "-i", run.input, "-o", File("out.wav")},
        {"TMPDIR=" + run.folder}, (logs.Path() / "out").string(), (logs.Path() / "err").string());
    EXPECT_EQ(program.Wait(), run.words.empty() ? kExitOK : kExitFile);
    EXPECT_EQ(program.Err(), run.words.empty() ? "" : "wavelorn-host: " + run.words + "\n");
    SF_INFO info{};
    EXPECT_TRUE(run.words.empty() ? ZentuTest::ReadInterleaved(File("out.wav"), info) == samples
                                  : ZentuTest::ReadFile(File("out.wav")) == "earlier output");
  }
}

// The 80-bit extended float of an AIFF header, of a positive rate.
std::string ExtendedFloat(double value)
{
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);
  return BigEndianBytes(static_cast<std::uint64_t>(exponent - 1 + 16383), 2) +
         BigEndianBytes(static_cast<std::uint64_t>(std::ldexp(fraction, 64)), 8);
}

// What of an input is not rendered as it is is said, also with -q: channels beyond those the
// effect type takes, a rate the audio library rounds to whole hertz.
TEST_F(InputStreamTest, WhatOfTheInputIsNotRenderedAsItIsIsSaid)
{
  AudioFile(File("four.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100, 4);
  AudioFile(File("many.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 10, 256);
  AudioFile(File("three.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100, 3);
  std::string aiff = AudioFile(File("half.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 100);
  aiff.replace(aiff.find("COMM") + 16, 10, ExtendedFloat(48000.5));
  ZentuTest::WriteFile(File("half.aiff"), aiff);
  std::string caf = AudioFile(File("half.caf"), SF_FORMAT_CAF | SF_FORMAT_PCM_16, 100);
  double rate = 44100.25;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &rate, sizeof bits);
  caf.replace(caf.find("desc") + 12, 8, BigEndianBytes(bits, 8));
  ZentuTest::WriteFile(File("half.caf"), caf);
  const struct
  {
    std::vector<std::string> arguments;
    std::string words;
    int rate;
  } runs[] = {
      {{"-t", "0", "-i", "four.wav"},
       "warning: channels 3 and 4 dropped: '@four.wav' has 4 channels and the effect type takes 2; only the first 2 "
       "rendered",
       48000},
      {{"-t", "0", "-i", "many.wav"}, "warning: channels 3 to 256 dropped: '@many.wav' has 256 channels", 48000},
      {{"-t", "0", "-i", "three.wav"}, "warning: channel 3 dropped: '@three.wav' has 3 channels", 48000},
      {{"-i", "half.aiff"},
       "warning: '@half.aiff' has a sample rate of 48000.5 Hz; it is rendered at 48000 Hz (rounded to whole hertz)",
       48000},
      {{"-i", "half.caf"},
       "warning: '@half.caf' has a sample rate of 44100.25 Hz; it is rendered at 44100 Hz (rounded to whole hertz)",
       44100},
  };
  for (const auto& run : runs)
  {
    std::vector<std::string> arguments = {"-q", "-o", File("out.wav")};
    for (const std::string& argument : run.arguments)
      arguments.push_back(argument.find('.') != std::string::npos ? File(argument.c_str()) : argument);
    SCOPED_TRACE(arguments.back());
    const ZentuTest::SProgramRun result = ZentuTest::RunHostProgram(arguments);
    EXPECT_EQ(result.code, kExitOK) << result.err;
    EXPECT_NE(result.err.find("wavelorn-host: " + Replaced(run.words, "@", File(""))), std::string::npos) << result.err;
    SF_INFO info{};
    ZentuTest::ReadInterleaved(File("out.wav"), info);
    EXPECT_EQ(info.samplerate, run.rate);
  }
}

} // namespace
