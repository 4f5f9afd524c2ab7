/*
 * Turns a stream of samples into smoothed bin powers and, on request, into dB tables. Configure
 * sizes the frames, window, powers and tables together and has to run before samples have any
 * effect. AddSample feeds all staggered frames, and each one that fills goes through
 * TransformFrame into the shared power array. UpdateOutput later reads those powers, with the
 * dirty flag telling it whether anything changed since the last call.
 */
#include "Zentu/Audio/DSP/FFTAnalyzer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

// -ln 10 as a constant: a function-local static would take a guard lock on the audio thread.
constexpr double kMinusLn10 = -2.302585092994045684;
constexpr double kTwoPi = 6.283185307179586;
// Displayed bins reach this frequency.
constexpr double kTopFrequency = 22000.0;

// Powers decaying towards zero would otherwise linger in the subnormal range, where arithmetic can
// be very slow.
template <class V>
V FlushSubnormal(V value)
{
  return std::fpclassify(value) == FP_SUBNORMAL ? V(0) : value;
}

template <class Table, class V>
void FillTable(Table& table, V value)
{
  auto& storage = table.GetTable();
  V* data = storage.GetData();
  for (int k = 0; k < storage.GetStorageSize(); ++k)
    data[k] = value;
}

// The negated test also sends NaN to INT_MAX. Only the top is bounded, so the caller must not pass
// large negative values.
int ClampToInt(double value)
{
  if (!(value < static_cast<double>(INT_MAX)))
    return INT_MAX;
  return static_cast<int>(value);
}

} // namespace

template <class S, class V, class T>
V TFFTAnalyzer<S, V, T>::Coefficient(int fftSize, int overlap, V samples)
{
  // Per completed frame the power moves by this factor: 10 dB in samples / 2.
  if (!(samples > 0))
    return 0;
  // A frame completes every fftSize / overlap samples. With size 2048, overlap 4 and 4096 samples
  // the factor is exp(-2.3026 x 2048 / 8192) = 0.562, and the four frames completed in 2048
  // samples multiply to 0.1, which is 10 dB.
  const double frames = static_cast<double>(static_cast<float>(overlap) * samples * 0.5f);
  return static_cast<V>(std::exp(static_cast<double>(static_cast<float>(fftSize)) * kMinusLn10 / frames));
}

template <class S, class V, class T>
void TFFTAnalyzer<S, V, T>::Configure(V riseSamples, V fallSamples, int overlap, double sampleRate, int fftSize)
{
  if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
    return;
  const int size = fftSize < 2 ? 2 : fftSize;
  // More frames than samples in a frame would only repeat start positions.
  const int count = std::min(std::max(overlap, 1), size);

  bool sizeChanged = false;
  if (count != m_frames.GetSize() || size != m_fftSize)
  {
    sizeChanged = size != m_fftSize;
    m_fftSize = size;
    m_frames.Resize(count, m_allowShrink);
    m_dirty = true;
    for (int i = 0; i < count; ++i)
    {
      m_frames[i].buffer.Resize(size, m_allowShrink);
      // Staggered starts spread the transforms evenly: size 1024 with 4 frames gives 0, -256, -512
      // and -768, so one frame completes every 256 samples.
      m_frames[i].position = -static_cast<std::int32_t>(static_cast<std::int64_t>(size) * i / count);
    }
    m_fft.SetCount(size);
    if (m_window.GetSize() != size)
    {
      m_window.Resize(size, m_allowShrink);
      m_windowNorm = 0.0;
      for (int j = 0; j < size; ++j)
      {
        // The size is at least 2 here, so the divisor cannot be 0.
        m_window[j] = 0.5 - 0.5 * std::cos(j * kTwoPi / (size - 1));
        m_windowNorm += 1.0;
      }
    }
  }

  // Bins up to the top frequency; a low rate cannot ask for more than a few frames' worth.
  const double bins = std::min(std::trunc(size / sampleRate * kTopFrequency + 0.5) + 1.0, 4.0 * size + 1.0);
  // Size 2048 at 48000 Hz gives trunc(938.67 + 0.5) + 1 = 940 bins. The cap above keeps a tiny
  // sample rate from producing a huge count.
  const int n = static_cast<int>(bins);
  if (n != m_levelTable.GetTable().GetCount())
  {
    m_dirty = true;
    const V upper =
        static_cast<V>(static_cast<float>(sampleRate) / static_cast<float>(size - 1) * static_cast<float>(n));
    for (T* table : {&m_levelTable, &m_peakTable, &m_averageTable})
    {
      table->GetTable().SetCount(n);
      table->GetTable().SetMin(0);
      table->GetTable().SetMax(upper);
      FillTable(*table, m_floor);
    }
    // Powers and tables share the count n; UpdateOutput relies on this when it indexes both with
    // one loop.
    m_power.Resize(n, m_allowShrink);
    std::fill(m_power.begin(), m_power.end(), V(0));
    m_averageCount = 0;
  }

  m_fallTime = fallSamples;
  m_fallCoefficient = Coefficient(size, count, fallSamples);
  m_riseCoefficient = Coefficient(size, count, riseSamples);

  if (sizeChanged)
  {
    Reset();
    auto& level = m_levelTable.GetTable();
    auto& peak = m_peakTable.GetTable();
    // The peaks restart from the level table, so maxima held from the old frame length do not
    // survive.
    std::copy(level.GetData(), level.GetData() + level.GetStorageSize(), peak.GetData());
    m_dirty = true;
  }
}

