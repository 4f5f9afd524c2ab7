#pragma once

// The bridge between a curve of the data model and its drawers: one viewer configuration per
// axis (x the argument, y the value), bound to the curve info's axis infos, and the display
// height of the curve at a display position. Keeps no copy of the data. Window thread only;
// the curve is not owned and must outlive the viewer or be replaced through Connect first.

#include "Zentu/Core/Capture.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/Controls/ParamViewerConfig.h"

namespace Zentu {
namespace Math {
class IFunction;
class ISampledFunction;
}

namespace DataModel {
namespace Controls {

using IConstCaptureCurve = TIConstCaptureObject<Math::IFunction const&, Objects::IConstCurveInfo>;

class ICurveViewer : public virtual Core::IConstCapture
{
public:
  // True: the argument runs down the rows.
  virtual void SetVertical(bool vertical) = 0;
  virtual bool IsVertical() const = 0;
  virtual IParamViewerConfig& GetXConfig() = 0;
  virtual IParamViewerConfig const& GetXConfig() const = 0;
  virtual IParamViewerConfig& GetYConfig() = 0;
  virtual IParamViewerConfig const& GetYConfig() const = 0;
  virtual IConstCaptureCurve& GetCurve() = 0;
  // The value position of the curve at the argument position x; unclamped it may leave
  // [0, 1] or be NaN. Allocates nothing.
  virtual float GetPosition(float x, bool clamp) const = 0;
  virtual void ResetPositionsCounts() = 0;
  // The curve's value, the orientation or an axis mapping changed.
  virtual Core::IEventProvider& GetChangeEvent() = 0;
  // The orientation or an axis mapping changed.
  virtual Core::IEventProvider& GetMappingEvent() = 0;
  virtual Core::IEventProvider& GetZoomEvent() = 0;
};

// The value positions of a curve's stored samples over an interval of argument positions: the
// first, the lowest, the highest and the last (lowest and highest as positions, so a reversed
// value axis swaps them). count 0: no sample lies inside, and all four are the straight line
// between the neighbouring samples at the middle of the interval.
struct SPositionRange
{
  float first;
  float low;
  float high;
  float last;
  int count;
};

// Offered besides ICurveViewer by a viewer that can read its curve's samples, when the curve
// has any: a drawer packing many samples into a pixel then shows all of them.
class ISampledCurveViewer
{
public:
  // Whether the curve shown now is read from stored samples.
  virtual bool HasSamples() const = 0;
  // The samples whose argument positions lie in [from + i * step, from + (i + 1) * step), for
  // i = 0 .. count - 1, into ranges[i]. False (nothing written) when the curve has no samples.
  // Allocates nothing.
  virtual bool GetPositionRanges(float from, float step, int count, SPositionRange* ranges) const = 0;

  virtual ~ISampledCurveViewer() = default;
};

class CCurveViewer : public virtual ICurveViewer,
                     public virtual ISampledCurveViewer,
                     public virtual IUpdate,
                     public virtual Core::TIConnect<IConstCaptureCurve>
{
public:
  explicit CCurveViewer(IConstCaptureCurve& curve);
  ~CCurveViewer() override;
  CCurveViewer(CCurveViewer const&) = delete;
  CCurveViewer& operator=(CCurveViewer const&) = delete;

  void SetVertical(bool vertical) override;
  bool IsVertical() const override { return m_vertical; }
  IParamViewerConfig& GetXConfig() override { return m_xConfig; }
  IParamViewerConfig const& GetXConfig() const override { return m_xConfig; }
  IParamViewerConfig& GetYConfig() override { return m_yConfig; }
  IParamViewerConfig const& GetYConfig() const override { return m_yConfig; }
  IConstCaptureCurve& GetCurve() override { return *m_curve; }
  float GetPosition(float x, bool clamp) const override;
  void ResetPositionsCounts() override;
  bool HasSamples() const override { return Samples() != nullptr; }
  bool GetPositionRanges(float from, float step, int count, SPositionRange* ranges) const override;
  Core::IEventProvider& GetChangeEvent() override { return m_changeEvent; }
  Core::IEventProvider& GetMappingEvent() override { return m_mappingEvent; }
  Core::IEventProvider& GetZoomEvent() override { return m_zoomEvent; }

  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvent; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvent; }
  bool IsCaptured() const override { return m_curve->IsCaptured(); }

  void Update() override { m_changeEvent.Notify(); }
  // Moves the listeners to another curve and rebinds both axes to its infos.
  void Connect(IConstCaptureCurve& curve) override;

private:
  void Subscribe();
  void Unsubscribe();
  void OnMappingChanged();
  Math::ISampledFunction const* Samples() const;

  IConstCaptureCurve* m_curve;
  CParamViewerConfig m_xConfig;
  CParamViewerConfig m_yConfig;
  Core::CEventProvider m_changeEvent;
  Core::CEventProvider m_captureEvent;
  Core::CEventProvider m_releaseEvent;
  Core::CEventProvider m_mappingEvent;
  Core::CEventProvider m_zoomEvent;
  Core::TCommand<CCurveViewer> m_valueListener;
  Core::TCommand<Core::CEventProvider> m_captureListener;
  Core::TCommand<Core::CEventProvider> m_releaseListener;
  Core::TCommand<CCurveViewer> m_xMappingListener;
  Core::TCommand<CCurveViewer> m_yMappingListener;
  Core::TCommand<Core::CEventProvider> m_xZoomListener;
  Core::TCommand<Core::CEventProvider> m_yZoomListener;
  bool m_vertical = false;
};

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
