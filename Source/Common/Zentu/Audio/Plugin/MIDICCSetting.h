#pragma once

// One MIDI continuous-controller assignment of a plug-in parameter: the channel and controller
// number it listens to (input) or sends on (output), whether it is active, the parameter values
// that controller values 0 and 127 stand for, and the response curve between them.
// Threads: the audio thread reads settings while the editor, the global settings and the
// instance state rewrite them. Every field is an atomic and GetValues reads all six as one
// consistent set without a lock (a sequence count, retried while a write runs). Writers may run
// on several threads; each write of one or more fields is one step for readers. The event
// providers lock themselves. Listeners are never copied.

#include "Zentu/Containers/Vector.h"
#include "Zentu/Core/Enable.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/Math/ResponseCurves.h"
#include "Zentu/Serialization/Serializable.h"
#include "Zentu/System/MTEventProvider.h"

#include <atomic>

namespace Zentu::Audio::Plugin {

using DataModel::Objects::EParamValueCurve;

// Saved names of the response curves, indexed by curve code.
constexpr int kResponseCurveCount = 13;
extern const char* const ResponseCurveNames[kResponseCurveCount];

// The code of the first name equal to name (exact, case-sensitive); false, code untouched, when
// no name matches.
bool GetResponseCurveByName(const char* name, int& code);

class IMIDICCSetting : public virtual Core::IEnable
{
public:
  // 1 to 16; 0 means any channel (input matching).
  virtual int GetChannel() const = 0;
  // The setters store what they are given and notify the change events when it differs.
  virtual void SetChannel(int channel) = 0;
  // 0 to 127.
  virtual int GetNumber() const = 0;
  virtual void SetNumber(int number) = 0;
  virtual EParamValueCurve GetCurve() const = 0;
  virtual void SetCurve(EParamValueCurve curve) = 0;
  // Parameter value for controller value 0.
  virtual float GetMin() const = 0;
  virtual void SetMin(float min) = 0;
  // Parameter value for controller value 127.
  virtual float GetMax() const = 0;
  virtual void SetMax(float max) = 0;
  // Notified when any value changes.
  virtual Core::IEventProvider& GetChangeEvents() = 0;
};

class CMIDICCSetting : public virtual IMIDICCSetting, public virtual Serialization::ISerializable
{
public:
  // The six values at one moment.
  struct CValues
  {
    int channel = 0;
    int number = 0;
    bool enabled = false;
    float min = 0.0f;
    float max = 0.0f;
    int curve = DataModel::Objects::kCurveLinear;

    bool operator==(const CValues& other) const
    {
      return channel == other.channel && number == other.number && enabled == other.enabled && min == other.min &&
             max == other.max && curve == other.curve;
    }
  };

  static const char* StaticClassId() { return "{F6541269-6409-4db8-B203-22D1BA7AD106}"; }

  // Channel 0, number 0, disabled, range 0 to 0, linear.
  CMIDICCSetting() = default;
  // The six values of other; no listener.
  explicit CMIDICCSetting(const IMIDICCSetting& other);
  CMIDICCSetting(const CMIDICCSetting& other);
  // Copies the six values only, notifying nobody (list reallocation and list assignment).
  CMIDICCSetting& operator=(const CMIDICCSetting& other);
  CMIDICCSetting& operator=(const IMIDICCSetting& other);
  ~CMIDICCSetting() override = default;

  virtual const char* GetClassId() const { return StaticClassId(); }

  // Lock-free and wait-free for the reader unless a write is running at that moment.
  CValues GetValues() const;

  int GetChannel() const override { return m_channel.load(std::memory_order_relaxed); }
  void SetChannel(int channel) override;
  int GetNumber() const override { return m_number.load(std::memory_order_relaxed); }
  void SetNumber(int number) override;
  EParamValueCurve GetCurve() const override
  {
    return static_cast<EParamValueCurve>(m_curve.load(std::memory_order_relaxed));
  }
  void SetCurve(EParamValueCurve curve) override;
  float GetMin() const override { return m_min.load(std::memory_order_relaxed); }
  void SetMin(float min) override;
  float GetMax() const override { return m_max.load(std::memory_order_relaxed); }
  void SetMax(float max) override;
  Core::IEventProvider& GetChangeEvents() override { return m_changeEvents; }

  bool IsEnabled() const override { return m_enabled.load(std::memory_order_relaxed); }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  // Notifies the enable events, then the change events, when the flag changes.
  void Enable(bool enabled) override;

  // channel, version (1), number, enabled, curve (by name), min, max. False when a write fails
  // or the curve code has no name (no "curve" entry then).
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // Takes every value that is present and valid, then notifies once. False when any key is
  // missing, the curve name is unknown (curve stays linear) or a value is out of range: a
  // channel outside 0 to 16, a number outside 0 to 127 or a non-finite min or max keeps the
  // value held before.
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  void CopyValues(const IMIDICCSetting& other);
  // One write as readers see it.
  void StoreValues(const CValues& values);

  std::atomic<unsigned> m_sequence{0}; // odd while a write runs
  std::atomic<int> m_channel{0};
  std::atomic<int> m_number{0};
  std::atomic<bool> m_enabled{false};
  std::atomic<float> m_min{0.0f};
  std::atomic<float> m_max{0.0f};
  std::atomic<int> m_curve{DataModel::Objects::kCurveLinear};
  System::CMTEventProvider m_enableEvents;
  System::CMTEventProvider m_changeEvents;
};

// A list of settings owned by value, one per parameter.
using CMIDICCSettings = CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting>;

// For every index below the smaller count, sets channel, enabled, number, curve, max and min
// of the target element from the source element through the setters (listeners of a changed
// target are notified). Elements beyond the shorter list are left alone.
void CopyMIDICCSettings(const Containers::IConstVector<IMIDICCSetting>& from, Containers::IVector<IMIDICCSetting>& to);

} // namespace Zentu::Audio::Plugin
