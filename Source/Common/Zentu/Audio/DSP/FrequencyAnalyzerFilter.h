#pragma once

// CSpectrumAnalyzer: a filter that produces no audio. Each input channel feeds one FFT analyser;
// the filter publishes two curves per channel, in channel order: the smoothed level and its peak
// hold, in dB over frequency in Hz. Seven input parameters set the analysis (see the .cpp for
// their infos): frame size exponent, update rate, rise and fall times in ms, peak-hold decay in
// dB per second, minimum level in dB and automatic threshold in percent.
//
// Threads: block processing, SetParameters and UpdateOutputs on the audio thread, serialised by
// the caller; the display reads the curves and their dirty flags without a lock. No allocation
// on the block path while the frame size, overlap and bin count stay the same.
// Copies draw a phase offset of their own, so that instances transform in different blocks.

#include "Zentu/Audio/DSP/BaseCoreDSPFilter.h"
#include "Zentu/Audio/DSP/FFTAnalyzer.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Containers/PointersValueVector.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/Dirty.h"

#include <memory>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Filters {

class CSpectrumAnalyzer : public CBaseCoreDSPFilter
{
public:
  enum EParam
  {
    kFrameSize = 0,
    kUpdateRate,
    kRiseTime,
    kFallTime,
    kPeakDecay,
    kMinLevel,
    kAutoThreshold,
    kParamCount
  };

  // channels analysed channels (a negative count gives none), each with its level and peak
  // curves. Analysers have no frames until the first SetParameters after a sample rate is known.
  explicit CSpectrumAnalyzer(int channels = 2);
  // Copies settings, frames, power and tables; floor -200 and a random phase offset of its own.
  CSpectrumAnalyzer(const CSpectrumAnalyzer& other);
  CSpectrumAnalyzer& operator=(const CSpectrumAnalyzer&) = delete;
  ~CSpectrumAnalyzer() override;

  IFilter* Clone() const override { return new CSpectrumAnalyzer(*this); }
  const DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
  // Configures every analyser; nothing happens before a sample rate is set. Missing or
  // non-finite values take their parameter's default.
  void SetParameters(const IConstParamsValues& values) override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  int GetTailLength() const override;
  void ReleaseBuffers() override {}
  const IOutputCurves& GetOutputCurves() const override { return m_curves; }
  IDirtyFlags& GetOutputCurvesDirty() override { return m_curvesDirty; }

  int GetAnalyzerCount() const { return m_count; }
  const Algorithm::CFFTAnalyzer& GetAnalyzer(int index) const { return m_analyzers[index]; }

protected:
  // The analysers take a new rate with the next SetParameters.
  void OnSampleRateChanged(bool& resetParams) override;
  void Reset() override;
  void UpdateOutputData() override;
  void ProcessBlock(IAudioStreams* inputs, IAudioStreams* outputs, int sampleCount,
                    const IParamsVariations* variations) override;

private:
  using CDirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;

  void PointCurves();

  CProcessInfo m_processInfo;
  int m_count;
  std::unique_ptr<Algorithm::CFFTAnalyzer[]> m_analyzers;
  Containers::TPointersValueVector<const Math::IFunction> m_curves;
  CDirtyFlags m_curvesDirty;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Zentu
