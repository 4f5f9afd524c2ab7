#pragma once
// Short histories of something that changes over time, read back as functions of the time
// offset from the newest sample (0 and above: the newest; -t: t seconds before it), linearly
// interpolated between the samples around that moment. CSweptValues keeps (time, value)
// samples and is a function of one variable; CSweptCurvesFunction keeps (time, curve) samples
// and is a surface f(timeOffset, x).
// Samples live in a ring whose capacity is a power of two; the owner calls SetCapacity before
// the first Push. Push refuses a time that is not later than the newest one. Single-threaded:
// the owner pushes and evaluates on its timer's thread.

#include "Zentu/Core/DynamicVector.h"
#include "Zentu/Core/GrowthStrategy.h"
#include "Zentu/Math/Function.h"

namespace Zentu::Math {

// Ring bookkeeping shared by both classes: times, the newest slot, the number of samples.
class CSweptRing
{
public:
  using Floats = Core::TDynamicVector<float, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  // The largest ring SetCapacity makes.
  static constexpr int kMaxCapacity = 1 << 28;

  // The capacity of a ring asked for n slots: n when it is a power of two of at least 2,
  // otherwise the next power of two above n (0 gives 1, 1 gives 2), at most kMaxCapacity.
  static int RoundCapacity(unsigned n);

  int GetCapacity() const { return m_times.GetSize(); }
  int GetPointsCount() const { return m_pointsCount; }
  float GetDuration() const { return m_duration; }
  void SetDuration(float seconds) { m_duration = seconds; }
  float GetPointsPerSecond() const { return m_pointsPerSecond; }

protected:
  CSweptRing() = default;
  CSweptRing(const CSweptRing&) = default;
  CSweptRing& operator=(const CSweptRing&) = default;
  ~CSweptRing() = default;

  // The segment that holds a time offset: the newest sample, the pair around the moment (with
  // the fraction between them), or none (the default applies).
  struct SLookup
  {
    enum EKind
    {
      kDefault,
      kNewest,
      kBetween
    } kind;
    int slot0;
    int slot1;
    float fraction;
  };

  // Drops the ring and makes one of capacity slots (times left as allocated).
  void ResetRing(int capacity);
  // Takes the next slot for a sample at time, or returns -1 (no ring, or a time not later
  // than the newest one, NaN included). The caller stores the sample there.
  int NextSlot(float time);
  SLookup Find(float timeOffset) const;
  int Slot(int logicalIndex) const { return (logicalIndex + GetCapacity()) & m_mask; }

  // "times", "currentIndex", "mask", "pointsCount", "duration", "pointsPerSecond".
  bool WriteRing(Serialization::IWriteDataStream& out) const;
  // Reads what WriteRing writes; entries that are absent leave their field as it was.
  bool ReadRing(const Serialization::IReadDataStream& in);
  // Whether the state read is a ring of valuesCount slots that evaluation can use.
  bool IsValidShape(int valuesCount) const;
  // No ring and no sample: what a rejected read leaves.
  void DropRing();

  Floats m_times;
  int m_currentIndex = -1;
  int m_mask = 0;
  int m_pointsCount = 0;
  float m_duration = 0.0f;
  float m_pointsPerSecond = 0.0f;
};

class CSweptValues : public virtual IFunction, public CSweptRing
{
public:
  static const char* StaticClassId();

  CSweptValues() = default;
  CSweptValues(const CSweptValues& other) = default;
  CSweptValues& operator=(const CSweptValues& other) = default;
  ~CSweptValues() override;

  // Empties the object and makes a ring of RoundCapacity(count) slots.
  void SetCapacity(unsigned count);
  // Adds a sample; false (nothing changes) for a time not later than the newest one.
  bool Push(float time, float value);

  // The value timeOffset seconds from the newest sample; the default value where no sample
  // applies (no sample, before or at the oldest one, or before the only one).
  float Evaluate(float timeOffset) const override;
  IFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }

  float GetDefaultValue() const { return m_defaultValue; }
  void SetDefaultValue(float value) { m_defaultValue = value; }

  // "version", "values", "times", "currentIndex", "mask", "pointsCount", "duration",
  // "pointsPerSecond", "defaultValue".
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // A state that is not a usable ring reads as false and leaves an empty object (no ring,
  // default value 0).
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  float m_defaultValue = 0.0f;
  Floats m_values;
};

class CSweptCurvesFunction : public virtual IBinaryFunction, public CSweptRing
{
public:
  static const char* StaticClassId();

  // Empty, with a constant 0 default function.
  CSweptCurvesFunction();
  // The curves and the default function are cloned.
  CSweptCurvesFunction(const CSweptCurvesFunction& other);
  CSweptCurvesFunction& operator=(const CSweptCurvesFunction& other) = delete;
  ~CSweptCurvesFunction() override;

  // Empties the object (the held curves are deleted) and makes a ring of
  // RoundCapacity(count) slots.
  void SetCapacity(unsigned count);
  // Adds a clone of curve as a sample; false (nothing changes) for a time not later than the
  // newest one.
  bool Push(float time, const IFunction& curve);

  // The curves around the moment timeOffset seconds from the newest sample, each evaluated at
  // x and interpolated by time; the default function at x where no sample applies.
  float Evaluate(float timeOffset, float x) const override;
  IBinaryFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }

  const IFunction& GetDefaultFunction() const { return *m_defaultFunction; }
  // Keeps a clone of function.
  void SetDefaultFunction(const IFunction& function);

  // As CSweptValues, with each curve and the default function as polymorphic members.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // A state that is not a usable ring reads as false and leaves an empty object with a
  // constant 0 default function; so does a default function that cannot be read.
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  using Curves = Core::TDynamicVector<const IFunction*, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  float Sample(int slot, float x) const;
  void DeleteCurves();

  const IFunction* m_defaultFunction;
  Curves m_curves;
};

} // namespace Zentu::Math
