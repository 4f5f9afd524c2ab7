#pragma once
// The history of a curve as a surface of (time, the curve's x): time runs from minus the
// duration (seconds) to 0, the newest curve.

#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Objects/ObjectOverTime.h"
#include "Zentu/DataModel/Objects/SurfaceInfo.h"
#include "Zentu/Math/SweptValues.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Clones the curve's function on every refresh tick while connected and running and notifies
// its own value-changed events after each tick. Never captured.
class CCaptureSurfaceFromCurveOverTime
    : public virtual TIConstCaptureObject<Math::IBinaryFunction const&, IConstSurfaceInfo>,
      public virtual Core::IDisconnect,
      public CObjectOverTime
{
public:
    using IConstCurve = TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo>;

    // Neither is owned. A null curve leaves the object disconnected. Starts with a 100 ms
    // period and a 10 s history.
    CCaptureSurfaceFromCurveOverTime(IConstCurve* curve, System::ITimerProvider* timerProvider);
    ~CCaptureSurfaceFromCurveOverTime() override;

    // Disconnects (and notifies), then follows curve; the recorded curves stay.
    void SetCurve(IConstCurve& curve);
    // Clears the history and notifies.
    void SetDuration(int ms);

    // Drops the curve and notifies: ticks record nothing, older reads give 0.
    void Disconnect() override;

    // The history; the reference stays valid, its content changes with every tick.
    Math::IBinaryFunction const& GetValue() const override { return m_history; }
    IConstSurfaceInfo const& GetInfo() const override { return m_info; }
    CSurfaceInfo& GetInfo() override { return m_info; }
    Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvents; }
    Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
    Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
    bool IsCaptured() const override { return false; }

    void OnTimer() override;

protected:
    float GetHistoryDuration() const override { return m_history.GetDuration(); }
    void SetHistoryDuration(float seconds) override { m_history.SetDuration(seconds); }
    void ResizeHistory(unsigned count) override { m_history.SetCapacity(count); }

private:
    void SetDefault(float value);

    IConstCurve* m_curve = nullptr;
    Core::CEventProvider m_valueEvents;
    Core::CEventProvider m_captureEvents;
    Core::CEventProvider m_releaseEvents;
    Math::CSweptCurvesFunction m_history;
    CSurfaceInfo m_info;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
