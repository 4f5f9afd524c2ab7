/*
 * Checks how a chain routes audio: which streams a stage is given, who writes the outputs, and
 * what silence, bypass and cloning do. The tests add local stages to a CTestChain and later read
 * the records from those same variables, so AddFilter must work with the given object and not a
 * copy. Pointer comparisons show the routing, the journal shows the order of calls, and factor and
 * offset make the expected samples easy to work out.
 */
#include "Audio/DSP/ChainTestSupport.h"

#include "Zentu/Audio/DSP/ParamsValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP;
using ZentuTest::CChainTestStage;
using ZentuTest::CTestBlock;
using ZentuTest::CTestChain;

// Passing outputs = 0 gives an analyser. Parameters and curves keep their default of none.
CChainTestStage::CSetup Stage(const char* name, int inputs, int outputs, int tail = 0, int latency = 0)
{
  CChainTestStage::CSetup setup;
  setup.name = name;
  setup.inputs = inputs;
  setup.outputs = outputs;
  setup.tail = tail;
  setup.latency = latency;
  return setup;
}

TEST(FilterChain, AnalyserSeesTheInputAndTheEffectWritesTheOutput)
{
  std::vector<std::string> journal;
  CChainTestStage analyser(Stage("x", 2, 0), &journal);
  CChainTestStage effect(Stage("e", 2, 2), &journal);
  effect.factor = 10.0f;
  CTestChain chain;
  chain.AddFilter(analyser);
  chain.AddFilter(effect);

  CTestBlock block(2, 4);
  chain.Process(block.Data());
  EXPECT_EQ((std::vector<std::string>{"x:Process", "e:Process"}), journal);
  EXPECT_EQ(block.inputs.get(), analyser.lastInputs);
  // The analyser writes nothing, so the effect behind it still reads the chain's inputs.
  EXPECT_EQ(block.inputs.get(), effect.lastInputs);
  EXPECT_EQ(block.outputs.get(), effect.lastOutputs);
  // Four samples of 1 in channel 0.
  EXPECT_EQ(4.0, analyser.inputSum);
  EXPECT_EQ((std::vector<float>(4, 10.0f)), block.out[0]);
  EXPECT_EQ((std::vector<float>(4, 20.0f)), block.out[1]);
}

// The mono stage covers one of two channels. The input is therefore copied to the outputs first,
// or channel 1 would reach the stereo stage without its signal.
TEST(FilterChain, NarrowFirstStageLeavesTheOtherChannelsCarryingTheInput)
{
  CChainTestStage mono(Stage("m", 1, 1));
  mono.factor = 10.0f;
  CChainTestStage stereo(Stage("s", 2, 2));
  stereo.offset = 0.5f;
  CTestChain chain;
  chain.AddFilter(mono);
  chain.AddFilter(stereo);

  CTestBlock block(2, 3);
  chain.Process(block.Data());
  // The mono stage worked on the outputs (after the copy); the stereo stage then in place.
  EXPECT_EQ(block.outputs.get(), mono.lastInputs);
  EXPECT_EQ(block.outputs.get(), stereo.lastInputs);
  // Channel 0 is 1 * 10 + 0.5; channel 1 skips the mono stage and is 2 + 0.5.
  EXPECT_EQ((std::vector<float>(3, 10.5f)), block.out[0]);
  EXPECT_EQ((std::vector<float>(3, 2.5f)), block.out[1]);
  // The inputs are never written.
  EXPECT_EQ((std::vector<float>(3, 2.0f)), block.in[1]);
}

TEST(FilterChain, ChainOfAnalysersLeavesTheOutputsAlone)
{
  CChainTestStage first(Stage("x", 1, 0));
  CChainTestStage second(Stage("y", 1, 0));
  CTestChain chain;
  chain.AddFilter(first);
  chain.AddFilter(second);
  CTestBlock block(1, 5);
  chain.Process(block.Data());
  EXPECT_EQ(5.0, first.inputSum);
  EXPECT_EQ(5.0, second.inputSum);
  // The block's initial -1 is still there: with no stage that has outputs, the input is not copied
  // either.
  EXPECT_EQ((std::vector<float>(5, -1.0f)), block.out[0]);
}

