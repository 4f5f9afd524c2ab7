// The attribute routines the model elements share, and the items of model collections.

#include "Zentu/SkinEngine/ModelCollectionItemFactory.h"
#include "Zentu/SkinEngine/ModelFactory.h"

#include "Zentu/Core/RefreshTime.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/ObjectInfo.h"
#include "Zentu/DataModel/Objects/CaptureParamLink.h"
#include "Zentu/DataModel/Objects/ParamValueToText.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include "SkinEngine/SkinModelTestSupport.h"
#include "SkinEngine/SkinTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
using Containers::CNamedAttributes;
using SkinModelTesting::CTrackedParam;

// Starts at 40, a value no case sets, so an attribute that is absent or unreadable shows as an
// unchanged rate.
class CRate : public virtual Core::IRefreshTime
{
public:
  void SetRefreshTime(int ms) override { m_ms = ms; }
  int GetRefreshTime() const override { return m_ms; }

private:
  int m_ms = 40;
};

// Holds a factory without a parent model and calls its routines directly with hand-made
// attributes, so no file is parsed. The factory is declared after the log, parser and model
// because it is constructed over them.
class CRoutinesTest : public ::testing::Test
{
protected:
  CRoutinesTest() : parser(&log), model(nullptr, nullptr, &log), factory(nullptr, &log, parser, model) {}
  ~CRoutinesTest() override { model.Clear(); }

  CoreUtilities::CMemMessageLog log;
  CSkinParser parser;
  CSkinModel model;
  CSkinModelFactory factory;
  DataModel::Objects::CCaptureParamLink link;
};

TEST_F(CRoutinesTest, RefreshTimeIsPublishedWithTheOldValueThenSet)
{
  struct CCase
  {
    const char* attribute; // null: absent
    int expected;
  };
  for (const CCase& c : {CCase{"15", 15}, CCase{"soon", 40}, CCase{nullptr, 40}})
  {
    CRate rate;
    CNamedAttributes attributes;
    if (c.attribute != nullptr)
      attributes.SetValue("refresh_time_ms", c.attribute);
    // With an empty identifier and nothing marked as used, the rate is still set. Text that is not
    // a number leaves 40 in place and is not treated as a failure.
    EXPECT_TRUE(factory.ExposeRefreshTime(attributes, "", rate));
    EXPECT_EQ(c.expected, rate.GetRefreshTime()) << (c.attribute ? c.attribute : "absent");
  }

  // The published identifier is the object identifier, a dot and the attribute name. It has to be
  // marked as used beforehand for the parameter to appear.
  model.GetExposure().AddUsedId("timer.refresh_time_ms");
  CRate rate;
  CNamedAttributes attributes;
  attributes.SetValue("refresh_time_ms", "10");
  EXPECT_TRUE(factory.ExposeRefreshTime(attributes, "timer", rate));
  EXPECT_EQ(10, rate.GetRefreshTime());
  ICaptureParam* published = GetParam("timer.refresh_time_ms", model.GetObjects());
  ASSERT_NE(nullptr, published);
  // The rate behind the published parameter is a local variable, so the model is emptied while
  // that variable still exists.
  model.Clear();
}

TEST_F(CRoutinesTest, EnabledAndReverseReadTheirPrefixedAttributes)
{
  // Only the enabled state is marked as used. The reverse attribute below therefore changes the
  // link but publishes no parameter.
  model.GetExposure().AddUsedId("l.x_enabled");
  CNamedAttributes attributes;
  attributes.SetValue("x_enabled", "false");
  attributes.SetValue("x_reverse", "true");
  EXPECT_TRUE(factory.ExposeEnabledState(attributes, "l", "x_", link));
  EXPECT_FALSE(link.IsEnabled());
  EXPECT_NE(nullptr, GetParam("l.x_enabled", model.GetObjects()));
  EXPECT_TRUE(factory.ExposeReverseState(attributes, "l", "x_", link));
  EXPECT_TRUE(link.IsReversed());
  // Not used: nothing published.
  EXPECT_EQ(nullptr, model.GetObjects().Get("l.x_reverse"));

  // The link enters this part disabled and reversed. Neither "False" nor "TRUE" is recognised,
  // since case counts, so the link ends up enabled and not reversed: such text gives the default
  // rather than keeping the earlier state.
  CNamedAttributes other;
  other.SetValue("enabled", "False");
  other.SetValue("reverse", "TRUE");
  EXPECT_TRUE(factory.ExposeEnabledState(other, "l", "", link));
  EXPECT_TRUE(link.IsEnabled());
  EXPECT_TRUE(factory.ExposeReverseState(other, "l", "", link));
  EXPECT_FALSE(link.IsReversed());
  model.Clear();
}

