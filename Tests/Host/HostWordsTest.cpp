// What the host program says of a run is what the run did: the summary's display periods, the
// channels and controllers that change nothing, the outputs it cannot write and why, and what a
// signal at the very end leaves said.

#include "EditorSkin.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "HostSession.h"
#include "ProgramRun.h"

#include "Support/TempFolder.h"
#include "Support/VirtualDisplay.h"

// Before Xlib, whose macros clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::ReadFile;
using ZentuTest::WriteFile;

// The editor's boxes on the console, one line each: a message and its reason, with what a
// terminal cannot show of a file's name escaped.
TEST(BoxLines, AreOneLineEachWithWhatATerminalCannotShowEscaped)
{
  const struct
  {
    std::string text;
    const char* line;
  } cases[] = {
      {"Could not load preset file. Invalid preset file.\n\ncannot read 'a\x01\xF9.wav': not a text file (it holds "
       "binary data)",
       "[Load Preset Error] Could not load preset file. Invalid preset file. cannot read 'a\\x01\\xf9.wav': not a "
       "text file (it holds binary data)"},
      {"One line", "[Load Preset Error] One line"},
      {"Ends in a break\r\n", "[Load Preset Error] Ends in a break"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BoxLine({nullptr, c.text, "Load Preset Error", 0}), c.line);
}
using SRun = ZentuTest::SProgramRun;

class HostWordsTest : public ::testing::Test
{
protected:
  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }

  SRun Run(std::vector<std::string> arguments) const
  {
    arguments.insert(arguments.begin(), {"-m", ZentuTest::ModulePath()});
    return ZentuTest::RunHostProgram(arguments);
  }

  // One second of a mono or stereo tone in a float WAV at 44.1 kHz; samples may be replaced.
  void WriteTone(const std::string& name, int channels, float replaced = 0.0f, int at = -1) const
  {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    std::vector<float> samples(static_cast<std::size_t>(44100 * channels));
    for (std::size_t n = 0; n < samples.size(); ++n)
      samples[n] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(n / channels)));
    if (at >= 0)
      samples[static_cast<std::size_t>(at * channels)] = replaced;
    SNDFILE* file = sf_open(File(name).c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_float(file, samples.data(), 44100);
    sf_close(file);
  }

  CTempFolder folder{"wavelorn-words-"};
};

// The summary gives the spacing of the periods the CSV holds: a period ends with the block that
// reaches it, so a block that does not divide the 882 frames of 20 ms stretches it.
TEST_F(HostWordsTest, TheSummaryGivesTheSpacingOfTheCurvesPeriods)
{
  const struct
  {
    const char* block;
    int spacing; // frames between the CSV's periods
    const char* said;
  } cases[] = {
      {"441", 882, "(200 display periods of 20 ms)\n"},
      {"512", 1024, "(172 display periods of 23.2 ms: 20 ms rounded up to whole blocks of 512)\n"},
      {"8192", 8192, "(22 display periods of 186 ms: 20 ms rounded up to whole blocks of 8192)\n"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.block);
    const SRun run = Run({"-o", File("a.wav"), "--curves", File("c.csv"), "--curve-points", "2", "-b", c.block});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    // The seconds column, one value a period.
    std::istringstream csv(ReadFile(File("c.csv")));
    std::string line;
    std::getline(csv, line);
    std::set<double> seconds;
    while (std::getline(csv, line))
    {
      const std::size_t first = line.find(',');
      seconds.insert(std::stod(line.substr(first + 1, line.find(',', first + 1) - first - 1)));
    }
    ASSERT_GT(seconds.size(), 2u);
    // Every one but the last, which the audio's end may cut short.
    double previous = 0.0;
    for (auto at = seconds.begin(); at != std::prev(seconds.end()); previous = *at++)
      EXPECT_NEAR((*at - previous) * 44100.0, c.spacing, 1e-3) << *at;
    EXPECT_LE((*seconds.rbegin() - previous) * 44100.0, c.spacing + 1e-3);
  }
}

