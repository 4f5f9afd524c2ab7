/*
 * Checks frequency response functions, gain as a magnitude and phase as a lag in cycles, against
 * the transfer function worked out with complex numbers. Helpers build sections from plain
 * coefficients, and BiquadH and FirstOrderH read those same fields back for the expected value.
 * Later tests feed in coefficients from a Butterworth design, multiply sections in a cascade and
 * convert gains to decibels. The last ones save and load the functions through a recording stream
 * and a memory object, and create them by class id.
 */
#include "Zentu/Audio/DSP/FilterResponse.h"
#include "Zentu/Audio/DSP/ButterworthDesign.h"
#include "Zentu/Audio/DSP/FilterCascadeGainResponse.h"
#include "Zentu/Audio/DSP/FilterResponseNames.h"
#include "Zentu/Audio/DSP/TodBFunction.h"
#include "Zentu/Runtime/ObjectsFactory.h"
#include "Zentu/Serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP::Algorithm;
using Zentu::Math::IFunction;
using Complex = std::complex<double>;

const double kTwoPi = 6.283185307179586;
const float kRate = 48000.0f;

// The feedback coefficients are subtracted in the denominator, which means the section adds them:
// y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2. Coefficients with the opposite sign would move the
// poles.
Complex BiquadH(const CBiquadFrequencyResponse& r, double w)
{
  const Complex z1 = std::polar(1.0, -w);
  const Complex z2 = z1 * z1;
  return (r.inputCoeff0 + r.inputCoeff1 * z1 + r.inputCoeff2 * z2) / (1.0 - r.outputCoeff1 * z1 - r.outputCoeff2 * z2);
}

Complex FirstOrderH(const CMonoQuadFrequencyResponse& r, double w)
{
  const Complex z1 = std::polar(1.0, -w);
  return (r.inputCoeff0 + r.inputCoeff1 * z1) / (1.0 - r.outputCoeff1 * z1);
}

// omega as the phase and first-order responses round it.
double RoundedOmega(float frequency, double invRate)
{
  return static_cast<float>(kTwoPi * (frequency * invRate));
}

// The phase lag in cycles, compared modulo whole cycles (the responses do not wrap).
void ExpectSamePhase(double actual, Complex h, double tolerance)
{
  // The sign turns an angle into a lag: a delay with angle -pi/2 gives 0.25 cycles.
  const double expected = -std::arg(h) / kTwoPi;
  const double difference = actual - expected;
  // A lag of 0.9 against an expected -0.1 differs by 1.0, and taking off the nearest whole number
  // leaves 0.
  EXPECT_NEAR(difference - std::round(difference), 0.0, tolerance);
  // The angles of numerator and denominator each lie within half a cycle, so their difference
  // cannot leave -1 to 1.
  EXPECT_GE(actual, -1.0);
  EXPECT_LE(actual, 1.0);
}

template <class R>
R Section(double b0, double b1, double b2, double a1, double a2)
{
  R r;
  r.inputCoeff0 = b0;
  r.inputCoeff1 = b1;
  r.inputCoeff2 = b2;
  r.outputCoeff1 = a1;
  r.outputCoeff2 = a2;
  r.invSampleRate = 1.0 / kRate;
  return r;
}

template <class R>
R FirstOrder(double b0, double b1, double a1)
{
  R r;
  r.inputCoeff0 = b0;
  r.inputCoeff1 = b1;
  r.outputCoeff1 = a1;
  r.invSampleRate = 1.0 / kRate;
  return r;
}