// Both lists keep the order of the calls and join identifiers with semicolons. Since b has "yes"
// and "True", it enters neither list.
TEST_F(CRoutinesTest, QueuePersistenceTakesOnlyExactTrue)
{
  CNamedAttributes both;
  both.SetValue("persistent", "true");
  both.SetValue("exposed", "true");
  CNamedAttributes neither;
  neither.SetValue("persistent", "yes");
  neither.SetValue("exposed", "True");
  factory.QueuePersistence(both, "a");
  factory.QueuePersistence(neither, "b");
  factory.QueuePersistence(both, "c");
  EXPECT_STREQ("a;c", factory.GetPersistentIdentifiers());
  EXPECT_STREQ("a;c", factory.GetExposedIdentifiers());
}

TEST_F(CRoutinesTest, ValueFormatTakesNumericFormatsAndWarnsOnOthers)
{
  struct CCase
  {
    const char* valueFormat; // null: absent
    const char* expectedFormat;
    bool warns;
  };
  // The attribute carries only the middle part of a printf format: "4.2" becomes "%4.2f". An
  // attribute that is present but empty warns like any bad text, while an absent one silently
  // keeps the converter's own "%.3f".
  const CCase cases[] = {
      {"4.2", "%4.2f", false}, {"-08.3", "%-08.3f", false}, {".1", "%.1f", false},
      {"", "%.3f", true},      {"x2", "%.3f", true},        {nullptr, "%.3f", false},
  };
  for (const CCase& c : cases)
  {
    log.Clear();
    DataModel::Objects::CParamValueToText converter("%.3f", "{value}");
    CNamedAttributes attributes;
    if (c.valueFormat != nullptr)
      attributes.SetValue("value_format", c.valueFormat);
    // A bad format is only a warning, so the routine returns true for it as well.
    EXPECT_TRUE(factory.ParseValueFormat(attributes, converter));
    const char* shown = c.valueFormat != nullptr ? c.valueFormat : "absent";
    EXPECT_STREQ(c.expectedFormat, converter.GetFormat()) << shown;
    EXPECT_EQ(c.warns ? 1 : 0, log.GetCount(Core::IMessageLog::kWarning)) << shown;
    EXPECT_FALSE(converter.GetValueSuffix());
    EXPECT_EQ(-1, converter.GetSignificantDigits());
    if (c.warns)
    {
      EXPECT_EQ(std::string(", '") + c.valueFormat + "' : Invalid value format. Using default.",
                log.GetMessage(0).text.GetString());
    }
  }

  // The same routine also reads the template, the suffix flag and the number of digits. The loop
  // above showed their values when absent: no suffix and -1 digits.
  DataModel::Objects::CParamValueToText converter("%.3f", "{value}");
  CNamedAttributes attributes;
  attributes.SetValue("content", "{value} dB");
  attributes.SetValue("value_suffix", "true");
  attributes.SetValue("significant_digits", "3");
  factory.ParseValueFormat(attributes, converter);
  EXPECT_STREQ("{value} dB", converter.GetTemplate());
  EXPECT_TRUE(converter.GetValueSuffix());
  EXPECT_EQ(3, converter.GetSignificantDigits());
}

// With the prefix "x_" the plain "name" is ignored. There is no "x_comment", so the old comment is
// replaced by an empty one rather than kept.
TEST_F(CRoutinesTest, NameAndCommentUseThePrefix)
{
  DataModel::CObjectInfo info;
  info.SetName("old");
  info.SetComment("old");
  CNamedAttributes attributes;
  attributes.SetValue("x_name", "Time");
  attributes.SetValue("name", "Level");
  EXPECT_TRUE(factory.ReadNameAndComment(attributes, "x_", info));
  EXPECT_STREQ("Time", info.GetName());
  EXPECT_STREQ("", info.GetComment());
}

