#include "HostSession.h"

#include "AudioFiles.h"
#include "CurveDump.h"
#include "EditorSnapshot.h"
#include "EventScripts.h"
#include "HostInstance.h"
#include "LiveWindow.h"
#include "PluginModule.h"
#include "Progress.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <locale>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

namespace WavelornHost {

namespace {

// Progress is worth showing from this many seconds of audio on.
constexpr int kProgressSeconds = 20;
// One refresh of the published output at the instance's 50 per second.
constexpr int kDisplayPeriodMs = 20;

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
  void Clear(int frames)
  {
    for (auto& channel : storage)
      std::fill(channel.begin(), channel.begin() + frames, 0.0f);
  }
  std::vector<std::vector<float>> storage;
  std::vector<float*> pointers;
};

std::int64_t ToFrame(double seconds, int rate)
{
  return static_cast<std::int64_t>(std::llround(seconds * rate));
}

std::vector<unsigned char> ReadBytes(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw CHostError(kExitFile, "cannot read the state file '" + path + "'");
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file)
    throw CHostError(kExitFile, "cannot write '" + path + "'");
}

std::int32_t ResolveControl(const CHostInstance& instance, const std::string& name)
{
  const std::int32_t index = instance.FindControl(name);
  if (index == 0)
    throw CHostError(kExitUsage, "unknown parameter '" + name + "' (see --list)");
  return index;
}

std::int32_t ResolveValue(const CHostInstance& instance, std::int32_t index, const std::string& text)
{
  std::int32_t value = 0;
  std::string note;
  if (!instance.ParseValue(index, text, value, &note))
    throw CHostError(kExitUsage,
                     "'" + text + "' is not a value of '" + instance.GetControlName(index) + "' (see --list)");
  if (!note.empty())
    std::cerr << "wavelorn-host: note: " << note << "\n";
  return value;
}

std::unique_ptr<IAudioSource> OpenSource(const SHostOptions& options)
{
  if (options.input.empty())
    return std::make_unique<CDefaultSignal>(options.rate);
  auto file = std::make_unique<CFileSource>();
  std::string error;
  if (!file->Open(options.input, error))
    throw CHostError(kExitFile, error);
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
                                     " channels; choose one with --type (see --list)");
  return type;
}

// A scheduled control change, resolved against the instance's controls.
struct SResolvedChange
{
  std::int64_t frame;
  std::int32_t control;
  std::int32_t value;
};

std::vector<SResolvedChange> ResolveAutomation(const CHostInstance& instance, const std::string& path, int rate)
{
  std::vector<SParameterChange> changes;
  std::string error;
  if (!ReadAutomationFile(path, changes, error))
    throw CHostError(error.rfind("cannot read", 0) == 0 ? kExitFile : kExitUsage, error);
  std::vector<SResolvedChange> resolved;
  for (const SParameterChange& change : changes)
  {
    try
    {
      const std::int32_t index = ResolveControl(instance, change.name);
      resolved.push_back({ToFrame(change.seconds, rate), index, ResolveValue(instance, index, change.value)});
    }
    catch (const CHostError& failure)
    {
      throw CHostError(failure.code, path + ":" + std::to_string(change.line) + ": " + failure.message);
    }
  }
  return resolved;
}

std::vector<SControllerEvent> LoadMIDI(const std::string& path)
{
  std::vector<SControllerEvent> events;
  std::string error;
  if (!ReadMIDIFile(path, events, error))
    throw CHostError(error.rfind("cannot read", 0) == 0 ? kExitFile : kExitUsage, error);
  return events;
}