TEST(FilterChain, TailAndLatencyAreTheSumsOfTheStages)
{
  CChainTestStage first(Stage("a", 1, 1, 100, 64));
  CChainTestStage second(Stage("b", 1, 1, 20, 128));
  CTestChain chain;
  EXPECT_EQ(0, chain.GetLatency());
  chain.AddFilter(first);
  chain.AddFilter(second);
  EXPECT_EQ(192, chain.GetLatency());
  EXPECT_EQ(120, chain.GetTailLength());

  // The largest 32-bit int. Adding 192 or 120 to it would overflow, so the sums must stop at this
  // value.
  CChainTestStage huge(Stage("h", 1, 1, 0x7fffffff, 0x7fffffff));
  chain.AddFilter(huge);
  EXPECT_EQ(0x7fffffff, chain.GetLatency());
  EXPECT_EQ(0x7fffffff, chain.GetTailLength());
}

TEST(FilterChain, SilenceRunsTheTailThroughTheLaterStages)
{
  std::vector<std::string> journal;
  CChainTestStage first(Stage("1", 1, 1, 0), &journal);
  CChainTestStage second(Stage("2", 1, 1, 1000), &journal);
  second.offset = 0.25f; // its "tail": a constant on silence
  CChainTestStage third(Stage("3", 1, 1, 0), &journal);
  third.factor = 4.0f;
  CTestChain chain;
  chain.AddFilter(first);
  chain.AddFilter(second);
  chain.AddFilter(third);

  CTestBlock block(1, 8);
  EXPECT_TRUE(chain.ProcessSilence(block.Data()));
  // The first stage has no tail, so the second is told of silence too. The second then produces
  // sound, and from there on the third needs a normal Process, in place on the outputs.
  EXPECT_EQ((std::vector<std::string>{"1:ProcessSilence", "2:ProcessSilence", "3:Process"}), journal);
  EXPECT_EQ(block.inputs.get(), second.lastInputs);
  EXPECT_EQ(block.outputs.get(), third.lastInputs);
  EXPECT_EQ(block.outputs.get(), third.lastOutputs);
  // The input buffer holds 1 but must count as silence; had it been read, the result would be (1 +
  // 0.25) * 4 = 5.
  EXPECT_EQ((std::vector<float>(8, 1.0f)), block.out[0]); // 0.25 * 4

  // With every tail played out the chain is silent.
  journal.clear();
  CChainTestStage quiet(Stage("q", 1, 1, 0), &journal);
  CTestChain silent;
  silent.AddFilter(quiet);
  // False reports a silent result, and the outputs are still overwritten with zeros.
  EXPECT_FALSE(silent.ProcessSilence(block.Data()));
  EXPECT_EQ((std::vector<float>(8, 0.0f)), block.out[0]);
}

TEST(FilterChain, BypassedStageFadesInPlace)
{
  CChainTestStage first(Stage("a", 1, 1));
  first.factor = 2.0f;
  CChainTestStage second(Stage("b", 1, 1));
  second.factor = 5.0f;
  CTestChain chain;
  chain.AddFilter(first);
  chain.AddFilter(second);
  chain.AddAnalysisParam();
  bool reset = false;
  chain.SetSampleRate(1000.0, reset); // 10 ms = 10 samples

  // One value for the one parameter added above. Left as constructed, it switches the second stage
  // to bypass, as the expected samples show.
  CParamsValues off(1);
  chain.SetParameters(off);
  // Twice the fade's length, so the last sample lies well after its end.
  CTestBlock block(1, 20);
  chain.Process(block.Data());
  // Wet 2 * 5 = 10 fading to the dry 2 (the first stage's output) over 10 samples.
  EXPECT_NEAR(10.0f, block.out[0][0], 1e-5);
  EXPECT_NEAR(2.0f, block.out[0][19], 1e-5);

  // The fade is over, so the whole block carries the first stage's output, 1 * 2.
  chain.Process(block.Data());
  EXPECT_EQ((std::vector<float>(20, 2.0f)), block.out[0]);
}

TEST(FilterChain, CloneIsAChain)
{
  CChainTestStage stage(Stage("a", 1, 1, 5, 7));
  CTestChain chain;
  chain.AddFilter(stage);
  // The clone belongs to the caller, here through unique_ptr.
  std::unique_ptr<IFilter> copy(chain.Clone());
  EXPECT_EQ(7, copy->GetLatency());
  EXPECT_EQ(5, copy->GetTailLength());
  // CTestChain overrides Clone, so only a plain CFilterChain exercises the library's own version.
  CFilterChain plain;
  std::unique_ptr<IFilter> plainCopy(plain.Clone());
  EXPECT_NE(nullptr, dynamic_cast<CFilterChain*>(plainCopy.get()));
}

} // namespace