TEST(FilterResponseTest, SectionResponsesMatchTheTransferFunction)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coefficient(-1.5, 1.5);
  // These bound the feedback coefficients: |a1| + |a2| stays at or below 0.9, so the denominator
  // is at least 0.1 in magnitude and no response blows up.
  std::uniform_real_distribution<double> pole(-0.45, 0.45);
  for (int trial = 0; trial < 20; ++trial)
  {
    // Each initialiser finishes before the next begins, so the draws come in a fixed order. As
    // function arguments their order would be unspecified.
    const double b0 = coefficient(random), b1 = coefficient(random), b2 = coefficient(random);
    const double a1 = pole(random), a2 = pole(random);
    const CBiquadGain gain = Section<CBiquadGain>(b0, b1, b2, a1, a2);
    const CBiquadPhaseShift phase = Section<CBiquadPhaseShift>(b0, b1, b2, a1, a2);
    const CMonoQuadGain firstGain = FirstOrder<CMonoQuadGain>(b0, b1, a1);
    const CMonoQuadPhaseShift firstPhase = FirstOrder<CMonoQuadPhaseShift>(b0, b1, a1);
    for (float f : {0.0f, 20.0f, 440.0f, 1000.0f, 7000.0f, 15000.0f, 23999.0f, 24000.0f})
    {
      const double invRate = gain.invSampleRate;
      const double w = kTwoPi * (f * invRate);
      const double wRounded = RoundedOmega(f, invRate);
      EXPECT_NEAR(gain.Evaluate(f), std::abs(BiquadH(gain, w)), 1e-5 * (1 + std::abs(BiquadH(gain, w))));
      EXPECT_NEAR(firstGain.Evaluate(f), std::abs(FirstOrderH(firstGain, wRounded)), 1e-5);
      ExpectSamePhase(phase.Evaluate(f), BiquadH(phase, wRounded), 1e-5);
      ExpectSamePhase(firstPhase.Evaluate(f), FirstOrderH(firstPhase, wRounded), 1e-5);
    }
  }
}

TEST(FilterResponseTest, OneSampleDelayHasUnitGainAndLagsByTheNormalisedFrequency)
{
  // With only b1 set to 1, H is z^-1: magnitude 1, and a lag of f / rate, so 6000 / 48000 = 0.125
  // cycles.
  const CBiquadGain gain = Section<CBiquadGain>(0, 1, 0, 0, 0);
  const CBiquadPhaseShift phase = Section<CBiquadPhaseShift>(0, 1, 0, 0, 0);
  const CMonoQuadPhaseShift firstPhase = FirstOrder<CMonoQuadPhaseShift>(0, 1, 0);
  for (float f : {100.0f, 6000.0f, 12000.0f, 20000.0f})
  {
    EXPECT_NEAR(gain.Evaluate(f), 1.0f, 1e-6f);
    EXPECT_NEAR(phase.Evaluate(f), f / kRate, 1e-6f);
    EXPECT_NEAR(firstPhase.Evaluate(f), f / kRate, 1e-6f);
  }
  EXPECT_NEAR(phase.Evaluate(kRate / 4), 0.25f, 1e-7f);
}

TEST(FilterResponseTest, EdgesOfTheFrequencyRange)
{
  // Default: zero numerator.
  EXPECT_EQ(CBiquadGain().Evaluate(1000), 0.0f);
  EXPECT_EQ(CBiquadPhaseShift().Evaluate(1000), 0.0f);
  EXPECT_EQ(CMonoQuadGain().Evaluate(1000), 0.0f);
  EXPECT_EQ(CMonoQuadPhaseShift().Evaluate(1000), 0.0f);

  // Above half the sample rate: 0; exactly half: evaluated.
  const CBiquadGain delay = Section<CBiquadGain>(0, 1, 0, 0, 0);
  const CMonoQuadGain firstDelay = FirstOrder<CMonoQuadGain>(0, 1, 0);
  const CBiquadPhaseShift phase = Section<CBiquadPhaseShift>(0, 1, 0, 0, 0);
  EXPECT_NEAR(delay.Evaluate(kRate / 2), 1.0f, 1e-6f);
  EXPECT_NEAR(firstDelay.Evaluate(kRate / 2), 1.0f, 1e-6f);
  // The lag is half a cycle here, and its sign depends on which side of pi the rounded omega
  // falls, so the test asks only for a nonzero value.
  EXPECT_NE(phase.Evaluate(kRate / 2), 0.0f);
  EXPECT_EQ(delay.Evaluate(kRate / 2 + 1), 0.0f);
  EXPECT_EQ(firstDelay.Evaluate(30000), 0.0f);
  EXPECT_EQ(phase.Evaluate(30000), 0.0f);

  // No sampling period: every frequency is evaluated at omega = 0.
  CBiquadGain dc = Section<CBiquadGain>(0.5, 0.25, 0.25, 0.5, -0.25);
  // At omega 0 the response is the ratio of the coefficient sums, 1 / (1 - 0.5 + 0.25) = 1 / 0.75.
  // Even 1e9 Hz is evaluated, so the upper limit does not apply without a period.
  dc.invSampleRate = 0;
  for (float f : {0.0f, 1000.0f, 1e9f})
    EXPECT_NEAR(dc.Evaluate(f), 1.0f / 0.75f, 1e-6f);
}