class CMIDIOutFile
{
public:
  explicit CMIDIOutFile(const std::string& path)
  {
    if (path.empty())
      return;
    m_file.open(path, std::ios::trunc);
    if (!m_file)
      throw CHostError(kExitFile, "cannot write '" + path + "'");
    m_file.imbue(std::locale::classic());
    m_file << "# seconds channel controller value\n";
  }
  void Write(const std::vector<MIDIPacket>& packets, double seconds)
  {
    m_count += static_cast<long>(packets.size());
    if (!m_file.is_open())
      return;
    for (const MIDIPacket& packet : packets)
      m_file << std::fixed << std::setprecision(6) << seconds << ' ' << ((packet[8] & 0x0F) + 1) << ' '
             << static_cast<int>(packet[9]) << ' ' << static_cast<int>(packet[10]) << '\n';
  }
  long GetCount() const { return m_count; }

private:
  std::ofstream m_file;
  long m_count = 0;
};

void SaveState(CHostInstance& instance, const std::string& path)
{
  if (path.empty())
    return;
  std::vector<unsigned char> chunk;
  if (!instance.SaveState(chunk))
    throw CHostError(kExitModule, "the plug-in gave no state to save");
  WriteBytes(path, chunk);
}

int Run(const SHostOptions& options, const std::string& defaultModule, std::ostream& out)
{
  CPluginModule module;
  const std::string modulePath = options.module.empty() ? defaultModule : options.module;
  if (!module.Load(modulePath))
    throw CHostError(kExitModule, module.GetError());

  std::unique_ptr<IAudioSource> source = options.list ? nullptr : OpenSource(options);
  const int channels = source != nullptr ? source->GetChannels() : 2;
  const int rate = source != nullptr ? source->GetSampleRate() : options.rate;
  const int typeIndex = options.list && options.type < 0 ? 0 : ChooseType(module, options, channels);

  CHostInstance instance;
  std::string error;
  if (!instance.Create(*module.GetType(typeIndex), rate, error))
    throw CHostError(kExitModule, error);

  if (options.list)
  {
    out << module.Describe() << "Parameters (effect type " << typeIndex << "):\n" << instance.DescribeControls();
    return kExitOK;
  }

  if (!options.loadState.empty())
  {
    if (!instance.LoadState(ReadBytes(options.loadState), error))
      throw CHostError(kExitFile, "'" + options.loadState + "': " + error);
    if (!instance.CompareState(ReadBytes(options.loadState)) && !options.quiet)
      out << "note: the plug-in did not take all of '" << options.loadState << "' (damaged or from another version)\n";
  }
  for (const std::string& assignment : options.params)
  {
    std::string name;
    std::string value;
    SplitAssignment(assignment, name, value);
    const std::int32_t index = ResolveControl(instance, name);
    instance.SetControl(index, ResolveValue(instance, index, value));
  }
  if (options.show)
  {
    const int code = RunLiveWindow(instance, *source, options, out, error);
    if (code != kExitOK)
      throw CHostError(code, error);
    SaveState(instance, options.saveState);
    return kExitOK;
  }
  const std::vector<SResolvedChange> automation = options.automation.empty()
                                                      ? std::vector<SResolvedChange>()
                                                      : ResolveAutomation(instance, options.automation, rate);
  const std::vector<SControllerEvent> midi =
      options.midi.empty() ? std::vector<SControllerEvent>() : LoadMIDI(options.midi);
  CMIDIOutFile midiOut(options.midiOut);
  CCurveDump curves;
  if (!options.curves.empty() && !curves.Open(options.curves, options.curvePoints, error))
    throw CHostError(kExitFile, error);

  CEditorSnapshot snapshot;
  if (!options.snapshot.empty() && !snapshot.Open(instance.GetProcess()))
    throw CHostError(kExitModule, "the plug-in's editor could not be opened");

  CFileSink sink;
  if (!sink.Open(options.output, instance.GetOutputs(), rate, source->GetFormat(), error))
    throw CHostError(kExitFile, error);

  const int block = options.block;
  SChannelBuffers read(channels, block);
  SChannelBuffers inputs(instance.GetInputs(), block);
  SChannelBuffers outputs(instance.GetOutputs(), block);
  CProgress progress(source->GetFrames(), static_cast<std::int64_t>(kProgressSeconds) * rate, !options.quiet);
  std::size_t nextChange = 0;
  std::size_t nextEvent = 0;
  for (;;)
  {
    const int count = source->Read(read.pointers.data(), block);
    if (count < 0)
      throw CHostError(kExitFile, "reading '" + options.input + "' failed");
    if (count == 0)
      break;
    const std::int64_t start = instance.GetRenderedFrames();
    for (; nextChange < automation.size() && automation[nextChange].frame < start + count; ++nextChange)
      instance.SetControl(automation[nextChange].control, automation[nextChange].value);
    for (; nextEvent < midi.size() && ToFrame(midi[nextEvent].seconds, rate) < start + count; ++nextEvent)
    {
      const SControllerEvent& event = midi[nextEvent];
      const auto offset = static_cast<std::int32_t>(std::max<std::int64_t>(ToFrame(event.seconds, rate) - start, 0));
      instance.QueueMIDI(offset, static_cast<unsigned char>(0xB0 + event.channel - 1),
                         static_cast<unsigned char>(event.controller), static_cast<unsigned char>(event.value));
    }
    inputs.Clear(block);
    for (int c = 0; c < std::min(channels, instance.GetInputs()); ++c)
      std::copy(read.storage[static_cast<std::size_t>(c)].begin(),
                read.storage[static_cast<std::size_t>(c)].begin() + count,
                inputs.storage[static_cast<std::size_t>(c)].begin());
    instance.Render(inputs.pointers.data(), outputs.pointers.data(), count);
    midiOut.Write(instance.TakeMIDIOutput(), static_cast<double>(start) / rate);
    curves.AfterBlock(instance.GetProcess(), static_cast<double>(instance.GetRenderedFrames()) / rate);
    if (!sink.Write(outputs.pointers.data(), count))
      throw CHostError(kExitFile, "writing '" + options.output + "' failed");
    progress.Update(instance.GetRenderedFrames());
    snapshot.AfterBlock();
  }
  progress.Finish();
  if (!sink.Close())
    throw CHostError(kExitFile, "could not complete '" + options.output + "'");
  if (!curves.Close())
    throw CHostError(kExitFile, "could not complete '" + options.curves + "'");

  if (!options.snapshot.empty() && !snapshot.Save(options.snapshot, options.snapshotPeriods, kDisplayPeriodMs))
    throw CHostError(kExitFile, "could not write '" + options.snapshot + "'");

  SaveState(instance, options.saveState);

  if (!options.quiet)
  {
    const std::int64_t frames = instance.GetRenderedFrames();
    out << "Rendered " << frames << " frames (" << std::fixed << std::setprecision(2)
        << static_cast<double>(frames) / rate << " s) at " << rate << " Hz, block " << block << ", "
        << instance.GetInputs() << " in / " << instance.GetOutputs() << " out\n";
    out << "Audio:  " << options.output << "\n";
    if (!options.saveState.empty())
      out << "State:  " << options.saveState << "\n";
    if (!options.curves.empty())
      out << "Curves: " << options.curves << " (" << curves.GetPeriods() << " display periods)\n";
    if (!options.snapshot.empty())
      out << "Editor: " << options.snapshot << "\n";
    if (!options.midiOut.empty())
      out << "MIDI:   " << options.midiOut << " (" << midiOut.GetCount() << " messages)\n";
  }
  return kExitOK;
}

} // namespace

int RunHost(const SHostOptions& options, const std::string& defaultModule, std::ostream& out, std::ostream& err)
{
  try
  {
    return Run(options, defaultModule, out);
  }
  catch (const CHostError& failure)
  {
    err << "wavelorn-host: " << failure.message << "\n";
    return failure.code;
  }
  catch (const std::exception& failure)
  {
    err << "wavelorn-host: " << failure.what() << "\n";
    return kExitModule;
  }
}

} // namespace WavelornHost
