#pragma once

// TFFTAnalyzer: one channel of audio turned into a smoothed, displayable power spectrum. The
// signal is cut into overlapping Hann-windowed frames; every full frame is transformed and the
// power of each bin approaches the new value with separate rise and fall coefficients. On an
// output update the power is converted to dB into three tables over frequency in Hz: the level,
// a decaying peak hold and a running average, each an IFunction a curve can draw.
//
// Threads: Configure, Reset and AddSample on the audio thread; UpdateOutput where the owner
// updates its outputs. The display reads the tables without a lock and may see one half
// rewritten. AddSample allocates nothing; Configure allocates only when the frame size, the
// overlap or the bin count changes. The analyser owns everything it holds; a copy is deep.

#include "Zentu/Audio/DSP/RealFFT.h"
#include "Zentu/Core/DynamicVector.h"
#include "Zentu/Math/LUTFunction.h"

#include <cstdint>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

// S: sample type, V: value type (power and settings), T: table function type (with GetTable()).
template <class S, class V, class T>
class TFFTAnalyzer
{
public:
  // One overlapping frame.
  struct CFFTLocalData
  {
    Core::TDynamicVector<double> buffer; // the windowed samples of the frame being filled
    std::int32_t position = 0;           // next write index; negative: samples still to skip
  };

  TFFTAnalyzer() = default;
  TFFTAnalyzer(const TFFTAnalyzer&) = default;
  TFFTAnalyzer& operator=(const TFFTAnalyzer&) = default;
  ~TFFTAnalyzer() = default;

  // Applies new settings: rise and fall times in samples (time for 10 dB over two), frames per
  // transform length (0 counts as 1), sample rate (nothing happens unless it is above 0) and
  // frame length (a power of two; below 2 counts as 2). A new frame length resets the history.
  void Configure(V riseSamples, V fallSamples, int overlap, double sampleRate, int fftSize);
  // Drops the signal history (power and frame positions); the tables keep their values.
  void Reset();
  void AddSample(S x);
  // Brings the tables up to date when there is new data; returns whether it did.
  bool UpdateOutput();
  // Samples for the display to fall to the floor once the input has stopped.
  int ComputeTailLength() const;

  // Settings the owner sets directly (no side effect; set the dirty flag to refresh).
  bool GetAllowShrink() const { return m_allowShrink; }
  void SetAllowShrink(bool allow) { m_allowShrink = allow; }
  V GetPhaseOffset() const { return m_phaseOffset; }
  void SetPhaseOffset(V offset) { m_phaseOffset = offset; }
  V GetFloor() const { return m_floor; }
  void SetFloor(V floor) { m_floor = floor; }
  V GetMinLevel() const { return m_minLevel; }
  void SetMinLevel(V level) { m_minLevel = level; }
  V GetAutoRatio() const { return m_autoRatio; }
  void SetAutoRatio(V ratio) { m_autoRatio = ratio; }
  V GetPeakDecay() const { return m_peakDecay; }
  void SetPeakDecay(V decay) { m_peakDecay = decay; }
  V GetSlope() const { return m_slope; }
  void SetSlope(V slope) { m_slope = slope; }
  V GetGain() const { return m_gain; }
  void SetGain(V gain) { m_gain = gain; }
  bool IsUsingMinLevel() const { return m_useMinLevel; }
  void SetUseMinLevel(bool use) { m_useMinLevel = use; }
  bool IsUsingAutoThreshold() const { return m_useAutoThreshold; }
  void SetUseAutoThreshold(bool use) { m_useAutoThreshold = use; }
  bool IsDirty() const { return m_dirty; }
  void SetDirty(bool dirty) { m_dirty = dirty; }

  // The outputs: level, peak hold and average in dB over frequency in Hz.
  const T& GetLevelTable() const { return m_levelTable; }
  const T& GetPeakTable() const { return m_peakTable; }
  const T& GetAverageTable() const { return m_averageTable; }

  // State, for the owner and tests.
  int GetFFTSize() const { return m_fftSize; }
  int GetFrameCount() const { return m_frames.GetSize(); }
  int GetFramePosition(int frame) const { return m_frames[frame].position; }
  int GetBinCount() const { return m_levelTable.GetTable().GetCount(); }
  V GetPower(int bin) const { return m_power[bin]; }
  V GetRiseCoefficient() const { return m_riseCoefficient; }
  V GetFallCoefficient() const { return m_fallCoefficient; }
  int GetAverageCount() const { return m_averageCount; }

private:
  void RestartFrames();
  void TransformFrame(CFFTLocalData& frame);
  static V Coefficient(int fftSize, int overlap, V samples);

  bool m_allowShrink = true;
  V m_phaseOffset = 0;
  Core::TDynamicVector<V> m_power;
  T m_levelTable;
  T m_peakTable;
  T m_averageTable;
  std::int32_t m_averageCount = 0;
  V m_riseCoefficient = 0;
  V m_fallCoefficient = 0;
  V m_fallTime = 0;
  std::int32_t m_fftSize = 0;
  V m_floor = -200;
  V m_minLevel = 0;
  V m_autoRatio = 0;
  V m_peakDecay = 0;
  V m_slope = 0;
  V m_gain = 1;
  bool m_useMinLevel = false;
  bool m_useAutoThreshold = false;
  bool m_dirty = false;
  std::int32_t m_samplesSinceUpdate = 0;
  Core::TDynamicVector<CFFTLocalData> m_frames;
  TFFT<double> m_fft;
  Core::TDynamicVector<double> m_window;
  double m_windowNorm = 0.0;
};

using CFFTAnalyzer = TFFTAnalyzer<float, float, Math::CSplineLUTFunction>;

extern template class TFFTAnalyzer<float, float, Math::CSplineLUTFunction>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
