/*
 * Joins a surface and three axis mappings into one source of events and display heights. Value
 * changes of the surface and mapping changes of the axes both end in the change event, while
 * capture, release and zoom events are passed on as they are. Connect moves the surface listeners
 * to another surface and rebinds the axes, whose own listeners stay attached throughout.
 */
#include "Zentu/DataModel/Controls/SurfaceViewer.h"

#include "Zentu/Math/Function.h"

namespace Zentu {
namespace DataModel {
namespace Controls {

// The configurations cannot be copied, so the array elements are built in place from the
// temporaries.
CSurfaceViewer::CSurfaceViewer(IConstCaptureSurface& surface)
  : m_surface(&surface),
    m_configs{CParamViewerConfig(surface.GetInfo().GetXInfo()), CParamViewerConfig(surface.GetInfo().GetYInfo()),
              CParamViewerConfig(surface.GetInfo().GetZInfo())},
    m_valueListener(this, &CSurfaceViewer::Update),
    m_captureListener(&m_captureEvent, &Core::CEventProvider::Notify),
    m_releaseListener(&m_releaseEvent, &Core::CEventProvider::Notify),
    m_mappingListener(this, &CSurfaceViewer::OnMappingChanged),
    m_zoomListener(&m_zoomEvent, &Core::CEventProvider::Notify)
{
  for (CParamViewerConfig& config : m_configs)
  {
    config.GetChangedEvents().AddListener(m_mappingListener);
    config.GetZoomEvents().AddListener(m_zoomListener);
  }
  // Comes before Connect, which begins by removing these listeners.
  Subscribe();
  Connect(surface);
}

CSurfaceViewer::~CSurfaceViewer()
{
  Unsubscribe();
  for (CParamViewerConfig& config : m_configs)
  {
    config.GetChangedEvents().RemoveListener(&m_mappingListener);
    config.GetZoomEvents().RemoveListener(&m_zoomListener);
  }
}

void CSurfaceViewer::Subscribe()
{
  m_surface->GetValueChangedEvents().AddListener(m_valueListener);
  m_surface->GetCaptureEvents().AddListener(m_captureListener);
  m_surface->GetReleaseEvents().AddListener(m_releaseListener);
}

void CSurfaceViewer::Unsubscribe()
{
  m_surface->GetValueChangedEvents().RemoveListener(&m_valueListener);
  m_surface->GetCaptureEvents().RemoveListener(&m_captureListener);
  m_surface->GetReleaseEvents().RemoveListener(&m_releaseListener);
}

void CSurfaceViewer::Connect(IConstCaptureSurface& surface)
{
  Unsubscribe();
  // The surface is swapped before the axes are rebound: their events fire synchronously, and a
  // listener that calls GetPosition must already evaluate the new surface.
  m_surface = &surface;
  Subscribe();
  m_configs[0].SetParamInfo(surface.GetInfo().GetXInfo());
  m_configs[1].SetParamInfo(surface.GetInfo().GetYInfo());
  m_configs[2].SetParamInfo(surface.GetInfo().GetZInfo());
}

void CSurfaceViewer::OnMappingChanged()
{
  // Mapping listeners run first, so they are up to date when the change event triggers a redraw.
  m_mappingEvent.Notify();
  m_changeEvent.Notify();
}

float CSurfaceViewer::GetPosition(float x, float y, bool clamp) const
{
  // With unzoomed linear axes, x = 0.5 on a range of 0 to 10 gives the argument 5; a surface value
  // of 5 on a z range of 0 to 20 then gives 0.25. Only this result is subject to clamp, not x and
  // y.
  float const a = m_configs[0].PositionToValue(x);
  float const b = m_configs[1].PositionToValue(y);
  return m_configs[2].ValueToPosition(m_surface->GetValue().Evaluate(a, b), clamp);
}

void CSurfaceViewer::ResetPositionsCounts()
{
  for (CParamViewerConfig& config : m_configs)
    config.ResetPositionsCount();
}

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
