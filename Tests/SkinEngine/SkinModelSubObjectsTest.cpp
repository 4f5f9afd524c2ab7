// The sub-objects a model publishes beside an object, chosen by the use flags of its identifier.

#include "Zentu/Core/RefreshTime.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/PublishedProperties.h"
#include "Zentu/SkinEngine/SkinModel.h"

#include "Support/EventCounter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
using DataModel::Objects::CCaptureParam;

using CCounter = ZentuTest::CEventCounter;

// Fixture with one model that reports into a memory log. The log is declared first because the
// model holds its address: members go in reverse order, so the log outlives the model. Use flags
// are plain numbers that add up: 1 publishes the object itself, 2 its info, 4 the default, 8 the
// minimum and 16 the maximum, so 31 asks for the lot.
class CSubObjectsTest : public ::testing::Test
{
protected:
  CSubObjectsTest() : model(nullptr, nullptr, &log) {}

  static CCaptureParam* NewGain()
  {
    auto* param = new CCaptureParam;
    param->GetInfo().SetName("Gain");
    param->GetInfo().SetMax(1.0f);
    param->GetInfo().SetDefault(0.5f);
    return param;
  }
  // Asks the dictionary itself, whatever the object's type. A typed lookup logs a message when the
  // type is wrong, which would upset the tests that count messages.
  bool Has(const char* id) { return model.GetObjects().Get(id) != nullptr; }

  CoreUtilities::CMemMessageLog log;
  CSkinModel model;
};

TEST_F(CSubObjectsTest, UsedIdentifiersDecideTheFlags)
{
  ISkinModelExposure& exposure = model.GetExposure();
  exposure.AddUsedId("gain.max");
  // A used "gain.max" yields 16 and no more: using a sub-object doesn't also ask for the parameter
  // it hangs on.
  EXPECT_EQ(16, exposure.GetParamUseFlags("gain"));
  CCaptureParam* gain = NewGain();
  EXPECT_TRUE(model.AddParam("gain", gain, exposure.GetParamUseFlags("gain"), 1));
  EXPECT_FALSE(Has("gain"));
  EXPECT_FALSE(Has("gain.info"));
  ASSERT_TRUE(Has("gain.max"));
  EXPECT_EQ(1.0f, GetConstParam("gain.max", model.GetObjects())->GetValue());
}

TEST_F(CSubObjectsTest, ModelParameterPublishesWritableValueSubObjects)
{
  CCaptureParam* gain = NewGain();
  ASSERT_TRUE(model.AddParam("gain", gain, 31, 1));
  ASSERT_NE(nullptr, GetParam("gain", model.GetObjects()));
  // The same address on both sides shows that the published info is the parameter's own and not a
  // copy.
  ASSERT_EQ(&gain->GetInfo(),
            static_cast<DataModel::Objects::IConstParamInfo*>(GetParamInfo("gain.info", model.GetObjects())));

  struct Row
  {
    const char* id;
    const char* name;
    float value;
  };
  const Row rows[] = {
      {"gain.default", "Gain Default", 0.5f}, {"gain.min", "Gain Min", 0.0f}, {"gain.max", "Gain Max", 1.0f}};
  for (const Row& row : rows)
  {
    ICaptureParam* sub = GetParam(row.id, model.GetObjects());
    ASSERT_NE(nullptr, sub) << row.id;
    EXPECT_STREQ(row.name, sub->GetInfo().GetName());
    // A writable sub-object spans the whole float range instead of the parameter's 0 to 1, so its
    // own range doesn't confine the limit written into it.
    EXPECT_EQ(-FLT_MAX, sub->GetInfo().GetMin()) << row.id;
    EXPECT_EQ(FLT_MAX, sub->GetInfo().GetMax()) << row.id;
    EXPECT_EQ(row.value, sub->GetInfo().GetDefault()) << row.id;
    EXPECT_EQ(row.value, sub->GetValue()) << row.id;
  }

  CCounter defaultChanges(GetParam("gain.default", model.GetObjects())->GetValueChangedEvents());
  CCounter minChanges(GetParam("gain.min", model.GetObjects())->GetValueChangedEvents());
  CCounter maxChanges(GetParam("gain.max", model.GetObjects())->GetValueChangedEvents());
  // The write goes through to the parameter's info, and all three sub-objects fire once although
  // just the maximum was written. A listener can't take the event as proof that its own value
  // changed.
  GetParam("gain.max", model.GetObjects())->SetValue(0.2f);
  EXPECT_EQ(0.2f, gain->GetInfo().GetMax());
  EXPECT_EQ(1, defaultChanges.count);
  EXPECT_EQ(1, minChanges.count);
  EXPECT_EQ(1, maxChanges.count);

  // Changes made on the info by another road reach the sub-objects too.
  gain->GetInfo().SetMin(-1.0f);
  EXPECT_EQ(-1.0f, GetConstParam("gain.min", model.GetObjects())->GetValue());
  EXPECT_EQ(2, minChanges.count);
  EXPECT_EQ(0, log.GetCount());
}

