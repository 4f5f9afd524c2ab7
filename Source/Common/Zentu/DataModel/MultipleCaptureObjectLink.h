#pragma once

// Many-to-many links: several targets follow several sources. A target may also be one of the
// sources: the link never writes back into the source whose change it is handling, does not
// start an update while one runs, and its capture and release loops do not re-enter.
//
// Threads and lifetime: one thread, no lock. Sources and targets are not owned and must
// outlive the link or be dropped first (Disconnect). A listener of a source or a target may
// disconnect, pause or disable the link during an update; it must not destroy it there.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Enable.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/LinkInterfaces.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

namespace Zentu {
namespace DataModel {

template <class Source, class Target>
class TMultipleCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
  using SourceType = Source;
  using TargetType = Target;
  // The rank of ends added without one: after every other.
  static constexpr int kLast = std::numeric_limits<int>::max();

  TMultipleCaptureObjectLink() = default;

  // Releases held targets, clears the enabled state (notifying a change) and stops listening.
  ~TMultipleCaptureObjectLink() override
  {
    if (m_targetsHeld)
      ReleaseTargets(nullptr);
    if (m_enabled)
    {
      m_enabled = false;
      m_enableEvents.Notify();
    }
    m_sources.clear();
  }

  TMultipleCaptureObjectLink(TMultipleCaptureObjectLink const&) = delete;
  TMultipleCaptureObjectLink& operator=(TMultipleCaptureObjectLink const&) = delete;

  // Null is ignored. An enabled link updates its targets from the new source at once unless
  // trigger on modify is set.
  void AddSource(Source* source) { AddSourceAt(source, kLast); }

  // Null is ignored. An enabled link writes the new target at once unless trigger on modify
  // is set.
  void AddTarget(Target* target) { AddTargetAt(target, kLast); }

  // As AddSource and AddTarget, in the place that rank gives among the ends added with a rank
  // (their written order), so that an end that left and comes back is where it was.
  void AddSourceAt(Source* source, int rank)
  {
    if (source == nullptr)
      return;
    // Ends come in rank order at linking time: the place is searched from the end.
    auto place = m_sources.end();
    while (place != m_sources.begin() && (*(place - 1))->GetRank() > rank)
      --place;
    m_sources.insert(place, std::make_unique<CSourceEntry>(*this, *source, rank));
    OnSourceAdded();
    if (m_enabled && !m_triggerOnModify)
      OnSourceValueChanged(source);
  }

  void AddTargetAt(Target* target, int rank)
  {
    if (target == nullptr)
      return;
    std::size_t place = m_targets.size();
    while (place > 0 && m_targetRanks[place - 1] > rank)
      --place;
    m_targets.insert(m_targets.begin() + static_cast<std::ptrdiff_t>(place), target);
    m_targetRanks.insert(m_targetRanks.begin() + static_cast<std::ptrdiff_t>(place), rank);
    if (m_enabled && !m_triggerOnModify)
      OnSourceValueChanged(nullptr);
  }

  // Drops the end added with that object and rank (an object about to be deleted): the link
  // stops listening to the source; a target the link holds is released first. Nothing is
  // recomputed.
  void RemoveSource(Source* source, int rank)
  {
    for (auto entry = m_sources.begin(); entry != m_sources.end(); ++entry)
      if (&(*entry)->GetSource() == source && (*entry)->GetRank() == rank)
      {
        m_sources.erase(entry);
        return;
      }
  }

