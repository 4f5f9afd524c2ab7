/*
 * Checks a chain that presents several filters as one by merging their parameters, curves and
 * outputs into lists of its own. The tests build a CTestChain from CChainTestStage objects, drive
 * the chain and compare what the stages recorded or what the chain publishes. The Add calls for
 * parameters, curves and outputs refer to the filter added last, so the call order fixes the
 * merged indices. The chain refers to stages that the test owns and that must outlive it, while a
 * cloned chain owns its copies.
 */
#include "Audio/DSP/ChainTestSupport.h"

#include "Zentu/Audio/DSP/LegacyPresets.h"
#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Math/Function.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP;
using ZentuTest::CChainTestStage;
using ZentuTest::CTestBlock;
using ZentuTest::CTestChain;

CChainTestStage::CSetup Stage(const char* name, int params, int inputs = 1, int outputs = 1)
{
  CChainTestStage::CSetup setup;
  setup.name = name;
  setup.params = params;
  setup.inputs = inputs;
  setup.outputs = outputs;
  return setup;
}

std::vector<std::string> InputNames(const IFilter& filter)
{
  std::vector<std::string> names;
  const IConstParamInfos& infos = filter.GetInputParamInfos();
  for (int i = 0; i < infos.GetCount(); ++i)
    names.push_back(infos.Get(i)->GetName());
  return names;
}

TEST(AggregateFilter, MergesAndRoutesInputParameters)
{
  CChainTestStage first(Stage("a", 2));
  CChainTestStage second(Stage("b", 2));
  CTestChain chain;
  chain.AddFilter(first);
  chain.AddAllInputParams();
  chain.AddFilter(second);
  chain.AddAllInputParams();

  EXPECT_EQ((std::vector<std::string>{"a.p0", "a.p1", "b.p0", "b.p1"}), InputNames(chain));
  CParamsValues values(4);
  for (int i = 0; i < 4; ++i)
    values.SetValue(i, static_cast<float>(i + 1));
  // The parameters of a take merged indices 0 and 1 before b is added, so those of b start at 2
  // and the values 1 to 4 split into two pairs.
  chain.SetParameters(values);
  EXPECT_EQ((std::vector<float>{1, 2}), first.lastParameters);
  EXPECT_EQ((std::vector<float>{3, 4}), second.lastParameters);
}

TEST(AggregateFilter, UnroutedParametersKeepTheirDefaultsAndDescriptionsShowInstead)
{
  CChainTestStage stage(Stage("a", 3));
  CTestChain chain;
  chain.AddFilter(stage);
  const Zentu::DataModel::Objects::CParamInfo description("Shown", 2, 0.0f, 1.0f, 0.5f);
  chain.AddInputParam(2, &description);
  chain.AddInputParam(7); // not a parameter of the stage: ignored

  EXPECT_EQ((std::vector<std::string>{"Shown"}), InputNames(chain));
  CParamsValues values(1);
  // 42 lies outside the description's range of 0 to 1 and still arrives unchanged, so routing does
  // not clamp. Merged index 0 leads to the stage's parameter 2, while the unrouted 0 and 1 stay at
  // 10 and 11.
  values.SetValue(0, 42.0f);
  chain.SetParameters(values);
  EXPECT_EQ((std::vector<float>{10, 11, 42}), stage.lastParameters);

  // A list shorter than the merged parameters: the routed one keeps its constant.
  chain.SetParameters(CParamsValues(0));
  // The fallback 12 is the stage's own constant, neither the description's default of 0.5 nor the
  // 42 sent before.
  EXPECT_EQ((std::vector<float>{10, 11, 12}), stage.lastParameters);
}

// Add calls with no filter before them must leave no entries behind. The getters still return
// usable empty objects, except for the output data sync, which is null.
TEST(AggregateFilter, BuildingWithoutAFilterDoesNothing)
{
  CTestChain chain;
  chain.AddAllInputParams();
  chain.AddAnalysisParam();
  chain.AddCurve(0);
  chain.AddOutputParam(0);
  EXPECT_EQ(0, chain.GetInputParamInfos().GetCount());
  EXPECT_EQ(0, chain.GetCurveInfos().GetCount());
  EXPECT_EQ(0, chain.GetProcessInfo().GetInputs().GetCount());
  EXPECT_EQ(0, chain.GetLegacyPresets().GetCount());
  EXPECT_EQ(nullptr, chain.GetOutputDataSync());
  EXPECT_STREQ("", chain.GetProductInfo().GetName());
}

