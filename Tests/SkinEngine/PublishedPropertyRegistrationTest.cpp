// Published properties registered in a model: created only when used, reached by identifier,
// following their owner both ways, disconnected with the model.

#include "Zentu/SkinEngine/PublishedPropertyRegistration.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/Objects/CaptureParamLink.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinCollection.h"

#include "Support/EventCounter.h"

#include <gtest/gtest.h>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
using DataModel::Objects::CCaptureParamLink;

using CCounter = ZentuTest::CEventCounter;

// Gives each test a fresh model, log and link. The log is declared before the model, which holds a
// pointer to it, so it is destroyed after the model. Clear runs in the destructor body, while the
// members are still alive.
class CRegistrationTest : public ::testing::Test
{
protected:
  CRegistrationTest() : model(nullptr, nullptr, &log) {}
  ~CRegistrationTest() override { model.Clear(); }
  bool Has(const char* id) { return model.GetObjects().Get(id) != nullptr; }

  CoreUtilities::CMemMessageLog log;
  CCaptureParamLink link; // outlives the model's wrappers: the model is cleared first
  CSkinModel model;
};

TEST_F(CRegistrationTest, NothingIsCreatedForUnusedProperties)
{
  // Using the object's own identifier does not use its properties, which have identifiers of their
  // own. Publishing an unused property creates nothing and still returns true, so false is left to
  // mean a real failure.
  model.GetExposure().AddUsedId("link1");
  EXPECT_TRUE(PublishEnabledState(model, "link1", nullptr, link));
  EXPECT_TRUE(PublishMode(model, "link1", link));
  EXPECT_TRUE(PublishReverseState(model, "link1", nullptr, link));
  EXPECT_TRUE(PublishAliveState(model));
  EXPECT_FALSE(Has("link1.enabled"));
  EXPECT_FALSE(Has("link1.mode"));
  EXPECT_FALSE(Has("link1.reverse"));
  EXPECT_FALSE(Has("alive"));
}

TEST_F(CRegistrationTest, PublishedPropertyFollowsChangesBothWays)
{
  link.SetEnabled(true);
  // Used identifiers have to be recorded before publishing, because each Publish call decides at
  // once whether to create the property.
  model.GetExposure().AddUsedId("link1.enabled");
  model.GetExposure().AddUsedId("link1.reverse.info");
  ASSERT_TRUE(PublishEnabledState(model, "link1", nullptr, link));
  ASSERT_TRUE(PublishReverseState(model, "link1", nullptr, link));

  ICaptureParam* enabled = GetParam("link1.enabled", model.GetObjects());
  ASSERT_NE(nullptr, enabled);
  EXPECT_STREQ("link1.enabled", enabled->GetInfo().GetName());
  CCounter changes(enabled->GetValueChangedEvents());

  enabled->SetValue(0.0f); // skin to object
  EXPECT_FALSE(link.IsEnabled());
  link.SetEnabled(true); // object to skin
  EXPECT_EQ(1.0f, enabled->GetValue());
  EXPECT_EQ(2, changes.count);

  // Only the info of "reverse" is used: the property is created for its info alone.
  EXPECT_FALSE(Has("link1.reverse"));
  ASSERT_NE(nullptr, GetParamInfo("link1.reverse.info", model.GetObjects()));
  // The info is found under the identifier with the ".info" suffix, but the name it carries is
  // that of the property.
  EXPECT_STREQ("link1.reverse", GetParamInfo("link1.reverse.info", model.GetObjects())->GetName());
}

TEST_F(CRegistrationTest, DisconnectAllDetachesThePropertiesFromTheirOwners)
{
  model.GetExposure().AddUsedId("*");
  // The mode is on at publication, which makes 1 the default that the last check reads back.
  link.SetDiffMode(true);
  ASSERT_TRUE(PublishMode(model, "l", link));
  ICaptureParam* mode = GetParam("l.mode", model.GetObjects());
  ASSERT_NE(nullptr, mode);
  // The wrapper stays in the model and the pointer stays valid; only its tie to the link is cut.
  // The write of 0 below therefore does not reach the link, and the reading falls back to the
  // default.
  model.DisconnectAll();
  mode->SetValue(0.0f);
  EXPECT_TRUE(link.IsDiffMode());
  EXPECT_EQ(1.0f, mode->GetValue()); // the info's default: the mode at publication
}

