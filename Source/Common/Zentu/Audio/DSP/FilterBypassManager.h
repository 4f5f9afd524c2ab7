#pragma once

// The plug-in's "Bypass" switch without clicks. The manager sits between the block loop and a
// filter: when the switch changes it cross-fades between the filter's output and the dry input
// (10 ms with the step the caller sets); while bypassed it passes the input through and still
// runs the filter on silence, so that the filter's state and paced output data stay alive.
//
// Threads: audio thread only; the caller applies the switch before each block. No allocation
// once the work buffers have reached the largest block and channel count.

#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/Filter.h"
#include "Zentu/Core/Holder.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"

namespace Zentu {
namespace Audio {
namespace DSP {

// Work buffers: one stream per filter output.
using CWorkStreams = CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream>;

class CFilterBypassManagerBase
{
public:
  // work: the buffers the filter writes into while fading or bypassed; must outlive the manager.
  explicit CFilterBypassManagerBase(CWorkStreams* work) : m_work(work) {}
  // Copies the state; the buffers are the given ones.
  CFilterBypassManagerBase(const CFilterBypassManagerBase& other, CWorkStreams* work);
  CFilterBypassManagerBase(const CFilterBypassManagerBase&) = delete;
  CFilterBypassManagerBase& operator=(const CFilterBypassManagerBase&) = delete;
  virtual ~CFilterBypassManagerBase() = default;

  // Starts a fade (or reverses the running one from where it is) when the state changes.
  // Inline, as Process: the caller applies the switch before every block.
  void SetBypass(bool bypass)
  {
    if (bypass == m_active)
      Switch();
  }
  // Ends any fade: gain 1 when in circuit, 0 when bypassed. The caller then sets the step.
  void SetSampleRate(double rate);
  // step = 1 / (ms * rate * 0.001), negated while bypassed; 0 when either is not above 0.
  void SetFadeTime(float milliseconds);
  // The caller's own step (positive); stored with the sign of the current state.
  void SetStep(float step) { m_step = m_active ? step : -step; }

  void Process(const CProcessData& data, IFilter& filter)
  {
    if (!m_fading && m_active)
      filter.Process(data);
    else
      ProcessAside(data, filter);
  }
  // The input is silent; returns what the filter's ProcessSilence returned.
  bool ProcessSilence(const CProcessData& data, IFilter& filter);
  // Work buffers for blocks of up to maxSampleCount samples of the filter, made before the first
  // fade so that no block allocates; may throw std::bad_alloc.
  void ReserveWork(const IFilter& filter, int maxSampleCount) { ResizeWork(filter, maxSampleCount); }

  // out = (wet - dry) * g + dry for the first min(counts) channels, g moving by step per sample
  // and clamped to [0, 1]; every channel starts from gain. Returns true while the fade runs.
  static bool CrossFade(const IConstAudioStreams& dry, const IConstAudioStreams& wet, IAudioStreams& out,
                        int sampleCount, float& gain, float step);

  bool IsActive() const { return m_active; }
  bool IsFading() const { return m_fading; }
  float GetGain() const { return m_gain; }
  float GetStep() const { return m_step; }
  double GetSampleRate() const { return m_sampleRate; }

private:
  void Switch();
  // Process while fading or bypassed.
  void ProcessAside(const CProcessData& data, IFilter& filter);
  void ResizeWork(const IFilter& filter, int sampleCount);

  CWorkStreams* m_work;
  double m_sampleRate = 0.0;
  bool m_fading = false;
  float m_gain = 0.0f;
  float m_step = 0.0f;
  bool m_active = true;
};

// The manager with its own work buffers. One per plug-in instance, owned by the plug-in core.
class CFilterBypassManager : private Core::THolder<CWorkStreams>, public CFilterBypassManagerBase
{
public:
  CFilterBypassManager() : CFilterBypassManagerBase(&m_held) {}
  CFilterBypassManager(const CFilterBypassManager& other)
    : Core::THolder<CWorkStreams>(), CFilterBypassManagerBase(other, &m_held)
  {
  }
  CFilterBypassManager& operator=(const CFilterBypassManager&) = delete;
  ~CFilterBypassManager() override = default;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
