/*
 * Stores one controller assignment so that its six values can be read as a consistent set while
 * another thread writes them. Setters, copies and loading all take a snapshot or build a CValues,
 * then write it through StoreValues, which brackets the field stores with an odd and an even
 * sequence count. GetValues retries until it sees the same even count on both sides of its reads.
 * Setters and DeSerialize notify after the write, whereas copying stays silent. Saving uses curve
 * names instead of codes.
 */
#include "Zentu/Audio/Plugin/MIDICCSetting.h"

#include "Zentu/Audio/Plugin/PluginSettingsKeys.h"
#include "Zentu/Serialization/DataStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Zentu::Audio::Plugin {

// The position is the curve code and the text is what gets saved, so renaming an entry makes
// settings saved under the old name fail to load their curve.
const char* const ResponseCurveNames[kResponseCurveCount] = {
    "Log3", "Log2", "Log1", "Log0", "Square Root", "Log", "Linear", "Exp", "Square", "Exp0", "Exp1", "Exp2", "Exp3"};

namespace {

constexpr int kSettingVersion = 1;
constexpr int kMaxChannel = 16;
constexpr int kMaxControllerNumber = 127;

bool IsChannel(int channel)
{
  return channel >= 0 && channel <= kMaxChannel;
}
bool IsControllerNumber(int number)
{
  return number >= 0 && number <= kMaxControllerNumber;
}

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

// Written out because atomics cannot be copied. The bases and both event providers start fresh,
// and only the values come over.
CMIDICCSetting::CMIDICCSetting(const CMIDICCSetting& other)
  : Core::IConstEnable(),
    Core::IEnable(),
    IMIDICCSetting(),
    Serialization::ISerialize(),
    Serialization::IDeSerialize(),
    Serialization::ISerializable()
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
  CValues values;
  // Another CMIDICCSetting can be read as one snapshot; a different implementation offers only its
  // single getters, which are read one after another.
  if (const auto* concrete = dynamic_cast<const CMIDICCSetting*>(&other))
  {
    values = concrete->GetValues();
  }
  else
  {
    values.channel = other.GetChannel();
    values.number = other.GetNumber();
    values.enabled = other.IsEnabled();
    values.min = other.GetMin();
    values.max = other.GetMax();
    values.curve = other.GetCurve();
  }
  StoreValues(values);
}

// Reads optimistically and checks afterwards: if the count was 4 before the fields and is 5 or 6
// after them, a write came in between and the whole set is read again. An odd count means a write
// is under way, so the fields are not even tried.
CMIDICCSetting::CValues CMIDICCSetting::GetValues() const
{
  CValues values;
  for (;;)
  {
    const unsigned before = m_sequence.load(std::memory_order_acquire);
    if ((before & 1u) == 0)
    {
      values.channel = m_channel.load(std::memory_order_relaxed);
      values.number = m_number.load(std::memory_order_relaxed);
      values.enabled = m_enabled.load(std::memory_order_relaxed);
      values.min = m_min.load(std::memory_order_relaxed);
      values.max = m_max.load(std::memory_order_relaxed);
      values.curve = m_curve.load(std::memory_order_relaxed);
      // Keeps the relaxed field loads ahead of the second count load. Without the fence the count
      // could be checked first and a mixed set accepted.
      std::atomic_thread_fence(std::memory_order_acquire);
      if (m_sequence.load(std::memory_order_relaxed) == before)
        return values;
    }
  }
}

void CMIDICCSetting::StoreValues(const CValues& values)
{
  unsigned sequence = m_sequence.load(std::memory_order_relaxed);
  for (;;)
  {
    // Only one writer can move an even count to odd, say 4 to 5; the others loop until it is even
    // again. The weak exchange may also fail for no reason, which the loop absorbs.
    if ((sequence & 1u) == 0 &&
        m_sequence.compare_exchange_weak(sequence, sequence + 1, std::memory_order_acquire, std::memory_order_relaxed))
      break;
    sequence = m_sequence.load(std::memory_order_relaxed);
  }
  // Orders the odd count before the field stores, so a reader that picks up any new field also
  // finds the count changed and retries.
  std::atomic_thread_fence(std::memory_order_release);
  m_channel.store(values.channel, std::memory_order_relaxed);
  m_number.store(values.number, std::memory_order_relaxed);
  m_enabled.store(values.enabled, std::memory_order_relaxed);
  m_min.store(values.min, std::memory_order_relaxed);
  m_max.store(values.max, std::memory_order_relaxed);
  m_curve.store(values.curve, std::memory_order_relaxed);
  // The local still holds the even count from before the claim, so 4 ends at 6. The release makes
  // the fields visible to whoever acquires that count.
  m_sequence.store(sequence + 2, std::memory_order_release);
}

