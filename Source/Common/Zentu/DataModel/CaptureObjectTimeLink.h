#pragma once

// An animated one-to-one link: each change of the source starts a motion of the target that a
// timer steps until it ends. The concrete link says what a motion is (StartAnimation) and how
// a step at a position in [0, 1] writes the target (StepAnimation).
//
// Threads and lifetime: the timer provider must deliver its ticks on the link's thread and
// outlive the link. The tick runs for the link's whole life; ticks outside a motion return at
// once. Disabling or pausing does not stop a motion in progress.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/RefreshTime.h"
#include "Zentu/DataModel/CaptureObjectLink.h"
#include "Zentu/System/PreciseCPUWatch.h"
#include "Zentu/System/TimerProvider.h"

namespace Zentu {
namespace DataModel {

template <class Source, class Target>
class TCaptureObjectTimeLink : public TBaseCaptureObjectLink<Source, Target>, public virtual Core::IRefreshTime
{
  using Base = TBaseCaptureObjectLink<Source, Target>;

public:
  // Registers the tick at 50 ms. Without a timer provider every motion jumps to its end.
  explicit TCaptureObjectTimeLink(System::ITimerProvider* timers)
    : Base(nullptr), m_timers(timers), m_tick(this, &TCaptureObjectTimeLink::OnTimer)
  {
    SetRefreshTime(50);
  }

  ~TCaptureObjectTimeLink() override
  {
    if (m_timers != nullptr)
    {
      Core::ICommand* tick = &m_tick;
      m_timers->RemoveTimer(tick, false);
    }
  }

  // Periods below 1 ms are raised to 1 ms (0 would make the timer due on every loop pass).
  void SetRefreshTime(int ms) override
  {
    if (ms < 1)
      ms = 1;
    if (ms == m_refreshTime)
      return;
    m_refreshTime = ms;
    if (m_timers == nullptr)
      return;
    Core::ICommand* tick = &m_tick;
    m_timers->RemoveTimer(tick, false);
    m_timers->AddTimer(m_refreshTime, &m_tick);
  }
  int GetRefreshTime() const override { return m_refreshTime; }

  // Length of a motion in milliseconds; 0 or less moves at once.
  virtual void SetDuration(int ms)
  {
    double const duration = ms;
    if (duration != m_duration)
      m_duration = duration;
  }
  double GetDuration() const { return m_duration; }

  bool IsAnimating() const { return m_animating; }
  // True while StepAnimation writes the target, so an owner listening to the target can tell
  // the link's own writes from others.
  bool IsStepping() const { return m_stepping; }
  bool IsReleasePending() const { return m_releasePending; }

  // Starts a motion towards the source's value.
  void Update() override
  {
    m_watch.Start();
    m_animating = StartAnimation();
    if (!m_animating)
    {
      EndAnimation();
      return;
    }
    if (m_duration > 0.0 && m_timers != nullptr)
      return;
    OnTimer();
  }

protected:
  // Prepares a motion; false when there is nothing to move.
  virtual bool StartAnimation() = 0;
  // Writes the target at position t in [0, 1]; false ends the motion.
  virtual bool StepAnimation(double t) = 0;

  // Milliseconds since the motion started.
  virtual double GetElapsedMilliseconds() const
  {
    std::int64_t const frequency = m_watch.GetFrequency();
    if (frequency <= 0)
      return m_duration;
    return static_cast<double>(m_watch.GetElapsedTicks()) * 1000.0 / static_cast<double>(frequency);
  }

  void OnSourceCaptured() override
  {
    Base::OnSourceCaptured();
    m_releasePending = false;
  }

  // The target stays captured until the running motion ends; with no motion running it is
  // released at once.
  void OnSourceReleased() override
  {
    if (!this->IsEnabled() || this->IsPaused() || !this->IsTargetHeld())
      return;
    m_releasePending = true;
    if (!m_animating)
      EndAnimation();
  }

private:
  void OnTimer()
  {
    if (!m_animating)
      return;
    double t = 1.0;
    if (m_duration > 0.0 && m_timers != nullptr)
      t = GetElapsedMilliseconds() / m_duration;
    if (!(t < 1.0))
      t = 1.0;
    if (!(t > 0.0))
      t = 0.0;
    m_stepping = true;
    bool const goOn = StepAnimation(t);
    m_stepping = false;
    if (t != 1.0 && goOn)
      return;
    EndAnimation();
  }

  void EndAnimation()
  {
    m_animating = false;
    Target* target = this->GetTarget();
    if (!m_releasePending || target == nullptr)
      return;
    m_releasePending = false;
    // A target connected since the gesture began was never captured by this link.
    if (this->IsTargetHeld())
    {
      this->SetTargetHeld(false);
      target->Release();
    }
  }

  System::CPreciseCPUWatch m_watch;
  bool m_animating = false;
  bool m_stepping = false;
  bool m_releasePending = false;
  System::ITimerProvider* m_timers;
  double m_duration = 250.0;
  int m_refreshTime = 0;
  Core::TCommand<TCaptureObjectTimeLink> m_tick;
};

} // namespace DataModel
} // namespace Zentu