TEST(FilterResponseTest, DesignedFirstOrderLowPassResponds)
{
  TButterworthCrossover<float> crossover;
  for (TButterworthFilter<float>* f : {&crossover.GetLowPass(), &crossover.GetSecondLowPass(), &crossover.GetAllPass()})
  {
    f->SetMaxOrder(1);
    f->SetOrder(1);
  }
  const float cutOff = 1000.0f;
  // Design takes the cut-off in radians per sample: 2 pi * 1000 / 48000 is about 0.131.
  crossover.Design(static_cast<float>(kTwoPi * cutOff / kRate));
  const auto& low = crossover.GetLowPass().GetFirstOrder();
  // With added feedback, a low-pass at this low cut-off has a positive a1. A negative one would
  // mean that the design and the response disagree on the sign.
  ASSERT_GT(low.a1, 0.0);
  const CMonoQuadGain gain = FirstOrder<CMonoQuadGain>(low.b0, low.b1, low.a1);
  const CMonoQuadPhaseShift phase = FirstOrder<CMonoQuadPhaseShift>(low.b0, low.b1, low.a1);
  EXPECT_NEAR(gain.Evaluate(0), 1.0f, 1e-6f);
  EXPECT_NEAR(20 * std::log10(gain.Evaluate(cutOff)), -3.0103f, 1e-3f);
  EXPECT_EQ(phase.Evaluate(0), 0.0f);
  // The two angles are not wrapped: above 0 Hz the lag reads one cycle low, and grows.
  float previous = phase.Evaluate(10.0f);
  // The comparison starts from 10 Hz, not 0: the lag reads 0 at 0 Hz but about -1 just above, so
  // it would seem to fall.
  for (float f : {100.0f, 1000.0f, 5000.0f, 20000.0f})
  {
    const float lag = phase.Evaluate(f);
    EXPECT_GT(lag, previous) << f;
    previous = lag;
  }
  EXPECT_NEAR(phase.Evaluate(cutOff) + 1.0f, 0.125f, 1e-3f); // a first-order low-pass lags 45 degrees at its cut-off
}

TEST(FilterCascadeGainResponseTest, ButterworthCascadeIsMinus3dBAtTheCutOff)
{
  const int order = 5;
  const float cutOff = 2000.0f;
  const float w = static_cast<float>(kTwoPi * cutOff / kRate);
  TButterworthCrossover<float> crossover;
  for (TButterworthFilter<float>* f : {&crossover.GetLowPass(), &crossover.GetSecondLowPass(), &crossover.GetAllPass()})
  {
    f->SetMaxOrder(order);
    f->SetOrder(order);
  }
  crossover.Design(w);

  CFilterCascadeGainResponse response;
  const auto& low = crossover.GetLowPass();
  // Sized to the active sections, so the loop fills each slot. A default section left over has a
  // zero numerator and would turn the whole product to 0.
  response.biquads.Resize(low.GetActiveCount(), true);
  for (int k = 0; k < low.GetActiveCount(); ++k)
  {
    const auto& s = low.GetSection(k);
    response.biquads[k] = Section<CBiquadGain>(s.b0, s.b1, s.b2, s.a1, s.a2);
  }
  // Without this the first-order stage is skipped, and its factor of 1 / sqrt(2) at the cut-off
  // would be missing: 0 dB instead of -3.01.
  response.useOddStage = true;
  response.oddFilter =
      FirstOrder<CMonoQuadGain>(low.GetFirstOrder().b0, low.GetFirstOrder().b1, low.GetFirstOrder().a1);

  EXPECT_NEAR(response.Evaluate(0), 1.0f, 1e-6f);
  EXPECT_NEAR(20 * std::log10(response.Evaluate(cutOff)), -3.0103f, 1e-3f);
  for (float f : {200.0f, 4000.0f, 10000.0f})
  {
    // The bilinear transform maps frequency through a tangent, so the expected curve uses a ratio
    // of tangents. At 4000 Hz it is about 2.035, which to the tenth power gives a gain near
    // 0.0286.
    const double ratio = std::tan(kTwoPi * f / kRate / 2) / std::tan(static_cast<double>(w) / 2);
    EXPECT_NEAR(response.Evaluate(f), 1 / std::sqrt(1 + std::pow(ratio, 2 * order)), 1e-5) << f;
  }
  EXPECT_EQ(response.Evaluate(30000), 0.0f);
}

