#include "Zentu/DataModel/Controls/CurveViewer.h"

#include "Zentu/Math/Function.h"
#include "Zentu/Math/SampledFunction.h"

#include <utility>

namespace Zentu {
namespace DataModel {
namespace Controls {

CCurveViewer::CCurveViewer(IConstCaptureCurve& curve)
  : m_curve(&curve),
    m_xConfig(curve.GetInfo().GetXInfo()),
    m_yConfig(curve.GetInfo().GetYInfo()),
    m_valueListener(this, &CCurveViewer::Update),
    m_captureListener(&m_captureEvent, &Core::CEventProvider::Notify),
    m_releaseListener(&m_releaseEvent, &Core::CEventProvider::Notify),
    m_xMappingListener(this, &CCurveViewer::OnMappingChanged),
    m_yMappingListener(this, &CCurveViewer::OnMappingChanged),
    m_xZoomListener(&m_zoomEvent, &Core::CEventProvider::Notify),
    m_yZoomListener(&m_zoomEvent, &Core::CEventProvider::Notify)
{
  m_xConfig.GetChangedEvents().AddListener(m_xMappingListener);
  m_yConfig.GetChangedEvents().AddListener(m_yMappingListener);
  m_xConfig.GetZoomEvents().AddListener(m_xZoomListener);
  m_yConfig.GetZoomEvents().AddListener(m_yZoomListener);
  Subscribe();
  Connect(curve);
}

CCurveViewer::~CCurveViewer()
{
  Unsubscribe();
  m_xConfig.GetChangedEvents().RemoveListener(&m_xMappingListener);
  m_yConfig.GetChangedEvents().RemoveListener(&m_yMappingListener);
  m_xConfig.GetZoomEvents().RemoveListener(&m_xZoomListener);
  m_yConfig.GetZoomEvents().RemoveListener(&m_yZoomListener);
}

void CCurveViewer::Subscribe()
{
  m_curve->GetValueChangedEvents().AddListener(m_valueListener);
  m_curve->GetCaptureEvents().AddListener(m_captureListener);
  m_curve->GetReleaseEvents().AddListener(m_releaseListener);
}

void CCurveViewer::Unsubscribe()
{
  m_curve->GetValueChangedEvents().RemoveListener(&m_valueListener);
  m_curve->GetCaptureEvents().RemoveListener(&m_captureListener);
  m_curve->GetReleaseEvents().RemoveListener(&m_releaseListener);
}

void CCurveViewer::Connect(IConstCaptureCurve& curve)
{
  Unsubscribe();
  m_curve = &curve;
  Subscribe();
  m_xConfig.SetParamInfo(curve.GetInfo().GetXInfo());
  m_yConfig.SetParamInfo(curve.GetInfo().GetYInfo());
  m_changeEvent.Notify();
}

void CCurveViewer::OnMappingChanged()
{
  m_mappingEvent.Notify();
  m_changeEvent.Notify();
}

void CCurveViewer::SetVertical(bool vertical)
{
  if (vertical == m_vertical)
    return;
  m_vertical = vertical;
  OnMappingChanged();
}

float CCurveViewer::GetPosition(float x, bool clamp) const
{
  float const argument = m_xConfig.PositionToValue(x);
  float const value = m_curve->GetValue().Evaluate(argument);
  return m_yConfig.ValueToPosition(value, clamp);
}

Math::ISampledFunction const* CCurveViewer::Samples() const
{
  return dynamic_cast<Math::ISampledFunction const*>(&m_curve->GetValue());
}

bool CCurveViewer::GetPositionRanges(float from, float step, int count, SPositionRange* ranges) const
{
  Math::ISampledFunction const* const samples = Samples();
  if (samples == nullptr)
    return false;
  // A display's columns at a time, in one query each; on the stack, so nothing is allocated.
  constexpr int kChunk = 512;
  float edges[kChunk + 1];
  Math::SSampleRange found[kChunk];
  edges[kChunk] = m_xConfig.PositionToValue(from);
  for (int done = 0; done < count; done += kChunk)
  {
    int const n = count - done < kChunk ? count - done : kChunk;
    edges[0] = edges[kChunk];
    for (int i = 1; i <= n; ++i)
      edges[i] = m_xConfig.PositionToValue(from + static_cast<float>(done + i) * step);
    edges[kChunk] = edges[n];
    samples->GetSampleRanges(edges, n, found);
    for (int i = 0; i < n; ++i)
    {
      Math::SSampleRange const& range = found[i];
      float low = m_yConfig.ValueToPosition(range.low, false);
      float high = m_yConfig.ValueToPosition(range.high, false);
      if (high < low)
        std::swap(low, high);
      ranges[done + i] = SPositionRange{m_yConfig.ValueToPosition(range.first, false), low, high,
                                        m_yConfig.ValueToPosition(range.last, false), range.count};
    }
  }
  return true;
}

void CCurveViewer::ResetPositionsCounts()
{
  m_xConfig.ResetPositionsCount();
  m_yConfig.ResetPositionsCount();
}

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
