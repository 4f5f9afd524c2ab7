/*
 * Holds an on/off flag that can be read and set from several threads, saved with a version number.
 * Enable and DeSerialize notify listeners after the new value is stored, and only when it differs;
 * construction and assignment notify nobody.
 */
#include "Zentu/Audio/Plugin/AutomationSetting.h"

#include "Zentu/Audio/Plugin/PluginSettingsKeys.h"
#include "Zentu/Serialization/DataStream.h"

#include <algorithm>

namespace Zentu::Audio::Plugin {

namespace {
constexpr int kSettingVersion = 1;
}

CAutomationSetting::CAutomationSetting(const IAutomationSetting& other) : m_enabled(other.IsEnabled()) {}

// Written out because an atomic cannot be copied. The event providers are left to their defaults,
// so the copy starts without the source's listeners.
CAutomationSetting::CAutomationSetting(const CAutomationSetting& other)
  : Core::IConstEnable(),
    Core::IEnable(),
    IAutomationSetting(),
    Serialization::ISerialize(),
    Serialization::IDeSerialize(),
    Serialization::ISerializable(),
    m_enabled(other.IsEnabled())
{
}

CAutomationSetting& CAutomationSetting::operator=(const CAutomationSetting& other)
{
  m_enabled.store(other.IsEnabled(), std::memory_order_relaxed);
  return *this;
}

CAutomationSetting& CAutomationSetting::operator=(const IAutomationSetting& other)
{
  m_enabled.store(other.IsEnabled(), std::memory_order_relaxed);
  return *this;
}

void CAutomationSetting::Enable(bool enabled)
{
  // The exchange sets the flag and fetches the old value in one step: if two threads enable a
  // disabled setting together, only one sees the change and notifies.
  if (m_enabled.exchange(enabled, std::memory_order_relaxed) == enabled)
    return;
  m_enableEvents.Notify();
  m_changeEvents.Notify();
}

bool CAutomationSetting::Serialize(Serialization::IWriteDataStream& out) const
{
  const bool version = out.WriteInt(Keys::kVersion, kSettingVersion);
  const bool enabled = out.WriteBool(Keys::kEnabled, IsEnabled());
  return version && enabled;
}

bool CAutomationSetting::DeSerialize(const Serialization::IReadDataStream& in)
{
  const bool before = IsEnabled();
  int version = 0;
  const bool versionRead = in.ReadInt(Keys::kVersion, version);
  // Starts from the current value, so a missing key changes nothing. A missing version makes the
  // result false, yet an enabled value that was read still applies.
  bool enabled = before;
  const bool enabledRead = in.ReadBool(Keys::kEnabled, enabled);
  m_enabled.store(enabled, std::memory_order_relaxed);
  if (enabled != before)
  {
    m_enableEvents.Notify();
    m_changeEvents.Notify();
  }
  return versionRead && enabledRead;
}

void CopyAutomationSettings(const Containers::IConstVector<IAutomationSetting>& from,
                            Containers::IVector<IAutomationSetting>& to)
{
  const int count = std::min(from.GetCount(), to.GetCount());
  for (int i = 0; i < count; ++i)
    to.Get(i)->Enable(from.Get(i)->IsEnabled());
}

} // namespace Zentu::Audio::Plugin