TEST(ModelCollectionItem, DisconnectWithdrawsOnlyItsOwnEntriesFromTheParent)
{
  // Declared ahead of the models so that it outlives the tracked parameters, which count their
  // destruction in it.
  int deaths = 0;
  CSkinModel parent(nullptr, nullptr, nullptr);
  auto* parentsOwn = new CTrackedParam(&deaths);
  parent.AddParam("shared", parentsOwn, UseFlags::kRegister, 1);
  {
    CSkinModelCollectionItem item(parent);
    item.GetModel().AddParam("bank[0].gain", new CTrackedParam(&deaths), UseFlags::kRegister, 1);
    item.GetModel().AddParam("shared", new CTrackedParam(&deaths), UseFlags::kRegister, 1);
    // Stands in for the linking step that publishes an item's object in the parent. The item's
    // "shared" is not published, because the parent already holds its own object under that
    // identifier.
    parent.GetObjects().Add("bank[0].gain", item.GetModel().GetObjects().Get("bank[0].gain"), 0);
    // Entries are withdrawn by object and not by name alone: the parent's "shared" stays although
    // the item has one too. Nothing is deleted yet, as the item's model still holds both of its
    // parameters.
    item.Disconnect();
    EXPECT_EQ(nullptr, parent.GetObjects().Get("bank[0].gain"));
    EXPECT_NE(nullptr, parent.GetObjects().Get("shared"));
    EXPECT_EQ(0, deaths);
  }
  EXPECT_EQ(2, deaths); // the item's model deleted its own two
  EXPECT_NE(nullptr, parent.GetObjects().Get("shared"));
  parent.Clear();
}

TEST(ModelCollectionItem, CollectionBuildsAndDropsItemModels)
{
  ZentuTest::CSkinFolder folder;
  // The variable stands in an included file, so each item has to resolve the include and fill in
  // its own identifier.
  folder.Write("lists.model", R"(<PERSISTENT_PARAMS param_ids="$item_id$"/>)");
  folder.Write("skin.model", R"(<MODEL><COLLECTION id="bank"><INCLUDE file="lists.model"/></COLLECTION></MODEL>)");

  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  CSkinModel parent(nullptr, nullptr, &log);
  std::unique_ptr<CSkinCollection> collection;
  // Plays the part of a collection element. Begin starts recording the content, and End turns the
  // recording into a template from which the item factory builds every item.
  struct CRecorder
  {
    CSkinParser* parser;
    CSkinModel* parent;
    std::unique_ptr<CSkinCollection>* collection;
    CSkinModelCollectionItemFactory* items = nullptr;
    bool Begin(const Containers::IConstNamedAttributes&)
    {
      parser->BeginRecording(nullptr);
      return true;
    }
    bool End()
    {
      // The recording hands back the attributes of the element, and the receiver has to delete
      // them.
      Containers::CNamedAttributes* attributes = nullptr;
      IParsedTemplate* content = parser->EndRecording(attributes);
      delete attributes;
      *collection = std::make_unique<CSkinCollection>("bank");
      // The item factory must be in place before the count is set, because setting the count is
      // what builds the items. The pointer is kept only to inspect them and is not used after the
      // collection is reset.
      items = new CSkinModelCollectionItemFactory(*parent, content, parser->GetPublicState());
      (*collection)->SetItemFactory(items);
      (*collection)->SetCount(2);
      return content != nullptr;
    }
  } recorder{&parser, &parent, &collection};
  parser.AddBeginHandler("COLLECTION", &recorder, &CRecorder::Begin);
  parser.AddEndHandler("COLLECTION", &recorder, &CRecorder::End);
  ASSERT_TRUE(parser.ParseFile(folder.Join("skin.model").c_str()));
  ASSERT_NE(nullptr, collection);
  EXPECT_EQ(2, collection->GetCount());

  // Grown after the parse: the content's INCLUDE still resolves against the recording's root.
  collection->SetCount(3);
  ASSERT_EQ(3, recorder.items->GetCount());
  for (int i = 0; i < 3; ++i)
  {
    auto* item = dynamic_cast<CSkinModelCollectionItem*>(recorder.items->GetItem(i));
    ASSERT_NE(nullptr, item);
    // A model becomes enabled in the linking pass, so this shows that each item was linked,
    // including the one added after the parse.
    EXPECT_TRUE(item->GetModel().IsEnabled()) << "linked item " << i;
  }
  collection->SetCount(1);
  EXPECT_EQ(1, recorder.items->GetCount());
  EXPECT_EQ(nullptr, recorder.items->GetItem(1));
  // Dropping the collection first lets the remaining item go while the parent model is still
  // there.
  collection.reset();
  EXPECT_EQ(0, log.GetCount(Core::IMessageLog::kError));
  parent.Clear();
}

} // namespace
