/*
 * Checks how an instance loads, links, saves and gives back its own model and the model shared
 * between instances. The tests write model files into a temporary data folder before they
 * construct an instance, because the instance reads them while it is being made. Results are then
 * read through the instance's plugin model, its written state, the shared model cache and the
 * model thread holder. The last two are global, so tests that expect them empty rely on earlier
 * instances being gone.
 */
#include "InstanceTestSupport.h"

#include "Zentu/Audio/Plugin/AudioPluginModel.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace PluginTest;
using Zentu::Audio::Plugin::CModelThreadHolder;
using Zentu::Audio::Plugin::SharedModelCache;

constexpr const char* kModel =
    "<MODEL id=\"inst\"><PARAM id=\"gain\" min=\"0\" max=\"1\" default=\"0.25\" persistent=\"true\"/></MODEL>";
constexpr const char* kSharedModel = "<MODEL id=\"common\"><PARAM id=\"level\" max=\"1\" persistent=\"true\"/></MODEL>";

class PluginModel : public testing::Test
{
protected:
  void WriteModel(const char* name, const char* text) { WriteFile(m_folder.DataFolder() / "Model" / name, text); }

  // Returns null both when the instance has no model and when the model's objects hold no
  // parameter of that id. Tests that dereference the result directly therefore rely on the model
  // having loaded.
  static auto* Param(CTestInstance& instance, const char* id)
  {
    auto* model = instance.Internals().GetPluginModel().GetModel();
    return model != nullptr ? Zentu::SkinEngine::GetParam(id, model->GetObjects()) : nullptr;
  }

  CInstanceFolder m_folder;
};

TEST_F(PluginModel, WithoutModelFilesThereIsNoModelAndNoModelThread)
{
  CTestInstance instance(m_folder.Config());
  EXPECT_EQ(instance.Internals().GetPluginModel().GetModel(), nullptr);
  EXPECT_EQ(instance.Internals().GetPluginModel().GetSharedModel(), nullptr);
  EXPECT_FALSE(instance.Internals().GetPluginModel().HoldsModelThread());
  EXPECT_EQ(CModelThreadHolder::GetInstance(), nullptr);
}

