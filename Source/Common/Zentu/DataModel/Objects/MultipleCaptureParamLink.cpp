/*
 * Reduces several source parameters to one number and writes it to the targets. Update first
 * filters by the trigger window, then GetCombinedValue feeds the source values, or their positions
 * when normalised, through an iterator to the mux function, and the result is scaled to each
 * target's range when normalised. Changes of the mux function, normalisation or direction go
 * through UpdateIfEnabled, which runs an update without a source.
 */
#include "Zentu/DataModel/Objects/MultipleCaptureParamLink.h"

#include "Zentu/Core/Value.h"
#include "Zentu/Math/FunctionsLibrary.h"

#include <cstddef>
#include <vector>

namespace Zentu {
namespace DataModel {
namespace Objects {

namespace {

// Walks a list of values of type V (parameters or temporary values), each seen as a float value.
template <class List, class Getter>
class TValueListIterator : public IConstFloatValueIterator
{
public:
  // Keeps only a reference to the list, so the list must outlive the iterator.
  TValueListIterator(List const& list, int count, Getter get) : m_list(list), m_count(count), m_get(get) {}

  bool IsDone() const override { return m_index >= m_count; }
  void Stop() override { m_index = m_count; }
  void First() override { m_index = 0; }
  void Next() override
  {
    if (m_index < m_count)
      ++m_index;
  }
  // The index is not checked here: the mux function has to test IsDone first, also before the
  // first element of an empty list.
  Core::TIConstValue<float> const* Get() const override { return m_get(m_list, m_index); }

private:
  List const& m_list;
  int m_count;
  Getter m_get;
  int m_index = 0;
};

// Lets the compiler deduce the getter type, since the type of a lambda cannot be spelled out as a
// template argument.
template <class List, class Getter>
TValueListIterator<List, Getter> MakeIterator(List const& list, int count, Getter get)
{
  return TValueListIterator<List, Getter>(list, count, get);
}

} // namespace

CMultipleCaptureParamLink::CMultipleCaptureParamLink() : m_response(Math::FunctionsLibrary::GetIdentityFunction()) {}

CMultipleCaptureParamLink::~CMultipleCaptureParamLink() = default;

void CMultipleCaptureParamLink::SetMuxFunction(ParamMuxFunction function)
{
  m_mux = function;
  UpdateIfEnabled();
}

void CMultipleCaptureParamLink::SetNormalized(bool normalized)
{
  if (normalized == m_normalized)
    return;
  m_normalized = normalized;
  UpdateIfEnabled();
}

void CMultipleCaptureParamLink::SetTriggerMinimum(float minimum)
{
  // Setting a bound does not rewrite the targets; it counts from the next update on.
  m_triggerMinimum = minimum;
  m_hasTriggerMinimum = true;
}

void CMultipleCaptureParamLink::SetTriggerMaximum(float maximum)
{
  m_triggerMaximum = maximum;
  m_hasTriggerMaximum = true;
}

void CMultipleCaptureParamLink::SetReversed(bool reversed)
{
  if (reversed == m_reversed)
    return;
  m_reversed = reversed;
  UpdateIfEnabled();
  // Comes after the update, so listeners are told once an enabled link has already rewritten its
  // targets.
  m_reverseEvents.Notify();
}

void CMultipleCaptureParamLink::UpdateIfEnabled()
{
  if (IsEnabled() && !IsTriggerOnModify())
    RunUpdate(nullptr);
}

// The plain value, or when normalised its place in the object's own range: 15 in 10 to 20 gives 5
// / 10 = 0.5. An empty range skips the division, so a value equal to both ends gives 0.
float CMultipleCaptureParamLink::Position(IConstCaptureParam const& object) const
{
  float b = object.GetValue();
  if (m_normalized)
  {
    float const min = object.GetInfo().GetMin();
    float const max = object.GetInfo().GetMax();
    b -= min;
    if (max != min)
      b /= max - min;
  }
  return b;
}

bool CMultipleCaptureParamLink::PassesTrigger(IConstCaptureParam const* object) const
{
  // No source means the update came from a property change, which the window does not filter.
  if (object == nullptr)
    return true;
  float const b = Position(*object);
  // Both bounds are inclusive, and a bound that was not set is ignored. The negated comparisons
  // let a NaN pass.
  return (!m_hasTriggerMinimum || !(b < m_triggerMinimum)) && (!m_hasTriggerMaximum || !(b > m_triggerMaximum));
}

float CMultipleCaptureParamLink::GetCombinedValue() const
{
  int const count = GetSourceCount();
  float m = 0.0f;
  if (m_mux == nullptr)
    return m;
  if (!m_normalized)
  {
    auto values = MakeIterator(*this, count, [](CMultipleCaptureParamLink const& link, int i) {
      return static_cast<Core::TIConstValue<float> const*>(link.GetSource(i));
    });
    m = m_mux(values);
  }
  else
  {
    // Positions are computed rather than stored in the sources, so they need value objects of
    // their own that live until the mux function returns.
    std::vector<Core::TValue<float>> positions;
    positions.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      positions.emplace_back(Position(*GetSource(i)));
    auto values = MakeIterator(positions, count, [](std::vector<Core::TValue<float>> const& list, int i) {
      return static_cast<Core::TIConstValue<float> const*>(&list[static_cast<std::size_t>(i)]);
    });
    m = m_mux(values);
  }
  float d = m_response->Evaluate(m);
  // A position must stay in [0, 1] so that a target is not driven out of its range: 1.2 becomes 1,
  // and reversing then gives 0.
  if (m_normalized)
    d = d < 0.0f ? 0.0f : (d > 1.0f ? 1.0f : d);
  if (m_reversed)
    d = 1.0f - d;
  return d;
}

void CMultipleCaptureParamLink::Update(IConstCaptureParam* source)
{
  if (!PassesTrigger(source))
    return;
  // Without sources or a mux function the targets keep their values instead of receiving the 0
  // that GetCombinedValue would start from.
  if (GetSourceCount() == 0 || m_mux == nullptr)
    return;
  float const c = GetCombinedValue();
  // With a window set, an update without a source rewrites only targets whose own value or
  // position lies outside it. For a window of 0.2 to 0.8, a target at 0.5 stays and one at 0.9 is
  // written.
  bool const onlyOutsideTrigger = source == nullptr && (m_hasTriggerMinimum || m_hasTriggerMaximum);
  for (int i = 0; i < GetTargetCount(); ++i)
  {
    ICaptureParam* target = GetTarget(i);
    if (IsSameObject(target, source))
      continue;
    if (onlyOutsideTrigger && PassesTrigger(target))
      continue;
    if (m_normalized)
    {
      float const min = target->GetInfo().GetMin();
      float const max = target->GetInfo().GetMax();
      // Maps the position to the target's range: 0.25 on a target from 0 to 200 writes 50.
      target->SetValue(min + c * (max - min));
    }
    else
      target->SetValue(c);
  }
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
