// The block-wise top filter against the per-sample reference, driven with the same blocks and
// parameter values: after every display update the waveform tables, histogram counts and
// factors, delay lines and the four curves must be equal bit for bit, on the AVX2 path and on
// the SSE2 path.

#include "OscilloscopeDriver.h"
#include "OscilloscopeReference.h"
#include "PluginsFilters/OscilloscopeKernels.h"
#include "PluginsFilters/PluginDefinition.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentuTest;
using PluginsFilters::COscilloscope;
using PluginsFilters::CStereoOscilloscope;
namespace Kernels = PluginsFilters::OscilloscopeKernels;

// Feeds one generated stream of blocks to the plugin's filter and to a per-sample reference and
// demands the same bits from both. A scenario gives the sample rate, the block sizes and the odds
// of disturbances; CPair turns it into samples, parameter sets and silent blocks, hands each block
// to both filters and compares their state when the data sync reports a display update. All random
// choices come from one generator with a fixed seed, so an added or removed draw shifts the
// choices after it. Two separate tests check the mid/side block conversion and a clone fed before
// it has a sample rate.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A small deterministic generator, so that every run replays the same scenario.
class CRandom
{
public:
  // The state must not be zero, because the shifts and XORs in Next would then return zero for
  // ever. Seed 0 gives state 1, and the seed 42 used below gives a non-zero state too.
  explicit CRandom(std::uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
  std::uint32_t Next()
  {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
  }
  // Drops the low 8 bits, since the remaining 24 fit a float exactly. The largest result is
  // 16777215 / 16777216, just below 1, so Chance(1) always holds and Chance(0) never does.
  float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; } // [0, 1)
  bool Chance(float p) { return Unit() < p; }

private:
  std::uint32_t m_state;
};

struct CScenario
{
  const char* name;
  double rate;
  std::vector<int> blocks;  // block sizes, used in turn
  long samples;             // samples fed in all
  float changeChance;       // per block: new parameter values
  float oddSampleChance;    // per sample: NaN, an infinity or a huge value
  float silenceChance;      // per block: a silent block (long runs follow)
  float rampChance;         // per block: "Stereo Mode" ramps over the block
  std::vector<float> start; // host parameter values to begin with
};

// Both filters, fed alike.
class CPair
{
public:
  explicit CPair(const CScenario& scenario)
    : m_scenario(scenario),
      m_real(Zentu::Audio::Plugin::CreatePluginFilter()),
      m_random(42),
      m_variations(3, HostParamCount),
      m_values(scenario.start)
  {
    // The cast gives both list entries one type, which the braced list needs. Refresh rate and
    // sample rate must be the same for both filters, or their display updates would fall due at
    // different blocks.
    for (IFilter* filter : {m_real.get(), static_cast<IFilter*>(&m_reference)})
    {
      filter->GetOutputDataSync()->SetRefreshRate(Zentu::Audio::Plugin::GetDefaultOutputRefreshRate());
      bool reset = true;
      filter->SetSampleRate(scenario.rate, reset);
    }
    m_values.resize(HostParamCount, 0.0f);
  }

  // Feeds whole blocks until the scenario's sample count is reached, so the last one may run past
  // it: 100000 samples in blocks of 512 take 196 blocks, which is 100352 samples.
  void Run()
  {
    long position = 0;
    std::size_t next = 0;
    int silentRun = 0;
    while (position < m_scenario.samples)
    {
      const int n = m_scenario.blocks[next++ % m_scenario.blocks.size()];
      // No draw is made while a silent run lasts. A run takes 1 to 200 blocks; 200 blocks of 384
      // samples on average are 76800 samples, more than the reference's longest tail at 44.1 kHz
      // (44100 + 13230), so the tail can run out.
      if (silentRun == 0 && m_random.Chance(m_scenario.silenceChance))
        silentRun = 1 + static_cast<int>(m_random.Next() % 200);
      const bool silent = silentRun > 0;
      if (silent)
        --silentRun;
      Block(n, position, silent);
      position += n;
      // A failed ASSERT in Block or Compare only returns from its own function, so the loop has to
      // ask for the failure itself to stop at the first differing update.
      if (::testing::Test::HasFatalFailure())
        return;
    }
  }

