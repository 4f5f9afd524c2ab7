/*
 * Gives drawers one object to ask for heights and to listen to, whichever surface is behind it. A
 * drawer reads the axis configurations to choose its sample positions, passes them to GetPosition
 * and redraws on the change event. The implementation owns the configurations and the events but
 * only points to the surface, so Connect can replace it without drawers having to subscribe again.
 */
#pragma once

// The bridge between a surface of the data model and its drawers: one viewer configuration per
// axis (x and y the arguments, z the value) and the display position of the surface's value at
// a pair of display positions. Window thread only; the surface is not owned.

#include "Zentu/Core/Capture.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/Controls/ParamViewerConfig.h"

namespace Zentu {
namespace Math {
class IBinaryFunction;
}

namespace DataModel {
namespace Controls {

using IConstCaptureSurface = TIConstCaptureObject<Math::IBinaryFunction const&, Objects::IConstSurfaceInfo>;

// The capture part inherited here reports gestures on the surface, not on the viewer.
class ISurfaceViewer : public virtual Core::IConstCapture
{
public:
  virtual IParamViewerConfig& GetXConfig() = 0;
  virtual IParamViewerConfig const& GetXConfig() const = 0;
  virtual IParamViewerConfig& GetYConfig() = 0;
  virtual IParamViewerConfig const& GetYConfig() const = 0;
  virtual IParamViewerConfig& GetZConfig() = 0;
  virtual IParamViewerConfig const& GetZConfig() const = 0;
  // Takes x and y as display positions, not parameter values, and answers the z display position.
  // Without clamp the result may lie outside 0 to 1.
  virtual float GetPosition(float x, float y, bool clamp) const = 0;
  virtual void ResetPositionsCounts() = 0;
  // Fires for a new surface value and also after each mapping event, so a drawer that only
  // repaints needs no other subscription.
  virtual Core::IEventProvider& GetChangeEvent() = 0;
  // Fires only when an axis moves its positions, for listeners that keep data derived from the
  // mapping.
  virtual Core::IEventProvider& GetMappingEvent() = 0;
  // Shared by the three axes; it does not tell which one was zoomed.
  virtual Core::IEventProvider& GetZoomEvent() = 0;
  virtual IConstCaptureSurface& GetSurface() = 0;
};

class CSurfaceViewer : public virtual ISurfaceViewer,
                       public virtual IUpdate,
                       public virtual Core::TIConnect<IConstCaptureSurface>
{
public:
  explicit CSurfaceViewer(IConstCaptureSurface& surface);
  ~CSurfaceViewer() override;
  CSurfaceViewer(CSurfaceViewer const&) = delete;
  CSurfaceViewer& operator=(CSurfaceViewer const&) = delete;

  IParamViewerConfig& GetXConfig() override { return m_configs[0]; }
  IParamViewerConfig const& GetXConfig() const override { return m_configs[0]; }
  IParamViewerConfig& GetYConfig() override { return m_configs[1]; }
  IParamViewerConfig const& GetYConfig() const override { return m_configs[1]; }
  IParamViewerConfig& GetZConfig() override { return m_configs[2]; }
  IParamViewerConfig const& GetZConfig() const override { return m_configs[2]; }
  float GetPosition(float x, float y, bool clamp) const override;
  void ResetPositionsCounts() override;
  Core::IEventProvider& GetChangeEvent() override { return m_changeEvent; }
  Core::IEventProvider& GetMappingEvent() override { return m_mappingEvent; }
  Core::IEventProvider& GetZoomEvent() override { return m_zoomEvent; }
  IConstCaptureSurface& GetSurface() override { return *m_surface; }

  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvent; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvent; }
  // Asks the surface directly, so the answer is right even when the viewer was connected in the
  // middle of a gesture.
  bool IsCaptured() const override { return m_surface->IsCaptured(); }

  // Serves as the surface's value listener and can also be called from outside to force a change
  // event.
  void Update() override { m_changeEvent.Notify(); }
  void Connect(IConstCaptureSurface& surface) override;

private:
  void Subscribe();
  void Unsubscribe();
  void OnMappingChanged();

  // Set from a reference in the constructor and in Connect, so it is never null.
  IConstCaptureSurface* m_surface;
  // In the order x, y, z; the accessors and GetPosition rely on these indices.
  CParamViewerConfig m_configs[3];
  Core::CEventProvider m_changeEvent;
  Core::CEventProvider m_captureEvent;
  Core::CEventProvider m_releaseEvent;
  Core::CEventProvider m_mappingEvent;
  Core::CEventProvider m_zoomEvent;
  // The listeners are declared last and so are destroyed before the configurations and events they
  // refer to; the destructor detaches them before that happens.
  Core::TCommand<CSurfaceViewer> m_valueListener;
  Core::TCommand<Core::CEventProvider> m_captureListener;
  Core::TCommand<Core::CEventProvider> m_releaseListener;
  Core::TCommand<CSurfaceViewer> m_mappingListener;
  Core::TCommand<Core::CEventProvider> m_zoomListener;
};

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