  void RemoveTarget(Target* target, int rank)
  {
    for (std::size_t i = 0; i < m_targets.size(); ++i)
      if (m_targets[i] == target && m_targetRanks[i] == rank)
      {
        if (m_targetsHeld && target->IsCaptured())
          target->Release();
        m_targets.erase(m_targets.begin() + static_cast<std::ptrdiff_t>(i));
        m_targetRanks.erase(m_targetRanks.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }

  // Runs Update once with the given source (may be null), unless the link is paused, disabled
  // or already updating.
  void Refresh(Source* source) { OnSourceValueChanged(source); }

  int GetSourceCount() const { return static_cast<int>(m_sources.size()); }
  Source* GetSource(int index) const { return &m_sources[static_cast<std::size_t>(index)]->GetSource(); }
  int GetTargetCount() const { return static_cast<int>(m_targets.size()); }
  Target* GetTarget(int index) const { return m_targets[static_cast<std::size_t>(index)]; }

  void SetTriggerOnModify(bool triggerOnModify) { m_triggerOnModify = triggerOnModify; }
  bool IsTriggerOnModify() const { return m_triggerOnModify; }

  // Drops every target (releasing them when the link holds them) and every source.
  void Disconnect() override
  {
    if (m_targetsHeld)
      ReleaseTargets(nullptr);
    m_targets.clear();
    m_targetRanks.clear();
    m_sources.clear();
    OnSourcesCleared();
  }

  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  void Enable(bool enabled) override { SetEnabled(enabled); }
  // Enabling captures the targets when a source is in a gesture and updates them.
  void SetEnabled(bool enabled)
  {
    if (enabled == m_enabled)
      return;
    if (!enabled)
    {
      if (m_targetsHeld)
        ReleaseTargets(nullptr);
      m_enabled = false;
    }
    else
    {
      m_enabled = true;
      for (auto const& entry : m_sources)
      {
        if (entry->GetSource().IsCaptured())
        {
          OnSourceCaptured(nullptr);
          break;
        }
      }
      if (!m_triggerOnModify && !m_paused)
        RunUpdate(nullptr);
    }
    m_enableEvents.Notify();
  }

  // Resuming an enabled link disables and enables it (the enable events see both).
  void SetPaused(bool paused) override
  {
    if (paused == m_paused)
      return;
    m_paused = paused;
    if (!paused && m_enabled)
    {
      SetEnabled(false);
      SetEnabled(true);
    }
  }
  bool IsPaused() const { return m_paused; }
  bool AreTargetsHeld() const { return m_targetsHeld; }

  // Writes the targets; source is the source whose change caused it, or null.
  virtual void Update(Source* source) = 0;

protected:
  virtual void OnSourceAdded() {}
  virtual void OnSourcesCleared() {}

  // Runs Update unless one is already running.
  void RunUpdate(Source* source)
  {
    if (m_updating)
      return;
    m_updating = true;
    Update(source);
    m_updating = false;
  }

  // True when the target is the given source seen through its writable face.
  static bool IsSameObject(Target* target, Source const* source)
  {
    return source != nullptr && static_cast<Source const*>(target) == source;
  }

  // Handlers of a source's three events; source is the one that fired. A paused or disabled
  // link ignores them. The guards stop the echo of a target that is also a source: what the
  // link provokes there comes back while the first pass runs and is dropped.
  void OnSourceValueChanged(Source* source)
  {
    if (!m_paused && m_enabled)
      RunUpdate(source);
  }

  void OnSourceCaptured(Source* source)
  {
    if (m_paused || !m_enabled)
      return;
    m_targetsHeld = true;
    if (m_capturing)
      return;
    m_capturing = true;
    for (std::size_t i = 0; i < m_targets.size(); ++i)
    {
      Target* target = m_targets[i];
      if (!IsSameObject(target, source) && !target->IsCaptured())
        target->Capture();
    }
    m_capturing = false;
  }

  void OnSourceReleased(Source* source)
  {
    if (m_paused || !m_enabled)
      return;
    ReleaseTargets(source);
  }

private:
  void ReleaseTargets(Source* source)
  {
    m_targetsHeld = false;
    if (m_releasing)
      return;
    m_releasing = true;
    for (std::size_t i = 0; i < m_targets.size(); ++i)
    {
      Target* target = m_targets[i];
      if (!IsSameObject(target, source) && target->IsCaptured())
        target->Release();
    }
    m_releasing = false;
  }

  // One source with its three listeners, which call the link with that source.
  class CSourceEntry
  {
  public:
    CSourceEntry(TMultipleCaptureObjectLink& link, Source& source, int rank)
      : m_source(source),
        m_rank(rank),
        m_capture(Command(link, &TMultipleCaptureObjectLink::OnSourceCaptured), &source),
        m_release(Command(link, &TMultipleCaptureObjectLink::OnSourceReleased), &source),
        m_value(Command(link, &TMultipleCaptureObjectLink::OnSourceValueChanged), &source)
    {
      m_source.GetCaptureEvents().AddListener(&m_capture);
      m_source.GetReleaseEvents().AddListener(&m_release);
      m_source.GetValueChangedEvents().AddListener(&m_value);
    }
    ~CSourceEntry()
    {
      m_source.GetCaptureEvents().RemoveListener(&m_capture);
      m_source.GetReleaseEvents().RemoveListener(&m_release);
      m_source.GetValueChangedEvents().RemoveListener(&m_value);
    }
    CSourceEntry(CSourceEntry const&) = delete;
    CSourceEntry& operator=(CSourceEntry const&) = delete;

    Source& GetSource() const { return m_source; }
    int GetRank() const { return m_rank; }

  private:
    using CArgCommand = Core::TArgCommand<TMultipleCaptureObjectLink, Source*>;
    using CListener = Core::TArgCommandWrapper<CArgCommand>;

    static CArgCommand Command(TMultipleCaptureObjectLink& link, void (TMultipleCaptureObjectLink::*member)(Source*))
    {
      return CArgCommand(&link, member);
    }

    Source& m_source;
    int m_rank;
    CListener m_capture;
    CListener m_release;
    CListener m_value;
  };

  std::vector<std::unique_ptr<CSourceEntry>> m_sources;
  std::vector<Target*> m_targets;
  std::vector<int> m_targetRanks; // parallel to m_targets
  bool m_enabled = false;
  bool m_paused = false;
  bool m_triggerOnModify = false;
  bool m_updating = false;
  bool m_capturing = false;
  bool m_releasing = false;
  Core::CEventProvider m_enableEvents;
  bool m_targetsHeld = false;
};

} // namespace DataModel
} // namespace Zentu