  int Updates() const { return m_updates; }

private:
  // Time comes from the absolute sample number, so the sine continues in phase across block
  // borders and after silent blocks. The right channel peaks at 1.3, beyond the histogram's range
  // of -1 to 1, which exercises the clamp into the end bins.
  float Sample(long q, int channel)
  {
    if (m_random.Chance(m_scenario.oddSampleChance))
    {
      const float odd[] = {kNaN, kInf, -kInf, 3.0e38f, -3.0e38f, 1.0e20f, -kNaN};
      return odd[m_random.Next() % 7];
    }
    const double t = static_cast<double>(q) / m_scenario.rate;
    const double f = channel == 0 ? 220.0 : 97.0;
    return static_cast<float>((channel == 0 ? 0.9 : 1.3) * std::sin(6.283185307179586 * f * t)) +
           (m_random.Unit() - 0.5f) * 0.05f;
  }

  // Redraws one parameter and leaves the others alone; the draw may repeat the value already set.
  void NewValues()
  {
    switch (m_random.Next() % 6)
    {
    case HostStereoMode:
      m_values[HostStereoMode] = m_random.Chance(0.5f) ? 1.0f : 0.0f;
      break;
    case HostViewMode:
      m_values[HostViewMode] = static_cast<float>(m_random.Next() % 3);
      break;
    case HostSync:
      m_values[HostSync] = m_random.Chance(0.5f) ? 1.0f : 0.0f;
      break;
    case HostDelay:
      // 0 ms in 30 % of the draws, the full 300 ms in 14 % (0.7 * 0.2), otherwise a value in
      // between. The two ends are drawn on purpose because Unit would hardly ever hit 0 and never
      // reaches 1.
      m_values[HostDelay] = m_random.Chance(0.3f) ? 0.0f : (m_random.Chance(0.2f) ? 300.0f : m_random.Unit() * 300.0f);
      break;
    case HostTriggerValue:
      m_values[HostTriggerValue] = m_random.Unit() * 2.0f - 1.0f;
      break;
    default:
      m_values[HostTriggerDirection] = m_random.Chance(0.5f) ? 1.0f : 0.0f;
      break;
    }
  }

