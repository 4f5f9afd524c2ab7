#pragma once
// The history of a float parameter as a curve of time: x runs from minus the duration (seconds)
// to 0, the newest sample.

#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/ObjectOverTime.h"
#include "Zentu/Math/SweptValues.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Samples the parameter on every refresh tick while connected and running (not on its change
// events) and notifies its own value-changed events after each tick. Never captured.
class CCurveFromParamOverTime : public virtual TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo>,
                                public virtual Core::IDisconnect,
                                public CObjectOverTime
{
public:
    using IConstParam = TIConstCaptureObject<float, IConstParamInfo>;

    // Neither is owned. A null parameter leaves the object disconnected. Starts with a 50 ms
    // period and a 10 s history.
    CCurveFromParamOverTime(IConstParam* param, System::ITimerProvider* timerProvider);
    ~CCurveFromParamOverTime() override;

    // Follows param from the next tick on; the recorded samples stay.
    void SetParam(IConstParam& param);
    // Clears the history.
    void SetDuration(int ms);

    // Drops the parameter: ticks record nothing, older reads give 0.
    void Disconnect() override;

    // The history; the reference stays valid, its content changes with every tick.
    Math::IFunction const& GetValue() const override { return m_history; }
    IConstCurveInfo const& GetInfo() const override { return m_info; }
    CCurveInfo& GetInfo() override { return m_info; }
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
    IConstParam* m_param = nullptr;
    Core::CEventProvider m_valueEvents;
    Core::CEventProvider m_captureEvents;
    Core::CEventProvider m_releaseEvents;
    Math::CSweptValues m_history;
    CCurveInfo m_info;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