template <class S, class V, class T>
void TFFTAnalyzer<S, V, T>::RestartFrames()
{
  const int count = m_frames.GetSize();
  V phase = m_phaseOffset;
  // Written as a negated test so that a NaN phase also becomes 0.
  if (!(phase >= 0))
    phase = 0;
  else if (phase > 1)
    phase = 1;
  for (int i = 0; i < count; ++i)
  {
    CFFTLocalData& frame = m_frames[i];
    const std::int64_t length = frame.buffer.GetSize();
    // With length 1024, phase 0.25 and 4 frames the delay is 256 and the positions become -256,
    // -512, -768 and -1024.
    const std::int64_t delay = static_cast<std::int64_t>(static_cast<float>(length) * phase);
    frame.position = -static_cast<std::int32_t>(length * i / count + delay);
  }
}

template <class S, class V, class T>
void TFFTAnalyzer<S, V, T>::Reset()
{
  std::fill(m_power.begin(), m_power.end(), V(0));
  RestartFrames();
  m_samplesSinceUpdate = 0;
  m_dirty = true;
  // At count 0 the next UpdateOutput gives the old average no weight and simply replaces it.
  m_averageCount = 0;
}

template <class S, class V, class T>
void TFFTAnalyzer<S, V, T>::AddSample(S x)
{
  if (m_samplesSinceUpdate < INT32_MAX)
    ++m_samplesSinceUpdate;
  // One non-finite sample would poison the smoothed powers for good.
  if (!std::isfinite(static_cast<double>(x)))
    x = S(0);
  const int count = m_frames.GetSize();
  for (int i = 0; i < count; ++i)
  {
    CFFTLocalData& frame = m_frames[i];
    // A negative position only counts up, which is how the stagger is waited out.
    if (frame.position >= 0)
      frame.buffer[frame.position] = static_cast<double>(x) * m_window[frame.position];
    ++frame.position;
    if (frame.position == m_fftSize)
    {
      m_dirty = true;
      // Each frame refills from its start with consecutive samples; the overlap comes only from
      // the offsets between frames. The transform may overwrite the buffer because every entry is
      // written again before the next one.
      frame.position = 0;
      TransformFrame(frame);
    }
  }
}