  void Block(int n, long position, bool silent)
  {
    m_left.resize(static_cast<std::size_t>(n));
    m_right.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
    {
      m_left[static_cast<std::size_t>(k)] = silent ? 0.0f : Sample(position + k, 0);
      m_right[static_cast<std::size_t>(k)] = silent ? 0.0f : Sample(position + k, 1);
    }
    // Number of parameter sets sent with the block: none leaves the filters on their current
    // settings, one sends steady values, three add a ramp.
    int sets = 0;
    // The first block sends the scenario's start values as they are; NewValues may alter them only
    // from the second block on.
    if (m_first || m_random.Chance(m_scenario.changeChance))
    {
      if (!m_first)
        NewValues();
      sets = 1;
    }
    // A ramp replaces the count chosen above. Without a fresh value, set 0 simply repeats the
    // current ones.
    if (m_random.Chance(m_scenario.rampChance))
      sets = 3;
    m_first = false;
    // All three sets are opened for writing and refilled, since an earlier ramp leaves its values
    // in sets 1 and 2. The number of sets the filters see is fixed by the second Resize below.
    m_variations.Resize(3, false);
    for (int i = 0; i < HostParamCount; ++i)
    {
      m_variations.GetSet(0).SetValue(i, m_values[static_cast<std::size_t>(i)]);
      m_variations.GetSet(1).SetValue(i, 0.0f);
      m_variations.GetSet(2).SetValue(i, 0.0f);
    }
    if (sets == 3)
    {
      // One whole step towards the other mode, spread over the block: from 0 with 512 samples this
      // is 1/512, from 1 it is -1/512.
      m_variations.GetSet(1).SetValue(HostStereoMode,
                                      (m_values[HostStereoMode] > 0.5f ? -1.0f : 1.0f) / static_cast<float>(n));
      m_variations.GetSet(2).SetValue(HostStereoMode, 1.0e-7f);
    }
    m_variations.Resize(sets, false);

    for (IFilter* filter : {m_real.get(), static_cast<IFilter*>(&m_reference)})
    {
      // Stream and data objects are built anew for each filter over the same sample buffers, so
      // nothing one filter does to these objects reaches the other.
      CAudioStream in[2] = {CAudioStream(m_left.data(), n), CAudioStream(m_right.data(), n)};
      CAudioStreams inputs(in, 2);
      CAudioStreams outputs(nullptr, 0);
      CProcessData data;
      data.inputs = &inputs;
      data.outputs = &outputs;
      data.sampleCount = n;
      data.variations = &m_variations;
      if (silent)
        filter->ProcessSilence(data);
      else
        filter->Process(data);
    }
    // Both data syncs must end a display period at the same block. Blocks without an update are
    // not compared, because the waveform's start and end and the histogram's factor are settled
    // only in UpdateOutputs.
    const bool ready = m_real->GetOutputDataSync()->IsDataReady();
    ASSERT_EQ(ready, m_reference.GetOutputDataSync()->IsDataReady());
    if (!ready)
      return;
    for (IFilter* filter : {m_real.get(), static_cast<IFilter*>(&m_reference)})
    {
      filter->GetOutputDataSync()->DataRead();
      filter->UpdateOutputs();
    }
    ++m_updates;
    Compare();
  }

  // Compares bytes because == would call two identical NaNs different and 0 and -0 equal. A
  // negative count is refused before it could turn into a huge size.
  static bool SameBits(const float* a, const float* b, int n)
  {
    return n >= 0 && std::memcmp(a, b, sizeof(float) * static_cast<std::size_t>(n)) == 0;
  }

  // Counts and sizes are asserted before contents, so that a length taken from the real filter
  // also fits the reference's table. A failure returns from this function only; Compare still goes
  // on to the next checks.
  template <class Channel, class ReferenceChannel>
  void CompareChannel(const Channel& real, const ReferenceChannel& reference, int channel)
  {
    const std::string where =
        std::string(m_scenario.name) + ", update " + std::to_string(m_updates) + ", channel " + std::to_string(channel);
    const auto& wave = real.GetWaveform();
    const auto& refWave = reference.GetWaveform();
    ASSERT_EQ(wave.GetCount(), refWave.GetCount()) << where;
    ASSERT_EQ(wave.GetWriteIndex(), refWave.GetWriteIndex()) << where;
    ASSERT_EQ(wave.GetStart(), refWave.GetStart()) << where;
    ASSERT_EQ(wave.GetEnd(), refWave.GetEnd()) << where;
    // The guard entries behind the counted ones are compared as well, so a block write that leaves
    // them stale fails here even if no sampled curve point touches them.
    ASSERT_TRUE(SameBits(wave.GetTable().GetData(), refWave.GetTable().GetData(),
                         wave.GetTable().GetCount() + COscilloscope::CWaveform::Table::Guards))
        << where;

    const auto& bins = real.GetHistogram().GetTable();
    const auto& refBins = reference.GetHistogram().GetTable();
    ASSERT_EQ(bins.GetCount(), refBins.GetCount()) << where;
    ASSERT_TRUE(SameBits(bins.GetData(), refBins.GetData(), bins.GetCount() + COscilloscope::CHistogram::Table::Guards))
        << where;
    // Held in locals so that SameBits can take their addresses.
    const float factor = real.GetHistogram().GetFactor();
    const float refFactor = reference.GetHistogram().GetFactor();
    ASSERT_TRUE(SameBits(&factor, &refFactor, 1)) << where;

    const auto& line = real.GetDelayLine();
    const auto& refLine = reference.GetDelayLine();
    ASSERT_EQ(line.GetSize(), refLine.GetSize()) << where;
    ASSERT_EQ(line.GetIndex(), refLine.GetIndex()) << where;
    ASSERT_EQ(real.GetDelay(), reference.GetDelay()) << where;
    // Compares storage order, not age: together with the equal index, both filters must have put
    // each sample into the same slot.
    ASSERT_TRUE(SameBits(line.GetData(), refLine.GetData(), line.GetSize())) << where;
  }

