#pragma once

// The mapping between a parameter's value and a normalized display position in [0, 1]: range
// and scale of the parameter info, discrete positions, direction, response curve and a zoomed
// window onto the range. Every viewer, control and axis of the skin widgets owns one.
// Window thread only; events fire synchronously.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/LinkInterfaces.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"

namespace Zentu {
namespace Math {
class IFunction;
}

namespace DataModel {
namespace Controls {

class IParamViewerConfig : public virtual IReverse
{
public:
  virtual Objects::IConstParamInfo const& GetParamInfo() const = 0;
  // Shared functions that outlive the configuration; never deleted here.
  virtual void SetResponseFunctions(Math::IFunction const& function, Math::IFunction const& inverse) = 0;
  virtual void SetResponseCurve(int code) = 0;
  virtual void SetLogScale(bool logScale) = 0;
  // Below 1 is stored as 1.
  virtual void SetZoom(float zoom) = 0;
  virtual float GetZoom() const = 0;
  // Where the zoomed window lies within the free range: 0 at the start, 1 at the end.
  virtual void SetOffset(float offset) = 0;
  virtual float GetOffset() const = 0;
  // False: the number of positions grows with the zoom.
  virtual void SetZoomPositions(bool zoomPositions) = 0;
  virtual bool GetZoomPositions() const = 0;
  // -1 for continuous; a discrete parameter caps it to its own number of steps.
  virtual void SetPositionsCount(int count) = 0;
  virtual int GetPositionsCount() const = 0;
  virtual int GetEffectivePositionsCount() const = 0;
  // Positions inside the zoomed window; -1 for continuous.
  virtual float GetVisiblePositionsCount() const = 0;
  // Back to the parameter's own number of positions.
  virtual void ResetPositionsCount() = 0;
  virtual float GetDefaultPosition(bool clamp) const = 0;
  virtual float GetLowPosition(bool clamp) const = 0;
  virtual float GetHighPosition(bool clamp) const = 0;
  virtual float ValueToPosition(float value, bool clamp) const = 0;
  virtual float PositionToValue(float position) const = 0;
  // After any change that moves positions.
  virtual Core::IEventProvider& GetChangedEvents() = 0;
  virtual Core::IEventProvider& GetZoomEvents() = 0;
  virtual Core::IEventProvider& GetOffsetEvents() = 0;
  // After another parameter info was attached.
  virtual Core::IEventProvider& GetParamInfoEvents() = 0;
};

// Toward zero, clamped to the int range; NaN gives 0. Positions and counts computed from
// floats go through it.
int TruncateToInt(float x);

// The number of positions a parameter has by itself: -1 for continuous parameters.
int GetParamPositionsCount(Objects::IConstParamInfo const& info);

// The plain linear mapping of a continuous axis (no response curve, log scale or discrete
// positions), for loops over many values: the same operations in the same order as
// ValueToPosition and PositionToValue, so the same bits.
struct SLinearAxis
{
  float minimum;
  float maximum;
  float inverseRange;
  float zoom;
  float offsetTerm;
  float inverseZoom;
  bool reverse;

  // Value to normalized position and back, before any response curve.
  float Normalize(float value) const { return (value - minimum) * inverseRange; }
  float Denormalize(float c) const { return minimum + (maximum - minimum) * c; }
  // Normalized to zoomed display position and back.
  float Zoom(float c) const { return zoom * c - offsetTerm; }
  float Unzoom(float position) const { return (position + offsetTerm) * inverseZoom; }

  float ToPosition(float value) const
  {
    float const c = Normalize(value);
    return Zoom(reverse ? 1.0f - c : c);
  }
  float ToValue(float position) const
  {
    float const t = Unzoom(position);
    return Denormalize(reverse ? 1.0f - t : t);
  }
};

class CParamViewerConfig : public virtual IParamViewerConfig
{
public:
  // The info must outlive the configuration or be replaced with SetParamInfo first.
  explicit CParamViewerConfig(Objects::IConstParamInfo const& info);
  ~CParamViewerConfig() override;
  CParamViewerConfig(CParamViewerConfig const&) = delete;
  CParamViewerConfig& operator=(CParamViewerConfig const&) = delete;

  // Rebinds to another info: re-reads it and fires the info events.
  void SetParamInfo(Objects::IConstParamInfo const& info);

  void SetReversed(bool reversed) override;
  bool IsReversed() const override { return m_reverse; }
  Core::CEventProvider& GetReverseEvents() override { return m_reverseEvents; }

  Objects::IConstParamInfo const& GetParamInfo() const override { return *m_info; }
  void SetResponseFunctions(Math::IFunction const& function, Math::IFunction const& inverse) override;
  void SetResponseCurve(int code) override;
  void SetLogScale(bool logScale) override;
  void SetZoom(float zoom) override;
  float GetZoom() const override { return m_zoom; }
  void SetOffset(float offset) override;
  float GetOffset() const override { return m_offset; }
  void SetZoomPositions(bool zoomPositions) override;
  bool GetZoomPositions() const override { return m_zoomPositions; }
  void SetPositionsCount(int count) override;
  int GetPositionsCount() const override { return m_positionsCount; }
  int GetEffectivePositionsCount() const override;
  float GetVisiblePositionsCount() const override;
  void ResetPositionsCount() override;
  float GetDefaultPosition(bool clamp) const override;
  float GetLowPosition(bool clamp) const override;
  float GetHighPosition(bool clamp) const override;
  float ValueToPosition(float value, bool clamp) const override;
  float PositionToValue(float position) const override;
  Core::IEventProvider& GetChangedEvents() override { return m_changedEvents; }
  Core::IEventProvider& GetZoomEvents() override { return m_zoomEvents; }
  Core::IEventProvider& GetOffsetEvents() override { return m_offsetEvents; }
  Core::IEventProvider& GetParamInfoEvents() override { return m_infoEvents; }

  // True, with the mapping, when ValueToPosition (unclamped) and PositionToValue are the plain
  // linear one; false when they are not.
  bool GetLinearAxis(SLinearAxis& axis) const;

protected:
  // Stores a count without notifying: capped to a discrete parameter's own positions, 0 kept
  // as 1 and any negative count as -1. Answers whether the stored count changed.
  virtual bool StorePositionsCount(int count);

private:
  void ReadParamInfo();
  // The log mapping needs a range whose both ends are positive.
  bool UsesLogScale() const { return m_logScale && m_minimum > 0.0f && m_maximum > 0.0f; }
  SLinearAxis Linear() const;

  int m_positionsCount = -1;
  bool m_reverse = false;
  bool m_logScale = false;
  Objects::IConstParamInfo const* m_info;
  Core::CEventProvider m_reverseEvents;
  Core::CEventProvider m_zoomEvents;
  Core::CEventProvider m_offsetEvents;
  Core::CEventProvider m_changedEvents;
  Core::CEventProvider m_infoEvents;
  Math::IFunction const* m_response;
  Math::IFunction const* m_inverseResponse;
  float m_zoom = 1.0f;
  float m_offset = 0.0f;
  float m_minimum = 0.0f;
  float m_maximum = 0.0f;
  float m_inverseRange = 0.0f;
  float m_inverseLogRatio = 0.0f;
  float m_ratio = 1.0f;
  float m_offsetTerm = 0.0f;
  float m_inverseZoom = 1.0f;
  Core::TCommand<CParamViewerConfig> m_infoListener;
  bool m_zoomPositions = true;
};

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
