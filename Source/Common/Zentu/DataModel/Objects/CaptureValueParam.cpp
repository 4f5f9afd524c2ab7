/*
 * Publishes a curve or surface, evaluated at other parameters, as a parameter of its own. Each
 * source has a slot that holds its listeners and gesture flag; the setters unhook the old source
 * from its slot and hook the new one. Value changes are passed on without evaluating anything, and
 * GetValue computes the result when it is read. Gestures of several sources merge into one, from
 * the first capture to the last release. Sources are borrowed, so each must stay alive until it is
 * replaced or Disconnect has run.
 */
#include "Zentu/DataModel/Objects/CaptureValueParam.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

namespace {

// Slot indices for Source(). Their number must match the source count the curve form passes to the
// base constructor, here 2, or IsCaptured would miss a slot.
enum ECurveSource
{
  kCurve,
  kCurveX
};
// Slot indices of the surface form, which passes a count of 3.
enum ESurfaceSource
{
  kSurface,
  kSurfaceX,
  kSurfaceY
};

} // namespace

// Owned by the provider it is registered with; removed and deleted by Unhook.
class CCaptureValueParam::CGestureListener : public Core::ICommand
{
public:
  CGestureListener(CCaptureValueParam& owner, SSource& source, bool capture)
    : m_owner(owner), m_source(source), m_capture(capture)
  {
  }
  void Execute() override
  {
    if (m_capture)
      m_owner.OnSourceCaptured(m_source);
    else
      m_owner.OnSourceReleased(m_source);
  }

private:
  CCaptureValueParam& m_owner;
  // Refers into the owner's m_sources array, so the listener must be unhooked before the owner is
  // destroyed.
  SSource& m_source;
  bool m_capture;
};

CCaptureValueParam::SSource::SSource(CCaptureValueParam* owner)
  : valueCommand(owner, &CCaptureValueParam::OnSourceValueChanged)
{
}

// All three slots are built whatever the form; sourceCount limits which of them IsCaptured looks
// at and must not exceed kMaxSources.
CCaptureValueParam::CCaptureValueParam(int sourceCount)
  : m_infoCommand(this, &CCaptureValueParam::OnSourceInfoChanged),
    m_sourceCount(sourceCount),
    m_sources{SSource(this), SSource(this), SSource(this)}
{
}

bool CCaptureValueParam::IsCaptured() const
{
  for (int i = 0; i < m_sourceCount; ++i)
    if (m_sources[i].captured)
      return true;
  return false;
}

// For a source that offers both its value events and its gesture events through one object.
void CCaptureValueParam::Hook(SSource& source, TIConstCaptureValue<float>& value)
{
  Hook(source, value, value);
}

// Call this only on a slot that is not hooked. A second Hook would overwrite the two listener
// pointers, and Unhook could no longer find the earlier listeners to remove them.
void CCaptureValueParam::Hook(SSource& source, Core::IValueChangedEventProvider& value, Core::IConstCapture& capture)
{
  value.GetValueChangedEvents().AddListener(source.valueCommand);
  source.captureListener = new CGestureListener(*this, source, true);
  capture.GetCaptureEvents().AddListener(source.captureListener);
  source.releaseListener = new CGestureListener(*this, source, false);
  capture.GetReleaseEvents().AddListener(source.releaseListener);
}

// Needs the same value and capture objects that Hook was given. The value command is a member of
// the slot and is only removed, while the two gesture listeners came from new and are deleted
// along with their removal.
void CCaptureValueParam::Unhook(SSource& source, Core::IValueChangedEventProvider& value, Core::IConstCapture& capture)
{
  value.GetValueChangedEvents().RemoveListener(&source.valueCommand);
  capture.GetCaptureEvents().RemoveListener(source.captureListener, true);
  capture.GetReleaseEvents().RemoveListener(source.releaseListener, true);
  source.captureListener = nullptr;
  source.releaseListener = nullptr;
}

void CCaptureValueParam::FollowInfo(IConstObjectInfo const& functionInfo, IConstParamInfo const& axis)
{
  m_info.CopyFrom(axis);
  functionInfo.GetEventProvider().AddListener(m_infoCommand);
}

void CCaptureValueParam::StopFollowingInfo(IConstObjectInfo const& functionInfo)
{
  functionInfo.GetEventProvider().RemoveListener(&m_infoCommand);
}

// Notifies even if the computed value stays the same, because the result is not compared with an
// earlier one.
void CCaptureValueParam::OnSourceValueChanged()
{
  m_valueEvents.Notify();
}

void CCaptureValueParam::OnSourceCaptured(SSource& source)
{
  // Read before the flag is set, to tell the first gesture from later ones. If the curve is
  // captured and then x, only the curve's capture is announced; releasing the curve stays silent
  // and releasing x announces the release.
  bool const wasCaptured = IsCaptured();
  source.captured = true;
  if (!wasCaptured)
    m_captureEvents.Notify();
}