  void Compare()
  {
    // The cast to a reference throws if the factory returns another type of filter, so the
    // comparison cannot be skipped silently.
    auto& real = dynamic_cast<CStereoOscilloscope&>(*m_real).GetInner();
    auto& reference = m_reference.GetInner();
    CompareChannel(real.GetLeft(), reference.GetLeft(), 0);
    CompareChannel(real.GetRight(), reference.GetRight(), 1);
    const auto& curves = m_real->GetOutputCurves();
    const auto& refCurves = m_reference.GetOutputCurves();
    ASSERT_EQ(curves.GetCount(), 4);
    ASSERT_EQ(refCurves.GetCount(), 4);
    for (int c = 0; c < 4; ++c)
    {
      for (int k = 0; k <= 96; ++k)
      {
        // Even curves are waveforms over -1 to 0, odd ones histograms over -1 to 1. Both get 97
        // points including the ends: k = 48 gives -0.5 for a waveform and 0 for a histogram.
        const float x = c % 2 == 0 ? -1.0f + static_cast<float>(k) / 96.0f : -1.0f + static_cast<float>(k) / 48.0f;
        const float value = curves.GetValue(c).Evaluate(x);
        const float refValue = refCurves.GetValue(c).Evaluate(x);
        ASSERT_TRUE(SameBits(&value, &refValue, 1))
            << m_scenario.name << ", update " << m_updates << ", curve " << c << " at " << x;
      }
    }
  }

  // Kept by reference, so the scenario must outlive the pair; the entries of kScenarios do.
  const CScenario& m_scenario;
  std::unique_ptr<IFilter> m_real;
  CReferenceTopFilter m_reference;
  CRandom m_random;
  CDynamicParamsVariations m_variations;
  std::vector<float> m_values;
  std::vector<float> m_left;
  std::vector<float> m_right;
  bool m_first = true;
  int m_updates = 0;
};

// Host order: "Stereo Mode", "View Mode", "Sync", "Delay", "Trigger Value", "Trigger Direction".
const CScenario kScenarios[] = {
    {"flow, block 512", 44100.0, {512}, 100000, 0.0f, 0.0f, 0.0f, 0.0f, {0, 0, 0, 0, 0, 0}},
    {"trigger, mid/side, odd blocks",
     44100.0,
     {1, 7, 64, 255, 256, 257, 513, 33},
     90000,
     0.0f,
     0.0f,
     0.0f,
     0.0f,
     {1, 2, 0, 0, 0.1f, 0}},
    {"loop, delay 300 ms, block 4096",
     44100.0,
     {4096, 3000, 4096},
     140000,
     0.0f,
     0.0f,
     0.0f,
     0.0f,
     {0, 1, 0, 300, 0, 0}},
    {"NaN, infinities and huge values",
     44100.0,
     {512, 100, 1000},
     120000,
     0.02f,
     0.002f,
     0.0f,
     0.0f,
     {0, 2, 0, 5, 0, 0}},
    {"every setting changing", 44100.0, {64, 512, 1, 700, 128}, 200000, 0.3f, 0.0005f, 0.0f, 0.1f, {0, 0, 0, 0, 0, 0}},
    {"silence and the tail running out",
     44100.0,
     {512, 256},
     250000,
     0.05f,
     0.0f,
     0.02f,
     0.0f,
     {1, 2, 0, 20, -0.2f, 1}},
    {"48 kHz", 48000.0, {480, 64, 4096}, 120000, 0.1f, 0.0005f, 0.005f, 0.05f, {0, 2, 0, 100, 0.3f, 0}},
    {"96 kHz", 96000.0, {1024, 32, 2048}, 250000, 0.1f, 0.0005f, 0.005f, 0.05f, {1, 0, 0, 250, -0.5f, 1}},
};