TEST_F(PluginModel, TheModelsStateTravelsInTheInstanceState)
{
  WriteModel("model.model", kModel);
  // Declared outside the block so that the text outlives the source instance, which is destroyed
  // before the target is made.
  std::string state;
  {
    CTestInstance source(m_folder.Config());
    auto* gain = Param(source, "gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_FLOAT_EQ(gain->GetValue(), 0.25f);
    gain->SetValue(0.75f);
    state = source.WriteState();
    // The model's entry is named after its id, here "inst", inside the state's model section.
    EXPECT_NE(state.find("<model><inst><state>"), std::string::npos) << state;
  }
  CTestInstance target(m_folder.Config());
  ASSERT_TRUE(target.ReadState(state));
  // A new instance starts at the default of 0.25, so 0.75 can come from the restored state alone.
  EXPECT_FLOAT_EQ(Param(target, "gain")->GetValue(), 0.75f);

  // A state without the model's entry leaves the model's objects as they are.
  ASSERT_TRUE(target.ReadState("<Preset><version>2</version><model><other /></model></Preset>"));
  EXPECT_FLOAT_EQ(Param(target, "gain")->GetValue(), 0.75f);
}

TEST_F(PluginModel, ChangesOfPersistentObjectsOfBothModelsAreRelayed)
{
  WriteModel("model.model", kModel);
  WriteModel("shared.model", kSharedModel);
  CTestInstance instance(m_folder.Config());
  struct CCounter : Zentu::Core::ICommand
  {
    void Execute() override { ++count; }
    int count = 0;
  } persistent;
  auto& pluginModel = instance.Internals().GetPluginModel();
  pluginModel.GetPersistentChangeEvents().AddListener(&persistent);
  Param(instance, "gain")->SetValue(0.5f);
  // The count is kept rather than compared with 1, since one change may announce itself more than
  // once; the shared model's change then has to raise it further.
  const int fromModel = persistent.count;
  EXPECT_GT(fromModel, 0);
  Zentu::SkinEngine::GetParam("level", pluginModel.GetSharedModel()->GetObjects())->SetValue(1.0f);
  EXPECT_GT(persistent.count, fromModel);
  // The counter is declared after the instance and so is destroyed first; it has to leave the
  // event before that.
  pluginModel.GetPersistentChangeEvents().RemoveListener(&persistent);
}

TEST_F(PluginModel, AModelWithoutIdIsSavedAsModel)
{
  WriteModel("model.model", "<MODEL><PARAM id=\"gain\" persistent=\"true\"/></MODEL>");
  CTestInstance instance(m_folder.Config());
  // The outer tag is the state's model section; the inner one is the name used in place of the
  // missing id.
  EXPECT_NE(instance.WriteState().find("<model><model><state>"), std::string::npos);
}

TEST_F(PluginModel, AModelFileWithErrorsGivesNoModel)
{
  // The text joins a link between two undeclared ids with an element that is not closed.
  WriteModel("model.model", "<MODEL><PARAM_LINK from=\"nothing\" to=\"nowhere\"/><BROKEN></MODEL>");
  CTestInstance instance(m_folder.Config());
  EXPECT_EQ(instance.Internals().GetPluginModel().GetModel(), nullptr);
}

TEST_F(PluginModel, TheSharedModelIsLoadedOnceAndGoesWithItsLastHolder)
{
  WriteModel("shared.model", kSharedModel);
  // Held by pointer so that the two instances can be destroyed one at a time in the middle of the
  // test.
  auto first = std::make_unique<CTestInstance>(m_folder.Config());
  auto second = std::make_unique<CTestInstance>(m_folder.Config());
  auto* shared = first->Internals().GetPluginModel().GetSharedModel();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(second->Internals().GetPluginModel().GetSharedModel(), shared);
  EXPECT_EQ(SharedModelCache().size(), 1u);
  // The cache entry counts its holders: 2 with both instances, 1 after the first goes, and the
  // entry itself disappears with the second. The model thread follows the same course.
  EXPECT_EQ(SharedModelCache().begin()->second->count, 2);

  first.reset();
  ASSERT_EQ(SharedModelCache().size(), 1u);
  EXPECT_EQ(SharedModelCache().begin()->second->count, 1);
  EXPECT_NE(CModelThreadHolder::GetInstance(), nullptr);
  second.reset();
  EXPECT_TRUE(SharedModelCache().empty());
  EXPECT_EQ(CModelThreadHolder::GetInstance(), nullptr);
}

TEST_F(PluginModel, ASharedModelWithErrorsIsNotKept)
{
  WriteModel("shared.model", "<MODEL><PARAM id=\"x\"></MODEL>");
  CTestInstance first(m_folder.Config());
  EXPECT_EQ(first.Internals().GetPluginModel().GetSharedModel(), nullptr);
  EXPECT_TRUE(SharedModelCache().empty());
  // The first instance is still alive when the file at the same path is replaced. The second one
  // loads the new text because the failed attempt left no cache entry behind.
  WriteModel("shared.model", kSharedModel);
  CTestInstance second(m_folder.Config());
  EXPECT_NE(second.Internals().GetPluginModel().GetSharedModel(), nullptr);
}

TEST_F(PluginModel, TheInstanceModelReachesTheSharedObjectsItUses)
{
  WriteModel("shared.model", "<MODEL><PARAM id=\"level\" max=\"1\" persistent=\"true\"/>"
                             "<PARAM id=\"other\" max=\"1\" persistent=\"true\"/></MODEL>");
  WriteModel("model.model", "<MODEL><PARAM id=\"gain\" max=\"1\" persistent=\"true\"/>"
                            "<PARAM_LINK from=\"level\" to=\"gain\"/></MODEL>");
  CTestInstance instance(m_folder.Config());
  auto* shared = instance.Internals().GetPluginModel().GetSharedModel();
  ASSERT_NE(shared, nullptr);
  auto* level = Zentu::SkinEngine::GetParam("level", shared->GetObjects());
  // The value is set on the shared object and read from the instance's own "gain", so it has to
  // travel through the link that crosses from one model to the other.
  level->SetValue(0.6f);
  EXPECT_FLOAT_EQ(Param(instance, "gain")->GetValue(), 0.6f);
  auto* model = instance.Internals().GetPluginModel().GetModel();
  EXPECT_EQ(model->GetObjects().Get("other"), nullptr); // not used by the file
}

TEST_F(PluginModel, TheModelFileReachesTheInstanceParametersItNames)
{
  WriteModel("model.model",
             "<MODEL><PARAM id=\"mirror\" max=\"1\"/><PARAM_LINK from=\"dsp.input1\" to=\"mirror\"/></MODEL>");
  CTestInstance instance(m_folder.Config());
  // The instance's parameters are looked up in the model's objects under a "dsp." prefix, and are
  // present there when the file names them, as the link does here.
  ASSERT_NE(Param(instance, "dsp.input1"), nullptr);
  EXPECT_EQ(Param(instance, "dsp.input2"), nullptr); // not used by the file
  EXPECT_EQ(instance.Internals().GetPluginModel().GetModel()->GetObjects().Get("dsp.output_curve0"), nullptr);
}

// Holders taken and given back on many threads at once keep one count and one thread.
TEST(ModelThreadHolder, HoldersOnManyThreadsShareOneThread)
{
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  // Keeps one holder for the whole run. Without it the count could fall to zero between two
  // short-lived holders, and a later Acquire could return a different thread object, which would
  // count as a mismatch.
  CModelThreadHolder anchor;
  auto* shared = anchor.Acquire();
  for (int t = 0; t < 8; ++t)
  {
    threads.emplace_back([&] {
      for (int k = 0; k < 200; ++k)
      {
        // A new holder for each of the 200 rounds, given back at the end of the round; eight
        // threads make 1600 such pairs.
        CModelThreadHolder holder;
        if (holder.Acquire() != shared)
          mismatches.fetch_add(1);
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  // Released by hand because the anchor is still in scope when the next line expects no thread to
  // be left.
  anchor.Release();
  EXPECT_EQ(CModelThreadHolder::GetInstance(), nullptr);
}

} // namespace