void CMIDICCSetting::SetChannel(int channel)
{
  CValues values = GetValues();
  if (channel == values.channel)
    return;
  values.channel = channel;
  StoreValues(values);
  // Notified only after StoreValues has finished: a listener calling GetValues in the middle of
  // the write would wait for itself forever. The other setters keep the same order.
  m_changeEvents.Notify();
}

void CMIDICCSetting::SetNumber(int number)
{
  CValues values = GetValues();
  if (number == values.number)
    return;
  values.number = number;
  StoreValues(values);
  m_changeEvents.Notify();
}

void CMIDICCSetting::SetCurve(EParamValueCurve curve)
{
  CValues values = GetValues();
  if (curve == values.curve)
    return;
  values.curve = curve;
  StoreValues(values);
  m_changeEvents.Notify();
}

void CMIDICCSetting::SetMin(float min)
{
  CValues values = GetValues();
  if (min == values.min)
    return;
  values.min = min;
  StoreValues(values);
  m_changeEvents.Notify();
}

void CMIDICCSetting::SetMax(float max)
{
  CValues values = GetValues();
  if (max == values.max)
    return;
  values.max = max;
  StoreValues(values);
  m_changeEvents.Notify();
}

void CMIDICCSetting::Enable(bool enabled)
{
  CValues values = GetValues();
  if (enabled == values.enabled)
    return;
  values.enabled = enabled;
  StoreValues(values);
  m_enableEvents.Notify();
  m_changeEvents.Notify();
}

bool CMIDICCSetting::Serialize(Serialization::IWriteDataStream& out) const
{
  const CValues values = GetValues();
  bool result = out.WriteInt(Keys::kChannel, values.channel);
  // The write stands left of the && here and below, so a failed entry does not stop the later ones
  // from being written.
  result = out.WriteInt(Keys::kVersion, kSettingVersion) && result;
  result = out.WriteInt(Keys::kNumber, values.number) && result;
  result = out.WriteBool(Keys::kEnabled, values.enabled) && result;
  // The check guards the array index, since SetCurve stores any code it is given.
  if (values.curve >= 0 && values.curve < kResponseCurveCount)
    result = out.WriteString(Keys::kCurve, ResponseCurveNames[values.curve]) && result;
  else
    result = false;
  result = out.WriteFloat(Keys::kMin, values.min) && result;
  result = out.WriteFloat(Keys::kMax, values.max) && result;
  return result;
}

bool CMIDICCSetting::DeSerialize(const Serialization::IReadDataStream& in)
{
  const CValues before = GetValues();
  CValues values = before;

  int version = 0;
  bool result = in.ReadInt(Keys::kVersion, version);

  int channel = values.channel;
  // Read into a local first, so a rejected value never reaches the set: a stored 17 leaves the
  // channel as it was. Number, min and max are handled the same way.
  const bool channelRead = in.ReadInt(Keys::kChannel, channel) && IsChannel(channel);
  if (channelRead)
    values.channel = channel;
  int number = values.number;
  const bool numberRead = in.ReadInt(Keys::kNumber, number) && IsControllerNumber(number);
  if (numberRead)
    values.number = number;
  const bool enabledRead = in.ReadBool(Keys::kEnabled, values.enabled);
  result = channelRead && numberRead && enabledRead && result;

  // Reset before reading, so unlike the other fields the curve does not keep its previous value
  // when its name is absent or unknown.
  values.curve = DataModel::Objects::kCurveLinear;
  char* text = nullptr;
  const bool curvePresent = in.ReadString(Keys::kCurve, text);
  // Takes over the returned array so that it is freed on every path. A null name is refused by
  // GetResponseCurveByName.
  std::unique_ptr<char[]> curveName(text);
  result = curvePresent && GetResponseCurveByName(curveName.get(), values.curve) && result;

  float min = values.min;
  const bool minRead = in.ReadFloat(Keys::kMin, min) && std::isfinite(min);
  if (minRead)
    values.min = min;
  float max = values.max;
  const bool maxRead = in.ReadFloat(Keys::kMax, max) && std::isfinite(max);
  if (maxRead)
    values.max = max;
  result = minRead && maxRead && result;

  // One store makes the whole load a single step for readers. Comparing with the earlier snapshot
  // means that loading identical finite values notifies nobody.
  StoreValues(values);
  if (values.enabled != before.enabled)
    m_enableEvents.Notify();
  if (!(values == before))
    m_changeEvents.Notify();
  return result;
}

// Each setter is a write and a notification of its own, so one target can notify its change events
// up to six times and be read half copied, unlike with operator=. Elements below the smaller count
// must not be null.
void CopyMIDICCSettings(const Containers::IConstVector<IMIDICCSetting>& from, Containers::IVector<IMIDICCSetting>& to)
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