TEST(FilterCascadeGainResponseTest, EmptyCascadeAndTheOddStageSwitch)
{
  CFilterCascadeGainResponse response;
  // An empty product is 1, even at 1e6 Hz, where a section with a 48 kHz rate would give 0. It
  // also shows that the odd stage starts switched off, as a default oddFilter would give 0.
  for (float f : {0.0f, 1000.0f, 1e6f})
    EXPECT_EQ(response.Evaluate(f), 1.0f);

  response.oddFilter = FirstOrder<CMonoQuadGain>(0.5, 0, 0);
  EXPECT_EQ(response.Evaluate(1000), 1.0f); // not in use
  response.useOddStage = true;
  EXPECT_NEAR(response.Evaluate(1000), 0.5f, 1e-7f);

  response.biquads.Resize(1, true);
  response.biquads[0] = Section<CBiquadGain>(3, 0, 0, 0, 0);
  EXPECT_NEAR(response.Evaluate(1000), 1.5f, 1e-6f);

  std::unique_ptr<IFunction> copy(response.Clone());
  // The original now gives 1 * 0.5 = 0.5, so a copy that shared its sections would no longer read
  // 1.5.
  response.biquads[0].inputCoeff0 = 1;
  EXPECT_NEAR(copy->Evaluate(1000), 1.5f, 1e-6f); // deep copy
}

TEST(TodBFunctionTest, ConvertsAndClamps)
{
  struct Case
  {
    float x;
    float expected;
  };
  const CTodBFunction todB;
  // The value is 20 log10(x) held between -200 and 200: 1e-20 would be -400 and reads -200. Zero,
  // negative numbers and NaN have no usable logarithm and read the lower limit.
  for (const Case& c : {Case{0, -200}, Case{1, 0}, Case{10, 20}, Case{0.5f, -6.0206f}, Case{1e-20f, -200},
                        Case{1e20f, 200}, Case{-3, -200}, Case{std::numeric_limits<float>::quiet_NaN(), -200},
                        Case{std::numeric_limits<float>::infinity(), 200}})
    EXPECT_NEAR(todB.Evaluate(c.x), c.expected, 1e-4f) << c.x;

  // With the limits crossed, maxdB wins for each input: 0 dB raised to 10 is then cut to -10.
  // std::clamp does not allow a lower limit above the upper one.
  CTodBFunction crossed;
  crossed.mindB = 10;
  crossed.maxdB = -10;
  for (float x : {0.0f, 1.0f, 1e6f})
    EXPECT_EQ(crossed.Evaluate(x), -10.0f) << x;
}

// Records the order of keys; the named keys fail.
class CRecordingStream : public Zentu::Serialization::IWriteDataStream, public Zentu::Serialization::IReadDataStream
{
public:
  std::vector<std::string> keys;
  std::set<std::string> failing;

  // The nested object is not called, so keys of inner levels are not recorded.
  bool WriteObject(const char* name, const Zentu::Serialization::ISerialize&) override { return Record(name); }
  bool WriteData(const char* name, const void*, int) override { return Record(name); }
  bool WriteString(const char* name, const char*) override { return Record(name); }
  bool WriteDouble(const char* name, const double&) override { return Record(name); }
  bool WriteFloat(const char* name, const float&) override { return Record(name); }
  bool WriteInt(const char* name, const int&) override { return Record(name); }
  bool WriteBool(const char* name, const bool&) override { return Record(name); }
  bool ReadObject(const char* name, Zentu::Serialization::IDeSerialize&) const override { return Record(name); }
  bool ReadData(const char* name, void*&, int&) const override { return Record(name); }
  bool ReadString(const char* name, char*&) const override { return Record(name); }
  // The comma operator stores 2.5 and yields true, and && skips the store when the key is set to
  // fail. A failed read therefore leaves the caller's value alone.
  bool ReadDouble(const char* name, double& value) const override { return Record(name) && ((value = 2.5), true); }
  bool ReadFloat(const char* name, float& value) const override { return Record(name) && ((value = 2.5f), true); }
  bool ReadInt(const char* name, int&) const override { return Record(name); }
  bool ReadBool(const char* name, bool&) const override { return Record(name); }

private:
  bool Record(const char* name) const
  {
    // The read methods are const, so the list is reached through a cast; this is defined because
    // the streams in these tests are not const objects. The key is recorded before the failure
    // check, which keeps failed attempts visible.
    const_cast<CRecordingStream*>(this)->keys.push_back(name);
    return failing.count(name) == 0;
  }
};

