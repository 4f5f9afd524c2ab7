// The audio output written into a FIFO: a stream every reader takes whole, and the types that
// must go back to their header refused before anything waits for a reader, with a reader that
// waits already let go; so too a reader of any FIFO output that a run ends without writing.

#include "FifoReader.h"
#include "HostFixture.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "MemorySweep.h"
#include "Output/FifoOutput.h"
#include "ProgramRun.h"
#include "SoxReader.h"

#include "Support/FailingAllocations/FailingAllocations.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;

class FifoOutputTest : public ::testing::Test
{
protected:
  const std::filesystem::path& Folder() const { return m_folder.Path(); }
  std::string File(const std::string& name) const { return (m_folder.Path() / name).string(); }

  // A stereo input of frames that no FLAC block divides.
  std::string WriteInput(int frames)
  {
    std::vector<float> samples(static_cast<std::size_t>(2 * frames));
    for (std::size_t n = 0; n < samples.size(); ++n)
      samples[n] = static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(n)));
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const std::string path = File("in.wav");
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr);
    if (file != nullptr)
    {
      sf_writef_float(file, samples.data(), frames);
      sf_close(file);
    }
    return path;
  }

private:
  CTempFolder m_folder{"wavelorn-fifo-output-"};
};

// What a reader gets to the end, whatever the header announces.
std::vector<float> ReadToEnd(const std::string& path)
{
  SF_INFO info{};
  std::vector<float> samples;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    return samples;
  std::vector<float> block(static_cast<std::size_t>(4096 * info.channels));
  for (sf_count_t got; (got = sf_readf_float(file, block.data(), 4096)) > 0;)
    samples.insert(samples.end(), block.begin(), block.begin() + got * info.channels);
  sf_close(file);
  return samples;
}

// Renders input into a file of the name and into a FIFO named "fifo." + the name's type; the
// file's bytes and what the FIFO's reader got.
struct SRendered
{
  std::string written;
  std::string streamed;
};

class FifoStreamTest : public FifoOutputTest
{
protected:
  SRendered Render(const std::string& input, const std::string& type)
  {
    SRendered rendered;
    const ZentuTest::SProgramRun file = ZentuTest::RunHostProgram({"-q", "-i", input, "-o", File("file." + type)});
    EXPECT_EQ(file.code, kExitOK) << file.err;
    ZentuTest::CFifoReader reader(File("fifo." + type));
    EXPECT_TRUE(reader.IsMade());
    const ZentuTest::SProgramRun fifo = ZentuTest::RunHostProgram({"-q", "-i", input, "-o", File("fifo." + type)});
    EXPECT_EQ(fifo.code, kExitOK) << fifo.err;
    rendered.streamed = reader.Take();
    rendered.written = ZentuTest::ReadFile(File("file." + type));
    return rendered;
  }
};

// Every type a FIFO takes reads back from it whole: the frames and samples of the same render
// into a file.
TEST_F(FifoStreamTest, AStreamReadsBackAsTheFileDoes)
{
  const int frames = 100003;
  const std::string input = WriteInput(frames);
  for (const std::string type : {"flac", "au", "ogg"})
  {
    SCOPED_TRACE(type);
    const SRendered rendered = Render(input, type);
    ZentuTest::WriteFile(File("read." + type), rendered.streamed);
    const std::vector<float> samples = ReadToEnd(File("read." + type));
    EXPECT_EQ(samples.size(), static_cast<std::size_t>(2 * frames));
    EXPECT_TRUE(samples == ReadToEnd(File("file." + type)));
  }
}

