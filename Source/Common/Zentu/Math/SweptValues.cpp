/*
 * Stores timed samples in a power-of-two ring and evaluates them at an offset back from the newest
 * one. The bookkeeping base owns the times; the two classes built on it hold numbers or owned
 * curve pointers in a parallel vector with the same slot numbers. A push asks the base for a slot
 * and then fills it, while an evaluation asks the base for a pair of slots and a fraction and
 * blends what they hold. The sizes of the two vectors must agree, so sizing and reading back
 * rebuild them together, and a state read back is kept only if its shape passes a check.
 */
#include "Zentu/Math/SweptValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionMember.h"
#include "Zentu/Serialization/VectorSerializer.h"

namespace Zentu::Math {

namespace {

constexpr const char* kVersionKey = "version";
constexpr const char* kValuesKey = "values";
constexpr const char* kValueItem = "value";
constexpr const char* kTimesKey = "times";
constexpr const char* kTimeItem = "time";
constexpr const char* kCurrentIndexKey = "currentIndex";
constexpr const char* kMaskKey = "mask";
constexpr const char* kPointsCountKey = "pointsCount";
constexpr const char* kDurationKey = "duration";
constexpr const char* kPointsPerSecondKey = "pointsPerSecond";
constexpr const char* kDefaultValueKey = "defaultValue";

constexpr int kVersion = 1;

// Reports only whether the entry could be read; the number itself is dropped.
bool ReadVersion(const Serialization::IReadDataStream& in)
{
  int version = 0;
  return in.ReadInt(kVersionKey, version);
}

} // namespace

// Ring ---------------------------------------------------------------------------------------

int CSweptRing::RoundCapacity(unsigned n)
{
  // 64 bits wide because doubling past the largest unsigned n reaches 2^32, which the final clamp
  // then cuts down. For example, 100 doubles up to 128.
  std::uint64_t capacity = 1;
  if (n >= 2 && (n & (n - 1)) == 0)
    capacity = n;
  else
    while (capacity <= n)
      capacity <<= 1;
  return static_cast<int>(std::min<std::uint64_t>(capacity, kMaxCapacity));
}

void CSweptRing::ResetRing(int capacity)
{
  // Consistent (no ring) until the new ring exists, should the allocation fail.
  m_mask = 0;
  // -1 makes the first sample land in slot 0, since (-1 + 1) & m_mask is 0. The old rate may stay:
  // Find uses it only with two or more samples, and NextSlot has recomputed it by then.
  m_currentIndex = -1;
  m_pointsCount = 0;
  m_times.Resize(0, true);
  m_times.Resize(capacity, true);
  m_mask = capacity - 1;
}

int CSweptRing::NextSlot(float time)
{
  if (GetCapacity() == 0 || std::isnan(time))
    return -1;
  // Keeps pushed times strictly increasing, so that neither the span below nor t1 - t0 in Find is
  // zero.
  if (m_currentIndex != -1 && !(time > m_times[m_currentIndex]))
    return -1;
  m_currentIndex = (m_currentIndex + 1) & m_mask;
  m_pointsCount = std::min(m_pointsCount + 1, GetCapacity());
  m_times[m_currentIndex] = time;
  if (m_pointsCount > 1)
  {
    // Once the ring is full, the oldest sample is the one after the newest: with 8 slots and the
    // newest in slot 2, 2 - 8 + 1 = -5 maps to slot 3. The rate counts intervals, not samples:
    // times 0, 0.5 and 1 give 2 / 1 = 2 per second.
    const float span = m_times[m_currentIndex] - m_times[Slot(m_currentIndex - m_pointsCount + 1)];
    m_pointsPerSecond = static_cast<float>(m_pointsCount - 1) / span;
  }
  return m_currentIndex;
}

// Guesses an index from the average rate, then walks to the last sample strictly before the
// target, so evenly spaced samples need few steps. With times 10, 11, 12, 13 and offset -1.5, the
// target is 11.5 and steps is -1, so the walk starts at 12, moves back to 11 and returns the
// fraction 0.5.
CSweptRing::SLookup CSweptRing::Find(float timeOffset) const
{
  if (m_pointsCount == 0)
    return {SLookup::kDefault, 0, 0, 0.0f};
  if (timeOffset >= 0.0f)
    return {SLookup::kNewest, m_currentIndex, m_currentIndex, 0.0f};
  if (m_pointsCount == 1)
    return {SLookup::kDefault, 0, 0, 0.0f};

  const int c = m_currentIndex;
  // Logical indices run from oldest to c without wrapping and may be negative; Slot adds the
  // capacity once, which is enough because at most a full ring lies behind c.
  const int oldest = c - m_pointsCount + 1;
  const float target = m_times[c] + timeOffset;

  // Start where the sample rate puts the target. The step count is bounded before it becomes
  // an int: a far offset (or a NaN) would not fit.
  const float steps = m_pointsPerSecond * timeOffset + 0.5f;
  // Stays in force for an offset beyond the oldest sample and for NaN, which fails both
  // comparisons and ends as a NaN fraction.
  int i = oldest;
  if (steps >= 1.0f)
    i = c;
  else if (steps > static_cast<float>(oldest - c))
    i = c + static_cast<int>(steps);

  // Stops at c - 1 so that i + 1 is still a sample.
  while (i < c - 1 && target > m_times[Slot(i)])
    ++i;
  // Also moves off c when the guess was the newest sample, as the target is never later than it.
  // Ending at oldest - 1 means that no sample lies strictly before the target.
  while (i > oldest - 1 && m_times[Slot(i)] >= target)
    --i;
  if (i == oldest - 1)
    return {SLookup::kDefault, 0, 0, 0.0f};

  const int slot0 = Slot(i);
  const int slot1 = Slot(i + 1);
  const float t0 = m_times[slot0];
  const float t1 = m_times[slot1];
  return {SLookup::kBetween, slot0, slot1, (target - t0) / (t1 - t0)};
}

bool CSweptRing::WriteRing(Serialization::IWriteDataStream& out) const
{
  // Here and in ReadRing the call stands before "&& result", so a failed entry does not keep the
  // later ones from being handled.
  bool result = Serialization::SerializeVector(out, m_times, kTimesKey, kTimeItem);
  result = out.WriteInt(kCurrentIndexKey, m_currentIndex) && result;
  result = out.WriteInt(kMaskKey, m_mask) && result;
  result = out.WriteInt(kPointsCountKey, m_pointsCount) && result;
  result = out.WriteFloat(kDurationKey, m_duration) && result;
  result = out.WriteFloat(kPointsPerSecondKey, m_pointsPerSecond) && result;
  return result;
}

bool CSweptRing::ReadRing(const Serialization::IReadDataStream& in)
{
  bool result = Serialization::DeSerializeVector(in, m_times, kTimesKey, kTimeItem);
  result = in.ReadInt(kCurrentIndexKey, m_currentIndex) && result;
  result = in.ReadInt(kMaskKey, m_mask) && result;
  result = in.ReadInt(kPointsCountKey, m_pointsCount) && result;
  result = in.ReadFloat(kDurationKey, m_duration) && result;
  result = in.ReadFloat(kPointsPerSecondKey, m_pointsPerSecond) && result;
  return result;
}

bool CSweptRing::IsValidShape(int valuesCount) const
{
  // Widened first, as a mask of the largest int plus 1 would overflow. The test capacity & mask
  // finds powers of two: 8 & 7 is 0, but 6 & 5 is 4.
  const std::int64_t capacity = static_cast<std::int64_t>(m_mask) + 1;
  if (m_times.GetSize() != valuesCount || capacity != valuesCount || capacity < 2 || (capacity & m_mask) != 0)
    return false;
  // Evaluation and Push index the ring with these: they must lie in it and agree.
  if (m_currentIndex < -1 || m_currentIndex > m_mask || m_pointsCount < 0 || m_pointsCount > capacity)
    return false;
  return (m_currentIndex == -1) == (m_pointsCount == 0);
}

// With no slots left, NextSlot refuses samples until SetCapacity is called. Duration and rate are
// left as they are.
void CSweptRing::DropRing()
{
  m_times.Resize(0, true);
  m_mask = 0;
  m_currentIndex = -1;
  m_pointsCount = 0;
}

// Values -------------------------------------------------------------------------------------

CSweptValues::~CSweptValues() = default;

void CSweptValues::SetCapacity(unsigned count)
{
  const int capacity = RoundCapacity(count);
  // Emptied before the ring is remade: should an allocation fail midway, Push refuses and Evaluate
  // gives the default value.
  m_values.Resize(0, true);
  ResetRing(capacity);
  m_values.Resize(capacity, true);
  std::fill(m_values.begin(), m_values.end(), 0.0f);
}

bool CSweptValues::Push(float time, float value)
{
  // Checked before NextSlot, which already records the time; a refusal after it would leave a time
  // without its value.
  if (m_values.GetSize() != GetCapacity())
    return false;
  const int slot = NextSlot(time);
  if (slot < 0)
    return false;
  m_values[slot] = value;
  return true;
}

float CSweptValues::Evaluate(float timeOffset) const
{
  const SLookup found = Find(timeOffset);
  switch (found.kind)
  {
  case SLookup::kNewest:
    return m_values[found.slot0];
  case SLookup::kBetween: {
    const float y0 = m_values[found.slot0];
    const float y1 = m_values[found.slot1];
    return y0 + (y1 - y0) * found.fraction;
  }
  case SLookup::kDefault:
    break;
  }
  return m_defaultValue;
}

IFunction* CSweptValues::Clone() const
{
  return new CSweptValues(*this);
}

bool CSweptValues::Serialize(Serialization::IWriteDataStream& out) const
{
  bool result = out.WriteInt(kVersionKey, kVersion);
  result = Serialization::SerializeVector(out, m_values, kValuesKey, kValueItem) && result;
  result = WriteRing(out) && result;
  result = out.WriteFloat(kDefaultValueKey, m_defaultValue) && result;
  return result;
}

bool CSweptValues::DeSerialize(const Serialization::IReadDataStream& in)
{
  // Old samples must not survive into the new state.
  m_values.Resize(0, true);
  m_times.Resize(0, true);
  bool result = ReadVersion(in);
  result = Serialization::DeSerializeVector(in, m_values, kValuesKey, kValueItem) && result;
  result = ReadRing(in) && result;
  result = in.ReadFloat(kDefaultValueKey, m_defaultValue) && result;
  // A usable ring is kept even when the result is false, for instance because the version was
  // absent.
  if (IsValidShape(m_values.GetSize()))
    return result;
  m_values.Resize(0, true);
  DropRing();
  m_defaultValue = 0.0f;
  return false;
}

// Curves -------------------------------------------------------------------------------------

CSweptCurvesFunction::CSweptCurvesFunction() : m_defaultFunction(new CConstantFunction(0.0f)) {}

// Deep copy, since each object deletes its own curves; empty slots stay null.
CSweptCurvesFunction::CSweptCurvesFunction(const CSweptCurvesFunction& other)
  : IBinaryFunction(other),
    CSweptRing(other),
    m_defaultFunction(other.m_defaultFunction->Clone()),
    m_curves(other.m_curves.GetSize())
{
  for (int i = 0; i < other.m_curves.GetSize(); ++i)
    m_curves[i] = other.m_curves[i] != nullptr ? other.m_curves[i]->Clone() : nullptr;
}

CSweptCurvesFunction::~CSweptCurvesFunction()
{
  DeleteCurves();
  delete m_defaultFunction;
}

// Leaves null in the slots, so a second call or a later Push does not delete a curve twice.
void CSweptCurvesFunction::DeleteCurves()
{
  for (int i = 0; i < m_curves.GetSize(); ++i)
    delete std::exchange(m_curves[i], nullptr);
}

void CSweptCurvesFunction::SetCapacity(unsigned count)
{
  const int capacity = RoundCapacity(count);
  DeleteCurves();
  m_curves.Resize(0, true);
  ResetRing(capacity);
  m_curves.Resize(capacity, true);
  // Push deletes whatever pointer a slot holds, so a fresh slot must be null.
  std::fill(m_curves.begin(), m_curves.end(), nullptr);
}

bool CSweptCurvesFunction::Push(float time, const IFunction& curve)
{
  if (m_curves.GetSize() != GetCapacity())
    return false;
  const int slot = NextSlot(time);
  if (slot < 0)
    return false;
  // Nulled before cloning: if Clone throws, the slot reads as the default function instead of
  // pointing to a deleted curve.
  delete std::exchange(m_curves[slot], nullptr);
  m_curves[slot] = curve.Clone();
  return true;
}

float CSweptCurvesFunction::Sample(int slot, float x) const
{
  const IFunction* curve = m_curves[slot];
  return (curve != nullptr ? curve : m_defaultFunction)->Evaluate(x);
}

float CSweptCurvesFunction::Evaluate(float timeOffset, float x) const
{
  const SLookup found = Find(timeOffset);
  switch (found.kind)
  {
  case SLookup::kNewest:
    return Sample(found.slot0, x);
  case SLookup::kBetween: {
    const float y0 = Sample(found.slot0, x);
    const float y1 = Sample(found.slot1, x);
    return y0 + (y1 - y0) * found.fraction;
  }
  case SLookup::kDefault:
    break;
  }
  return m_defaultFunction->Evaluate(x);
}

IBinaryFunction* CSweptCurvesFunction::Clone() const
{
  return new CSweptCurvesFunction(*this);
}

void CSweptCurvesFunction::SetDefaultFunction(const IFunction& function)
{
  // Cloned before the delete because function may be the held default itself, as handed out by
  // GetDefaultFunction.
  const IFunction* clone = function.Clone();
  delete m_defaultFunction;
  m_defaultFunction = clone;
}

bool CSweptCurvesFunction::Serialize(Serialization::IWriteDataStream& out) const
{
  const int count = m_curves.GetSize();
  // Wraps the whole ring, null slots included, so that slot numbers still match the index and mask
  // written after it.
  Core::TDynamicVector<Serialization::CTypeSerializer> items(count);
  for (int i = 0; i < count; ++i)
    items[i].SetObject(m_curves[i]);
  bool result = out.WriteInt(kVersionKey, kVersion);
  result = Serialization::SerializeVector(out, items, kValuesKey, kValueItem) && result;
  result = WriteRing(out) && result;
  result = FunctionMember::Write(out, kDefaultValueKey, m_defaultFunction) && result;
  return result;
}

bool CSweptCurvesFunction::DeSerialize(const Serialization::IReadDataStream& in)
{
  DeleteCurves();
  m_curves.Resize(0, true);
  m_times.Resize(0, true);
  delete std::exchange(m_defaultFunction, nullptr);

  bool result = ReadVersion(in);

  // The curves are taken over only when the whole list reads.
  Core::TDynamicVector<Serialization::TRuntimeDeSerializer<IFunction>> items;
  const bool curvesRead = Serialization::DeSerializeVector(in, items, kValuesKey, kValueItem);
  if (curvesRead)
  {
    // Ownership of the objects passes to m_curves here.
    m_curves.Resize(items.GetSize(), true);
    for (int i = 0; i < items.GetSize(); ++i)
      m_curves[i] = items[i].GetObject();
  }
  else
  {
    // Curves read before the list failed have no other owner, so they are deleted here.
    for (int i = 0; i < items.GetSize(); ++i)
      delete items[i].GetObject();
  }
  result = curvesRead && result;
  result = ReadRing(in) && result;

  // Evaluation needs a default function: one that cannot be read is a constant 0.
  m_defaultFunction = FunctionMember::Read<IFunction>(in, kDefaultValueKey);
  result = m_defaultFunction != nullptr && result;
  if (m_defaultFunction == nullptr)
    m_defaultFunction = new CConstantFunction(0.0f);

  // With a valid shape the curves stay, even if the result is false because a constant 0 replaced
  // an unreadable default function.
  if (IsValidShape(m_curves.GetSize()))
    return result;
  DeleteCurves();
  m_curves.Resize(0, true);
  DropRing();
  delete m_defaultFunction;
  m_defaultFunction = new CConstantFunction(0.0f);
  return false;
}

} // namespace Zentu::Math
