/*
 * Keeps the shared preferences in memory and moves them to and from one XML file.
 * SetParameterInfos has to run before Load, because the resets take their ranges from the stored
 * infos and the lists get their sizes there. Load first puts the defaults in place and then lets
 * DeSerialize lay the file's values over them; Save prints what Serialize produced and compares it
 * with the file. Setters and getters copy whole lists under the list's own lock, while the refresh
 * rates go through atomics.
 */
#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"

#include "Zentu/Audio/Plugin/DataFolders.h"
#include "Zentu/Audio/Plugin/PluginFileLimits.h"
#include "Zentu/Audio/Plugin/PluginNotes.h"
#include "Zentu/Audio/Plugin/PluginSettingsKeys.h"
#include "Zentu/Core/Lock.h"
#include "Zentu/CoreUtilities/FilePath.h"
#include "Zentu/Serialization/VectorSerializer.h"
#include "Zentu/Serialization/XmlDataObject.h"
#include "Zentu/System/FileReplacement.h"
#include "Zentu/System/RegularFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace Zentu::Audio::Plugin {

namespace {

using Core::CAutoLock;

// Controller numbers run from 0 to 127, so this value itself is the first invalid one.
constexpr int kControllerCount = 128;
// Real channels count from 1 to 16, which leaves 0 free for kAnyChannel.
constexpr int kChannelCount = 16;

// Settings listen to any channel while one channel's 128 controllers suffice.
constexpr int kAnyChannel = 0;

// Takes no lock itself, and neither does ReadList: the caller holds the list's lock around the
// call.
template <class List>
bool WriteList(Serialization::IWriteDataStream& out, const char* key, const List& list)
{
  using Elements = typename List::Elements;
  return out.WriteObject(key, Serialization::TVectorSerializer<Elements>(&list.GetElements(), Keys::kItem));
}

template <class List>
bool ReadList(const Serialization::IReadDataStream& in, const char* key, List& list)
{
  using Elements = typename List::Elements;
  // The reader works on the list's own elements, so values land in place and the list keeps the
  // size SetParameterInfos gave it.
  Serialization::TVectorDeSerializer<Elements> reader(&list.GetElements(), Keys::kItem);
  return in.ReadObject(key, reader);
}

char* DuplicateText(const char* text)
{
  return Core::CCharString(text).Duplicate();
}

// Owns the array that GetDllDataFolder returns, so it is released once the constructor that uses
// it is done.
std::unique_ptr<char[]> ModuleDataFolder()
{
  return std::unique_ptr<char[]>(GetDllDataFolder());
}

// Disabled settings over their parameters' ranges, on controllers counted up from number; after
// the last controller the count goes on from 0, on the next channel when spread (wrapping to 1).
void ResetCCSettings(Containers::IVector<IMIDICCSetting>& settings, const CParamInfos& infos, int channel, int number,
                     bool spread)
{
  // Either side may be shorter; settings without a matching info keep their values.
  const int count = std::min(settings.GetCount(), infos.GetCount());
  for (int i = 0; i < count; ++i)
  {
    const DataModel::Objects::IConstParamInfo& info = *infos.Get(i);
    IMIDICCSetting& setting = *settings.Get(i);
    setting.SetChannel(channel);
    setting.Enable(false);
    setting.SetNumber(number);
    setting.SetMin(info.GetMin());
    setting.SetMax(info.GetMax());
    // The number moves on after each parameter, and the channel moves only when the number wraps.
    // Every channel thus hands out its remaining controllers before the next begins.
    if (++number == kControllerCount)
    {
      number = 0;
      // Without spread the short circuit leaves the channel untouched, so kAnyChannel survives the
      // wrap. With it there are 16 * 128 = 2048 pairs, after which parameter 2048 gets the same
      // pair as parameter 0.
      if (spread && ++channel > kChannelCount)
        channel = 1;
    }
  }
}

} // namespace

