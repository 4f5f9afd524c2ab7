// A model thread's objects shown in a window thread's model, directly or through proxies.

#include "Zentu/SkinEngine/ModelObjectsExposure.h"
#include "Zentu/DataModel/MTProxy.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/System/MessageLoopThread.h"

#include "Support/Eventually.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Zentu;
using namespace Zentu::SkinEngine;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;

namespace {

// Runs the call on the given thread and waits for it, which is why the tests can capture locals by
// reference and read them straight afterwards. A failed assertion in here leaves this helper, not
// the test that called it.
template <class F>
void On(System::IThreadInvoker& thread, F const& call)
{
  ASSERT_TRUE(DataModel::Detail::InvokeSync(thread, call));
}

// A source model on the model thread with a writable and a read-only parameter and a string; the
// target model belongs to the window thread. Both models are built and torn down on their threads.
class ModelObjectsExposureTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    for (CCaptureParam* param : {&gain, &level})
    {
      param->GetInfo().SetMin(0.0f);
      param->GetInfo().SetMax(1.0f);
    }
    On(modelThread, [this] {
      source = std::make_unique<CSkinModel>(nullptr, &modelThread, nullptr);
      source->SetId("model");
      // The parameters are members of the fixture and the model merely refers to them, so they
      // have to outlive it.
      source->AddParam("gain", &gain, UseFlags::kRegister, Owned::kByCaller);
      // Registered through the const interface, which is what makes level read-only for whoever
      // looks it up, though it is the same class as gain.
      source->AddConstParam("level", static_cast<IConstCaptureParam*>(&level), UseFlags::kRegister, Owned::kByCaller);
      source->AddString("title", &title, UseFlags::kRegister, Owned::kByCaller);
    });
    On(windowThread, [this] { target = std::make_unique<CSkinModel>(nullptr, &windowThread, nullptr); });
  }

  void TearDown() override
  {
    // The target goes first because its proxies refer to the source's objects, and each model is
    // destroyed on the thread it was built on.
    On(windowThread, [this] { target.reset(); });
    On(modelThread, [this] { source.reset(); });
  }

  // Looks the parameter up through the const interface, so it serves writable and read-only ones
  // alike. A missing one gives -1, outside the 0 to 1 range set up above.
  float ReadOnWindow(const char* id)
  {
    float value = -1.0f;
    On(windowThread, [&] {
      if (auto* param = GetConstParam(id, target->GetObjects()))
        value = param->GetValue();
    });
    return value;
  }

  // The threads come first among the members and so are destroyed last, after the parameters and
  // models that work with them.
  System::CMessageLoopThread modelThread;
  System::CMessageLoopThread windowThread;
  CCaptureParam gain;
  CCaptureParam level;
  CCaptureString title;
  std::unique_ptr<CSkinModel> source;
  std::unique_ptr<CSkinModel> target;
};

TEST_F(ModelObjectsExposureTest, ProxiesCarryChangesBetweenTheThreadsAndKeepTheKinds)
{
  bool added = false;
  // A null filter lets every object of the source through. They appear under the source's id, so
  // gain becomes "model.gain".
  On(windowThread, [&] { added = ExposeObjectsWithProxies(*target, *source, nullptr); });
  ASSERT_TRUE(added);

  On(modelThread, [&] {
    gain.SetValue(0.5f);
    level.SetValue(0.75f);
    title.SetValue("scope");
  });
  // Polled, because a change made on the model thread reaches the proxy some time after SetValue
  // returns.
  EXPECT_TRUE(ZentuTest::Eventually([&] { return ReadOnWindow("model.gain") == 0.5f; }));
  EXPECT_TRUE(ZentuTest::Eventually([&] { return ReadOnWindow("model.level") == 0.75f; }));

  On(windowThread, [&] {
    ISkinDynamicObjectsDictionary& objects = target->GetObjects();
    // The bare name is not registered in the target; the prefixed one alone leads to the proxy.
    EXPECT_EQ(objects.Get("gain"), nullptr);
    EXPECT_EQ(GetParam("model.level", objects), nullptr); // read-only stays read-only
    ICaptureParam* proxy = GetParam("model.gain", objects);
    ASSERT_NE(proxy, nullptr);
    proxy->SetValue(0.25f); // reaches the source before returning
    ICaptureString* text = GetString("model.title", objects);
    ASSERT_NE(text, nullptr);
  });
  float seen = -1.0f;
  // Read once without polling: a write through the proxy has to be in the source by now, unlike
  // changes going the other way.
  On(modelThread, [&] { seen = gain.GetValue(); });
  EXPECT_EQ(seen, 0.25f);
  EXPECT_TRUE(ZentuTest::Eventually([&] {
    std::string text;
    On(windowThread, [&] { text = GetConstString("model.title", target->GetObjects())->GetValue(); });
    return text == "scope";
  }));
}

TEST_F(ModelObjectsExposureTest, FilterAdmitsOnlyTheNamesTheSkinUses)
{
  CSkinModelExposure used;
  // The filter is matched against the name in the target, prefix included; "gain" alone is not
  // that name.
  used.AddUsedId("model.gain");
  bool added = false;
  On(windowThread, [&] { added = ExposeObjectsWithProxies(*target, *source, &used); });
  EXPECT_TRUE(added);
  On(windowThread, [&] {
    ISkinDynamicObjectsDictionary& objects = target->GetObjects();
    EXPECT_NE(objects.Get("model.gain"), nullptr);
    EXPECT_EQ(objects.Get("model.level"), nullptr);
    EXPECT_EQ(objects.Get("model.title"), nullptr);
  });
}

TEST_F(ModelObjectsExposureTest, ExposeAddsTheObjectsThemselvesNotOwned)
{
  // With an empty id the names carry no prefix, so the filter below lists plain "gain" and
  // "title".
  On(modelThread, [&] { source->SetId(""); });
  CSkinModelExposure used;
  used.AddUsedId("gain");
  used.AddUsedId("title");
  On(modelThread, [&] {
    // Lives on the model thread like the source, so the objects can be shared without proxies; it
    // is destroyed when this call ends.
    CSkinModel sameThread(nullptr, &modelThread, nullptr);
    EXPECT_TRUE(ExposeObjects(sameThread, *source, &used));
    ISkinDynamicObjectsDictionary& objects = sameThread.GetObjects();
    // The same pointer in both models: the object itself was added, not a proxy for it.
    EXPECT_EQ(objects.Get("gain"), source->GetObjects().Get("gain"));
    EXPECT_NE(objects.Get("title"), nullptr);
    EXPECT_EQ(objects.Get("level"), nullptr);
  });
  // The source's objects outlived the other model.
  On(modelThread, [&] { EXPECT_NE(GetParam("gain", source->GetObjects()), nullptr); });
}

TEST_F(ModelObjectsExposureTest, ProxiesNeedBothThreads)
{
  // Has no thread of its own to which a proxy could deliver changes, so the call must fail and
  // leave the model without entries.
  CSkinModel noThread(nullptr, nullptr, nullptr);
  On(modelThread, [&] { EXPECT_FALSE(ExposeObjectsWithProxies(noThread, *source, nullptr)); });
  EXPECT_EQ(noThread.GetObjects().Get("model.gain"), nullptr);
}

} // namespace