TEST_F(CSubObjectsTest, ReadOnlyParameterPublishesReadOnlyValueSubObjects)
{
  CCaptureParam backing;
  backing.GetInfo().SetName("Out");
  backing.GetInfo().SetMin(-1.0f);
  backing.GetInfo().SetMax(1.0f);
  IConstCaptureParam& output = backing;
  // 1 + 8 + 16 leaves out 4, so out.default is not published. The last argument, 0, leaves the
  // parameter with the test.
  ASSERT_TRUE(model.AddConstParam("out", &output, 1 | 8 | 16, 0));

  EXPECT_EQ(nullptr, GetParam("out.min", model.GetObjects()));
  log.Clear();
  IConstCaptureParam* min = GetConstParam("out.min", model.GetObjects());
  IConstCaptureParam* max = GetConstParam("out.max", model.GetObjects());
  ASSERT_NE(nullptr, min);
  ASSERT_NE(nullptr, max);
  EXPECT_EQ(-1.0f, min->GetValue());
  EXPECT_STREQ("Out Min", min->GetInfo().GetName());
  // A read-only sub-object's range shrinks to a point: minimum, maximum and default all equal its
  // value, -1.
  EXPECT_EQ(-1.0f, min->GetInfo().GetMin());
  EXPECT_EQ(-1.0f, min->GetInfo().GetMax());
  EXPECT_EQ(-1.0f, min->GetInfo().GetDefault());
  EXPECT_EQ(1.0f, max->GetInfo().GetMin());
  EXPECT_EQ(1.0f, max->GetInfo().GetMax());
  EXPECT_EQ(1.0f, max->GetInfo().GetDefault());
  EXPECT_FALSE(Has("out.default"));
  model.Clear(); // the sub-objects stop listening before the caller's parameter goes
}

TEST_F(CSubObjectsTest, InfoWithoutTheObjectItself)
{
  CCaptureParam* gain = NewGain();
  EXPECT_TRUE(model.AddParam("gain", gain, 2, 1));
  EXPECT_FALSE(Has("gain"));
  // The info is part of the parameter, so the model has to keep the parameter alive although no
  // identifier leads to it.
  EXPECT_NE(nullptr, GetParamInfo("gain.info", model.GetObjects()));
}

TEST_F(CSubObjectsTest, TakenInfoIdentifierStopsTheRest)
{
  auto* first = NewGain();
  ASSERT_TRUE(model.AddParam("gain.info", first, 1, 1));
  CCaptureParam* gain = NewGain();
  // 7 asks for the object, the info and the default. The object is registered before gain.info is
  // found taken, so a failed add still leaves "gain" behind, while gain.default is not published.
  EXPECT_FALSE(model.AddParam("gain", gain, 7, 1));
  EXPECT_TRUE(Has("gain"));
  EXPECT_FALSE(Has("gain.default"));
  ASSERT_EQ(1, log.GetCount());
  EXPECT_STREQ("'gain.info' : this object identifier already exists, use another identifier.",
               log.GetMessage(0).text.GetString());
}

