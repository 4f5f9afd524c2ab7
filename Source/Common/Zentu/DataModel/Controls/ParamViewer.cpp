/*
 * Keeps a display position in step with a parameter: value and mapping changes both end in
 * UpdatePosition, which stores the clamped position and notifies when it differs. The control
 * writes only to the parameter, so its position changes when the parameter's event comes back. Two
 * capture states are kept apart, the control's own gesture and a mirror of the parameter's
 * captures.
 */
#include "Zentu/DataModel/Controls/ParamViewer.h"

#include <climits>

namespace Zentu {
namespace DataModel {
namespace Controls {

CBaseParamViewer::CBaseParamViewer(IConstCaptureParam& param)
  : CParamViewerConfig(param.GetInfo()),
    m_param(&param),
    m_valueListener(this, &CBaseParamViewer::Update),
    m_captureListener(&m_paramCapture, &Core::CCapture::Capture),
    m_releaseListener(&m_paramCapture, &Core::CCapture::Release),
    m_configListener(this, &CBaseParamViewer::UpdatePosition)
{
  GetChangedEvents().AddListener(m_configListener);
  Subscribe();
  Connect(param);
}

CBaseParamViewer::~CBaseParamViewer()
{
  Unsubscribe();
  // The change events belong to the base class, which outlives the listener member, so the pointer
  // must be taken out here.
  GetChangedEvents().RemoveListener(&m_configListener);
}

void CBaseParamViewer::Subscribe()
{
  m_param->GetValueChangedEvents().AddListener(m_valueListener);
  m_param->GetCaptureEvents().AddListener(m_captureListener);
  m_param->GetReleaseEvents().AddListener(m_releaseListener);
}

void CBaseParamViewer::Unsubscribe()
{
  m_param->GetValueChangedEvents().RemoveListener(&m_valueListener);
  m_param->GetCaptureEvents().RemoveListener(&m_captureListener);
  m_param->GetReleaseEvents().RemoveListener(&m_releaseListener);
}

void CBaseParamViewer::Connect(IConstCaptureParam& param)
{
  Unsubscribe();
  m_param = &param;
  Subscribe();
  SetParamInfo(param.GetInfo());
  UpdatePosition();
}

void CBaseParamViewer::UpdatePosition()
{
  // Clamping also turns a NaN into 1, so the equality test below works for each stored position.
  float const position = ValueToPosition(m_param->GetValue(), true);
  if (position == m_position)
    return;
  m_position = position;
  m_positionEvent.Notify();
}

CParamControl::CParamControl(ICaptureParam& param) : CBaseParamViewer(param), m_writable(&param)
{
  Connect(param);
}

void CParamControl::Connect(ICaptureParam& param)
{
  m_writable = &param;
  CBaseParamViewer::Connect(param);
}

void CParamControl::SetPosition(float position)
{
  if (!IsEnabled())
    return;
  position = position < 1.0f ? position : 1.0f;
  position = position > 0.0f ? position : 0.0f;
  // With a stepped range 0 to 4, no zoom and an identity response, 0.3 snaps to 0.25 and sets the
  // value 1.
  m_writable->SetValue(PositionToValue(position));
}

void CParamControl::ResetToDefault()
{
  if (IsEnabled())
    m_writable->SetValue(m_writable->GetInfo().GetDefault());
}

void CParamControl::CaptureParamMirror()
{
  GetParamCaptureMirror().Capture();
}

void CParamControl::SetFineMode(bool fine)
{
  if (fine == m_fineMode)
    return;
  m_fineMode = fine;
  int const count = GetEffectivePositionsCount();
  if (count == -1)
    return;
  if (fine)
  {
    // Multiplies the gaps, not the positions: 5 positions at ratio 10 give 10 * 4 + 1 = 41. The
    // product is formed in 64 bits because it may exceed an int.
    long long const more = static_cast<long long>(m_fineRatio) * (count - 1) + 1;
    int const wanted = more < INT_MAX ? static_cast<int>(more) : INT_MAX;
    SetPositionsCount(wanted);
    // The configuration may cap the count, as it does for a stepped info with fewer steps; then
    // the old count returns and fine mode stays off.
    if (GetPositionsCount() != wanted)
    {
      SetPositionsCount(count);
      m_fineMode = false;
    }
  }
  else
    StorePositionsCount((count - 1) / m_fineRatio + 1);
}

void CParamControl::SetFineRatio(int ratio)
{
  ratio = ratio < 1 ? 1 : ratio;
  if (ratio == m_fineRatio)
    return;
  if (m_fineMode)
  {
    // The fine count must be divided by the ratio that produced it, so the mode is left under the
    // old ratio and entered again under the new one.
    SetFineMode(false);
    m_fineRatio = ratio;
    SetFineMode(true);
  }
  else
    m_fineRatio = ratio;
}

void CParamControl::Capture()
{
  if (Gesture().IsCaptured())
    return;
  // The gesture is marked before the parameter is told, so listeners of the parameter's capture
  // event already see this control as captured.
  Gesture().Capture();
  m_writable->Capture();
}

void CParamControl::Release()
{
  if (!Gesture().IsCaptured())
    return;
  Gesture().Release();
  m_writable->Release();
}

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