// The temporary folder text lives until the delegated constructor has returned.
CAudioPluginDefaultSettings::CAudioPluginDefaultSettings(const IAudioPluginDataPath* dataPaths)
  : CAudioPluginDefaultSettings(dataPaths, ModuleDataFolder().get())
{
}

// The skin initializer reads the parameter, not m_dataPaths: that member is declared after
// m_skinFile and has no value yet at this point. The paths object must already be constructed,
// since it is called here.
CAudioPluginDefaultSettings::CAudioPluginDefaultSettings(const IAudioPluginDataPath* dataPaths, const char* dataFolder)
  : m_skinFile(dataPaths != nullptr ? dataPaths->GetDefaultSkinFilePath() : nullptr),
    m_dataPaths(dataPaths),
    m_dataFolder(dataFolder)
{
}

// Changes only the fallback. The current rate takes it up at the next Load that has a path, or
// when a document below version 3 is read.
void CAudioPluginDefaultSettings::SetDefaultOutputRefreshRate(double rate)
{
  m_defaultOutputRefreshRate.store(rate, std::memory_order_relaxed);
}

void CAudioPluginDefaultSettings::SetParameterInfos(
    const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
    const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs)
{
  {
    // The infos are stored before the sizing and the reset, which both read them. Each block
    // releases its lock before the next takes another.
    CAutoLock lock(m_inputLock);
    m_inputInfos = inputs;
    m_inputCCSettings.SetCount(m_inputInfos.GetCount(), true);
    ResetInputCCSettings(m_inputCCSettings);
  }
  {
    CAutoLock lock(m_outputLock);
    m_outputInfos = outputs;
    m_outputCCSettings.SetCount(m_outputInfos.GetCount(), true);
    ResetOutputCCSettings(m_outputCCSettings);
  }
  {
    // Automation settings have no infos of their own. Their reset bounds its loop by
    // m_outputInfos, so this block has to follow the one that fills it.
    CAutoLock lock(m_automationLock);
    m_automationSettings.SetCount(outputs.GetCount(), true);
    ResetAutomationSettings(m_automationSettings);
  }
}

void CAudioPluginDefaultSettings::Load()
{
  const char* path = m_dataPaths != nullptr ? m_dataPaths->GetGlobalSettingsFilePath() : "";
  // Without a path nothing is reset either: the current values stay as they are.
  if (path == nullptr || path[0] == '\0')
    return;
  {
    CAutoLock lock(m_skinLock);
    m_skinFile = m_dataPaths->GetDefaultSkinFilePath();
  }
  {
    CAutoLock lock(m_inputLock);
    ResetInputCCSettings(m_inputCCSettings);
  }
  {
    CAutoLock lock(m_outputLock);
    ResetOutputCCSettings(m_outputCCSettings);
  }
  {
    CAutoLock lock(m_automationLock);
    ResetAutomationSettings(m_automationSettings);
  }
  // Has to precede the parsing, because DeSerialize keeps the current rate when the file's rate is
  // missing or refused.
  m_outputRefreshRate.store(GetDefaultOutputRefreshRate(), std::memory_order_relaxed);

  Serialization::CXmlDataObject document(Keys::kLoadRoot);
  std::string error;
  // A failure that comes without an error text passes silently; only one with a reason becomes a
  // note.
  if (document.LoadFromFile(path, Limits::kMaxSettingsFileSize, error))
    DeSerialize(document);
  else if (!error.empty())
    TellNote(error + "; the global settings keep their defaults.");
}

bool CAudioPluginDefaultSettings::Save(std::string& error)
{
  const char* path = m_dataPaths != nullptr ? m_dataPaths->GetGlobalSettingsFilePath() : "";
  if (path == nullptr || path[0] == '\0')
  {
    error = "the global settings have no file";
    return false;
  }
  // Building the document and its text allocates, so running out of memory is turned into an
  // ordinary false with a reason.
  try
  {
    Serialization::CXmlDataObject document(Keys::kGlobalSettingsRoot);
    const bool written = Serialize(document);
    const std::string text = document.PrintFileText();
    std::string current;
    std::string ignored;
    // A file that cannot be read counts as different and leads to a write. Its read error is
    // dropped, because only a failed write matters to the caller.
    const bool same =
        System::ReadRegularFile(path, Limits::kMaxSettingsFileSize, current, ignored) == System::EFileRead::kRead &&
        current == text;
    if (!same)
    {
      // The per-user folder is made only now that a file goes into it.
      CreateFolderOfUserFile(path);
      if (!System::WriteFileReplacing(path, text, error))
        return false;
    }
    if (!written)
      error = "some of the global settings could not be written out";
    return written;
  }
  catch (const std::bad_alloc&)
  {
    error = std::string("cannot write '") + path + "': not enough memory";
    return false;
  }
}

