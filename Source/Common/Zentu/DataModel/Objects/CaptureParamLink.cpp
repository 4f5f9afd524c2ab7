/*
 * Recomputes a target parameter from a source parameter. Update reads the source, sends the value
 * through MapValue, writes the target and keeps the source value in m_lastSourceValue as the
 * reference for its next run. Setters that alter the mapping run Update again through
 * UpdateUnlessTriggerOnModify, while OnEnable only resets the reference.
 */
#include "Zentu/DataModel/Objects/CaptureParamLink.h"

#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/ResponseCurves.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

CCaptureParamLink::CCaptureParamLink(IConstCaptureParam* source)
  : TCaptureObjectLink<IConstCaptureParam, ICaptureParam>(source),
    m_response(Math::FunctionsLibrary::GetIdentityFunction(), false)
{
}

CCaptureParamLink::~CCaptureParamLink() = default;

void CCaptureParamLink::SetResponseFunction(Math::IFunction const* function)
{
  if (function != nullptr)
    m_response.Set(function, true);
  else
    m_response.Set(Math::FunctionsLibrary::GetIdentityFunction(), false);
  UpdateUnlessTriggerOnModify();
}

void CCaptureParamLink::SetResponseCurve(int code)
{
  Math::IFunction const* curve = nullptr;
  Math::IFunction const* inverse = nullptr;
  // The inverse is fetched because the call delivers a pair; this link maps one way and drops it.
  Math::GetResponseCurveFunctions(code, curve, inverse);
  m_response.Set(curve, false);
  UpdateUnlessTriggerOnModify();
}

void CCaptureParamLink::SetNormalized(bool normalized)
{
  if (normalized == m_normalized)
    return;
  m_normalized = normalized;
  UpdateUnlessTriggerOnModify();
}

void CCaptureParamLink::SetDiffMode(bool diffMode)
{
  if (diffMode == m_diffMode)
    return;
  m_diffMode = diffMode;
  if (!diffMode)
    UpdateUnlessTriggerOnModify();
}

void CCaptureParamLink::SetReversed(bool reversed)
{
  if (reversed == m_reversed)
    return;
  m_reversed = reversed;
  // The target is rewritten before the event, so reverse listeners already find the new value.
  UpdateUnlessTriggerOnModify();
  m_reverseEvents.Notify();
}

float CCaptureParamLink::MapValue(float x) const
{
  IConstCaptureParam const* source = GetSource();
  ICaptureParam const* target = GetTarget();
  float targetMin = 0.0f;
  float targetMax = 0.0f;
  if (target != nullptr)
  {
    targetMin = target->GetInfo().GetMin();
    targetMax = target->GetInfo().GetMax();
  }
  if (m_normalized)
  {
    float t = x;
    if (source != nullptr)
    {
      float const sourceMin = source->GetInfo().GetMin();
      float const sourceMax = source->GetInfo().GetMax();
      // With the identity, a source in [-10, 10] and a target in [0, 2], x = 5 gives 0.75,
      // reversed 0.25, hence 0.5.
      t = x - sourceMin;
      if (sourceMax != sourceMin)
        t /= sourceMax - sourceMin;
    }
    float d = m_response->Evaluate(t);
    if (m_reversed)
      d = 1.0f - d;
    return targetMin + d * (targetMax - targetMin);
  }
  float const a = m_response->Evaluate(x);
  if (m_reversed)
    return targetMin + (targetMax - a);
  return a;
}

void CCaptureParamLink::Update()
{
  IConstCaptureParam* source = GetSource();
  if (source == nullptr)
    return;
  float const a = source->GetValue();
  // With trigger on modify, an unchanged source writes nothing, so a target moved by something
  // else keeps its value.
  if (IsTriggerOnModify() && a == m_lastSourceValue)
    return;
  if (ICaptureParam* target = GetTarget())
  {
    if (m_diffMode)
      target->SetValue(target->GetValue() + MapValue(a) - MapValue(m_lastSourceValue));
    else
      target->SetValue(MapValue(a));
  }
  // Stored even without a target, so a target set later does not receive older source moves as a
  // difference.
  m_lastSourceValue = a;
}

void CCaptureParamLink::OnEnable()
{
  // Source moves made before enabling must not count: in diff mode they would otherwise reach the
  // target as one jump.
  if (IConstCaptureParam* source = GetSource())
    m_lastSourceValue = source->GetValue();
}

void CCaptureParamLink::UpdateUnlessTriggerOnModify()
{
  if (!IsTriggerOnModify())
    Update();
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