// The parameter pairs an index into kScenarios with the permission to use AVX2.
class OscilloscopeDifferential : public ::testing::TestWithParam<std::tuple<int, bool>>
{
protected:
  // The AVX2 switch lives outside the fixture and would keep its setting for later tests. TearDown
  // also runs after a failed assertion.
  void TearDown() override { Kernels::AllowAVX2(true); }
};

TEST_P(OscilloscopeDifferential, BlockWiseFilterMatchesThePerSampleReference)
{
  const CScenario& scenario = kScenarios[std::get<0>(GetParam())];
  // Set before the filters are created, so that the whole run stays on the chosen path.
  Kernels::AllowAVX2(std::get<1>(GetParam()));
  CPair pair(scenario);
  pair.Run();
  // Block compares nothing until an update is due, so a run without updates would pass
  // empty-handed; this demands more than 20.
  EXPECT_GT(pair.Updates(), 20) << scenario.name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, OscilloscopeDifferential,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kScenarios))),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // index stands in for the scenario's name with its spaces and commas.
                           return "Scenario" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "WithAVX2" : "SSE2Only");
                         });

} // namespace

namespace {

// The mid/side conversion of a block under a steady control value, against the per-sample
// formula, for blends and for odd samples.
TEST(MidSideConversion, BlockConversionMatchesThePerSampleFormula)
{
  const float odd[] = {0.25f, -0.75f, kNaN, kInf, -kInf, 3.0e38f, -1.0e-40f, 1.0f, -0.0f};
  const std::size_t kinds = std::size(odd);
  // At -1 the weights are 0 and 2, which returns finite left and right values unchanged, while an
  // infinite R turns the first result into NaN (0 * infinity). At 0 the results are (R + L) / 2
  // and (R - L) / 2; -2 lies outside the blend and gives the weights -1 and 3.
  for (float o : {-1.0f, 0.0f, -0.0f, -0.3f, 0.7f, -2.0f})
  {
    // Lengths on and beside multiples of 4 and 8, so that full vectors, remainders and the empty
    // block all occur.
    for (int count : {0, 1, 3, 4, 5, 8, 13, 17, 24, 31, 47, 64})
    {
      std::vector<float> l(static_cast<std::size_t>(count));
      std::vector<float> r(l.size());
      for (int j = 0; j < count; ++j)
      {
        const std::size_t q = static_cast<std::size_t>(j);
        // The offset by j keeps repeated kinds from being equal, and the shift by 3 pairs
        // different kinds: at j = 0, L is 0.125 and R is infinite.
        l[q] = odd[q % kinds] * 0.5f + static_cast<float>(j) * 0.01f;
        r[q] = odd[(q + 3) % kinds] - static_cast<float>(j) * 0.02f;
      }
      // The block as the processor converts it, and as a processor without AVX would.
      std::vector<float> a(l.size()), b(l.size()), a2(l.size()), b2(l.size());
      Zentu::Audio::DSP::MidSideDetail::Convert(l.data(), r.data(), a.data(), b.data(), count, o);
      // Takes the two weights ready-made instead of the control value: 1.7 and 0.3 for 0.7.
      Zentu::Audio::DSP::MidSideDetail::ConvertFrom(l.data(), r.data(), a2.data(), b2.data(), 0, count, o + 1.0f,
                                                    1.0f - o);
      for (int j = 0; j < count; ++j)
      {
        const std::size_t q = static_cast<std::size_t>(j);
        const float L = l[q];
        const float R = r[q];
        // The order of operations is part of the expected result. With control value -2 and L near
        // 1.5e38, 3 * L already overflows to infinity, although half of it would fit a float.
        const float first = ((o + 1.0f) * R + (1.0f - o) * L) * 0.5f;
        const float second = ((1.0f - o) * R - (o + 1.0f) * L) * 0.5f;
        EXPECT_EQ(std::memcmp(&first, &a[q], sizeof(float)), 0) << o << " " << j;
        EXPECT_EQ(std::memcmp(&second, &b[q], sizeof(float)), 0) << o << " " << j;
        EXPECT_EQ(std::memcmp(&first, &a2[q], sizeof(float)), 0) << o << " " << j;
        EXPECT_EQ(std::memcmp(&second, &b2[q], sizeof(float)), 0) << o << " " << j;
      }
    }
  }
}

} // namespace

