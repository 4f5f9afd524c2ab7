#pragma once

// Peak envelope followers of meters: instant attack, an optional hold after every rise, then an
// exponential release. TMemPeakEnvelopeFollower also keeps the highest envelope seen since it was
// last cleared (a "maximum peak" reading).
//
// Threads: the audio thread that owns the meter. Process allocates nothing and takes no lock.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

// A float whose exponent field is 0 (zero or denormal) becomes 0, so that a decaying envelope
// never runs into the slow denormal range.
inline float FlushDenormal(float value)
{
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0x7F800000u) == 0 ? 0.0f : value;
}

template <class T>
class TPeakEnvelopeFollower
{
public:
  static constexpr int kMaxChannels = 2;

  TPeakEnvelopeFollower() = default;
  TPeakEnvelopeFollower(const TPeakEnvelopeFollower&) = default;
  TPeakEnvelopeFollower& operator=(const TPeakEnvelopeFollower&) = default;
  virtual ~TPeakEnvelopeFollower() = default;

  // The envelope stays put for hold samples after its last rise, then falls by 20 dB every
  // releaseSamples samples (truncated to whole samples for the tail length).
  void SetTimes(int holdSamples, T releaseSamples)
  {
    m_holdSamples = holdSamples;
    m_releaseSamples = static_cast<std::int32_t>(releaseSamples);
    m_releaseCoefficient =
        releaseSamples == T(0) ? T(0) : static_cast<T>(std::exp(-std::log(10.0) / static_cast<double>(releaseSamples)));
    m_attackCoefficient = T(0);
  }

  // input: one sample per channel.
  void Process(const T* input)
  {
    for (int i = 0; i < m_channelCount; ++i)
    {
      T x = std::fabs(input[i]);
      // A sample that is not a number reads as silence, an infinite one as the largest level,
      // so that one bad sample cannot leave the envelope undefined for good.
      if (!(x <= std::numeric_limits<T>::max()))
        x = x == x ? std::numeric_limits<T>::max() : T(0);
      T envelope = m_envelope[i];
      if (x > envelope)
      {
        m_holdCounters[i] = 0;
        envelope = (envelope - x) * m_attackCoefficient + x;
      }
      else if (m_holdCounters[i] < m_holdSamples)
      {
        ++m_holdCounters[i];
      }
      else
      {
        envelope = (envelope - x) * m_releaseCoefficient + x;
      }
      m_envelope[i] = FlushDenormal(envelope);
    }
  }

  // Envelopes and hold counters 0; times and coefficients stay.
  void Reset()
  {
    for (int i = 0; i < kMaxChannels; ++i)
    {
      m_holdCounters[i] = 0;
      m_envelope[i] = T(0);
    }
  }

  T GetEnvelope(int channel) const { return m_envelope[channel]; }
  int GetChannelCount() const { return m_channelCount; }
  int GetHoldSamples() const { return m_holdSamples; }
  int GetReleaseSamples() const { return m_releaseSamples; }
  T GetReleaseCoefficient() const { return m_releaseCoefficient; }
  T GetAttackCoefficient() const { return m_attackCoefficient; }

  // Samples to fall 70 dB after the hold.
  int GetTailLength() const
  {
    return m_holdSamples + static_cast<int>(70.0f * static_cast<float>(m_releaseSamples) * 0.05f);
  }

private:
  T m_releaseCoefficient = T(0);
  T m_attackCoefficient = T(0);
  std::int32_t m_holdSamples = 0;
  std::int32_t m_releaseSamples = 0;
  std::int32_t m_holdCounters[kMaxChannels] = {0, 0};
  T m_envelope[kMaxChannels] = {T(0), T(0)};
  std::int32_t m_channelCount = kMaxChannels;
};

template <class T>
class TMemPeakEnvelopeFollower : public TPeakEnvelopeFollower<T>
{
public:
  using TPeakEnvelopeFollower<T>::kMaxChannels;

  TMemPeakEnvelopeFollower() = default;
  TMemPeakEnvelopeFollower(const TMemPeakEnvelopeFollower&) = default;
  TMemPeakEnvelopeFollower& operator=(const TMemPeakEnvelopeFollower&) = default;
  ~TMemPeakEnvelopeFollower() override = default;

  // The memory takes the channel's envelope when that is higher.
  void UpdateMemory(int channel)
  {
    const T envelope = this->GetEnvelope(channel);
    if (envelope > m_memory[channel])
      m_memory[channel] = envelope;
  }

  T GetMemory(int channel) const { return m_memory[channel]; }
  void ClearMemory()
  {
    for (int i = 0; i < kMaxChannels; ++i)
      m_memory[i] = T(0);
  }

private:
  T m_memory[kMaxChannels] = {T(0), T(0)};
};

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
