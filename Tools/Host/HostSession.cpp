#include "HostSession.h"

#include "Input/AudioFiles.h"
#include "Output/AudioSink.h"
#include "BlankViews.h"
#include "BlockBuffers.h"
#include "CurveDump.h"
#include "EditorSkin.h"
#include "EditorSnapshot.h"
#include "EventScripts.h"
#include "Output/FifoOutput.h"
#include "HostInstance.h"
#include "InputFiles.h"
#include "InputText.h"
#include "Interruption.h"
#include "Live/JackSession.h"
#include "Live/LiveWindow.h"
#include "MachineNotes.h"
#include "Output/OutputFile.h"
#include "PluginModule.h"
#include "Progress.h"
#include "StateFile.h"
#include "StateRestore.h"

#include "Platform/Win32/User32Input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <limits>
#include <locale>
#include <map>
#include <memory>
#include <new>
#include <ostream>
#include <sstream>
#include <vector>

namespace WavelornHost {

namespace {

// Progress is worth showing from this many seconds of audio on.
constexpr int kProgressSeconds = 20;
// One refresh of the published output at the plug-in's default 50 per second.
constexpr double kDefaultDisplayPeriodMs = 20.0;

std::atomic<void (*)()> g_outputsFinishedHook{nullptr};

class CHostError
{
public:
  CHostError(int code, std::string message) : code(code), message(std::move(message)) {}
  int code;
  std::string message;
};

struct SChannelBuffers
{
  SChannelBuffers(int channels, int frames)
    : storage(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames), 0.0f))
  {
    for (auto& channel : storage)
      pointers.push_back(channel.data());
  }
  // The first channels pointed at, the rest at their own storage (null: all of them).
  void PointAt(float* const* channels, int first)
  {
    for (std::size_t c = 0; c < storage.size(); ++c)
      pointers[c] = channels != nullptr && c < static_cast<std::size_t>(first) ? channels[c] : storage[c].data();
  }
  // Channels from first on silent.
  void Clear(int first, int frames)
  {
    for (std::size_t c = static_cast<std::size_t>(first); c < storage.size(); ++c)
      std::fill(storage[c].begin(), storage[c].begin() + frames, 0.0f);
  }
  std::vector<std::vector<float>> storage;
  std::vector<float*> pointers;
};

std::int32_t ResolveControl(const CHostInstance& instance, const std::string& name)
{
  const std::int32_t index = instance.FindControl(name);
  if (index == 0)
    throw CHostError(kExitUsage, "unknown parameter " + Quote(name) + " (see --list)");
  return index;
}

// The value text names; a note on how it was read (clamped, say) goes to note, or to stderr
// when note is null.
std::int32_t ResolveValue(const CHostInstance& instance, std::int32_t index, const std::string& text,
                          std::string* note = nullptr)
{
  std::int32_t value = 0;
  std::string said;
  if (!instance.ParseValue(index, text, value, &said))
    throw CHostError(kExitUsage,
                     Quote(text) + " is not a value of '" + instance.GetControlName(index) + "' (see --list)");
  if (note != nullptr)
    *note = said;
  else if (!said.empty())
    std::cerr << "wavelorn-host: note: " << said << "\n";
  return value;
}