// FLAC's header, once the audio is written, gets the stream's length and MD5; a FIFO cannot go
// back to it. The stream is the file's bytes but for those, left unknown (zero), with nothing
// after its last frame.
TEST_F(FifoStreamTest, AFLACStreamIsTheFileWithItsLengthAndMD5LeftUnknown)
{
  const SRendered rendered = Render(WriteInput(100003), "flac");
  // "fLaC", the STREAMINFO block's header, then its 34 bytes: the frames' least and most sizes
  // in 4 to 9, the length in the last 36 bits of 13 to 17, the MD5 in 18 to 33.
  constexpr std::size_t kInfo = 8;
  std::string expected = rendered.written;
  ASSERT_GT(expected.size(), kInfo + 34);
  std::fill(expected.begin() + kInfo + 4, expected.begin() + kInfo + 10, '\0');
  expected[kInfo + 13] = static_cast<char>(expected[kInfo + 13] & 0xF0);
  std::fill(expected.begin() + kInfo + 14, expected.begin() + kInfo + 34, '\0');
  EXPECT_EQ(rendered.streamed.size(), expected.size());
  EXPECT_TRUE(rendered.streamed == expected);
}

// A reader of a pipe may take its first read for the whole header: the header and the first
// audio reach it in one write, as far as a FIFO takes at once (a page at the least).
TEST_F(FifoStreamTest, TheFirstReadHoldsTheHeaderAndTheFirstAudio)
{
  const std::string input = WriteInput(100003);
  for (const std::string type : {"au", "flac", "ogg"})
  {
    SCOPED_TRACE(type);
    ZentuTest::CFifoReader reader(File("first." + type));
    ASSERT_TRUE(reader.IsMade());
    ASSERT_TRUE(reader.WaitUntilWaiting()) << "the reader never came to wait on the FIFO";
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", input, "-o", File("first." + type)});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    const std::string streamed = reader.Take();
    ASSERT_GT(streamed.size(), 4096u);
    EXPECT_GE(reader.GetFirstRead(), 4096u);
  }
}

// sox, which reads the type of a pipe from its first read and goes back over it, reads every type
// a FIFO takes whole, whether it waits for the host or the host for it.
TEST_F(FifoOutputTest, SoxReadsEveryTypeFromAFIFOWhicheverStartsFirst)
{
  ASSERT_TRUE(std::filesystem::exists(ZentuTest::kSoxProgram)) << "sox is missing (scripts/install-deps installs it)";
  const int frames = 100003;
  const std::string input = WriteInput(frames);
  for (const std::string type : {"au", "flac", "ogg"})
    for (const bool soxFirst : {true, false})
      for (int run = 1; run <= 3; ++run)
      {
        SCOPED_TRACE(type + (soxFirst ? ", sox first, run " : ", the host first, run ") + std::to_string(run));
        const std::string fifo = File("sox." + type);
        const std::string read = File("read.wav");
        std::filesystem::remove(fifo);
        std::filesystem::remove(read);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        const auto start = [&](bool sox) {
          return sox ? std::make_unique<ZentuTest::CHostProgram>(
                           ZentuTest::kSoxProgram, std::vector<std::string>{fifo, read}, std::vector<std::string>{},
                           File("sox.out"), File("sox.err"))
                     : std::make_unique<ZentuTest::CHostProgram>(
                           WAVELORN_HOST_PROGRAM,
                           std::vector<std::string>{"-q", "-m", ZentuTest::ModulePath(), "-i", input, "-o", fifo},
                           std::vector<std::string>{}, File("host.out"), File("host.err"));
        };
        std::unique_ptr<ZentuTest::CHostProgram> first = start(soxFirst);
        ASSERT_TRUE(first->WaitWhileRunning([&] {
          return first->Activity().find("wait_for_partner") != std::string::npos;
        })) << "the first never came to wait on the FIFO; "
            << first->Activity();
        std::unique_ptr<ZentuTest::CHostProgram> second = start(!soxFirst);
        ZentuTest::CHostProgram& sox = soxFirst ? *first : *second;
        ZentuTest::CHostProgram& host = soxFirst ? *second : *first;
        EXPECT_EQ(host.Wait(), kExitOK) << host.Err();
        EXPECT_EQ(sox.Wait(), 0) << sox.Err();
        SF_INFO info{};
        EXPECT_EQ(ZentuTest::ReadInterleaved(read, info).size(), static_cast<std::size_t>(2 * frames));
        if (HasFailure())
          return;
      }
}