namespace {

// A clone keeps the delay of its source but starts with an unsized delay line; fed before it is
// given a sample rate it must still take its samples (and take them as the reference does).
TEST(OscilloscopeClone, CloneFedBeforeASampleRateMatchesTheReference)
{
  COscilloscope real;
  ZentuTest::CReferenceOscilloscope reference;
  // These indices belong to the mono filter, whose list has no "Stereo Mode" in front.
  Zentu::Audio::DSP::CParamsValues values(5);
  values.SetValue(COscilloscope::ParamDelay, 10.0f);
  for (IFilter* filter : {static_cast<IFilter*>(&real), static_cast<IFilter*>(&reference)})
  {
    bool reset = true;
    filter->SetSampleRate(44100.0, reset);
    filter->SetParameters(values);
  }
  std::unique_ptr<IFilter> realClone(real.Clone());
  std::unique_ptr<IFilter> referenceClone(reference.Clone());
  // 10 ms at 44100 Hz are 441 samples. A clone that lost the delay would make the rest of the test
  // pointless.
  ASSERT_EQ(dynamic_cast<COscilloscope&>(*realClone).GetDelay(), 441);
  // More samples than the 441 of the delay, all in one block.
  std::vector<float> samples(700);
  for (std::size_t k = 0; k < samples.size(); ++k)
    samples[k] = static_cast<float>(k % 50) * 0.03f - 0.7f;
  for (IFilter* filter : {realClone.get(), referenceClone.get()})
  {
    CAudioStream stream(samples.data(), static_cast<int>(samples.size()));
    CAudioStreamToStreams inputs(&stream);
    CAudioStreams outputs(nullptr, 0);
    CProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = static_cast<int>(samples.size());
    filter->Process(data);
    // Called without asking the data sync, since one block of 700 samples need not complete a
    // display period.
    filter->UpdateOutputs();
  }
  const auto& wave = dynamic_cast<COscilloscope&>(*realClone).GetWaveform();
  const auto& refWave = dynamic_cast<ZentuTest::CReferenceOscilloscope&>(*referenceClone).GetWaveform();
  ASSERT_EQ(wave.GetWriteIndex(), refWave.GetWriteIndex());
  // Includes three entries past the count, as the waveform's table extends beyond its last sample.
  EXPECT_EQ(std::memcmp(wave.GetTable().GetData(), refWave.GetTable().GetData(),
                        sizeof(float) * static_cast<std::size_t>(wave.GetTable().GetCount() + 3)),
            0);
  const auto& bins = dynamic_cast<COscilloscope&>(*realClone).GetHistogram().GetTable();
  const auto& refBins = dynamic_cast<ZentuTest::CReferenceOscilloscope&>(*referenceClone).GetHistogram().GetTable();
  // 151 is the reference's number of histogram bins.
  EXPECT_EQ(std::memcmp(bins.GetData(), refBins.GetData(), sizeof(float) * 151), 0);
}

} // namespace
