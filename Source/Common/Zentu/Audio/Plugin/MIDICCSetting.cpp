#include "Zentu/Audio/Plugin/MIDICCSetting.h"

#include "Zentu/Audio/Plugin/PluginSettingsKeys.h"
#include "Zentu/Serialization/DataStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Zentu::Audio::Plugin {

const char* const ResponseCurveNames[kResponseCurveCount] = {
    "Log3", "Log2", "Log1", "Log0", "Square Root", "Log", "Linear",
    "Exp",  "Square", "Exp0", "Exp1", "Exp2", "Exp3"};

namespace {

constexpr int kSettingVersion = 1;
constexpr int kMaxChannel = 16;
constexpr int kMaxControllerNumber = 127;

bool IsChannel(int channel) { return channel >= 0 && channel <= kMaxChannel; }
bool IsControllerNumber(int number) { return number >= 0 && number <= kMaxControllerNumber; }

} // namespace

bool GetResponseCurveByName(const char* name, int& code)
{
  if (name == nullptr)
    return false;
  for (int i = 0; i < kResponseCurveCount; ++i)
  {
    if (std::strcmp(name, ResponseCurveNames[i]) == 0)
    {
      code = i;
      return true;
    }
  }
  return false;
}

CMIDICCSetting::CMIDICCSetting(const IMIDICCSetting& other)
{
  CopyValues(other);
}

CMIDICCSetting::CMIDICCSetting(const CMIDICCSetting& other)
    : Core::IConstEnable(), Core::IEnable(), IMIDICCSetting(), Serialization::ISerialize(),
      Serialization::IDeSerialize(), Serialization::ISerializable()
{
  CopyValues(other);
}

CMIDICCSetting& CMIDICCSetting::operator=(const CMIDICCSetting& other)
{
  CopyValues(other);
  return *this;
}

CMIDICCSetting& CMIDICCSetting::operator=(const IMIDICCSetting& other)
{
  CopyValues(other);
  return *this;
}

void CMIDICCSetting::CopyValues(const IMIDICCSetting& other)
{
  if (&other == static_cast<const IMIDICCSetting*>(this))
    return;
  m_channel = other.GetChannel();
  m_number = other.GetNumber();
  m_enabled = other.IsEnabled();
  m_min = other.GetMin();
  m_max = other.GetMax();
  m_curve = other.GetCurve();
}

bool CMIDICCSetting::SameValues(const CMIDICCSetting& other) const
{
  return m_channel == other.m_channel && m_number == other.m_number && m_enabled == other.m_enabled &&
         m_min == other.m_min && m_max == other.m_max && m_curve == other.m_curve;
}

void CMIDICCSetting::SetChannel(int channel)
{
  if (channel == m_channel)
    return;
  m_channel = channel;
  m_changeEvents.Notify();
}

void CMIDICCSetting::SetNumber(int number)
{
  if (number == m_number)
    return;
  m_number = number;
  m_changeEvents.Notify();
}

void CMIDICCSetting::SetCurve(EParamValueCurve curve)
{
  if (curve == m_curve)
    return;
  m_curve = curve;
  m_changeEvents.Notify();
}

void CMIDICCSetting::SetMin(float min)
{
  if (min == m_min)
    return;
  m_min = min;
  m_changeEvents.Notify();
}

void CMIDICCSetting::SetMax(float max)
{
  if (max == m_max)
    return;
  m_max = max;
  m_changeEvents.Notify();
}

void CMIDICCSetting::Enable(bool enabled)
{
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  m_enableEvents.Notify();
  m_changeEvents.Notify();
}

bool CMIDICCSetting::Serialize(Serialization::IWriteDataStream& out) const
{
  bool result = out.WriteInt(Keys::kChannel, m_channel);
  result = out.WriteInt(Keys::kVersion, kSettingVersion) && result;
  result = out.WriteInt(Keys::kNumber, m_number) && result;
  result = out.WriteBool(Keys::kEnabled, m_enabled) && result;
  if (m_curve >= 0 && m_curve < kResponseCurveCount)
    result = out.WriteString(Keys::kCurve, ResponseCurveNames[m_curve]) && result;
  else
    result = false;
  result = out.WriteFloat(Keys::kMin, m_min) && result;
  result = out.WriteFloat(Keys::kMax, m_max) && result;
  return result;
}

bool CMIDICCSetting::DeSerialize(const Serialization::IReadDataStream& in)
{
  const CMIDICCSetting before(*this);

  int version = 0;
  bool result = in.ReadInt(Keys::kVersion, version);

  int channel = m_channel;
  const bool channelRead = in.ReadInt(Keys::kChannel, channel) && IsChannel(channel);
  if (channelRead)
    m_channel = channel;
  int number = m_number;
  const bool numberRead = in.ReadInt(Keys::kNumber, number) && IsControllerNumber(number);
  if (numberRead)
    m_number = number;
  const bool enabledRead = in.ReadBool(Keys::kEnabled, m_enabled);
  result = channelRead && numberRead && enabledRead && result;

  m_curve = DataModel::Objects::kCurveLinear;
  char* text = nullptr;
  const bool curvePresent = in.ReadString(Keys::kCurve, text);
  std::unique_ptr<char[]> curveName(text);
  result = curvePresent && GetResponseCurveByName(curveName.get(), m_curve) && result;

  float min = m_min;
  const bool minRead = in.ReadFloat(Keys::kMin, min) && std::isfinite(min);
  if (minRead)
    m_min = min;
  float max = m_max;
  const bool maxRead = in.ReadFloat(Keys::kMax, max) && std::isfinite(max);
  if (maxRead)
    m_max = max;
  result = minRead && maxRead && result;

  if (m_enabled != before.m_enabled)
    m_enableEvents.Notify();
  if (!SameValues(before))
    m_changeEvents.Notify();
  return result;
}

void CopyMIDICCSettings(const Containers::IConstVector<IMIDICCSetting>& from,
                        Containers::IVector<IMIDICCSetting>& to)
{
  const int count = std::min(from.GetCount(), to.GetCount());
  for (int i = 0; i < count; ++i)
  {
    const IMIDICCSetting& source = *from.Get(i);
    IMIDICCSetting& target = *to.Get(i);
    target.SetChannel(source.GetChannel());
    target.Enable(source.IsEnabled());
    target.SetNumber(source.GetNumber());
    target.SetCurve(source.GetCurve());
    target.SetMax(source.GetMax());
    target.SetMin(source.GetMin());
  }
}

} // namespace Zentu::Audio::Plugin
