#pragma once
// A writable parameter in front of another one, the animated parameter: a value written here
// is reached by the animated parameter over a duration, stepped by a refresh timer. Reading
// gives the value the animation heads for; gestures here become gestures on the animated
// parameter; changes made to it by others are followed.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/Enable.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/RefreshTime.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/LinkInterfaces.h"
#include "Zentu/DataModel/Objects/CaptureParamTimeLink.h"
#include "Zentu/DataModel/Objects/LinkEndTypes.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/System/TimerProvider.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Single-threaded: the timer provider must tick on the thread that uses the animation, and
// outlive it. Owns nothing of the animated parameter.
class CCaptureParamAnimation : public virtual ICaptureParam,
                               public virtual Core::TIConnect<ICaptureParam>,
                               public virtual Core::IEnable,
                               public virtual IDisconnectAndPause,
                               public virtual Core::IRefreshTime
{
public:
  explicit CCaptureParamAnimation(System::ITimerProvider* timerProvider);
  ~CCaptureParamAnimation() override;
  CCaptureParamAnimation(CCaptureParamAnimation const&) = delete;
  CCaptureParamAnimation& operator=(CCaptureParamAnimation const&) = delete;

  // The value the animated parameter heads for.
  float GetValue() const override { return m_value; }
  // Stores the value within the info's range and starts a move of the animated parameter
  // from where it is. A NaN is ignored. Compares before clamping, so writing the same
  // out-of-range value again notifies again.
  void SetValue(float value) override;

  IConstParamInfo const& GetInfo() const override { return m_info; }
  CParamInfo& GetInfo() override { return m_info; }
  Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvents; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  bool IsCaptured() const override { return m_captured; }
  void Capture() override;
  void Release() override;

  // Animates target from now on: takes its info and rests at its value.
  void Connect(ICaptureParam& target) override;
  void Disconnect() override;

  // Off: moves happen in one step. Notifies the enable events on a change.
  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  void Enable(bool enabled) override;
  void SetEnabled(bool enabled) { Enable(enabled); }

  // The duration of a move while enabled, in milliseconds (250 at first). Storing it does not
  // apply it: ApplyDuration or the next Enable(true) does.
  void SetDuration(int ms) { m_duration = ms; }
  int GetDuration() const { return m_duration; }
  void ApplyDuration();

  void SetPaused(bool paused) override;
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() const override;

protected:
  // The milliseconds since the current move started, as measured by the link's clock.
  virtual double GetMoveElapsedMilliseconds(double measured) const { return measured; }

private:
  // The time link, with its clock read through the animation.
  class CMoveLink : public CCaptureParamTimeLink
  {
  public:
    CMoveLink(CCaptureParamAnimation& owner, System::ITimerProvider* timerProvider);

  protected:
    double GetElapsedMilliseconds() const override;

  private:
    CCaptureParamAnimation& m_owner;
  };

  void OnTargetValueChanged();
  void OnTargetInfoChanged();

  float m_value = 0.0f;
  bool m_captured = false;
  bool m_enabled = true;
  int m_duration = 250;
  Core::CEventProvider m_valueEvents;
  Core::CEventProvider m_captureEvents;
  Core::CEventProvider m_releaseEvents;
  Core::CEventProvider m_enableEvents;
  CMoveLink m_timeLink;
  CParamInfo m_info;
  Core::TCommand<CCaptureParamAnimation> m_targetValueCommand;
  Core::TCommand<CCaptureParamAnimation> m_targetInfoCommand;
  bool m_setting = false;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