TEST_F(CSubObjectsTest, SurfaceAxisInfosStopAtTheFirstTakenOne)
{
  ASSERT_TRUE(model.AddParam("s.x_info", NewGain(), 1, 1));
  auto* surface = new DataModel::Objects::CCaptureSurface;
  EXPECT_FALSE(model.AddSurface("s", static_cast<ICaptureSurface*>(surface), 3, 1));
  EXPECT_TRUE(Has("s"));
  EXPECT_FALSE(Has("s.y_info"));
  EXPECT_FALSE(Has("s.z_info"));
}

TEST_F(CSubObjectsTest, CurvePublishesBothAxisInfos)
{
  auto* curve = new DataModel::Objects::CCaptureCurve;
  EXPECT_TRUE(model.AddCurve("c", static_cast<ICaptureCurve*>(curve), 2, 1));
  EXPECT_FALSE(Has("c"));
  EXPECT_EQ(&curve->GetInfo().GetXInfo(),
            static_cast<DataModel::Objects::IConstParamInfo*>(GetParamInfo("c.x_info", model.GetObjects())));
  EXPECT_EQ(&curve->GetInfo().GetYInfo(),
            static_cast<DataModel::Objects::IConstParamInfo*>(GetParamInfo("c.y_info", model.GetObjects())));
  EXPECT_FALSE(Has("c.z_info"));
}

TEST_F(CSubObjectsTest, WrappedParameterGetsReadOnlyValueSubObjects)
{
  struct CTimer : Core::IRefreshTime
  {
    void SetRefreshTime(int ms) override { time = ms; }
    int GetRefreshTime() const override { return time; }
    int time = 50;
  } timer;
  IParamWrapper* wrapper = CreateRefreshTimeParam(timer, "t.refresh_time_ms");
  ASSERT_TRUE(model.AddParam("t.refresh_time_ms", wrapper, 1 | 16, 1));
  EXPECT_NE(nullptr, GetParam("t.refresh_time_ms", model.GetObjects()));
  log.Clear();
  // The wrapped parameter is writable but its maximum isn't, unlike that of a CCaptureParam.
  // Asking for the wrong kind costs one logged message.
  EXPECT_EQ(nullptr, GetParam("t.refresh_time_ms.max", model.GetObjects()));
  EXPECT_EQ(1, log.GetCount());
  IConstCaptureParam* max = GetConstParam("t.refresh_time_ms.max", model.GetObjects());
  ASSERT_NE(nullptr, max);
  EXPECT_EQ(1000000.0f, max->GetValue());
  EXPECT_STREQ("t.refresh_time_ms Max", max->GetInfo().GetName());
  // The wrapper works on the local timer, which goes before the fixture's model, so the model must
  // let go of it here.
  model.Clear();
}

TEST_F(CSubObjectsTest, StringHasNoInfoSubObject)
{
  auto* text = new DataModel::Objects::CCaptureString;
  // Asking for an info that strings don't have is no error: the add succeeds and publishes
  // nothing.
  EXPECT_TRUE(model.AddString("title", static_cast<ICaptureString*>(text), 2, 1));
  EXPECT_FALSE(Has("title"));
  EXPECT_FALSE(Has("title.info"));
}

TEST_F(CSubObjectsTest, RemoveKeepsTheSubObjects)
{
  ASSERT_TRUE(model.AddParam("gain", NewGain(), 3, 1));
  // Remove takes out the one identifier it is given. The info still listed belongs to the
  // parameter, which therefore has to stay alive.
  model.Remove("gain");
  EXPECT_FALSE(Has("gain"));
  EXPECT_TRUE(Has("gain.info"));
}

TEST_F(CSubObjectsTest, ClearOfAnOwnedParameterWithValueSubObjectsIsSafe)
{
  // The value sub-objects listen to the parameter's info; Clear must unhook them first.
  ASSERT_TRUE(model.AddParam("a", NewGain(), 31, 1));
  ASSERT_TRUE(model.AddParam("b", NewGain(), 31, 1));
  model.Clear();
  EXPECT_FALSE(Has("a.max"));
  // An add fails on a taken identifier, so success here shows that Clear freed "a" and the
  // identifiers of its sub-objects.
  ASSERT_TRUE(model.AddParam("a", NewGain(), 31, 1));
}

} // namespace