// A FIFO named for a type that goes back to its header is refused at once, with no reader ever
// coming: nothing waits, and nothing else the run would write is touched.
TEST_F(FifoOutputTest, AFIFOOfATypeThatRewritesItsHeaderIsRefusedAtOnce)
{
  const std::string input = WriteInput(4410);
  for (const char* type : {"wav", "aiff", "caf"})
  {
    SCOPED_TRACE(type);
    const std::string fifo = File(std::string("fifo.") + type);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ZentuTest::WriteFile(File("c.csv"), "old");
    ZentuTest::CHostProgram program(
        WAVELORN_HOST_PROGRAM,
        {"-q", "-m", ZentuTest::ModulePath(), "-i", input, "-o", fifo, "--curves", File("c.csv")}, {}, File("out"),
        File("err"));
    EXPECT_EQ(program.Wait(), kExitFile) << ZentuTest::ReadFile(File("err"));
    const std::string err = ZentuTest::ReadFile(File("err"));
    EXPECT_NE(err.find("a FIFO takes .au, .flac or .ogg"), std::string::npos) << err;
    EXPECT_EQ(ZentuTest::ReadFile(File("c.csv")), "old");
    EXPECT_TRUE(ZentuTest::LeftTemporaryFiles(Folder()).empty());
    // One that waits for a reader waits out the patience: once is enough.
    if (HasFailure())
      break;
  }
}

// A reader that was already waiting on such a FIFO is let go: it reads an empty stream and ends,
// rather than wait for a writer that never comes.
TEST_F(FifoOutputTest, AReaderWaitingOnARefusedFIFOReadsAnEmptyStream)
{
  const std::string input = WriteInput(4410);
  for (const char* type : {"wav", "aiff", "caf"})
  {
    SCOPED_TRACE(type);
    const std::string fifo = File(std::string("waited.") + type);
    ZentuTest::CFifoReader reader(fifo);
    ASSERT_TRUE(reader.IsMade());
    ASSERT_TRUE(reader.WaitUntilWaiting()) << "the reader never came to wait on the FIFO";
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM,
                                    {"-q", "-m", ZentuTest::ModulePath(), "-i", input, "-o", fifo}, {}, File("out"),
                                    File("err"));
    EXPECT_EQ(program.Wait(), kExitFile) << ZentuTest::ReadFile(File("err"));
    EXPECT_TRUE(ZentuTest::WaitFor([&] { return reader.IsDone(); })) << "the reader still waits for a writer";
    EXPECT_EQ(reader.Take(), "");
    // A reader left waiting waits out the patience: once is enough.
    if (HasFailure())
      break;
  }
}

std::vector<std::string> g_named;