// Not a regular file: a pipe, a FIFO, a terminal or a device.
bool IsStream(const std::string& input)
{
  struct stat status
  {
  };
  const int read = input == "-" ? ::fstat(STDIN_FILENO, &status) : ::stat(input.c_str(), &status);
  return read == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

void CheckInterruption();

std::unique_ptr<IAudioSource> OpenSource(const SHostOptions& options)
{
  if (options.input.empty())
    return std::make_unique<CDefaultSignal>(options.rate);
  // A stream is read to its end before it plays: a window that waits for one says why.
  if (options.show && !options.quiet && IsStream(options.input))
    std::cerr << "wavelorn-host: note: " << Quote(options.input) << " is read to its end before the editor shows\n";
  auto file = std::make_unique<CFileSource>();
  std::string error;
  const bool opened = file->Open(options.input, error);
  // What a signal cut short in the input's reading is no fault of the file.
  CheckInterruption();
  if (!opened)
    throw CHostError(kExitFile, error);
  const double declared = file->GetDeclaredRate();
  if (!(declared >= kMinRate && declared <= kMaxRate))
    throw CHostError(kExitUsage, Quote(options.input) + " has " + RatePhrase(declared) + "; the host takes " +
                                     std::to_string(kMinRate) + " to " + std::to_string(kMaxRate) + " Hz");
  if (options.rateGiven && options.rate != file->GetSampleRate())
    throw CHostError(kExitUsage, "--rate " + std::to_string(options.rate) + " does not match the input's " +
                                     std::to_string(file->GetSampleRate()) + " Hz (the host does not resample)");
  return file;
}

int ChooseType(const CPluginModule& module, const SHostOptions& options, int channels)
{
  if (options.type >= 0)
  {
    if (options.type >= module.GetTypeCount())
      throw CHostError(kExitUsage, "the module has no effect type " + std::to_string(options.type) + " (see --list)");
    return options.type;
  }
  const int type = module.FindType(channels, channels);
  if (type < 0)
    throw CHostError(kExitUsage, "no effect type takes " + std::to_string(channels) +
                                     (channels == 1 ? " channel" : " channels") +
                                     "; choose one with --type (see --list)");
  return type;
}

std::vector<SResolvedChange> ResolveAutomation(const CHostInstance& instance, const std::string& path, int rate)
{
  std::vector<SParameterChange> changes;
  std::string error;
  if (!ReadAutomationFile(path, changes, error))
    throw CHostError(error.rfind("cannot read", 0) == 0 ? kExitFile : kExitUsage, error);
  // A long file names few controls and values many times: each is looked up, and its note
  // given, once.
  constexpr std::size_t kMostNotes = 10;
  std::map<std::string, std::int32_t> controls;
  std::map<std::pair<std::int32_t, std::string>, std::int32_t> values;
  std::size_t notes = 0;
  std::vector<SResolvedChange> resolved;
  resolved.reserve(changes.size());
  for (const SParameterChange& change : changes)
  {
    try
    {
      auto control = controls.find(change.name);
      if (control == controls.end())
        control = controls.emplace(change.name, ResolveControl(instance, change.name)).first;
      auto value = values.find({control->second, change.value});
      if (value == values.end())
      {
        std::string note;
        value = values
                    .emplace(std::make_pair(control->second, change.value),
                             ResolveValue(instance, control->second, change.value, &note))
                    .first;
        if (!note.empty() && ++notes <= kMostNotes)
          std::cerr << "wavelorn-host: note: " << note << "\n";
      }
      resolved.push_back({ToFrame(change.seconds, rate), control->second, value->second});
    }
    catch (const CHostError& failure)
    {
      throw CHostError(failure.code, Where(path, change.line) + failure.message);
    }
  }
  if (notes > kMostNotes)
    std::cerr << "wavelorn-host: note: and " << notes - kMostNotes << " more values of " << Quote(path)
              << " read like these\n";
  return resolved;
}

// The events in time order; their frames are worked out as they come due, not kept.
std::vector<SControllerEvent> LoadMIDI(const std::string& path)
{
  std::vector<SControllerEvent> events;
  std::string error;
  if (!ReadMIDIFile(path, events, error))
    throw CHostError(error.rfind("cannot read", 0) == 0 ? kExitFile : kExitUsage, error);
  return events;
}

// What is made of an input file once it is read (its events, the plug-in's parse of a state
// and the copies that compare it) may take more memory than there is: the file could not be read
// either way.
template <class Read>
auto ReadWithin(const std::string& path, Read read) -> decltype(read())
{
  try
  {
    return read();
  }
  catch (const std::bad_alloc&)
  {
    throw CHostError(kExitFile, NotEnoughMemory(path));
  }
}

// The event files the options name, read and resolved against the instance's controls.
CEventPlayer LoadEvents(const SHostOptions& options, const CHostInstance& instance, int rate)
{
  std::vector<SResolvedChange> automation;
  if (!options.automation.empty())
    automation = ReadWithin(options.automation, [&] { return ResolveAutomation(instance, options.automation, rate); });
  std::vector<SControllerEvent> midi;
  if (!options.midi.empty())
    midi = ReadWithin(options.midi, [&] { return LoadMIDI(options.midi); });
  return CEventPlayer(std::move(automation), std::move(midi), rate);
}

class CMIDIOutFile
{
public:
  bool Open(const std::string& path)
  {
    if (!m_file.Open(path))
      return false;
    m_file.imbue(std::locale::classic());
    m_file << "# seconds channel controller value\n";
    return true;
  }
  void Write(const std::vector<MIDIPacket>& packets, double seconds)
  {
    m_count += static_cast<long>(packets.size());
    if (!m_file.IsOpen())
      return;
    for (const MIDIPacket& packet : packets)
      m_file << std::fixed << std::setprecision(6) << seconds << ' ' << ((packet[8] & 0x0F) + 1) << ' '
             << static_cast<int>(packet[9]) << ' ' << static_cast<int>(packet[10]) << '\n';
  }
  // False when a write failed.
  bool Close() { return m_file.Close(); }
  // Why opening or a write failed.
  const std::string& GetError() const { return m_file.GetError(); }
  long GetCount() const { return m_count; }

private:
  COutputStream m_file;
  long m_count = 0;
};

// An output the user named, with the option that named it.
struct SOutputName
{
  const char* option;
  std::string path;
};

// Everything the run writes goes through these; a target is replaced only by Commit.
class COutputs
{
public:
  void Create(const std::string& target, CPendingFile& file)
  {
    std::string error;
    if (!target.empty() && !file.Create(target, error))
      throw CHostError(kExitFile, error);
  }
  // Where the writer of target writes, readied just before it opens it; a FIFO held sends its
  // reader nothing until Release.
  static const std::string& Open(const std::string& target, CPendingFile& file, bool held = false)
  {
    std::string error;
    if (!target.empty() && !file.Open(error, held))
      throw CHostError(kExitFile, error);
    return file.GetWritePath();
  }
  // Once the input gave audio, or the render ended without failing; once is enough.
  void Release()
  {
    if (m_released)
      return;
    m_released = true;
    for (CPendingFile* file : {&audio, &curves, &midi})
      file->Release();
  }
  CPendingFile audio;
  CPendingFile curves;
  CPendingFile midi;
  CPendingFile snapshot;
  CPendingFile state;

private:
  bool m_released = false;
};

void Commit(const std::string& target, CPendingFile& file)
{
  std::string error;
  if (!target.empty() && !file.Commit(error))
    throw CHostError(kExitFile, std::move(error));
}

// "'a' was" / "'a' and 'b' were" / "'a', 'b' and 'c' were".
std::string NamesWere(const std::vector<std::string>& names)
{
  std::string text;
  for (std::size_t n = 0; n < names.size(); ++n)
    text += (n == 0 ? "" : n + 1 == names.size() ? " and " : ", ") + Quote(names[n]);
  return text + (names.size() == 1 ? " was" : " were");
}

using SOutput = std::pair<const std::string&, CPendingFile&>;

// Room for the reason a failed rename gives ("Is a directory", "No space left on device").
constexpr std::size_t kReasonRoom = 128;

// What is said should the commit of an output fail, without the rename's reason:
// "cannot write 'x'; 'a' was replaced already, 'b' left as it was" ("cannot write 'x'" when none
// was replaced before it), and where the reason goes in it.
struct SCommitFailure
{
  std::string said;
  std::size_t reasonAt = 0;
};

SCommitFailure DescribeCommitFailure(const std::vector<SOutput>& outputs, std::size_t failing)
{
  std::vector<std::string> replaced;
  std::vector<std::string> left;
  for (std::size_t n = 0; n < outputs.size(); ++n)
    if (n != failing && !outputs[n].first.empty() && outputs[n].second.Replaces())
      (n < failing ? replaced : left).push_back(outputs[n].first);
  SCommitFailure failure{CannotWrite(outputs[failing].first, ""), 0};
  failure.reasonAt = failure.said.size();
  if (replaced.empty())
    return failure;
  failure.said += "; " + NamesWere(replaced) + " replaced already";
  if (!left.empty())
    failure.said += ", " + NamesWere(left) + " left as " + (left.size() == 1 ? "it was" : "they were");
  return failure;
}

// Puts every finished output in place. Should a rename fail once others were done, the message
// names the files replaced already and those left as they were. All it may say is made before
// the first rename, with room to join the rename's reason: once a target is replaced, memory
// running short cannot end the run as if none was.
void CommitAll(const std::vector<SOutput>& outputs)
{
  std::vector<SCommitFailure> failures;
  failures.reserve(outputs.size());
  std::size_t longest = 0;
  for (std::size_t n = 0; n < outputs.size(); ++n)
  {
    failures.push_back(DescribeCommitFailure(outputs, n));
    longest = std::max(longest, failures.back().said.size());
  }
  std::string message;
  message.reserve(longest + kReasonRoom);
  for (std::size_t n = 0; n < outputs.size(); ++n)
  {
    SCommitFailure& failure = failures[n];
    try
    {
      std::string error;
      if (outputs[n].first.empty() || outputs[n].second.Commit(error))
        continue;
      message.assign(error).append(failure.said, failure.reasonAt, std::string::npos);
    }
    catch (const std::bad_alloc&)
    {
      // The rename failed, and the words of its reason could not be had.
      throw CHostError(kExitFile, std::move(failure.said));
    }
    throw CHostError(kExitFile, std::move(message));
  }
}

void Finish(const std::string& target, CPendingFile& file)
{
  std::string error;
  if (!target.empty() && !file.Finish(error))
    throw CHostError(kExitFile, std::move(error));
}

// Whether extension names a type of audio the library knows (it reads some of them) that the
// program does not write, MP3 and Opus among them.
bool IsUnwrittenAudioType(const std::string& extension)
{
  if (extension == "mp3" || extension == "opus")
    return true;
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  for (int n = 0; n < count; ++n)
  {
    SF_FORMAT_INFO major{};
    major.format = n;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &major, sizeof major) == 0 && major.extension != nullptr &&
        extension == major.extension)
      return true;
  }
  return false;
}