// Stores the path as given and raises no event; Serialize makes it relative later, on a copy.
void CAudioPluginDefaultSettings::SetSkinFile(const char* path)
{
  CAutoLock lock(m_skinLock);
  m_skinFile = path;
}

void CAudioPluginDefaultSettings::SetInputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings)
{
  CAutoLock lock(m_inputLock);
  CopyMIDICCSettings(settings, m_inputCCSettings);
  // Sent after every set, even when the copied values equal the old ones, unlike the refresh
  // rate's event.
  m_inputCCEvents.Notify();
}

void CAudioPluginDefaultSettings::SetOutputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings)
{
  CAutoLock lock(m_outputLock);
  CopyMIDICCSettings(settings, m_outputCCSettings);
  m_outputCCEvents.Notify();
}

void CAudioPluginDefaultSettings::SetAutomationSettings(const Containers::IConstVector<IAutomationSetting>& settings)
{
  CAutoLock lock(m_automationLock);
  CopyAutomationSettings(settings, m_automationSettings);
  m_automationEvents.Notify();
}

void CAudioPluginDefaultSettings::SetOutputRefreshRate(double rate)
{
  // A listener that sets the same rate again ends here, since the new value is stored before the
  // notification.
  if (m_outputRefreshRate.load(std::memory_order_relaxed) == rate)
    return;
  m_outputRefreshRate.store(rate, std::memory_order_relaxed);
  m_refreshRateEvents.Notify();
}

void CAudioPluginDefaultSettings::GetSkinFile(char** out)
{
  // The copy is made under the lock so that a concurrent SetSkinFile cannot replace the text
  // halfway through.
  CAutoLock lock(m_skinLock);
  *out = m_skinFile.Duplicate();
}

void CAudioPluginDefaultSettings::GetInputCCSettings(Containers::IVector<IMIDICCSetting>& out)
{
  CAutoLock lock(m_inputLock);
  CopyMIDICCSettings(m_inputCCSettings, out);
}

void CAudioPluginDefaultSettings::GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& out)
{
  CAutoLock lock(m_outputLock);
  CopyMIDICCSettings(m_outputCCSettings, out);
}

void CAudioPluginDefaultSettings::GetAutomationSettings(Containers::IVector<IAutomationSetting>& out)
{
  CAutoLock lock(m_automationLock);
  CopyAutomationSettings(m_automationSettings, out);
}

// Needs no lock, because it asks the data paths and does not touch m_skinFile.
void CAudioPluginDefaultSettings::GetDefaultSkinFile(char** out)
{
  *out = DuplicateText(m_dataPaths != nullptr ? m_dataPaths->GetDefaultSkinFilePath() : nullptr);
}

void CAudioPluginDefaultSettings::ResetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings)
{
  // Up to 128 parameters get one controller each on any channel; more spread over channels.
  const bool spread = std::min(settings.GetCount(), m_inputInfos.GetCount()) > kControllerCount;
  // With 200 inputs, parameter 127 gets controller 127 on channel 1 and parameter 128 gets
  // controller 0 on channel 2. With 128 inputs the channel stays 0 throughout.
  ResetCCSettings(settings, m_inputInfos, spread ? 1 : kAnyChannel, 0, spread);
}

void CAudioPluginDefaultSettings::ResetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings)
{
  // Outputs start on a real channel and at controller 1, so parameter 126 gets controller 127 on
  // channel 1 and parameter 127 gets controller 0 on channel 2.
  ResetCCSettings(settings, m_outputInfos, 1, 1, true);
}