// What -q, --midi and --show promise in the help is what they do.
TEST_F(HostWordsTest, TheHelpSaysWhatQuietMIDIAndShowDo)
{
  std::string help;
  for (const char c : UsageText("wavelorn-host", "m.dpm"))
    if (!std::isspace(static_cast<unsigned char>(c)) || (!help.empty() && help.back() != ' '))
      help += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
  const struct
  {
    const char* from;
    const char* to;
    const char* words;
  } promises[] = {
      {"-q, --quiet", "-h, --help", "print only errors, warnings and notes on values read"},
      {"--midi FILE", "--midi-out", "a controller sets a parameter only once it is enabled on the MIDI Input page"},
      {"--midi FILE", "--midi-out", "every one is disabled by default"},
      {"--show ", "-l, --list", "no sound is played"},
      {"Exit codes", "; 2 ", "an output of a type the program does not write"},
      {"A display period is", "Exit codes", "a render's periods are whole blocks"},
  };
  for (const auto& promise : promises)
  {
    const std::size_t from = help.find(promise.from);
    ASSERT_NE(from, std::string::npos) << promise.from;
    const std::size_t to = help.find(promise.to, from + 1);
    ASSERT_NE(to, std::string::npos) << promise.to;
    EXPECT_NE(help.substr(from, to - from).find(promise.words), std::string::npos) << help.substr(from, to - from);
  }
  // Nothing left of the old words.
  EXPECT_EQ(help.find("nothing but errors"), std::string::npos);
  EXPECT_EQ(help.find("and play the input"), std::string::npos);
}