// The audio output is a file of a type the program writes: a name that cannot be one is a wrong
// option, known before anything is read.
void CheckAudioOutput(const std::string& output)
{
  struct stat status
  {
  };
  if (::stat(output.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
    throw CHostError(kExitFile, CannotWrite(output, "it is a folder; name a file in it"));
  if (ContainerOf(output) != 0)
    return;
  const std::string extension = LowerExtension(output);
  if (!IsUnwrittenAudioType(extension))
    throw CHostError(kExitUsage, UnknownTypeMessage(output));
  throw CHostError(kExitUsage, CannotWrite(output, "the program does not write ." + extension +
                                                       " files (use .wav, .flac, .aiff, .ogg, .au or .caf)"));
}

// A state loaded, rendered with and saved back: the new one is made beside it and renamed.
bool IsStateSavedBack(const SOutputName& output, const SOutputName& input)
{
  return std::strcmp(output.option, "--save-state") == 0 && std::strcmp(input.option, "--load-state") == 0;
}

// Before anything is created: the output's type is known and no output overwrites an input but
// a state saved back.
void CheckOutputs(const SHostOptions& options, const std::string& modulePath)
{
  // A live run writes no audio.
  const bool live = options.show || options.jack;
  if (!live)
    CheckAudioOutput(options.output);
  // Before anything waits for the FIFO's reader.
  const std::string refusal = live ? std::string() : FifoRefusal(options.output);
  if (!refusal.empty())
    throw CHostError(kExitFile, refusal);
  const SOutputName outputs[] = {{"--output", live ? std::string() : options.output},
                                 {"--curves", options.curves},
                                 {"--midi-out", options.midiOut},
                                 {"--snapshot", options.snapshot},
                                 {"--save-state", options.saveState}};
  const SOutputName inputs[] = {{"--input", options.input},
                                {"--automation", options.automation},
                                {"--midi", options.midi},
                                {"--load-state", options.loadState},
                                {"--module", modulePath}};
  // A loop of links is no file to write: said before a live window's session is spent.
  for (const SOutputName& output : outputs)
  {
    std::string target;
    int reason = 0;
    if (!output.path.empty() && !Zentu::System::FinalTarget(output.path, target, reason))
      throw CHostError(kExitFile, CannotWrite(output.path, std::strerror(reason)));
  }
  for (const SOutputName& output : outputs)
    for (const SOutputName* other = &output + 1; other != std::end(outputs); ++other)
      if (IsSameTarget(output.path, other->path))
        throw CHostError(kExitUsage, std::string(output.option) + " " + Quote(output.path) + " and " + other->option +
                                         " " + Quote(other->path) + " name one file; give each output its own");
  for (const SOutputName& output : outputs)
    for (const SOutputName& input : inputs)
      if (IsSameFile(output.path, input.path) && !IsStateSavedBack(output, input))
        throw CHostError(kExitUsage, std::string(output.option) + " " + Quote(output.path) + " is the file " +
                                         input.option + " reads; write to another file");
}

void CheckInterruption()
{
  if (const int signal = CInterruptionScope::GetSignal())
    throw CHostError(kExitInterrupted + signal,
                     std::string(CInterruptionScope::SignalWord(signal)) + "; " + SentBeforeInterruption());
}

void SaveState(CHostInstance& instance, const std::string& target, CPendingFile& file)
{
  if (target.empty())
    return;
  std::vector<unsigned char> chunk;
  if (!instance.SaveState(chunk))
    throw CHostError(kExitModule, "the plug-in gave no state to save");
  std::string reason;
  if (!WriteWholeFile(COutputs::Open(target, file), chunk.data(), chunk.size(), reason))
    throw CHostError(kExitFile, CannotWrite(target, reason));
}

// A state the plug-in refuses whole is an error; one it takes in part is restored with a warning
// that names what it left out.
void RestoreState(CHostInstance& instance, const std::string& path, std::ostream& err)
{
  std::vector<unsigned char> stored;
  bool isFileError = false;
  std::string error;
  if (!ReadStateFile(path, stored, isFileError, error))
    throw CHostError(kExitFile, error);
  std::string skipped;
  const ERestored restored = WavelornHost::RestoreState(instance, stored, skipped, error);
  if (restored == ERestored::kFailed)
    throw CHostError(kExitFile, Quote(path) + ": " + error);
  if (restored == ERestored::kWhole)
    return;
  if (restored == ERestored::kRefused)
    throw CHostError(kExitFile, "the plug-in refused the state in " + Quote(path) +
                                    " (damaged, or not one of its states); nothing was restored");
  err << "wavelorn-host: warning: the plug-in did not take all of " << Quote(path)
      << " (damaged or from another version); not restored as stored: " << skipped << "\n";
}

// The editor's message boxes, which nobody could answer here, and whether one said that no skin
// could be loaded at all.
ESkinLoad PrintMessageBoxes(std::ostream& err)
{
  ESkinLoad load = ESkinLoad::kLoaded;
  for (const auto& box : Win32StandIn::TakeMessageBoxes())
  {
    err << "wavelorn-host: " << BoxLine(box) << "\n";
    if (SkinLoadOf(box) != ESkinLoad::kLoaded)
      load = SkinLoadOf(box);
  }
  return load;
}

// The blocks of the render, with the automation and MIDI due in each; checks for interruption
// between blocks.
struct SRenderJob
{
  IAudioSource& source;
  CHostInstance& instance;
  CEventPlayer& events;
  CFileSink& sink;
  CCurveDump& curves;
  CMIDIOutFile& midiOut;
  CEditorSnapshot& snapshot;
  COutputs& files;
};

SLeftovers Render(const SRenderJob& job, const SHostOptions& options, int rate)
{
  const int channels = job.source.GetChannels();
  const int block = options.block;
  CHostInstance& instance = job.instance;
  SChannelBuffers inputs(instance.GetInputs(), block);
  SChannelBuffers outputs(instance.GetOutputs(), block);
  const int shared = std::min(channels, instance.GetInputs());
  // The files are read and written in large pieces whatever the block; the plug-in reads the
  // input where it was read ahead and renders into the output's piece when the block fits there.
  CReadAhead source(job.source, block);
  CWriteBehind sink([&job](const float* const* channels, int count) { return job.sink.Write(channels, count); },
                    instance.GetOutputs());
  CProgress progress(job.source.GetFrames(), static_cast<std::int64_t>(kProgressSeconds) * rate, !options.quiet);
  for (;;)
  {
    CheckInterruption();
    float* const* read = nullptr;
    const int count = source.Take(block, read);
    // A read that a signal ended, short or failed, is no end or failure of the input.
    CheckInterruption();
    if (count < 0)
      throw CHostError(kExitFile, ReadFailure(Quote(options.input), job.source));
    job.files.Release();
    if (count == 0)
      break;
    const std::int64_t start = instance.GetRenderedFrames();
    job.events.BeforeBlock(instance, start, count);
    // Input channels the source lacks are silent; the plug-in may have written in them.
    inputs.PointAt(read, shared);
    inputs.Clear(shared, block);
    float* const* room = sink.Room(count);
    outputs.PointAt(room, instance.GetOutputs());
    instance.Render(inputs.pointers.data(), outputs.pointers.data(), count);
    job.midiOut.Write(instance.TakeMIDIOutput(), static_cast<double>(start) / rate);
    job.curves.AfterBlock(instance.GetProcess(), static_cast<double>(instance.GetRenderedFrames()) / rate);
    const bool written = room != nullptr ? sink.Keep(count) : sink.Write(outputs.pointers.data(), count);
    if (!written)
      throw CHostError(kExitFile, CannotWrite(options.output, job.sink.GetError()));
    progress.Update(instance.GetRenderedFrames());
    job.snapshot.AfterBlock();
  }
  if (!sink.Flush())
    throw CHostError(kExitFile, CannotWrite(options.output, job.sink.GetError()));
  progress.Finish();
  return job.events.GetLeftovers(instance.GetRenderedFrames());
}

// Display periods a second in use: the global settings may set another refresh rate than the
// default.
double DisplayPeriodsPerSecond(const CHostInstance& instance)
{
  const double perSecond = instance.GetProcess().GetDisplayPeriodsPerSecond();
  return perSecond > 0.0 && std::isfinite(perSecond) ? perSecond : 1000.0 / kDefaultDisplayPeriodMs;
}

double DisplayPeriodMs(const CHostInstance& instance)
{
  return 1000.0 / DisplayPeriodsPerSecond(instance);
}

// The frames from one published display period to the next in a render: a period (whole
// frames, as the plug-in counts them) ends with the block that reaches it and counts again from
// 0 there, so it takes whole blocks.
std::int64_t DisplaySpacing(const CHostInstance& instance, int rate, int block)
{
  const auto period = static_cast<std::int64_t>(rate / DisplayPeriodsPerSecond(instance));
  return std::max<std::int64_t>((period + block - 1) / block, 1) * block;
}

void PrintSummary(const SHostOptions& options, const CHostInstance& instance, int rate, const CFileSink& sink,
                  const CCurveDump& curves, const CMIDIOutFile& midiOut, std::ostream& out)
{
  const std::int64_t frames = instance.GetRenderedFrames();
  const double seconds = static_cast<double>(frames) / rate;
  // Two decimals; a render shorter than they show with two significant digits, so that one that
  // holds frames never reads as none.
  const int decimals = seconds > 0.0 && seconds < 0.01 ? 1 - static_cast<int>(std::floor(std::log10(seconds))) : 2;
  out << "Rendered " << frames << (frames == 1 ? " frame (" : " frames (") << std::fixed << std::setprecision(decimals)
      << seconds << " s) at " << rate << " Hz, block " << options.block << ", " << instance.GetInputs() << " in / "
      << instance.GetOutputs() << " out\n";
  const std::string rf64 = sink.DescribeRF64();
  out << "Audio:  " << Escaped(options.output) << (rf64.empty() ? "" : " (" + rf64 + ")") << "\n";
  if (!options.saveState.empty())
    out << "State:  " << Escaped(options.saveState) << "\n";
  if (!options.curves.empty())
  {
    const double periodMs = DisplayPeriodMs(instance);
    const double spacingMs = 1000.0 * static_cast<double>(DisplaySpacing(instance, rate, options.block)) / rate;
    out << "Curves: " << Escaped(options.curves) << " (" << curves.GetPeriods()
        << (curves.GetPeriods() == 1 ? " display period" : " display periods") << " of " << Milliseconds(spacingMs);
    // A block that does not divide the period stretches it.
    if (std::fabs(spacingMs - periodMs) >= 0.05)
      out << ": " << Milliseconds(periodMs) << " rounded up to whole blocks of " << options.block;
    out << ")\n";
  }
  if (!options.snapshot.empty())
    out << "Editor: " << Escaped(options.snapshot) << "\n";
  if (!options.midiOut.empty())
    out << "MIDI:   " << Escaped(options.midiOut) << " (" << midiOut.GetCount()
        << (midiOut.GetCount() == 1 ? " message)\n" : " messages)\n");
}

// "'x.wav' is cut short: its audio ends after 100 frames of the 441 its header counts; the 100
// it holds are rendered", without the count where counted is -1.
std::string CutShortWords(const std::string& input, std::int64_t endsAfter, std::int64_t counted, std::int64_t held)
{
  return Quote(input) + " is cut short: its audio ends after " +
         Counted(static_cast<std::uint64_t>(endsAfter), "frame") +
         (counted >= 0 ? " of the " + std::to_string(counted) + " its header counts" : std::string()) + "; the " +
         std::to_string(held) + " it holds " + (held == 1 ? "is" : "are") + " rendered";
}

// Notes on how the input is read and written; warnings on what of it is not rendered as it is.
void DescribeInput(const SHostOptions& options, const IAudioSource& source, const CHostInstance& instance,
                   std::ostream& err)
{
  const std::string name = options.input.empty() ? std::string("the built-in signal") : Quote(options.input);
  // "channel 3", "channels 3 and 4", "channels 3 to 256".
  const auto channels = [](int first, int last) {
    return first == last
               ? "channel " + std::to_string(first)
               : "channels " + std::to_string(first) + (last == first + 1 ? " and " : " to ") + std::to_string(last);
  };
  if (source.GetChannels() > instance.GetInputs())
    err << "wavelorn-host: warning: " << channels(instance.GetInputs() + 1, source.GetChannels())
        << " dropped: " << name << " has " << source.GetChannels() << " channels and the effect type takes "
        << instance.GetInputs() << "; only the first "
        << (instance.GetInputs() == 1 ? std::string() : std::to_string(instance.GetInputs()) + " ") << "rendered\n";
  if (source.GetChannels() < instance.GetInputs())
    err << "wavelorn-host: warning: " << channels(source.GetChannels() + 1, instance.GetInputs())
        << " rendered silent: " << name << " has " << source.GetChannels()
        << (source.GetChannels() == 1 ? " channel" : " channels") << " and the effect type takes "
        << instance.GetInputs() << "\n";
  const auto* file = dynamic_cast<const CFileSource*>(&source);
  if (file == nullptr)
    return;
  if (file->GetDeclaredRate() != file->GetSampleRate())
    err << "wavelorn-host: warning: " << name << " has " << RatePhrase(file->GetDeclaredRate())
        << "; it is rendered at " << source.GetSampleRate() << " Hz (rounded to whole hertz)\n";
  if (file->IsTruncated())
  {
    const std::int64_t held = file->GetFrames();
    const std::int64_t counted = file->GetHeaderFrames();
    err << "wavelorn-host: warning: " << CutShortWords(options.input, held, counted > held ? counted : -1, held)
        << "\n";
  }
  // Where more audio follows that is not read, the count is not the audio's: it is said apart.
  const std::string all =
      file->GetUnread().empty() ? "; all " + std::to_string(source.GetFrames()) + " are rendered" : std::string();
  if (file->GetUnfitFactFrames() > 0)
    err << "wavelorn-host: warning: the fact chunk of " << Quote(options.input) << " counts "
        << Counted(static_cast<std::uint64_t>(file->GetUnfitFactFrames()), "frame") << " and its audio holds "
        << source.GetFrames() << all << "\n";
  if (!file->GetUnfitComm().empty())
    err << "wavelorn-host: warning: the COMM chunk of " << Quote(options.input) << " counts " << file->GetUnfitComm()
        << " and its audio holds " << source.GetFrames() << all << "\n";
  if (!file->GetUnread().empty())
    err << "wavelorn-host: warning: " << Quote(options.input) << " " << file->GetUnread()
        << " after its audio, which is not read" << (file->IsUnreadBySox() ? " (sox reads none of it either)" : "")
        << "; only the first "
        << Counted(static_cast<std::uint64_t>(std::max<std::int64_t>(source.GetFrames(), 0)), "frame")
        << (source.GetFrames() == 1 ? " is" : " are") << " rendered\n";
  if (!file->GetHeaderMended().empty())
    err << "wavelorn-host: warning: the header of " << Quote(options.input) << " " << file->GetHeaderMended() << "\n";
  if (!file->GetMetadataDamage().empty())
    err << "wavelorn-host: warning: the metadata of " << Quote(options.input) << " is damaged: "
        << file->GetMetadataDamage() << "\n";
}

// "32-bit floats" for a source FLAC stores in fewer bits; "" for another.
std::string DeeperThanFLAC(int subtype)
{
  switch (subtype)
  {
  case SF_FORMAT_FLOAT:
    return "32-bit floats";
  case SF_FORMAT_DOUBLE:
    return "64-bit floats";
  case SF_FORMAT_PCM_32:
  case SF_FORMAT_ALAC_32:
    return "32-bit integers";
  case SF_FORMAT_MPEG_LAYER_I:
  case SF_FORMAT_MPEG_LAYER_II:
  case SF_FORMAT_MPEG_LAYER_III:
  case SF_FORMAT_VORBIS:
  case SF_FORMAT_OPUS:
    return std::string(LossyEncodingName(subtype)) + " audio, decoded as 32-bit floats";
  default:
    return {};
  }
}

// "16-bit integers": how an output holds a lossy source's decoded audio.
std::string HeldAs(int subtype)
{
  switch (subtype)
  {
  case SF_FORMAT_PCM_16:
    return "16-bit integers";
  case SF_FORMAT_PCM_24:
    return "24-bit integers";
  case SF_FORMAT_FLOAT:
    return "32-bit floats";
  default:
    return "samples that keep it";
  }
}

// Notes on how the output stores what the input holds, once it is open.
void DescribeOutput(const SHostOptions& options, const IAudioSource& source, const CFileSink& sink, std::ostream& err)
{
  if (options.quiet || dynamic_cast<const CFileSource*>(&source) == nullptr)
    return;
  const int held = source.GetFormat() & SF_FORMAT_SUBMASK;
  const int container = sink.GetFormat() & SF_FORMAT_TYPEMASK;
  const int written = sink.GetFormat() & SF_FORMAT_SUBMASK;
  const std::string deeper = DeeperThanFLAC(held);
  const char* lossy = LossyEncodingName(held);
  if (container == SF_FORMAT_FLAC && !deeper.empty())
    err << "wavelorn-host: note: " << Quote(options.input) << " holds " << deeper
        << "; the output is written as 24-bit integers, the most FLAC stores\n";
  // Ogg stores nothing but what loses.
  else if (lossy != nullptr && container != SF_FORMAT_OGG)
    err << "wavelorn-host: note: " << Quote(options.input) << " holds " << lossy
        << " audio, which loses more each time it is encoded; the output holds what was rendered as " << HeldAs(written)
        << "\n";
  else if (held == SF_FORMAT_DOUBLE && written == SF_FORMAT_FLOAT)
    err << "wavelorn-host: note: " << Quote(options.input)
        << " holds 64-bit floats; the output is written as 32-bit float, what the plug-in processes\n";
  else if ((held == SF_FORMAT_PCM_32 || held == SF_FORMAT_ALAC_32) && written == SF_FORMAT_PCM_32)
    err << "wavelorn-host: note: " << Quote(options.input)
        << " holds 32-bit integers; the plug-in processes 32-bit floats, so the output keeps 24 bits of each sample\n";
  if (!sink.DescribeTagsNotCarried().empty())
    err << "wavelorn-host: note: the tags of " << Quote(options.input)
        << " that the host does not carry: " << sink.DescribeTagsNotCarried() << "\n";
  if (!sink.DescribeTags().empty())
    err << "wavelorn-host: note: the tags of " << Quote(options.input) << " that " << Quote(options.output)
        << " cannot hold whole: " << sink.DescribeTags() << "\n";
}

// Samples an integer output could not hold, said once for the whole output.
void ReportClipping(const SHostOptions& options, const CFileSink& sink, int rate, std::ostream& err)
{
  const std::int64_t clipped = sink.GetClipped();
  if (clipped == 0)
    return;
  std::ostringstream first;
  first.imbue(std::locale::classic());
  first << std::fixed << std::setprecision(3) << static_cast<double>(sink.GetFirstClippedFrame()) / rate;
  err << "wavelorn-host: warning: " << clipped << (clipped == 1 ? " sample" : " samples")
      << " beyond full scale clipped in " << Quote(options.output) << " (the first at " << first.str() << " s)\n";
}

// Controller messages that reached the plug-in and set nothing in the render (the plug-in had set
// setBefore controls before it, taking a state): none of them is enabled in its MIDI mappings,
// which is so for every controller until the person enables it.
void ReportIdleMIDI(const SHostOptions& options, const CHostInstance& instance, std::int64_t setBefore,
                    std::ostream& err)
{
  const std::int64_t sent = instance.GetQueuedMIDI();
  if (options.midi.empty() || sent == 0 || instance.GetSetByPlugin() != setBefore)
    return;
  err << "wavelorn-host: warning: the " << sent << (sent == 1 ? " MIDI event" : " MIDI events") << " of "
      << Quote(options.midi)
      << " set no parameter: every controller is disabled until it is enabled on the MIDI Input page of the "
         "editor's settings (--show), which keeps it in the global settings or in the state (--save-state, then "
         "--load-state)\n";
}

// The frames the input is known to hold; -1 where that is not known, or only estimated.
std::int64_t KnownFrames(const IAudioSource& source)
{
  const auto* file = dynamic_cast<const CFileSource*>(&source);
  return file != nullptr && file->IsLengthEstimated() ? -1 : source.GetFrames();
}

// The frames the output is sized for: an estimate is given room to fall short, so that an output
// near a size limit is made to hold more rather than found too small at its end.
std::int64_t FramesToSize(const IAudioSource& source)
{
  const std::int64_t frames = source.GetFrames();
  return KnownFrames(source) < 0 && frames > 0 ? frames + frames / 64 : frames;
}

// Audio to which the header gives no size, counted once it is read: a file cut while it was read
// holds no more than that, whatever it held when it was opened.
void ReportOpenSize(const SHostOptions& options, const IAudioSource& source, std::int64_t read, std::ostream& err)
{
  const auto* file = dynamic_cast<const CFileSource*>(&source);
  if (file != nullptr && file->IsSizeOpen())
    err << "wavelorn-host: warning: the header of " << Quote(options.input)
        << " gives its audio no size (a recording not finished?); all the audio it holds is rendered ("
        << Counted(static_cast<std::uint64_t>(read), "frame") << ")\n";
}

// An input found cut short or damaged as it was read, or that ended before its header's count
// (a cut its header told of before the render was said then), with the frames rendered.
void ReportEarlyEnd(const SHostOptions& options, const IAudioSource& source, std::int64_t read, std::ostream& err)
{
  const auto* file = dynamic_cast<const CFileSource*>(&source);
  // A cut said before the render stands, unless the file was cut again while it was read.
  if (file == nullptr || (file->IsTruncated() && !(file->IsCutWhileRead() && read < file->GetFrames())))
    return;
  if (file->GetUnfitTagFrames() >= 0)
    err << "wavelorn-host: warning: the Xing tag of " << Quote(options.input) << " counts "
        << Counted(static_cast<std::uint64_t>(file->GetUnfitTagFrames()), "MPEG frame") << " and its audio holds "
        << file->GetMpegFramesHeld() << "; the " << read << " frames decoded are rendered\n";
  if (file->IsLameTagDamaged())
    err << "wavelorn-host: warning: the LAME tag of " << Quote(options.input)
        << " is damaged: the encoder delay and padding it gives are not cut; the " << read
        << " frames decoded are rendered\n";
  const std::int64_t announced = KnownFrames(source);
  // An Ogg file has no header that counts its frames: the library's count is its pages'.
  const bool ogg = (source.GetFormat() & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
  const bool counts = announced > read && !ogg;
  const std::string counted = counts ? " of the " + std::to_string(announced) + " its header counts" : std::string();
  const std::int64_t at = file->GetDamagedAt();
  const std::string warning = "wavelorn-host: warning: " + Quote(options.input);
  // The first damaged place is named, the others counted, with the frames lost where known.
  const int others = file->GetDamagedPlaces() - 1;
  const std::string places =
      others > 0 ? " and in " + std::to_string(others) + (others == 1 ? " more place" : " more places") : std::string();
  const std::int64_t lost = file->GetLostFrames();
  const bool silenced = file->IsDamageSilenced();
  std::string lostWords;
  if (lost >= 0 && silenced)
    lostWords = ", " + std::to_string(lost) + " of them silence in place of the frames lost";
  else if (lost == 0)
    lostWords = " (no frame lost)";
  else if (lost > 0)
    lostWords = " (" + Counted(static_cast<std::uint64_t>(lost), "frame") + " lost)";
  // A FLAC stream that counts no frames and ends inside one: its file's end cuts it off, or
  // damage runs on to there, which the frame's checksum cannot tell apart.
  if (file->GetDamage() == EDamage::kCut && silenced && !counts)
    err << warning << " ends inside a frame (cut short or damaged?); only the "
        << Counted(static_cast<std::uint64_t>(read), "frame") << " before it " << (read == 1 ? "is" : "are")
        << " rendered\n";
  else if (file->GetDamage() == EDamage::kCut)
    err << "wavelorn-host: warning: " << CutShortWords(options.input, at, counts ? announced : -1, read) << "\n";
  // Damage that runs to the end, its frames made silence to the count the header gives: nothing
  // after it decoded.
  else if (file->GetDamage() == EDamage::kDamaged && read > at && others == 0 && silenced && lost == read - at)
    err << warning << " is damaged at frame " << at << "; nothing decodes past the damage, and "
        << Counted(static_cast<std::uint64_t>(read), "frame") << counted << " are rendered" << lostWords
        << ", as many as its stream information counts\n";
  else if (file->GetDamage() == EDamage::kDamaged && read > at)
    err << warning << " is damaged at frame " << at << places << "; the decoder went on past the damage, and "
        << Counted(static_cast<std::uint64_t>(read), "frame") << counted << (read == 1 ? " is" : " are")
        << " rendered" << lostWords << "\n";
  else if (file->GetDamage() == EDamage::kDamaged)
    err << warning << " is damaged at frame " << at << places << "; only the " << read << " before it "
        << (read == 1 ? "is" : "are") << " rendered" << (silenced ? std::string() : lostWords) << "\n";
  else if ((announced > 0 && read < announced) || file->IsCutWhileRead())
    err << warning << " ended after " << read << (read < announced ? " of " + std::to_string(announced) : "")
        << " frames (cut short while it was read?); only the audio read is rendered\n";
  if (file->IsUnlikeItsSum())
    err << warning << " is damaged: its audio is not that whose MD5 sum its stream information gives, though"
        << " its decoder found no frame damaged, missing or out of its place; the "
        << Counted(static_cast<std::uint64_t>(read), "frame") << " decoded " << (read == 1 ? "is" : "are")
        << " rendered\n";
}

// "frames 20480 to 24575 (4096 frames)", and the places after the first counted, with the frames
// in them all.
std::string FlacPlaces(const std::vector<SDamagedPlace>& places)
{
  const SDamagedPlace& first = places.front();
  std::string words = "frames " + std::to_string(first.at) + " to " + std::to_string(first.at + first.lost - 1) + " (" +
                      Counted(static_cast<std::uint64_t>(std::max<std::int64_t>(first.lost, 0)), "frame") + ")";
  if (places.size() == 1)
    return words;
  std::int64_t all = 0;
  for (const SDamagedPlace& place : places)
    all += std::max<std::int64_t>(place.lost, 0);
  const std::size_t more = places.size() - 1;
  return words + " and " + std::to_string(more) + (more == 1 ? " more place" : " more places") + ", " +
         Counted(static_cast<std::uint64_t>(all), "frame") + " in all";
}

// What a FLAC stream holds after its frames, by its place in the file: "a copy of frames 20480 to
// 24575 (4096 frames) at byte 955095".
std::string FlacAfterWords(const SFlacAfter& after)
{
  const std::string place = " at byte " + std::to_string(after.byte);
  const std::string frames =
      "frames " + std::to_string(after.at) + " to " + std::to_string(after.at + after.frames - 1) + " (" +
      Counted(static_cast<std::uint64_t>(std::max<std::int64_t>(after.frames, 0)), "frame") + ")";
  switch (after.kind)
  {
  case SFlacAfter::EKind::kFrames:
    return frames + place;
  case SFlacAfter::EKind::kCopy:
    return "a copy of " + frames + place;
  case SFlacAfter::EKind::kStream:
    return "another FLAC stream (a file joined on)" + place;
  case SFlacAfter::EKind::kBytes:
    break;
  }
  return "bytes that are no frame" + place;
}

// Where the numbers of a FLAC stream's frames put them elsewhere than where they lie: what is
// missing, there twice or out of order, and what was rendered of it; frames unlike the first, and
// what follows the frames counted.
void ReportFlacOrder(const SHostOptions& options, const IAudioSource& source, std::ostream& err)
{
  const auto* file = dynamic_cast<const CFileSource*>(&source);
  if (file == nullptr)
    return;
  const SFlacOrder& order = file->GetFlacOrder();
  const std::string warning = "wavelorn-host: warning: " + Quote(options.input);
  if (!order.missing.empty())
    err << warning << " lacks " << FlacPlaces(order.missing)
        << ": the numbers of its frames skip them; silence is rendered in their place\n";
  if (!order.twice.empty())
    err << warning << " holds " << FlacPlaces(order.twice)
        << " a second time, by the numbers of its frames; the second is left out\n";
  if (!order.moved.empty())
    err << warning << " holds " << FlacPlaces(order.moved)
        << " after frames that follow them, by the numbers of its frames; they are rendered in their place\n";
  if (!order.misplaced.empty())
    err << warning << " holds " << FlacPlaces(order.misplaced)
        << " too far from where the numbers of its frames put them (after silence was rendered there, or past its "
           "end); they are left out\n";
  if (!order.unbelieved.empty())
    err << warning << " holds " << FlacPlaces(order.unbelieved)
        << " by the numbers of its frames, further on than the audio of its frames could fill with silence or past "
           "the frames it counts: the numbers are not believed; the frames are rendered after the frames before them\n";
  if (!order.otherChannels.empty())
    err << warning << " holds " << FlacPlaces(order.otherChannels)
        << " whose headers give other channels than its first frame's " << source.GetChannels()
        << "; they are rendered in those " << source.GetChannels()
        << " (channels past them left out, those they lack silent)\n";
  if (!order.otherRate.empty())
    err << warning << " holds " << FlacPlaces(order.otherRate)
        << " whose headers give another sample rate than its first frame's; they are rendered at "
        << source.GetSampleRate() << " Hz\n";
  if (!order.after.empty())
  {
    const std::int64_t counted = KnownFrames(source);
    err << warning << " holds after "
        << (counted >= 0
                ? "the " + Counted(static_cast<std::uint64_t>(counted), "frame") + " its stream information counts"
                : std::string("its audio"))
        << " " << FlacAfterWords(order.after.front());
    const std::size_t more = order.after.size() - 1;
    if (more > 0)
      err << " and " << more << (more == 1 ? " more place" : " more places");
    err << "; none of it is rendered\n";
  }
}

// An Opus pre-skip beyond what an encoder's delay takes, streams multiplexed with the one read,
// and a chained Ogg file whose render ended at a link it does not read.
void ReportOggStreams(const SHostOptions& options, const IAudioSource& source, std::ostream& err)
{
  const auto* file = dynamic_cast<const CFileSource*>(&source);
  if (file == nullptr)
    return;
  const std::string warning = "wavelorn-host: warning: " + Quote(options.input);
  // Encoders' delays are a few milliseconds; 80 ms is the most that a decoder is asked to run in
  // before the audio it wants.
  constexpr std::int64_t kMostDelay = 3840;
  const std::int64_t preSkip = file->GetOpusPreSkip();
  if (preSkip > kMostDelay)
  {
    std::ostringstream seconds;
    seconds.imbue(std::locale::classic());
    seconds << std::fixed << std::setprecision(3) << static_cast<double>(preSkip) / 48000;
    err << warning << " has an Opus pre-skip of " << preSkip << " samples (" << seconds.str()
        << " s), far more than an encoder's delay (a damaged header?): that much of its start is left out, as "
           "the header asks\n";
  }
  if (const std::string others = file->DescribeOggMultiplexed(); !others.empty())
    err << warning << ": " << others << "\n";
  const std::string end = file->DescribeOggEnd();
  if (!end.empty())
    err << warning << ": " << end << "\n";
}

int Show(const SHostOptions& options, CHostInstance& instance, IAudioSource& source, std::ostream& out,
         std::ostream& err);
int Jack(const SHostOptions& options, CHostInstance& instance, CJackClient& client, std::ostream& out,
         std::ostream& err);
int RenderToFiles(const SHostOptions& options, CHostInstance& instance, IAudioSource& source, int rate,
                  std::ostream& out, std::ostream& err);

int Prepare(const SHostOptions& options, const std::string& defaultModule, std::ostream& out, std::ostream& err,
            EWritten& written)
{
  const std::string modulePath = options.module.empty() ? defaultModule : options.module;
  if (!options.list)
    CheckOutputs(options, modulePath);
  CPluginModule module;
  if (!module.Load(modulePath))
    throw CHostError(kExitModule, module.GetError());

  // Just before the input's open, which waits for a writer of a FIFO: a signal that comes
  // within it ends it. --jack opens no input, and writes --save-state and --curves however it
  // ends once the instance exists: a signal that came as the program started ends it there.
  if (!options.jack)
    CheckInterruption();
  // The server's rate is the instance's.
  std::unique_ptr<CJackClient> client;
  if (options.jack)
  {
    int code = kExitOK;
    std::string error;
    if ((client = JoinJackServer(options, err, code, error)) == nullptr)
      throw CHostError(code, error);
  }
  std::unique_ptr<IAudioSource> source = options.list || options.jack ? nullptr : OpenSource(options);
  const int channels = source != nullptr ? source->GetChannels() : 2;
  const int rate = client != nullptr ? client->GetSampleRate() : source != nullptr ? source->GetSampleRate() : options.rate;
  const int typeIndex = options.list && options.type < 0 ? 0 : ChooseType(module, options, channels);

  CHostInstance instance;
  std::string error;
  if (!instance.Create(*module.GetType(typeIndex), rate, error))
    throw CHostError(kExitModule, error);

  if (options.list)
  {
    CheckInterruption();
    out << module.Describe() << "Parameters (effect type " << typeIndex << "):\n" << instance.DescribeControls();
    return kExitOK;
  }

  if (!options.loadState.empty())
    ReadWithin(options.loadState, [&] { RestoreState(instance, options.loadState, err); });
  for (const std::string& assignment : options.params)
  {
    std::string name;
    std::string value;
    SplitAssignment(assignment, name, value);
    const std::int32_t index = ResolveControl(instance, name);
    instance.SetControl(index, ResolveValue(instance, index, value));
  }
  if (client != nullptr)
  {
    const int code = Jack(options, instance, *client, out, err);
    // Left unclosed once its server went, the library's threads may still call the client back
    // (a buffer size, the word of the going) until the program ends, right after: it stays.
    if (client->IsServerGone())
    {
      client->RemoveServerFiles();
      [[maybe_unused]] static CJackClient* kept = nullptr;
      kept = client.release();
    }
    return code;
  }
  if (!options.show)
  {
    const int code = RenderToFiles(options, instance, *source, rate, out, err);
    written = EWritten::kOutputs;
    return code;
  }
  // However the window ended, it says itself that the state was saved.
  const int code = Show(options, instance, *source, out, err);
  if (!options.saveState.empty() && code == kExitOK)
    written = EWritten::kState;
  return code;
}

// Signals are the run's from its start: opening the input can wait as long as rendering into a
// FIFO can (a FIFO no one writes), and is interrupted alike.
int Run(const SHostOptions& options, const std::string& defaultModule, std::ostream& out, std::ostream& err,
        EWritten& written)
{
  CInterruptionScope interruption;
  ForgetFifosSent();
  // The window platform's notes are said in the host's voice.
  Win32StandIn::KeepNotices();
  try
  {
    const int code = Prepare(options, defaultModule, out, err, written);
    if (const char* line = InterruptedLine(written))
      interruption.EndSaying(line);
    return code;
  }
  catch (const CHostError&)
  {
    // A call a signal cut short (an open or a write of a FIFO, for one) failed because of it.
    CheckInterruption();
    throw;
  }
}

// The live window until it closes, the event files played with each lap of the input;
// --save-state is written when it closed, was interrupted, lost its display (what the person set
// there is not lost with the screen) or ended for an editor that could load no skin.
int Show(const SHostOptions& options, CHostInstance& instance, IAudioSource& source, std::ostream& out,
         std::ostream& err)
{
  CEventPlayer events = LoadEvents(options, instance, source.GetSampleRate());
  DescribeInput(options, source, instance, err);
  COutputs files;
  // A state that could not be saved is known before the person spends the window's session.
  files.Create(options.saveState, files.state);
  const SLiveEnd end = RunLiveWindow(instance, source, events, options, out, err,
                                     [&](std::int64_t frames) {
                                       ReportOpenSize(options, source, frames, err);
                                       ReportEarlyEnd(options, source, frames, err);
                                       ReportFlacOrder(options, source, err);
                                       ReportOggStreams(options, source, err);
                                     });
  if (!end.stateKept)
    throw CHostError(end.code, end.error);
  const bool interrupted = end.code > kExitInterrupted;
  // A signal that ended the window does not end the saving: a next one does.
  if (interrupted)
    CInterruptionScope::Rearm();
  // Made before the state is put in place: after that, memory running short cannot end the run
  // as if it was not.
  const std::string saved = options.saveState.empty() ? "" : "; the state was saved";
  SaveState(instance, options.saveState, files.state);
  Commit(options.saveState, files.state);
  if (interrupted)
    err << "wavelorn-host: " << CInterruptionScope::SignalWord(end.code - kExitInterrupted) << saved << "\n";
  else if (end.code != kExitOK)
    err << "wavelorn-host: " << end.error << saved << "\n";
  else if (!saved.empty())
    err << "wavelorn-host: the window was closed" << saved << "\n";
  return end.code;
}

// The instance as a JACK client until the run ends; --curves and --save-state are written however
// it ended (a signal, the window closed, the server gone), what the person set not lost with it.
int Jack(const SHostOptions& options, CHostInstance& instance, CJackClient& client, std::ostream& out,
         std::ostream& err)
{
  COutputs files;
  files.Create(options.curves, files.curves);
  files.Create(options.saveState, files.state);
  std::string error;
  CCurveDump curves;
  if (!options.curves.empty() &&
      !curves.Open(files.Open(options.curves, files.curves, true), options.curvePoints, error))
    throw CHostError(kExitFile, CannotWrite(options.curves, error));
  const SLiveEnd end = RunJackClient(client, instance, curves, options, out, err);
  if (!end.stateKept)
    throw CHostError(end.code, end.error);
  const bool interrupted = end.code > kExitInterrupted;
  if (interrupted)
    CInterruptionScope::Rearm();
  const bool both = !options.curves.empty() && !options.saveState.empty();
  const std::string saved = both                         ? "; the curves and the state were saved"
                            : !options.saveState.empty() ? "; the state was saved"
                            : !options.curves.empty()    ? "; the curves were saved"
                                                         : "";
  if (!curves.Close())
    throw CHostError(kExitFile, CannotWrite(options.curves, curves.GetError()));
  SaveState(instance, options.saveState, files.state);
  const std::vector<SOutput> outputs = {{options.curves, files.curves}, {options.saveState, files.state}};
  for (const auto& output : outputs)
    Finish(output.first, output.second);
  std::ostringstream report;
  std::ostringstream warnings;
  ReportJackRun(client, instance, curves, options, report, warnings);
  const std::string said[] = {warnings.str(), report.str()};
  files.Release();
  CommitAll(outputs);
  err << said[0];
  out << said[1];
  if (interrupted)
    err << "wavelorn-host: " << CInterruptionScope::SignalWord(end.code - kExitInterrupted) << saved << "\n";
  else if (end.code != kExitOK)
    err << "wavelorn-host: " << end.error << saved << "\n";
  return end.code;
}

// Renders the input into the outputs; a target is replaced only when everything succeeded.
int RenderToFiles(const SHostOptions& options, CHostInstance& instance, IAudioSource& source, int rate,
                  std::ostream& out, std::ostream& err)
{
  CEventPlayer events = LoadEvents(options, instance, rate);
  DescribeInput(options, source, instance, err);

  std::string error;
  COutputs files;
  const std::vector<SOutput> outputs = {{options.output, files.audio},
                                        {options.curves, files.curves},
                                        {options.midiOut, files.midi},
                                        {options.snapshot, files.snapshot},
                                        {options.saveState, files.state}};
  for (const auto& output : outputs)
    files.Create(output.first, output.second);

  CheckInterruption();
  CMIDIOutFile midiOut;
  if (!options.midiOut.empty() && !midiOut.Open(files.Open(options.midiOut, files.midi, true)))
    throw CHostError(kExitFile, CannotWrite(options.midiOut, midiOut.GetError()));
  CCurveDump curves;
  if (!options.curves.empty() &&
      !curves.Open(files.Open(options.curves, files.curves, true), options.curvePoints, error))
    throw CHostError(kExitFile, CannotWrite(options.curves, error));

  CEditorSnapshot snapshot;
  if (!options.snapshot.empty() && !snapshot.Open(instance.GetProcess()))
    throw CHostError(kExitModule, "the plug-in's editor could not be opened");
  ReportBlankViews(err);
  ReportMachineNotes(err, options.quiet);

  CFileSink sink;
  if (const auto* file = dynamic_cast<const CFileSource*>(&source))
    sink.SetTags(file->GetTags());
  if (!sink.Open(files.Open(options.output, files.audio, true), ContainerOf(options.output), instance.GetOutputs(), rate,
                 source.GetFormat(), FramesToSize(source), error))
    throw CHostError(kExitFile, CannotWrite(options.output, error));
  DescribeOutput(options, source, sink, err);

  const std::int64_t setBefore = instance.GetSetByPlugin();
  const SLeftovers left = Render({source, instance, events, sink, curves, midiOut, snapshot, files}, options, rate);
  ReportOpenSize(options, source, instance.GetRenderedFrames(), err);
  ReportEarlyEnd(options, source, instance.GetRenderedFrames(), err);
  ReportFlacOrder(options, source, err);
  ReportOggStreams(options, source, err);

  if (!sink.Close())
    throw CHostError(kExitFile, CannotWrite(options.output, sink.GetError()));
  if (!curves.Close())
    throw CHostError(kExitFile, CannotWrite(options.curves, curves.GetError()));
  if (!midiOut.Close())
    throw CHostError(kExitFile, CannotWrite(options.midiOut, midiOut.GetError()));

  if (!options.snapshot.empty())
  {
    // The picture's writer says no more than that it failed: the reason is the last call's.
    errno = 0;
    const bool saved = snapshot.Save(files.Open(options.snapshot, files.snapshot), options.snapshotPeriods,
                                     static_cast<int>(std::lround(DisplayPeriodMs(instance))));
    const std::string reason = !saved && errno != 0 ? std::strerror(errno) : "";
    CheckInterruption();
    const ESkinLoad load = PrintMessageBoxes(err);
    if (load != ESkinLoad::kLoaded)
      throw CHostError(kExitModule, NoSkinError(load) + "; no snapshot was written");
    ReportBlankViews(err);
    ReportMachineNotes(err, options.quiet);
    if (!saved)
      throw CHostError(kExitFile, CannotWrite(options.snapshot, reason));
  }
  SaveState(instance, options.saveState, files.state);

  // Every output complete on the disk before the first replaces its target: what can still fail
  // after that is a rename alone.
  for (const auto& output : outputs)
    Finish(output.first, output.second);
  // What is said once they are in place is made before, as the commit's own words are: short of
  // memory, a run ends before it replaces any output.
  std::ostringstream warnings;
  ReportClipping(options, sink, rate, warnings);
  ReportLeftovers(left, warnings);
  ReportIdleMIDI(options, instance, setBefore, warnings);
  std::ostringstream summary;
  if (!options.quiet)
    PrintSummary(options, instance, rate, sink, curves, midiOut, summary);
  const std::string report[] = {warnings.str(), summary.str()};
  if (void (*hook)() = g_outputsFinishedHook.load())
    hook();
  CheckInterruption();
  CommitAll(outputs);

  err << report[0];
  out << report[1];
  return kExitOK;
}

} // namespace

const char* InterruptedLine(EWritten written, bool reported)
{
  switch (written)
  {
  case EWritten::kOutputs:
    return reported ? "wavelorn-host: interrupted; the outputs were written\n"
                    : "wavelorn-host: interrupted before the report was written; the outputs were written\n";
  case EWritten::kState:
    return reported ? "wavelorn-host: interrupted; the state was saved\n"
                    : "wavelorn-host: interrupted before the report was written; the state was saved\n";
  case EWritten::kNothing:
    break;
  }
  return nullptr;
}

void ReportWritten(EWritten written)
{
  CInterruptionScope::ChangeLateLine(InterruptedLine(written, true));
}

void SetOutputsFinishedHook(void (*hook)())
{
  g_outputsFinishedHook.store(hook);
}

int RunHost(const SHostOptions& options, const std::string& defaultModule, std::ostream& out, std::ostream& err,
            EWritten* written)
{
  EWritten unasked = EWritten::kNothing;
  EWritten& left = written != nullptr ? *written : unasked;
  left = EWritten::kNothing;
  try
  {
    return Run(options, defaultModule, out, err, left);
  }
  catch (const CHostError& failure)
  {
    err << "wavelorn-host: " << failure.message << "\n";
    return failure.code;
  }
  catch (const std::bad_alloc&)
  {
    err << "wavelorn-host: not enough memory to go on\n";
    return kExitModule;
  }
  catch (const std::exception& failure)
  {
    err << "wavelorn-host: " << failure.what() << "\n";
    return kExitModule;
  }
}

} // namespace WavelornHost