// Clears only the enabled flag; whatever else a setting holds is kept.
void CAudioPluginDefaultSettings::ResetAutomationSettings(Containers::IVector<IAutomationSetting>& settings)
{
  const int count = std::min(settings.GetCount(), m_outputInfos.GetCount());
  for (int i = 0; i < count; ++i)
    settings.Get(i)->Enable(false);
}

bool CAudioPluginDefaultSettings::Serialize(Serialization::IWriteDataStream& out) const
{
  // Each later write is called before its result is joined, so one failure does not stop the
  // remaining keys.
  bool result = out.WriteInt(Keys::kVersion, kFileVersion);
  {
    CAutoLock lock(m_skinLock);
    // Works on a copy, because the member has to keep the absolute path that GetSkinFile hands
    // out.
    Core::CCharString skinFile(m_skinFile);
    CoreUtilities::MakeRelativePath(skinFile, m_dataFolder.GetString());
    result = out.WriteString(Keys::kSkinFile, skinFile.GetString()) && result;
  }
  {
    CAutoLock lock(m_inputLock);
    result = WriteList(out, Keys::kInputCCSettings, m_inputCCSettings) && result;
  }
  {
    CAutoLock lock(m_outputLock);
    result = WriteList(out, Keys::kOutputCCSettings, m_outputCCSettings) && result;
  }
  {
    CAutoLock lock(m_automationLock);
    result = WriteList(out, Keys::kOutputAutomationSettings, m_automationSettings) && result;
  }
  const double rate = m_outputRefreshRate.load(std::memory_order_relaxed);
  result = out.WriteDouble(Keys::kOutputRefreshRate, rate) && result;
  return result;
}

bool CAudioPluginDefaultSettings::DeSerialize(const Serialization::IReadDataStream& in)
{
  // Starting from 0 makes a document without a version count as the oldest kind.
  int version = 0;
  bool result = in.ReadInt(Keys::kVersion, version);

  char* text = nullptr;
  const bool skinRead = in.ReadString(Keys::kSkinFile, text);
  // Takes over the text at once, so it is released on every way out.
  std::unique_ptr<char[]> skinText(text);
  if (skinRead)
  {
    // The path is made absolute before the lock is taken, which is then held for the assignment
    // alone. Without a stored skin the current one stays.
    Core::CCharString skinFile(skinText.get());
    CoreUtilities::MakeAbsolutePath(skinFile, m_dataFolder.GetString());
    CAutoLock lock(m_skinLock);
    m_skinFile = skinFile;
  }
  result = skinRead && result;

  {
    CAutoLock lock(m_inputLock);
    result = ReadList(in, Keys::kInputCCSettings, m_inputCCSettings) && result;
  }
  {
    CAutoLock lock(m_outputLock);
    result = ReadList(in, Keys::kOutputCCSettings, m_outputCCSettings) && result;
  }
  {
    CAutoLock lock(m_automationLock);
    // An old document's lacking list is expected, so the reset does not turn the result false.
    // Version 2 reads the list here but still takes the default rate below.
    if (version < 2)
      ResetAutomationSettings(m_automationSettings);
    else
      result = ReadList(in, Keys::kOutputAutomationSettings, m_automationSettings) && result;
  }

  if (version > 2)
  {
    // Read into a local so that a refused value never reaches the member other threads are
    // loading.
    double rate = 0.0;
    // The rate paces display updates: a non-finite or non-positive one would stop them.
    const bool rateRead = in.ReadDouble(Keys::kOutputRefreshRate, rate) && std::isfinite(rate) && rate > 0.0;
    if (rateRead)
      m_outputRefreshRate.store(rate, std::memory_order_relaxed);
    result = rateRead && result;
  }
  else
    m_outputRefreshRate.store(GetDefaultOutputRefreshRate(), std::memory_order_relaxed);
  return result;
}

} // namespace Zentu::Audio::Plugin
