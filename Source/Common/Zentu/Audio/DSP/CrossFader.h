#pragma once

// The mute fade of one band of a multiband filter: a 10 ms fade of the band's output towards
// silence and back, reversed from where it is when the state changes mid-fade.
//
// Threads: the owning filter's audio thread. Process allocates nothing.

#include "Zentu/Audio/DSP/AudioStreams.h"

namespace Zentu {
namespace Audio {
namespace DSP {

class CCrossFader
{
public:
  CCrossFader() = default;
  CCrossFader(const CCrossFader&) = default;
  CCrossFader& operator=(const CCrossFader&) = default;
  virtual ~CCrossFader() = default;

  // Ends any fade: position 1 when muted, 0 otherwise; step 1 / (rate x 0.01), 0 when the rate
  // is not positive, moving towards the current state.
  void SetSampleRate(double rate);
  // A change reverses the step and starts a fade.
  void SetMuted(bool muted);

  // Fades, silences or leaves the first channelCount streams of the band output.
  void Process(IAudioStreams& band, int channelCount, int sampleCount);

  bool IsMuted() const { return m_muted; }
  bool IsFading() const { return m_fading; }
  // 0: the band is heard; 1: it is silent.
  float GetPosition() const { return m_position; }
  float GetStep() const { return m_step; }
  double GetSampleRate() const { return m_sampleRate; }

private:
  double m_sampleRate = 0.0;
  bool m_fading = false;
  float m_position = 0.0f;
  float m_step = 0.0f;
  bool m_muted = false;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