TEST(FilterResponseSerializationTest, KeysInOrderEveryKeyAttemptedAndTheResultIsTheirAnd)
{
  using Keys = std::vector<std::string>;
  const Keys biquadKeys = {"inputCoeff0",  "inputCoeff1",  "inputCoeff2",
                           "outputCoeff1", "outputCoeff2", "invSampleRate"};
  const Keys firstKeys = {"inputCoeff0", "inputCoeff1", "outputCoeff1", "invSampleRate"};
  struct Case
  {
    // Shared, because a vector built from a braced list copies its elements, which unique_ptr
    // would not allow.
    std::shared_ptr<IFunction> function;
    Keys keys;
  };
  const std::vector<Case> cases = {
      {std::make_shared<CBiquadGain>(), biquadKeys},
      {std::make_shared<CBiquadPhaseShift>(), biquadKeys},
      {std::make_shared<CMonoQuadGain>(), firstKeys},
      {std::make_shared<CMonoQuadPhaseShift>(), firstKeys},
      {std::make_shared<CFilterCascadeGainResponse>(), {"biquads", "useOddStage", "oddFilter"}},
      {std::make_shared<CTodBFunction>(), {"mindB", "maxdB"}},
  };
  for (const Case& c : cases)
  {
    CRecordingStream stream;
    EXPECT_TRUE(c.function->Serialize(stream));
    EXPECT_EQ(stream.keys, c.keys) << c.function->GetTypeId();

    CRecordingStream failing;
    // Failing the first key shows that the rest are still tried: joining the calls with && would
    // stop after one key.
    failing.failing = {c.keys.front()};
    EXPECT_FALSE(c.function->Serialize(failing));
    EXPECT_EQ(failing.keys, c.keys); // the rest still written
    failing.keys.clear();
    EXPECT_FALSE(c.function->DeSerialize(failing));
    EXPECT_EQ(failing.keys, c.keys);
  }

  // An absent key keeps its member; the others are read.
  CBiquadGain gain;
  gain.inputCoeff0 = 7;
  CRecordingStream partial;
  partial.failing = {"inputCoeff0"};
  EXPECT_FALSE(gain.DeSerialize(partial));
  EXPECT_EQ(gain.inputCoeff0, 7.0);
  EXPECT_EQ(gain.invSampleRate, 2.5);
}

// Reads the int entries of a nested level.
class CIntProbe : public Zentu::Serialization::IDeSerialize
{
public:
  explicit CIntProbe(std::vector<std::string> names) : m_names(std::move(names)) {}
  bool DeSerialize(const Zentu::Serialization::IReadDataStream& in) override
  {
    values.clear();
    for (const std::string& name : m_names)
    {
      // -1 marks an entry that ReadInt did not fill. The result of the read is ignored, so callers
      // must look at values.
      int value = -1;
      in.ReadInt(name.c_str(), value);
      values.push_back(value);
    }
    return true;
  }
  std::vector<int> values;

private:
  std::vector<std::string> m_names;
};

class CPresence : public Zentu::Serialization::IDeSerialize
{
public:
  bool DeSerialize(const Zentu::Serialization::IReadDataStream&) override { return true; }
};

TEST(FilterResponseSerializationTest, CascadeRoundTripResizesTheSections)
{
  CFilterCascadeGainResponse saved;
  saved.biquads.Resize(3, true);
  // b0 and a2 differ per section, so sections loaded in the wrong order would show.
  for (int k = 0; k < 3; ++k)
    saved.biquads[k] = Section<CBiquadGain>(0.1 * (k + 1), 0.2, 0.3, 0.4, -0.1 * k);
  saved.useOddStage = true;
  saved.oddFilter = FirstOrder<CMonoQuadGain>(0.7, 0.3, 0.2);

  Zentu::Serialization::CMemDataObject data;
  ASSERT_TRUE(saved.Serialize(data));
  CIntProbe count({"filterCount"});
  ASSERT_TRUE(data.ReadObject("biquads", count));
  EXPECT_EQ(count.values, std::vector<int>{3});
  for (const char* nested : {"filter0", "filter1", "filter2"})
  {
    // The filterN levels lie inside biquads, so they can be looked up only from within the
    // callback for that level.
    struct CNested : Zentu::Serialization::IDeSerialize
    {
      const char* name;
      bool found = false;
      bool DeSerialize(const Zentu::Serialization::IReadDataStream& in) override
      {
        CPresence presence;
        found = in.ReadObject(name, presence);
        return true;
      }
    } probe;
    probe.name = nested;
    data.ReadObject("biquads", probe);
    EXPECT_TRUE(probe.found) << nested;
  }

  CFilterCascadeGainResponse loaded;
  loaded.biquads.Resize(1, true);
  ASSERT_TRUE(loaded.DeSerialize(data));
  ASSERT_EQ(loaded.biquads.GetSize(), 3);
  EXPECT_EQ(loaded.biquads[2].outputCoeff2, saved.biquads[2].outputCoeff2);
  EXPECT_EQ(loaded.biquads[0].inputCoeff0, 0.1);
  EXPECT_TRUE(loaded.useOddStage);
  EXPECT_EQ(loaded.oddFilter.outputCoeff1, 0.2);
  for (float f : {0.0f, 1000.0f, 10000.0f})
    EXPECT_EQ(loaded.Evaluate(f), saved.Evaluate(f));

  // Without the section count the read fails and the sections stay as they were.
  Zentu::Serialization::CMemDataObject noCount;
  noCount.WriteBool("useOddStage", false);
  CFilterCascadeGainResponse kept;
  kept.biquads.Resize(2, true);
  EXPECT_FALSE(kept.DeSerialize(noCount));
  EXPECT_EQ(kept.biquads.GetSize(), 2);
  EXPECT_FALSE(kept.useOddStage);

  CTodBFunction todB;
  todB.mindB = -90;
  todB.maxdB = 12;
  Zentu::Serialization::CMemDataObject todBData;
  ASSERT_TRUE(todB.Serialize(todBData));
  CTodBFunction todBLoaded;
  ASSERT_TRUE(todBLoaded.DeSerialize(todBData));
  EXPECT_EQ(todBLoaded.mindB, -90.0f);
  EXPECT_EQ(todBLoaded.maxdB, 12.0f);
}