// Inputs and outputs are maximised separately: 3 inputs come from x and 2 outputs from s, a shape
// that none of the stages has itself.
TEST(AggregateFilter, ProcessInfoIsAsWideAsTheWidestSubFilter)
{
  CChainTestStage mono(Stage("m", 0, 1, 1));
  CChainTestStage analyser(Stage("x", 0, 3, 0));
  CChainTestStage stereo(Stage("s", 0, 2, 2));
  CTestChain chain;
  chain.AddFilter(mono);
  chain.AddFilter(analyser);
  chain.AddFilter(stereo);
  EXPECT_EQ(3, chain.GetProcessInfo().GetInputs().GetCount());
  EXPECT_EQ(2, chain.GetProcessInfo().GetOutputs().GetCount());
}

TEST(AggregateFilter, AnalysisSwitchFadesTheSubFilterInAndOut)
{
  CChainTestStage stage(Stage("a", 1));
  stage.factor = 3.0f;
  CTestChain chain;
  chain.AddFilter(stage);
  chain.AddAllInputParams();
  chain.AddAnalysisParam();
  chain.AddAnalysisParam(); // once only

  // One stage parameter plus one switch, although the switch was requested twice. The switch
  // follows at index 1.
  ASSERT_EQ(2, chain.GetInputParamInfos().GetCount());
  const auto& info = *chain.GetInputParamInfos().Get(1);
  EXPECT_STREQ("Analysis", info.GetName());
  EXPECT_EQ(0, info.GetType());
  EXPECT_EQ(0.0f, info.GetMin());
  EXPECT_EQ(1.0f, info.GetMax());
  EXPECT_EQ(1.0f, info.GetDefault());
  // ToText hands over an array that the caller must release with delete[], here before the pointer
  // is used again.
  char* text = nullptr;
  info.GetValueToText().ToText(0.0f, text);
  EXPECT_STREQ("Off", text);
  delete[] text;
  info.GetValueToText().ToText(1.0f, text);
  EXPECT_STREQ("On", text);
  delete[] text;

  bool reset = false;
  chain.SetSampleRate(44100.0, reset);
  CFilterBypassManager* bypass = chain.GetItemBypass(0);
  ASSERT_NE(nullptr, bypass);
  EXPECT_TRUE(bypass->IsActive());
  // The fade covers 441 samples, 10 ms at 44100 Hz, and moves by an equal step at each of them.
  EXPECT_NEAR(1.0 / 441.0, bypass->GetStep(), 1e-7);

  CParamsValues values(2);
  values.SetValue(1, 0.4f);
  chain.SetParameters(values);
  // 0.4 counts as off. IsActive reports the new target at once, while the fade itself still lies
  // ahead.
  EXPECT_FALSE(bypass->IsActive());
  EXPECT_TRUE(bypass->IsFading());

  // 441 samples of fade from the wet output (3) to the dry input (1).
  CTestBlock block(1, 441);
  chain.Process(block.Data());
  // The fade is linear, so sample n is 3 - 2n / 441: 3 at 0, about 2.002 at 220 and about 1.005 at
  // 440, which the tolerance of 0.01 allows for.
  EXPECT_NEAR(3.0f, block.out[0][0], 1e-6);
  EXPECT_NEAR(2.0f, block.out[0][220], 0.01);
  EXPECT_NEAR(1.0f, block.out[0][440], 0.01);
  EXPECT_FALSE(bypass->IsFading());

  // 0.5 itself already counts as on.
  values.SetValue(1, 0.5f);
  chain.SetParameters(values);
  EXPECT_TRUE(bypass->IsActive());
}