// A channel the input lacks is rendered silent, and said so as a dropped one is.
TEST_F(HostWordsTest, AChannelTheInputLacksIsSaidToBeSilent)
{
  WriteTone("mono.wav", 1);
  const SRun run = Run({"-q", "-i", File("mono.wav"), "-t", "0", "-o", File("out.wav")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_EQ(run.err, "wavelorn-host: warning: channel 2 rendered silent: '" + File("mono.wav") +
                         "' has 1 channel and the effect type takes 2\n");
  SF_INFO info{};
  const std::vector<float> out = ZentuTest::ReadInterleaved(File("out.wav"), info);
  ASSERT_EQ(info.channels, 2);
  float right = 0.0f;
  for (std::size_t n = 1; n < out.size(); n += 2)
    right = std::max(right, std::fabs(out[n]));
  EXPECT_EQ(right, 0.0f);
}

// A saved state whose MIDI input maps controller 7 on channel 3 to "Delay".
std::string StateWithController7()
{
  return ZentuTest::StateChunk(
      "<?xml version=\"1.0\" ?><Preset><version>2</version><progName>MIDI</progName>"
      "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings><settingCount>7</settingCount>"
      "<setting4><channel>3</channel><version>1</version><number>7</number><enabled>1</enabled>"
      "<curve>Linear</curve><min>0</min><max>300</max></setting4></MIDIInputSettings></Preset>");
}

// Controllers that set nothing, every one disabled as by default, are said to; once one is
// enabled, nothing is said.
TEST_F(HostWordsTest, ControllersThatSetNothingAreSaidToAndWhereTheyAreEnabled)
{
  WriteFile(File("moves.midi"), "1.0 3 7 127\n2.0 3 7 0\n");
  WriteFile(File("mapped.state"), StateWithController7());
  const std::string warning = "wavelorn-host: warning: the 2 MIDI events of '" + File("moves.midi") +
                              "' set no parameter: every controller is disabled until it is enabled on the MIDI "
                              "Input page of the editor's settings (--show), which keeps it in the global settings "
                              "or in the state (--save-state, then --load-state)\n";
  const SRun idle = Run({"-q", "-o", File("a.wav"), "--midi", File("moves.midi")});
  ASSERT_EQ(idle.code, kExitOK) << idle.err;
  EXPECT_EQ(idle.err, warning);
  // A state without mappings, whose values the plug-in sets as it takes it.
  ASSERT_EQ(Run({"-q", "-o", File("a.wav"), "-p", "Delay=100", "--save-state", File("plain.state")}).code, kExitOK);
  const SRun plain =
      Run({"-q", "-o", File("a.wav"), "--midi", File("moves.midi"), "--load-state", File("plain.state")});
  ASSERT_EQ(plain.code, kExitOK) << plain.err;
  EXPECT_EQ(plain.err, warning);
  const SRun mapped =
      Run({"-q", "-o", File("b.wav"), "--midi", File("moves.midi"), "--load-state", File("mapped.state")});
  ASSERT_EQ(mapped.code, kExitOK) << mapped.err;
  EXPECT_EQ(mapped.err.find("set no parameter"), std::string::npos) << mapped.err;
}

// An output name of a type the program does not write is a wrong option, like a snapshot not
// named .png: refused with the usage code before any input is read; a folder is said to be one.
TEST_F(HostWordsTest, AnAudioOutputItCannotWriteIsRefusedBeforeAnythingIsRead)
{
  std::filesystem::create_directory(File("w"));
  std::filesystem::create_directory(File("w.wav"));
  const std::string types = " files (use .wav, .flac, .aiff, .ogg, .au or .caf)";
  const struct
  {
    std::vector<std::string> arguments;
    int code;
    std::string said;
  } cases[] = {
      {{"-o", File("x.mp3")},
       kExitUsage,
       "cannot write '" + File("x.mp3") + "': the program does not write .mp3" + types},
      {{"-o", File("x.OPUS")},
       kExitUsage,
       "cannot write '" + File("x.OPUS") + "': the program does not write .opus" + types},
      {{"-o", File("x.w64")},
       kExitUsage,
       "cannot write '" + File("x.w64") + "': the program does not write .w64" + types},
      {{"-o", File("x")},
       kExitUsage,
       "cannot tell the file type of '" + File("x") + "' (use .wav, .flac, .aiff, .ogg, .au or .caf)"},
      {{"--snapshot", File("s.jpg")},
       kExitUsage,
       "--snapshot takes the name of a .png file (the editor's picture is PNG), not '" + File("s.jpg") + "'"},
      {{"-o", File("w")}, kExitFile, "cannot write '" + File("w") + "': it is a folder; name a file in it"},
      {{"-o", File("w.wav")}, kExitFile, "cannot write '" + File("w.wav") + "': it is a folder; name a file in it"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.arguments.back());
    // An input that is not there: refused for the output first.
    std::vector<std::string> arguments = {"-i", File("absent.wav")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const SRun run = Run(arguments);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.err,
              c.code == kExitUsage && c.arguments[0] == "--snapshot" ? c.said : "wavelorn-host: " + c.said + "\n");
  }
}

// A file the person may write, in a folder they may not: the new file is made beside it, so the
// folder must be writable, and the refusal says so. Run as a person, not as root, who may write
// anywhere.
TEST_F(HostWordsTest, AWritableOutputInAReadOnlyFolderSaysTheFolderMustBeWritable)
{
  namespace fs = std::filesystem;
  fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory(File("config"));
  fs::permissions(File("config"), fs::perms::all);
  fs::create_directory(File("ro"));
  WriteFile(File("ro/existing.wav"), "old");
  fs::permissions(File("ro/existing.wav"),
                  fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
  fs::permissions(File("ro"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  std::string program = WAVELORN_HOST_PROGRAM;
  std::vector<std::string> words;
  if (::geteuid() == 0)
  {
    ASSERT_TRUE(fs::exists("/usr/bin/setpriv")) << "util-linux's setpriv is missing";
    program = "/usr/bin/setpriv";
    words = {"--reuid=65534", "--regid=65534", "--clear-groups", WAVELORN_HOST_PROGRAM};
  }
  words.insert(words.end(), {"-q", "-m", ZentuTest::ModulePath(), "-o", File("ro/existing.wav")});
  ZentuTest::CHostProgram run(program, words, {"XDG_CONFIG_HOME=" + File("config"), "HOME=" + File("config")},
                              File("out.txt"), File("err.txt"));
  ASSERT_TRUE(run.IsStarted());
  EXPECT_EQ(run.Wait(), kExitFile) << run.Err();
  EXPECT_EQ(run.Err(), "wavelorn-host: cannot write '" + File("ro/existing.wav") +
                           "': Permission denied; its folder must be writable, as the new file is made beside it\n");
  EXPECT_EQ(ReadFile(File("ro/existing.wav")), "old");
  fs::permissions(File("ro"), fs::perms::owner_all, fs::perm_options::add);
}

// A state loaded, rendered with and saved back to its own file: the new one replaces it. Other
// outputs that name an input are still refused.
TEST_F(HostWordsTest, AStateIsSavedBackWhereItWasLoadedFrom)
{
  WriteFile(File("s.state"), StateWithController7());
  const SRun run = Run(
      {"-q", "-o", File("a.wav"), "-p", "Delay=100", "--load-state", File("s.state"), "--save-state", File("s.state")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  const std::string saved = ReadFile(File("s.state"));
  EXPECT_NE(saved, StateWithController7());
  EXPECT_NE(saved.find("<setting4>"), std::string::npos) << "the mapping loaded was saved back";
  const SRun clash = Run({"-q", "-o", File("a.wav"), "--curves", File("s.state"), "--load-state", File("s.state")});
  EXPECT_EQ(clash.code, kExitUsage);
  EXPECT_NE(clash.err.find("is the file --load-state reads"), std::string::npos) << clash.err;
}

// NaN and infinite samples go to every type the refusals name, .au among them.
TEST_F(HostWordsTest, AnAUOutputKeepsNaN)
{
  WriteTone("nan.wav", 2, std::nanf(""), 22050);
  const SRun run = Run({"-q", "-i", File("nan.wav"), "-o", File("nan.au")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  SF_INFO info{};
  const std::vector<float> out = ZentuTest::ReadInterleaved(File("nan.au"), info);
  ASSERT_EQ(out.size(), 88200u);
  EXPECT_TRUE(std::isnan(out[44100]));
}

// An MP3 that starts with its first frame, whose header (Xing) counts the stream's bytes, says the
// same read from a FIFO as by name: the bytes so far, which the first look at a stream takes,
// are not its whole.
TEST_F(HostWordsTest, AnMP3SaysTheSameByNameAndThroughAFIFO)
{
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = 44100;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(File("in.mp3").c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<std::size_t>(44100 * 2 * 20));
  for (std::size_t n = 0; n < samples.size(); ++n)
    samples[n] = 0.3f * static_cast<float>(std::sin(0.03 * static_cast<double>(n / 2)));
  sf_writef_float(file, samples.data(), 44100 * 20);
  sf_close(file);
  const std::string bytes = ReadFile(File("in.mp3"));
  ASSERT_GT(bytes.size(), 65536u) << "more than the first look at a stream takes";
  ASSERT_EQ(static_cast<unsigned char>(bytes[0]), 0xFFu) << "no tag before the first frame";
  ASSERT_NE(bytes.find("Xing"), std::string::npos);

  const SRun byName = Run({"-q", "-i", File("in.mp3"), "-o", File("a.wav")});
  ASSERT_EQ(byName.code, kExitOK) << byName.err;
  const std::string fifo = File("in-fifo.mp3");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Opened once the program reads it, so that a failed run leaves no writer waiting.
  std::thread writer([&] {
    int fd = -1;
    ZentuTest::WaitFor([&] { return (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; });
    if (fd < 0)
      return;
    ::fcntl(fd, F_SETFL, 0);
    for (std::size_t at = 0; at < bytes.size();)
    {
      const ssize_t written = ::write(fd, bytes.data() + at, bytes.size() - at);
      if (written <= 0)
        break;
      at += static_cast<std::size_t>(written);
    }
    ::close(fd);
  });
  const SRun throughFifo = Run({"-q", "-i", fifo, "-o", File("b.wav")});
  writer.join();
  ASSERT_EQ(throughFifo.code, kExitOK) << throughFifo.err;
  EXPECT_EQ(throughFifo.err, byName.err);
  EXPECT_EQ(ReadFile(File("b.wav")), ReadFile(File("a.wav")));
}

// A run to its end, then a signal, as main does them: the signal's handler ends the process.
void RenderThenSignal(const std::string& output)
{
  const char* argv[] = {"wavelorn-host", "-q", "-m", WAVELORN_TEST_MODULE, "-o", output.c_str()};
  SHostOptions options;
  std::string error;
  std::ostringstream out;
  EWritten written = EWritten::kNothing;
  if (!ParseOptions(6, argv, options, error) || RunHost(options, WAVELORN_TEST_MODULE, out, std::cerr, &written) != 0)
    ::_exit(100);
  ReportWritten(written);
  // The death test's process made a folder of its own that no teardown will remove.
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(output).parent_path(), ignored);
  ::raise(SIGTERM);
  // A runtime that defers signals (the thread sanitizer's) hands it over at its next call.
  sigset_t none;
  sigemptyset(&none);
  ::sigsuspend(&none);
  ::_exit(101);
}

// A signal that ends the program after its report went out says only what was left in place:
// the report was written. In a process of its own, as death tests are run here.
TEST_F(HostWordsTest, ASignalOnceTheReportIsOutSaysOnlyWhatWasWritten)
{
  EXPECT_EXIT(RenderThenSignal(File("a.wav")), ::testing::ExitedWithCode(kExitInterrupted + SIGTERM),
              "wavelorn-host: terminated; the outputs were written");
}

// The program itself, held once it is done, as the report is out and before it ends: a signal
// then says only what was left in place, with the signal's own code.
TEST_F(HostWordsTest, TheProgramSignalledAfterItsReportSaysOnlyWhatWasWritten)
{
  for (const int signal : {SIGINT, SIGTERM})
  {
    const std::string name = "held" + std::to_string(signal);
    ZentuTest::CHostProgram program(
        WAVELORN_HOST_PROGRAM, {"-m", ZentuTest::ModulePath(), "-o", File(name + ".wav")},
        {"WAVELORN_HOST_HOLD_AT_END=1", "XDG_CONFIG_HOME=" + File("config"), "HOME=" + File("config")},
        File(name + ".out"), File(name + ".err"));
    ASSERT_TRUE(program.IsStarted());
    const auto held = [&] {
      const std::string report = ReadFile(File(name + ".out"));
      return !report.empty() && report.back() == '\n' && program.Activity().find("sigsuspend") != std::string::npos;
    };
    ASSERT_TRUE(program.WaitWhileRunning(held)) << signal << ": " << program.Activity() << "\n" << program.Err();
    const std::string report = ReadFile(File(name + ".out"));
    program.Signal(signal);
    EXPECT_EQ(program.Wait(), kExitInterrupted + signal) << program.Err();
    const std::string said = program.Err();
    const std::string line = "wavelorn-host: " + ZentuTest::EndedBy(signal) + "; the outputs were written\n";
    EXPECT_TRUE(said.size() >= line.size() && said.compare(said.size() - line.size(), line.size(), line) == 0)
        << signal << ": " << said;
    EXPECT_EQ(ReadFile(File(name + ".out")), report) << signal;
    EXPECT_EQ(ReadFile(File(name + ".wav")).rfind("RIFF", 0), 0u) << signal;
  }
}

// A signal while the live editor's skin loads stops the loading: what the skin's parser says of
// that, and that the editor shows, would not be true; the run says it was interrupted, the state
// saved.
TEST_F(HostWordsTest, ASignalWhileTheEditorsSkinLoadsSaysOnlyThatTheRunWasInterrupted)
{
  const ZentuTest::CVirtualDisplay display;
  ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
  Display* x = XOpenDisplay(display.GetName().c_str());
  ASSERT_NE(x, nullptr);
  // Modules load only from a folder that lets programs run.
  const CTempFolder module{CTempFolder::ProgramFolder(), "words-module-"};
  std::filesystem::copy_file(WAVELORN_TEST_MODULE, module.Path() / "Wavelorn.dpm");
  const std::filesystem::path skins = module.Path() / "Wavelorn data" / "Skins";
  std::filesystem::create_directories(skins);
  // A skin that takes seconds to parse, from before the host's window is made until long after.
  std::string skin = "<SKIN width=\"200\" height=\"100\">";
  for (int n = 0; n < 500000; ++n)
    skin += "<VARIABLE id=\"v" + std::to_string(n) + "\" value=\"1\"/>";
  WriteFile(skins / "default.xml", skin + "</SKIN>");
  WriteFile(File("s.state"), "old");
  ZentuTest::CHostProgram program(
      WAVELORN_HOST_PROGRAM,
      {"--show", "-m", (module.Path() / "Wavelorn.dpm").string(), "--save-state", File("s.state")},
      {"DISPLAY=" + display.GetName(), "XDG_CONFIG_HOME=" + File(""), "HOME=" + File("")}, File("out.txt"),
      File("err.txt"));
  ASSERT_TRUE(program.IsStarted());
  // The host's window is made just before the editor loads its skin into it.
  const auto windows = [&] {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0)
      return 0u;
    if (children != nullptr)
      XFree(children);
    return count;
  };
  const bool made = program.WaitWhileRunning([&] { return windows() > 0; });
  XCloseDisplay(x);
  ASSERT_TRUE(made) << ReadFile(File("out.txt")) << program.Err();
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), kExitInterrupted + SIGTERM) << program.Err();
  EXPECT_EQ(ReadFile(File("out.txt")), "");
  EXPECT_EQ(program.Err(), "wavelorn-host: terminated; the state was saved\n");
  EXPECT_GT(ReadFile(File("s.state")).size(), 16u);
}

} // namespace