template <class T>
void ExpectCreatableAsItself()
{
  // static_cast checks nothing at run time; the id comparison below tells whether the object is a
  // T. A failed ASSERT leaves only this helper, and the calling test goes on.
  std::unique_ptr<T> object(static_cast<T*>(Zentu::Runtime::CObjectsFactory::GetInstance().Create(T::StaticClassId())));
  ASSERT_NE(object, nullptr) << T::StaticClassId();
  EXPECT_STREQ(object->GetTypeId(), T::StaticClassId());
}

TEST(FilterResponseRegistryTest, EveryClassIsCreatableByItsIdAsItselfAndAsAFunction)
{
  // Written out instead of taken from StaticClassId, so that a changed id fails here. The order
  // matches the index used for each class below.
  const char* ids[] = {
      "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}", "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}",
      "{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}", "{48B0C70A-D795-4688-B588-A030C7283963}",
      "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}", "{999F366A-274C-4bd8-9E5A-B14A2865C500}",
  };
  EXPECT_STREQ(CBiquadGain().GetTypeId(), ids[0]);
  EXPECT_STREQ(CBiquadPhaseShift().GetTypeId(), ids[1]);
  EXPECT_STREQ(CMonoQuadGain().GetTypeId(), ids[2]);
  EXPECT_STREQ(CMonoQuadPhaseShift().GetTypeId(), ids[3]);
  EXPECT_STREQ(CFilterCascadeGainResponse().GetTypeId(), ids[4]);
  EXPECT_STREQ(CTodBFunction().GetTypeId(), ids[5]);

  for (const char* id : ids)
  {
    std::unique_ptr<IFunction> function(Zentu::Runtime::CreateObject<IFunction>(id));
    ASSERT_NE(function, nullptr) << id;
    EXPECT_STREQ(function->GetTypeId(), id);
    std::unique_ptr<IFunction> clone(function->Clone());
    EXPECT_STREQ(clone->GetTypeId(), id);
  }
  ExpectCreatableAsItself<CBiquadGain>();
  ExpectCreatableAsItself<CBiquadPhaseShift>();
  ExpectCreatableAsItself<CMonoQuadGain>();
  ExpectCreatableAsItself<CMonoQuadPhaseShift>();
  ExpectCreatableAsItself<CFilterCascadeGainResponse>();
  ExpectCreatableAsItself<CTodBFunction>();
  std::unique_ptr<CTodBFunction> todB(
      static_cast<CTodBFunction*>(Zentu::Runtime::CObjectsFactory::GetInstance().Create(ids[5])));
  EXPECT_EQ(todB->mindB, -200.0f);
  EXPECT_EQ(todB->maxdB, 200.0f);
  std::unique_ptr<CBiquadGain> gain(
      static_cast<CBiquadGain*>(Zentu::Runtime::CObjectsFactory::GetInstance().Create(ids[0])));
  EXPECT_EQ(gain->Evaluate(1000), 0.0f);
}

} // namespace