TEST(AggregateFilter, BlockVariationsAreRoutedPerSubFilter)
{
  CChainTestStage first(Stage("a", 2));
  CChainTestStage second(Stage("b", 1));
  CTestChain chain;
  chain.AddFilter(first);
  chain.AddInputParam(1); // merged 0 -> a.p1; a.p0 stays at 10
  chain.AddFilter(second);
  chain.AddAllInputParams(); // merged 1 -> b.p0

  // Two sets of two merged values: set 0 holds the starting values, set 1 the increments per
  // sample.
  CDynamicParamsVariations variations(2, 2);
  variations.GetSet(0).SetValue(0, 5.0f);
  variations.GetSet(0).SetValue(1, 6.0f);
  variations.GetSet(1).SetValue(0, 0.25f); // only a.p1 moves
  variations.GetSet(1).SetValue(1, 0.0f);

  const IParamsVariations* forFirst = chain.BuildItemVariations(0, &variations);
  ASSERT_NE(nullptr, forFirst);
  ASSERT_EQ(2, forFirst->GetCount());
  // The unrouted a.p0 still needs a place in both sets: its constant 10 in the first, but 0 in the
  // second, because a 10 there would make it ramp.
  EXPECT_EQ(10.0f, forFirst->Get(0).GetValue(0));
  EXPECT_EQ(5.0f, forFirst->Get(0).GetValue(1));
  EXPECT_EQ(0.0f, forFirst->Get(1).GetValue(0));
  EXPECT_EQ(0.25f, forFirst->Get(1).GetValue(1));

  // The second stage's increments are all 0: compacted to one set.
  const IParamsVariations* forSecond = chain.BuildItemVariations(1, &variations);
  ASSERT_EQ(1, forSecond->GetCount());
  EXPECT_EQ(6.0f, forSecond->Get(0).GetValue(0));

  EXPECT_EQ(nullptr, chain.BuildItemVariations(0, nullptr));

  // Through a block: each stage receives its own list.
  CTestBlock block(1, 8);
  chain.Process(block.Data(&variations));
  EXPECT_EQ((std::vector<std::vector<float>>{{10, 5}, {0, 0.25f}}), first.lastVariations);
  EXPECT_EQ((std::vector<std::vector<float>>{{6}}), second.lastVariations);

  // A list without sets: the stages get none.
  CDynamicParamsVariations none(0, 0);
  chain.Process(block.Data(&none));
  EXPECT_FALSE(first.lastHadVariations);
}

TEST(AggregateFilter, OutputsAndDirtyCurvesComeFromTheirOwners)
{
  CChainTestStage::CSetup setup = Stage("a", 0);
  setup.curves = 2;
  CChainTestStage first(setup);
  setup.name = "b";
  CChainTestStage second(setup);
  // Raised before the chain is built, so that building has to take over a flag that is already
  // set.
  first.SetCurveDirty(1);

  CTestChain chain;
  chain.AddFilter(first);
  chain.AddAllCurves();
  chain.AddAllOutputParams();
  chain.AddFilter(second);
  chain.AddCurve(1);
  chain.AddCurve(2); // no such curve: ignored
  chain.AddOutputParam(0);

  // The merged curves are now a.curve0, a.curve1 and b.curve1, so index 2 belongs to the second
  // stage's curve 1.
  ASSERT_EQ(3, chain.GetCurveInfos().GetCount());
  EXPECT_STREQ("a.curve0", chain.GetCurveInfos().Get(0)->GetName());
  EXPECT_STREQ("b.curve1", chain.GetCurveInfos().Get(2)->GetName());
  ASSERT_EQ(3, chain.GetOutputCurves().GetCount());
  ASSERT_EQ(3, chain.GetOutputCurvesDirty().GetCount());
  // The flag set before building moved to the merged list.
  EXPECT_TRUE(chain.GetOutputCurvesDirty().Get(1)->IsDirty());
  EXPECT_FALSE(first.GetOutputCurvesDirty().Get(1)->IsDirty());
  chain.GetOutputCurvesDirty().Get(1)->ClearDirty();

  second.SetCurveValue(1, 7.0f);
  second.SetCurveDirty(1);
  first.SetOutputValue(0.5f);
  second.SetOutputValue(0.75f);
  // One call updates each stage once and then brings up its values and flags. A flag is moved, not
  // copied: it ends up set in the merged list and cleared in the stage. Curve 0 was not touched
  // and must stay unflagged.
  chain.UpdateOutputs();
  EXPECT_EQ(1, first.updates);
  EXPECT_EQ(1, second.updates);
  EXPECT_EQ(100.0f, chain.GetOutputCurves().GetValue(0).Evaluate(0.0f));
  EXPECT_EQ(7.0f, chain.GetOutputCurves().GetValue(2).Evaluate(0.0f));
  EXPECT_FALSE(chain.GetOutputCurvesDirty().Get(0)->IsDirty());
  EXPECT_TRUE(chain.GetOutputCurvesDirty().Get(2)->IsDirty());
  EXPECT_FALSE(second.GetOutputCurvesDirty().Get(1)->IsDirty());
  ASSERT_EQ(2, chain.GetOutputParamsValues().GetCount());
  EXPECT_EQ(0.5f, chain.GetOutputParamsValues().GetValue(0));
  EXPECT_EQ(0.75f, chain.GetOutputParamsValues().GetValue(1));
  EXPECT_EQ(0, chain.GetOutputStrings().GetCount());
  EXPECT_EQ(0, chain.GetOutputSurfaces().GetCount());
}