// The outputs a command line names are those the options read: a value of another option is
// none, whatever it looks like; a word the options cannot read is passed over, and the outputs
// after it are named all the same.
TEST(OutputsNamed, AreTheValuesOfTheOutputOptionsAsTheOptionsReadThem)
{
  const struct
  {
    std::vector<const char*> words;
    std::vector<std::string> named;
  } cases[] = {
      {{"-o", "a.flac", "--curves", "c.csv", "--midi-out", "m.txt", "--snapshot", "s.png", "--save-state", "s.state"},
       {"a.flac", "c.csv", "m.txt", "s.png", "s.state"}},
      {{"--output=a.flac", "-q", "--curves=c.csv", "--help"}, {"a.flac", "c.csv"}},
      {{"-i", "-o", "-a", "--curves", "--save-state", "s.state"}, {"s.state"}},
      {{"-o", "a.flac", "--no-such-option", "-o", "b.flac"}, {"a.flac", "b.flac"}},
      {{"-o", "a.flac", "stray.flac", "--curves", "c.csv"}, {"a.flac", "c.csv"}},
      {{"-o", "a.flac", "--list=x", "--curves", "c.csv"}, {"a.flac", "c.csv"}},
      {{"--no-such-option", "-o", "a.flac", "--curves=c.csv", "--output"}, {"a.flac", "c.csv"}},
      {{"-o", "-", "--curves", "", "--snapshot", "s.txt"}, {"s.txt"}},
      {{"--load-state", "in.state", "-o"}, {}},
  };
  for (const auto& c : cases)
  {
    std::vector<const char*> argv = {"wavelorn-host"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    SCOPED_TRACE(::testing::PrintToString(c.words));
    g_named.clear();
    ForEachOutputNamed(static_cast<int>(argv.size()), argv.data(), [](const char* path) { g_named.push_back(path); });
    EXPECT_EQ(g_named, c.named);
  }
}

// A run that ends without writing a FIFO it names as an output lets a reader that waits on it go:
// the reader reads an empty stream and ends, however early the run ended (at its options, short of
// memory, before it read its input) and whichever output the FIFO is. "FIFO" in the words is the
// FIFO's path, "IN" the input's, "@" the folder.
struct SUnwrittenCase
{
  const char* name;
  const char* fifo;
  std::vector<std::string> words;
  int code;
  bool memoryShort = false; // every allocation from the first one fails
};

// The metadata of a FLAC and the first bytes of its first frame.
std::string FlacCutInItsFirstFrame(const std::string& whole)
{
  std::size_t at = 4;
  for (bool last = false; !last && at + 4 <= whole.size();)
  {
    const auto byte = [&whole](std::size_t n) { return static_cast<unsigned char>(whole[n]); };
    last = (byte(at) & 0x80) != 0;
    at += 4 + (std::size_t{byte(at + 1)} << 16 | std::size_t{byte(at + 2)} << 8 | byte(at + 3));
  }
  return whole.substr(0, at + 20);
}

TEST_F(FifoOutputTest, AReaderWaitingOnAnUnwrittenFIFOReadsAnEmptyStream)
{
  const std::string input = WriteInput(4410);
  {
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", input, "-o", File("whole.flac")});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    ZentuTest::WriteFile(File("cut-in.flac"), FlacCutInItsFirstFrame(ZentuTest::ReadFile(File("whole.flac"))));
    // Tags of more than a pipe holds, which the output given up writes nowhere.
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 44100;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(File("tagged.flac").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    const std::string comment(1 << 20, 'c');
    sf_set_string(file, SF_STR_COMMENT, comment.c_str());
    std::vector<float> samples(44100);
    for (std::size_t n = 0; n < samples.size(); ++n)
      samples[n] = static_cast<float>(0.5 * std::sin(0.37 * static_cast<double>(n * n)));
    sf_writef_float(file, samples.data(), 44100);
    sf_close(file);
    ZentuTest::WriteFile(File("tagged-cut.flac"), FlacCutInItsFirstFrame(ZentuTest::ReadFile(File("tagged.flac"))));
  }
  const std::vector<SUnwrittenCase> cases = {
      {"a missing input", "missing.flac", {"-i", "@/missing.wav", "-o", "FIFO", "--curves", "@/none.csv"}, kExitFile},
      {"an unknown parameter", "param.flac", {"-i", "IN", "-p", "No Such Parameter=1", "-o", "FIFO"}, kExitUsage},
      {"a snapshot named after the output, not .png",
       "snapshot.flac",
       {"-i", "IN", "-o", "FIFO", "--snapshot", "@/x.txt"},
       kExitUsage},
      {"an unknown option after the output given with =",
       "inline.ogg",
       {"--output=FIFO", "--no-such-option"},
       kExitUsage},
      {"a module that does not load", "module.au", {"-i", "IN", "-o", "FIFO", "-m", "@/none.dpm"}, kExitModule},
      {"an unknown option before the output", "after.au", {"--no-such-option", "-o", "FIFO"}, kExitUsage},
      {"the output given twice", "twice.flac", {"-i", "IN", "-o", "@/a.flac", "-o", "FIFO"}, kExitUsage},
      // Its audio is refused once the FIFO is open: the reader gets no header of a stream.
      {"an input whose audio does not decode, to FLAC", "cut.flac", {"-i", "@/cut-in.flac", "-o", "FIFO"}, kExitFile},
      {"an input whose audio does not decode, to Ogg", "cut.ogg", {"-i", "@/cut-in.flac", "-o", "FIFO"}, kExitFile},
      {"an input whose audio does not decode, to AU", "cut.au", {"-i", "@/cut-in.flac", "-o", "FIFO"}, kExitFile},
      {"an input of long tags whose audio does not decode",
       "tagged.ogg",
       {"-i", "@/tagged-cut.flac", "-o", "FIFO"},
       kExitFile},
      {"the curves of a run that fails",
       "curves.csv",
       {"-i", "@/missing.wav", "-o", "@/a.flac", "--curves", "FIFO"},
       kExitFile},
      {"the state of a run that fails",
       "saved.state",
       {"-i", "IN", "-p", "No Such Parameter=1", "-o", "@/b.flac", "--save-state", "FIFO"},
       kExitUsage},
      {"a list of the parameters, which writes no output", "list.flac", {"--list", "-o", "FIFO"}, kExitOK},
#ifdef WAVELORN_FAILING_ALLOCATIONS
      {"memory short from the start", "memory.flac", {"-i", "IN", "-o", "FIFO"}, kExitModule, true},
#endif
  };
  for (const SUnwrittenCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string fifo = File(c.fifo);
    std::vector<std::string> words = {"-q"};
    if (std::find(c.words.begin(), c.words.end(), "-m") == c.words.end())
      words.insert(words.end(), {"-m", ZentuTest::ModulePath()});
    for (std::string word : c.words)
    {
      for (const auto& [mark, path] :
           {std::pair<std::string, std::string>{"FIFO", fifo}, {"IN", input}, {"@", Folder().string()}})
        if (const std::size_t at = word.find(mark); at != std::string::npos)
        {
          // One mark a word: a path put in may hold the letters of another.
          word.replace(at, mark.size(), path);
          break;
        }
      words.push_back(word);
    }
    ZentuTest::CFifoReader reader(fifo);
    ASSERT_TRUE(reader.IsMade());
    ASSERT_TRUE(reader.WaitUntilWaiting()) << "the reader never came to wait on the FIFO";
    std::vector<std::string> environment;
#ifdef WAVELORN_FAILING_ALLOCATIONS
    if (c.memoryShort)
      environment = ZentuTest::FailingAllocationsEnvironment(WAVELORN_FAILING_ALLOCATIONS, 1);
#endif
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, words, environment, File("out"), File("err"));
    EXPECT_EQ(program.Wait(), c.code) << ZentuTest::ReadFile(File("err"));
    EXPECT_TRUE(ZentuTest::WaitFor([&] { return reader.IsDone(); })) << "the reader still waits for a writer";
    EXPECT_EQ(reader.Take(), "");
    // A reader left waiting waits out the patience: once is enough.
    if (HasFailure())
      break;
  }
  // Letting a reader go makes nothing where there was nothing.
  EXPECT_FALSE(std::filesystem::exists(File("none.csv")));
  EXPECT_FALSE(std::filesystem::exists(File("x.txt")));
}

// A FIFO the run wrote into is done with: as the program ends it is not let go again, which a
// reader that opens it again at once would take for a second, empty stream. A reader that does
// not wait for a writer tells one that came and went: it is hung up.
TEST_F(FifoOutputTest, AWrittenFIFOIsNotLetGoAgain)
{
  const std::string input = WriteInput(4410);
  for (const std::string type : {"au", "flac"})
  {
    SCOPED_TRACE(type);
    const std::string fifo = File("again." + type);
    ZentuTest::CFifoReader reader(fifo);
    ASSERT_TRUE(reader.IsMade());
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", input, "-o", fifo});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_FALSE(reader.Take().empty());
    const int again = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(again, 0);
    const char* const argv[] = {"wavelorn-host", "-i", input.c_str(), "-o", fifo.c_str()};
    ForEachOutputNamed(5, argv, LetUnwrittenReaderGo);
    pollfd hungUp{again, POLLIN, 0};
    EXPECT_EQ(::poll(&hungUp, 1, 0), 0) << "a second stream: " << hungUp.revents;
    ::close(again);
  }
}

} // namespace