template <class S, class V, class T>
void TFFTAnalyzer<S, V, T>::TransformFrame(CFFTLocalData& frame)
{
  double* data = frame.buffer.GetData();
  m_fft.Forward(data);
  const int half = m_fftSize / 2;
  // At low rates there are more displayed bins than transform bins: size 1024 at 32000 Hz shows
  // 705 but yields 513. The rest keep power 0 and display the floor.
  const int bins = std::min(half + 1, m_power.GetSize());
  const double norm = 4.0 / (m_windowNorm * m_windowNorm);
  for (int j = 0; j < bins; ++j)
  {
    float p;
    // Bins 0 and half have a single real value each and share the first pair; the bins between
    // them use the pair at 2j and 2j + 1.
    if (j == 0)
      p = static_cast<float>(data[0] * data[0]);
    else if (j == half)
      p = static_cast<float>(data[1] * data[1]);
    else
      p = static_cast<float>(data[2 * j] * data[2 * j]) + static_cast<float>(data[2 * j + 1] * data[2 * j + 1]);
    const double e = p * norm;
    const V old = m_power[j];
    // A coefficient of 0 takes over the new power at once; values nearer 1 keep more of the old
    // one.
    const V c = old > e ? m_fallCoefficient : m_riseCoefficient;
    m_power[j] = FlushSubnormal(static_cast<V>((old - e) * c + e));
  }
}

template <class S, class V, class T>
bool TFFTAnalyzer<S, V, T>::UpdateOutput()
{
  if (!m_dirty)
    return false;
  m_dirty = false;

  auto& level = m_levelTable.GetTable();
  auto& peak = m_peakTable.GetTable();
  auto& average = m_averageTable.GetTable();
  const int n = level.GetCount();
  // The floor as a power: -200 dB becomes 1e-20. The limit never drops below it, which keeps log10
  // away from 0.
  const V t0 = std::pow(V(10), m_floor * V(0.1));
  V limit = t0;
  if (m_useMinLevel && m_minLevel > limit)
    limit = m_minLevel;
  if (m_useAutoThreshold)
  {
    V strongest = 0;
    for (int j = 0; j < m_power.GetSize(); ++j)
      strongest = std::max(strongest, m_power[j]);
    const V v = t0 > strongest ? t0 : strongest;
    // In dB the threshold is floor + ratio x (strongest - floor). With floor -100, strongest power
    // 0.01 (-20 dB) and ratio 0.5 it is -60 dB, so y = 1e-6.
    const V t = ((V(20) * std::log10(v) - V(2) * m_floor) * m_autoRatio + V(2) * m_floor) * V(0.05);
    const V y = std::pow(V(10), t);
    if (y > limit)
      limit = y;
  }

  const V cnt = static_cast<V>(m_averageCount);
  const V inv = V(1) / (cnt + V(1));
  // The decay is in dB per sample, so the peak falls at the same speed however often outputs are
  // updated.
  const V fall = m_peakDecay * static_cast<V>(m_samplesSinceUpdate);
  for (int j = 0; j < n; ++j)
  {
    const V decayed = peak[j] - fall;
    V p = m_power[j] * m_gain;
    // Bin 0 is left out because 0 raised to a negative slope is infinite.
    if (j != 0 && m_slope != 0)
      p = std::pow(static_cast<V>(j), m_slope) * p;
    const V current = p >= limit ? V(10) * std::log10(p) : m_floor;
    peak[j] = current > decayed ? current : decayed;
    // Running mean over updates: count 3, average -40 and current -20 give (-120 - 20) / 4 = -35.
    average[j] = (average[j] * cnt + current) * inv;
    level[j] = current;
  }
  level.WriteGuards();
  peak.WriteGuards();
  average.WriteGuards();

  if (m_averageCount < INT32_MAX)
    ++m_averageCount;
  m_samplesSinceUpdate = 0;
  return true;
}

template <class S, class V, class T>
int TFFTAnalyzer<S, V, T>::ComputeTailLength() const
{
  const double range = std::fabs(static_cast<double>(m_floor));
  // The fall time covers 20 dB, hence the 0.05: 4800 samples and a floor of -200 give 48000.
  const double smoothed = std::trunc(static_cast<double>(m_fallTime) * range * 0.05);
  const double peak = static_cast<double>(m_peakDecay) > 1e-5 ? std::trunc(range / m_peakDecay) : 0.0;
  // The slower of the two decays counts, plus two frame lengths for signal still sitting in the
  // frames.
  return ClampToInt(std::max(std::max(smoothed, peak), 0.0) + 2.0 * m_fftSize);
}

template class TFFTAnalyzer<float, float, Math::CSplineLUTFunction>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
