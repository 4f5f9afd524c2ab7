#pragma once
// A curve read at an x parameter, or a surface at an x and a y parameter, published as a
// read-only parameter. It holds no value: every read evaluates the function anew. Changes and
// gestures of its sources become its own; its info follows the function's value axis.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/Math/Function.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// What both forms share: the sources' hooks, gesture flags and the info. Single-threaded: runs
// on the thread that changes the sources. Owns none of its sources.
class CCaptureValueParam : public virtual TIConstCaptureObject<float, IConstParamInfo>, public virtual Core::IDisconnect
{
public:
  using IConstParam = TIConstCaptureObject<float, IConstParamInfo>;

  IConstParamInfo const& GetInfo() const override { return m_info; }
  CParamInfo& GetInfo() override { return m_info; }
  Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvents; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  // While at least one source is in a gesture.
  bool IsCaptured() const override;

protected:
  // One source: its gesture flag and the listeners made when it was hooked.
  struct SSource
  {
    explicit SSource(CCaptureValueParam* owner);
    Core::TCommand<CCaptureValueParam> valueCommand;
    Core::ICommand* captureListener = nullptr;
    Core::ICommand* releaseListener = nullptr;
    bool captured = false;
  };

  explicit CCaptureValueParam(int sourceCount);
  ~CCaptureValueParam() override = default;
  CCaptureValueParam(CCaptureValueParam const&) = delete;
  CCaptureValueParam& operator=(CCaptureValueParam const&) = delete;

  SSource& Source(int index) { return m_sources[index]; }
  // Starts and stops listening to a source's value and gesture events; the flag stays.
  void Hook(SSource& source, TIConstCaptureValue<float>& value);
  void Hook(SSource& source, Core::IValueChangedEventProvider& value, Core::IConstCapture& capture);
  void Unhook(SSource& source, Core::IValueChangedEventProvider& value, Core::IConstCapture& capture);
  // Copies axis into the info, and re-copies it whenever the info owning it announces a change.
  void FollowInfo(IConstObjectInfo const& functionInfo, IConstParamInfo const& axis);
  void StopFollowingInfo(IConstObjectInfo const& functionInfo);
  // The value axis of the function source's info, read again when that info changes.
  virtual void OnSourceInfoChanged() = 0;

private:
  class CGestureListener;
  static constexpr int kMaxSources = 3;

  void OnSourceValueChanged();
  void OnSourceCaptured(SSource& source);
  void OnSourceReleased(SSource& source);

  Core::CEventProvider m_valueEvents;
  Core::CEventProvider m_captureEvents;
  Core::CEventProvider m_releaseEvents;
  CParamInfo m_info;
  Core::TCommand<CCaptureValueParam> m_infoCommand;
  int m_sourceCount;
  SSource m_sources[kMaxSources];
};

// y = curve(x).
class CCaptureCurveValueParam : public CCaptureValueParam
{
public:
  using IConstCurve = TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo>;

  // Either may be null.
  CCaptureCurveValueParam(IConstCurve* curve, IConstParam* xParam);
  ~CCaptureCurveValueParam() override;

  // The curve's value at the x parameter; the info's default while either is missing. Not
  // clamped.
  float GetValue() const override;

  // Re-point a source (null drops it); neither notifies nor touches a gesture flag.
  void SetCurve(IConstCurve* curve);
  void SetXParam(IConstParam* param);
  void Disconnect() override;

protected:
  void OnSourceInfoChanged() override;

private:
  IConstCurve* m_curve = nullptr;
  IConstParam* m_xParam = nullptr;
};

// z = surface(x, y).
class CCaptureSurfaceValueParam : public CCaptureValueParam
{
public:
  using IConstSurface = TIConstCaptureObject<Math::IBinaryFunction const&, IConstSurfaceInfo>;

  // Any may be null.
  CCaptureSurfaceValueParam(IConstSurface* surface, IConstParam* xParam, IConstParam* yParam);
  ~CCaptureSurfaceValueParam() override;

  // The surface's value at (x, y); the info's default while a source is missing. Not clamped.
  float GetValue() const override;

  void SetSurface(IConstSurface* surface);
  void SetXParam(IConstParam* param);
  void SetYParam(IConstParam* param);
  void Disconnect() override;

protected:
  void OnSourceInfoChanged() override;

private:
  IConstSurface* m_surface = nullptr;
  IConstParam* m_xParam = nullptr;
  IConstParam* m_yParam = nullptr;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