void CCaptureValueParam::OnSourceReleased(SSource& source)
{
  bool const wasCaptured = IsCaptured();
  source.captured = false;
  // The first test ignores a release that arrives when no source was captured; the second waits
  // until the last captured source lets go.
  if (wasCaptured && !IsCaptured())
    m_releaseEvents.Notify();
}

// Curve form.

CCaptureCurveValueParam::CCaptureCurveValueParam(IConstCurve* curve, IConstParam* xParam) : CCaptureValueParam(2)
{
  SetCurve(curve);
  SetXParam(xParam);
}

CCaptureCurveValueParam::~CCaptureCurveValueParam()
{
  // The sources' providers hold listeners that point into this object, so these must be removed
  // before the slots go away.
  Disconnect();
}

float CCaptureCurveValueParam::GetValue() const
{
  if (m_curve == nullptr || m_xParam == nullptr)
    return GetInfo().GetDefault();
  return m_curve->GetValue().Evaluate(m_xParam->GetValue());
}

void CCaptureCurveValueParam::SetCurve(IConstCurve* curve)
{
  if (m_curve != nullptr)
  {
    // Must come before m_curve is overwritten, since the old curve is reached through it.
    Unhook(Source(kCurve), *m_curve, *m_curve);
    StopFollowingInfo(m_curve->GetInfo());
  }
  m_curve = curve;
  // The info is left as it was, so without a curve GetValue returns the default last held there,
  // not 0.
  if (curve == nullptr)
    return;
  IConstCurveInfo const& info = curve->GetInfo();
  GetInfo().CopyFrom(info.GetYInfo());
  Hook(Source(kCurve), *curve, *curve);
  FollowInfo(info, info.GetYInfo());
}

// Only the value and gestures of x are followed; its info plays no part in this parameter's info.
void CCaptureCurveValueParam::SetXParam(IConstParam* param)
{
  if (m_xParam != nullptr)
    Unhook(Source(kCurveX), *m_xParam, *m_xParam);
  m_xParam = param;
  if (param != nullptr)
    Hook(Source(kCurveX), *param);
}

// Can be called repeatedly: once the pointers are null, the setters have nothing to unhook.
void CCaptureCurveValueParam::Disconnect()
{
  SetCurve(nullptr);
  SetXParam(nullptr);
}

void CCaptureCurveValueParam::OnSourceInfoChanged()
{
  if (m_curve != nullptr)
    GetInfo().CopyFrom(m_curve->GetInfo().GetYInfo());
}

// Surface form.

CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(IConstSurface* surface, IConstParam* xParam, IConstParam* yParam)
  : CCaptureValueParam(3)
{
  SetSurface(surface);
  SetXParam(xParam);
  SetYParam(yParam);
}

CCaptureSurfaceValueParam::~CCaptureSurfaceValueParam()
{
  Disconnect();
}

float CCaptureSurfaceValueParam::GetValue() const
{
  if (m_surface == nullptr || m_xParam == nullptr || m_yParam == nullptr)
    return GetInfo().GetDefault();
  return m_surface->GetValue().Evaluate(m_xParam->GetValue(), m_yParam->GetValue());
}

// Works like SetCurve, with the surface's z axis as the value axis that the info follows.
void CCaptureSurfaceValueParam::SetSurface(IConstSurface* surface)
{
  if (m_surface != nullptr)
  {
    Unhook(Source(kSurface), *m_surface, *m_surface);
    StopFollowingInfo(m_surface->GetInfo());
  }
  m_surface = surface;
  if (surface == nullptr)
    return;
  IConstSurfaceInfo const& info = surface->GetInfo();
  GetInfo().CopyFrom(info.GetZInfo());
  Hook(Source(kSurface), *surface, *surface);
  FollowInfo(info, info.GetZInfo());
}

void CCaptureSurfaceValueParam::SetXParam(IConstParam* param)
{
  if (m_xParam != nullptr)
    Unhook(Source(kSurfaceX), *m_xParam, *m_xParam);
  m_xParam = param;
  if (param != nullptr)
    Hook(Source(kSurfaceX), *param);
}

void CCaptureSurfaceValueParam::SetYParam(IConstParam* param)
{
  if (m_yParam != nullptr)
    Unhook(Source(kSurfaceY), *m_yParam, *m_yParam);
  m_yParam = param;
  if (param != nullptr)
    Hook(Source(kSurfaceY), *param);
}

// Afterwards GetValue gives the info's default until all three sources are set again.
void CCaptureSurfaceValueParam::Disconnect()
{
  SetSurface(nullptr);
  SetXParam(nullptr);
  SetYParam(nullptr);
}

void CCaptureSurfaceValueParam::OnSourceInfoChanged()
{
  if (m_surface != nullptr)
    GetInfo().CopyFrom(m_surface->GetInfo().GetZInfo());
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
