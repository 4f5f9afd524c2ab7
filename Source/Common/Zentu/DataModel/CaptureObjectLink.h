#pragma once

// One-to-one links: a target capture object follows a source. Source is a read-only capture
// object type (TIConstCaptureObject), Target a writable one (TICaptureObject).
//
// Threads and lifetime: a link, its source and its target live on one thread and take no lock.
// Neither end is owned; both must outlive the link or be detached first (SetSource(nullptr),
// SetTarget(nullptr) or Disconnect). Loops between links end because an event provider skips
// a listener that is still running and parameters and texts notify only real changes.
// Re-entrancy: a listener of either end may disconnect, pause or disable the link while the
// link is notifying or writing; it must not destroy the link there.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Enable.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/LinkInterfaces.h"

namespace Zentu {
namespace DataModel {

template <class Source, class Target>
class TBaseCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
  using SourceType = Source;
  using TargetType = Target;

  // Listens to the source at once; the link stays disabled until its owner enables it.
  explicit TBaseCaptureObjectLink(Source* source = nullptr)
    : m_valueListener(this, &TBaseCaptureObjectLink::OnSourceValueChanged),
      m_captureListener(this, &TBaseCaptureObjectLink::OnSourceCaptured),
      m_releaseListener(this, &TBaseCaptureObjectLink::OnSourceReleased)
  {
    SetSource(source);
    m_target = nullptr;
    TBaseCaptureObjectLink::OnTargetChanged();
  }

  // Disabling releases a target the link holds captured.
  ~TBaseCaptureObjectLink() override
  {
    SetSource(nullptr);
    m_enabled = false;
  }

  TBaseCaptureObjectLink(TBaseCaptureObjectLink const&) = delete;
  TBaseCaptureObjectLink& operator=(TBaseCaptureObjectLink const&) = delete;

  // Moves the listeners to the new source (null detaches); an enabled link is disabled for the
  // move and enabled again, so the target catches up with the new source.
  void SetSource(Source* source)
  {
    bool const enabled = m_enabled;
    SetEnabled(false);
    if (m_source != nullptr)
    {
      m_source->GetValueChangedEvents().RemoveListener(&m_valueListener);
      m_source->GetCaptureEvents().RemoveListener(&m_captureListener);
      m_source->GetReleaseEvents().RemoveListener(&m_releaseListener);
    }
    m_source = source;
    if (m_source != nullptr)
    {
      m_source->GetValueChangedEvents().AddListener(&m_valueListener);
      m_source->GetCaptureEvents().AddListener(&m_captureListener);
      m_source->GetReleaseEvents().AddListener(&m_releaseListener);
    }
    OnSourceChanged();
    SetEnabled(enabled);
  }

  // A new target catches up with the source at once unless trigger on modify is set. A target
  // that the link holds captured is released before it is replaced (or dropped).
  void SetTarget(Target* target)
  {
    if (m_targetHeld && m_target != nullptr && m_target != target)
    {
      m_targetHeld = false;
      m_target->Release();
    }
    m_target = target;
    OnTargetChanged();
    if (!m_triggerOnModify && m_target != nullptr)
      OnSourceValueChanged();
  }

  Source* GetSource() const { return m_source; }
  Target* GetTarget() const { return m_target; }

  // When set, the target is written only when the source is modified: no catch-up on
  // connecting, enabling or resuming.
  void SetTriggerOnModify(bool triggerOnModify) { m_triggerOnModify = triggerOnModify; }
  bool IsTriggerOnModify() const { return m_triggerOnModify; }

  // Detaches both ends; a target held captured is released first.
  void Disconnect() override
  {
    SetTarget(nullptr);
    SetSource(nullptr);
  }

  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  void Enable(bool enabled) override { SetEnabled(enabled); }
  // Notifies the enable events after a change.
  void SetEnabled(bool enabled)
  {
    if (enabled == m_enabled)
      return;
    ApplyEnabled(enabled);
    m_enableEvents.Notify();
  }

  // Resuming an enabled link releases and recaptures the target as needed and lets it catch
  // up with the source; the enable events are not notified.
  void SetPaused(bool paused) override
  {
    if (paused == m_paused)
      return;
    m_paused = paused;
    if (paused || !m_enabled || m_source == nullptr)
      return;
    DisableStep();
    EnableStep();
  }
  bool IsPaused() const { return m_paused; }
  // The link captured its target and owes it a release.
  bool IsTargetHeld() const { return m_targetHeld; }

  // Computes and writes the target's value; ends that are missing make it do nothing.
  virtual void Update() = 0;

protected:
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnSourceChanged() {}
  virtual void OnTargetChanged() {}

  virtual void OnSourceCaptured()
  {
    if (!m_enabled || m_paused || m_target == nullptr)
      return;
    m_targetHeld = true;
    m_target->Capture();
  }
  virtual void OnSourceValueChanged()
  {
    if (m_enabled && !m_paused)
      Update();
  }
  virtual void OnSourceReleased()
  {
    if (!m_enabled || m_paused || m_target == nullptr)
      return;
    m_targetHeld = false;
    m_target->Release();
  }

  void SetTargetHeld(bool held) { m_targetHeld = held; }

private:
  void ApplyEnabled(bool enabled)
  {
    if (m_source == nullptr)
      m_enabled = enabled;
    else if (enabled)
      EnableStep();
    else
      DisableStep();
  }

  void DisableStep()
  {
    if (m_targetHeld)
    {
      // A paused link still owes its target the release.
      bool const paused = m_paused;
      m_paused = false;
      OnSourceReleased();
      m_paused = paused;
    }
    m_enabled = false;
    OnDisable();
  }

  void EnableStep()
  {
    m_enabled = true;
    if (m_source->IsCaptured())
      OnSourceCaptured();
    OnEnable();
    if (!m_triggerOnModify)
      OnSourceValueChanged();
  }

  Source* m_source = nullptr;
  Target* m_target = nullptr;
  bool m_triggerOnModify = false;
  bool m_targetHeld = false;
  Core::TCommand<TBaseCaptureObjectLink> m_valueListener;
  Core::TCommand<TBaseCaptureObjectLink> m_captureListener;
  Core::TCommand<TBaseCaptureObjectLink> m_releaseListener;
  bool m_enabled = false;
  bool m_paused = false;
  Core::CEventProvider m_enableEvents;
};

// Copies the source's value to the target unchanged.
template <class Source, class Target>
class TCaptureObjectLink : public TBaseCaptureObjectLink<Source, Target>
{
public:
  explicit TCaptureObjectLink(Source* source = nullptr) : TBaseCaptureObjectLink<Source, Target>(source) {}

  void Update() override
  {
    Source* source = this->GetSource();
    Target* target = this->GetTarget();
    if (source != nullptr && target != nullptr)
      target->SetValue(source->GetValue());
  }
};

} // namespace DataModel
} // namespace Zentu