TEST_F(CRegistrationTest, AliveIsAddedWithFlagsSevenOnceUsed)
{
  // Any one used part is enough to create the property, and it is then added with a fixed set of
  // parts: the parameter (1), its info (2) and its default (4), together 7. The maximum (8) is not
  // in the set, so "alive.max" does not exist even though it is the part that was asked for.
  model.GetExposure().AddUsedId("alive.max");
  ASSERT_TRUE(PublishAliveState(model));
  IConstCaptureParam* alive = GetConstParam("alive", model.GetObjects());
  ASSERT_NE(nullptr, alive);
  EXPECT_EQ(nullptr, GetParam("alive", model.GetObjects()));
  EXPECT_NE(nullptr, GetParamInfo("alive.info", model.GetObjects()));
  EXPECT_TRUE(Has("alive.default"));
  EXPECT_FALSE(Has("alive.max"));
  EXPECT_EQ(0.0f, alive->GetValue());
  CCounter changes(alive->GetValueChangedEvents());
  // The model is the owner of this property, so enabling the model is what changes the value and
  // raises the event.
  model.SetEnabled(true);
  EXPECT_EQ(1.0f, alive->GetValue());
  EXPECT_EQ(1, changes.count);
}

TEST_F(CRegistrationTest, DuplicatePropertyIsReportedAndOwned)
{
  model.GetExposure().AddUsedId("l.mode");
  ASSERT_TRUE(PublishMode(model, "l", link));
  // The identifier is already taken, so the call fails and logs one message; the first property
  // stays registered.
  EXPECT_FALSE(PublishMode(model, "l", link));
  ASSERT_EQ(1, log.GetCount());
  EXPECT_STREQ("'l.mode' : this object identifier already exists, use another identifier.",
               log.GetMessage(0).text.GetString());
}

TEST_F(CRegistrationTest, FailedPropertyOfAModelOwnedLinkIsDeletedSafely)
{
  // The duplicate wrapper is owned by the model but not listed, so DisconnectAll leaves it
  // hooked to the link's enable events; clearing must not leave it listening to a deleted link.
  auto* owned = new CCaptureParamLink;
  // The model owns the link from here on, so the test does not delete it.
  model.AddPausable(owned, 1);
  model.GetExposure().AddUsedId("l.enabled");
  ASSERT_TRUE(PublishEnabledState(model, "l", nullptr, *owned));
  EXPECT_FALSE(PublishEnabledState(model, "l", nullptr, *owned));
  // Raises the enable event while both wrappers are still attached, before Clear deletes them and
  // the link.
  owned->SetEnabled(true);
  model.Clear();
  EXPECT_FALSE(Has("l.enabled"));
}

TEST_F(CRegistrationTest, CollectionCountsAndOtherWords)
{
  CSkinCollection collection("bank");
  CForEachSkinCollection forEach("each");
  forEach.ConnectSource("bank", collection);
  // One pattern covers both "bank.count" and "each.count".
  model.GetExposure().AddUsedId("*.count");
  ASSERT_TRUE(PublishCollectionCount(model, "bank", collection, 0, 16, 4));
  ASSERT_TRUE(PublishForEachCount(model, "each", forEach));
  ICaptureParam* count = GetParam("bank.count", model.GetObjects());
  ASSERT_NE(nullptr, count);
  EXPECT_EQ(4.0f, count->GetInfo().GetDefault());
  // This collection has no item factory, and its count changes all the same: the number is kept
  // apart from the items.
  count->SetValue(3.0f);
  EXPECT_EQ(3, collection.GetCount());
  // The count of a FOREACH follows from its sources, so it can be found as a constant parameter
  // but not as a writable one.
  EXPECT_EQ(nullptr, GetParam("each.count", model.GetObjects()));
  EXPECT_NE(nullptr, GetConstParam("each.count", model.GetObjects()));
  // The published counts refer to the two local collections, which are gone before the fixture's
  // destructor runs. The model therefore has to be cleared here and not left to the fixture.
  model.Clear();
  forEach.Disconnect();
}

} // namespace