TEST(AggregateFilter, CurveWithItsOwnDescriptionReadsTheCurveItWasAddedFor)
{
  CChainTestStage::CSetup setup = Stage("a", 0);
  setup.curves = 3;
  CChainTestStage stage(setup);
  CTestChain chain;
  chain.AddFilter(stage);
  const Zentu::DataModel::Objects::CCurveInfo description("Described", Zentu::DataModel::Objects::CParamInfo(),
                                                          Zentu::DataModel::Objects::CParamInfo());
  // Merged index 0 has to lead to the stage's curve 2, whose value is 300. Looking the curve up by
  // its merged index would read curve 0 instead.
  chain.AddCurve(2, &description);
  chain.UpdateOutputs();
  EXPECT_STREQ("Described", chain.GetCurveInfos().Get(0)->GetName());
  EXPECT_EQ(300.0f, chain.GetOutputCurves().GetValue(0).Evaluate(0.0f));
}

TEST(AggregateFilter, CopyOwnsClonesAndOutlivesTheSource)
{
  CChainTestStage::CSetup setup = Stage("a", 2);
  setup.curves = 1;
  std::unique_ptr<CChainTestStage> stage(new CChainTestStage(setup));
  stage->factor = 2.0f;
  std::unique_ptr<CTestChain> chain(new CTestChain());
  chain->AddFilter(*stage);
  chain->AddAllInputParams();
  chain->AddAnalysisParam();
  chain->AddAllCurves();
  chain->SetProductInfo(Zentu::DataModel::Objects::CProductInfo("Chain", "2.0", "(c)", "a chain"));

  std::unique_ptr<IFilter> copy(chain->Clone());
  // The chain goes before the stage it refers to. Both are gone before the copy is used, so the
  // copy must not keep a pointer into either.
  chain.reset();
  stage.reset();

  EXPECT_STREQ("Chain", copy->GetProductInfo().GetName());
  EXPECT_EQ((std::vector<std::string>{"a.p0", "a.p1", "Analysis"}), InputNames(*copy));
  EXPECT_STREQ("a.curve0", copy->GetCurveInfos().Get(0)->GetName());
  // The copy's curves can be read at once, before UpdateOutputs has run on it.
  EXPECT_EQ(100.0f, copy->GetOutputCurves().GetValue(0).Evaluate(0.0f));

  auto& typed = dynamic_cast<CTestChain&>(*copy);
  ASSERT_TRUE(typed.GetItem(0).filter.IsOwned());
  auto& clone = dynamic_cast<CChainTestStage&>(*typed.GetItemFilter(0));
  CParamsValues values(3);
  values.SetValue(0, 1.0f);
  values.SetValue(1, 2.0f);
  // The switch is merged index 2, after the two stage parameters. It is kept on so that no fade
  // mixes in the dry input.
  values.SetValue(2, 1.0f);
  copy->SetParameters(values);
  EXPECT_EQ((std::vector<float>{1, 2}), clone.lastParameters);

  bool reset = false;
  copy->SetSampleRate(48000.0, reset);
  CTestBlock block(1, 16);
  copy->Process(block.Data());
  // The input of 1 times the factor 2, which the clone took over from the source stage.
  EXPECT_EQ(2.0f, block.out[0][15]);

  // A change made in the clone has to show through the copy, so the merged curve and its flag must
  // be wired to the clone.
  clone.SetCurveValue(0, 9.0f);
  clone.SetCurveDirty(0);
  copy->UpdateOutputs();
  EXPECT_EQ(9.0f, copy->GetOutputCurves().GetValue(0).Evaluate(0.0f));
  EXPECT_TRUE(copy->GetOutputCurvesDirty().Get(0)->IsDirty());
}

TEST(AggregateFilter, ManySubFiltersStayTheOnesAdded)
{
  // Held by pointer, because the chain refers to the stage objects and a growing vector would
  // otherwise move them.
  std::vector<std::unique_ptr<CChainTestStage>> stages;
  CTestChain chain;
  for (int i = 0; i < 6; ++i)
  {
    stages.emplace_back(new CChainTestStage(Stage(("s" + std::to_string(i)).c_str(), 1)));
    chain.AddFilter(*stages.back());
    chain.AddAllInputParams();
  }
  CParamsValues values(6);
  for (int i = 0; i < 6; ++i)
    values.SetValue(i, static_cast<float>(i));
  chain.SetParameters(values);
  for (int i = 0; i < 6; ++i)
  {
    // Later additions must not disturb earlier entries: item i is still the very object that was
    // added, and it receives value i alone.
    EXPECT_EQ(stages[static_cast<std::size_t>(i)].get(), chain.GetItemFilter(i));
    EXPECT_EQ((std::vector<float>{static_cast<float>(i)}), stages[static_cast<std::size_t>(i)]->lastParameters);
  }
}

} // namespace
