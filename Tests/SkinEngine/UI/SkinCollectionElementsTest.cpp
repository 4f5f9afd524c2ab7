/*
 * Loads small skins with collections in them and compares the widgets found under the light root
 * with the items the skin should have made. The tests drive the real window: they change a
 * collection's count through its model parameter, then read positions and texts back without
 * pumping messages, so items have to be built and laid out by the time SetValue returns. The later
 * tests cover what items share with the rest of the skin: gestures, error reports, readable
 * folders, private fonts and model links.
 */
#include "Zentu/Containers/Iterator.h"
#include "Zentu/DataModel/GUIWidgets/GUITextWidgets.h"
#include "Zentu/GUI/LightWidgetInterface.h"
#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/Graphics/PrivateFontStore.h"

#include "SkinEngine/UI/SkinElementTestSupport.h"
#include "Support/ProbeFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Zentu;
using namespace Zentu::SkinEngine;

namespace {

// Adds two helpers to the base fixture: TextsInRow turns the widgets into one comparable string
// and Count reaches a collection's item count. Together they let a test change the count and state
// the whole expected row on the next line.
class CollectionElements : public ZentuTest::CSkinElementTest
{
protected:
  // The texts of the static text widgets under the skin's root, left to right.
  std::string TextsInRow()
  {
    // The x position comes first in the pair, so the sort orders by place and falls back on the
    // text when two widgets share an x. The order in which the iterator hands out children
    // therefore does not matter.
    std::vector<std::pair<double, std::string>> texts;
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(m_window.GetLightRoot().CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next())
      if (auto* text = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(it->Get()))
        if (text->IsVisible())
          texts.emplace_back(text->GetPosition().x, text->GetText().GetValue());
    std::sort(texts.begin(), texts.end());
    std::string row;
    // The separator goes in before each text but the first, so "A" and "Z" give "A Z" and a root
    // without texts gives "".
    for (const auto& text : texts)
      row += (row.empty() ? "" : " ") + text.second;
    return row;
  }
  // The result of GetParam is dereferenced unchecked, so the loaded skin must expose the count;
  // the skins here do so through EXPOSED_OBJECTS. The joined string is a temporary that lives
  // until the call returns.
  ICaptureParam& Count(const char* id) { return *GetParam((std::string(id) + ".count").c_str(), Objects()); }
};

// With no spacing, the distance between two left edges is exactly the width of the left one: 10
// for the outer texts and 30 for an item. "$item_id$" becomes "bank[0]", "bank[1]" and so on,
// which lets the tests tell the items apart by their text.
const char* const kRow = R"(<ROW spacing="0">
    <TEXT value="A" width="10" height="10"/>
    <COLLECTION id="bank" count="3" max_count="8"><TEXT value="$item_id$" width="30" height="10"/></COLLECTION>
    <TEXT value="Z" width="10" height="10"/>
  </ROW>
  <MODEL><EXPOSED_OBJECTS object_ids="bank.count"/></MODEL>)";

TEST_F(CollectionElements, ItemsStandInTheRowAtTheCollectionsPlaceAndFollowTheCount)
{
  ASSERT_EQ("", Load(kRow));
  EXPECT_EQ("A bank[0] bank[1] bank[2] Z", TextsInRow());

  // The count goes 3, 1, 4, 0, which covers shrinking, growing past the initial number and
  // emptying. Z has to stay last throughout, so returning items must go in at the collection's
  // place and not at the end of the row.
  Count("bank").SetValue(1.0f);
  EXPECT_EQ("A bank[0] Z", TextsInRow());
  Count("bank").SetValue(4.0f);
  EXPECT_EQ("A bank[0] bank[1] bank[2] bank[3] Z", TextsInRow());
  Count("bank").SetValue(0.0f);
  EXPECT_EQ("A Z", TextsInRow());
}

TEST_F(CollectionElements, ItemsAreLaidOutOneAfterTheOther)
{
  ASSERT_EQ("", Load(kRow));
  Count("bank").SetValue(2.0f);
  std::vector<double> lefts;
  std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(m_window.GetLightRoot().CreateChildIterator());
  // Every child is taken here, not just visible texts, so an item's widget left under the root
  // after the count fell from 3 to 2 would show up in the size check.
  for (it->First(); !it->IsDone(); it->Next())
    lefts.push_back(it->Get()->GetPosition().x);
  std::sort(lefts.begin(), lefts.end());
  // A, two items and Z make 4 children. The assert also guards the indexes below, whose gaps are
  // the widths 10, 30 and 30.
  ASSERT_EQ(4u, lefts.size());
  EXPECT_EQ(10.0, lefts[1] - lefts[0]);
  EXPECT_EQ(30.0, lefts[2] - lefts[1]);
  EXPECT_EQ(30.0, lefts[3] - lefts[2]);
}

TEST_F(CollectionElements, AForEachFollowsTheCollectionsItNames)
{
  // The variable in the FOREACH is named after the collection it follows, "bank_item_id" for
  // "bank". The "!" marks the texts it builds, so each half of the row can be checked separately.
  ASSERT_EQ("",
            Load(R"(<ROW><COLLECTION id="bank" count="2"><TEXT value="$item_id$" width="30" height="10"/></COLLECTION>
      <FOREACH id="each" collection_id="bank"><TEXT value="$bank_item_id$!" width="30" height="10"/></FOREACH>
    </ROW><MODEL><EXPOSED_OBJECTS object_ids="bank.count"/></MODEL>)"));
  EXPECT_EQ("bank[0] bank[1] bank[0]! bank[1]!", TextsInRow());
  Count("bank").SetValue(1.0f);
  EXPECT_EQ("bank[0] bank[0]!", TextsInRow());
}

TEST_F(CollectionElements, RowsOfItemsGoToTheTableAroundTheCollection)
{
  ASSERT_EQ("", Load(R"(<TABLE spacing="0" h_align="left" v_align="top">
      <TABLE_ROW><TEXT value="head" width="40" height="10"/></TABLE_ROW>
      <COLLECTION id="rows" count="2"><TABLE_ROW><TEXT value="$item_id$" width="40" height="10"/></TABLE_ROW>
      </COLLECTION></TABLE><MODEL><EXPOSED_OBJECTS object_ids="rows.count"/></MODEL>)"));
  // The texts from top to bottom, with the distance of each from the one above.
  const auto column = [this] {
    std::vector<std::pair<double, std::string>> texts;
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(m_window.GetLightRoot().CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next())
      if (auto* text = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(it->Get()))
        texts.emplace_back(text->GetPosition().y, text->GetText().GetValue());
    std::sort(texts.begin(), texts.end());
    std::string result;
    // Writes each distance in whole pixels before its text: tops 10 apart for "head" and "rows[0]"
    // give "head +10 rows[0]". Rows placed on top of each other would read "+0".
    for (std::size_t i = 0; i < texts.size(); ++i)
      result += (i == 0 ? "" : " +" + std::to_string(static_cast<int>(texts[i].first - texts[i - 1].first)) + " ") +
                texts[i].second;
    return result;
  };
  EXPECT_EQ("head +10 rows[0] +10 rows[1]", column());
  Count("rows").SetValue(1.0f);
  EXPECT_EQ("head +10 rows[0]", column());
  Count("rows").SetValue(3.0f);
  EXPECT_EQ("head +10 rows[0] +10 rows[1] +10 rows[2]", column());
}

TEST_F(CollectionElements, ItemsBindTheModelObjectsTheirIdentifiersName)
{
  // The only literal in the item's text element is the identifier of a string, so the expected
  // "voice[0]" can come only from the default of the model object "voice[0].name". That shows the
  // binding found the object of the matching item.
  ASSERT_EQ("", Load(R"(<MODEL><COLLECTION id="voice" count="2">
                          <STRING id="$item_id$.name" default="$item_id$" exposed="true"/></COLLECTION></MODEL>
                        <COLUMN><FOREACH collection_id="voice"><TEXT string_id="$voice_item_id$.name"/></FOREACH>
                        </COLUMN>)"));
  std::vector<std::string> texts;
  std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(m_window.GetLightRoot().CreateChildIterator());
  for (it->First(); !it->IsDone(); it->Next())
    if (auto* viewer = dynamic_cast<DataModel::GUIWidgets::CGUIStringViewer*>(it->Get()))
      texts.emplace_back(viewer->GetStringViewer().GetValue());
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ((std::vector<std::string>{"voice[0]", "voice[1]"}), texts);
}

TEST_F(CollectionElements, GesturesInItemsAreTheSkinsAndRemovedItemsLeaveNothingBehind)
{
  ASSERT_EQ("", Load(R"(<ROW><COLLECTION id="c" count="2">
                          <PARAM_TEXT_CONTROL param_id="gain"/><IMAGE_PARAM_KNOB param_id="gain"/></COLLECTION></ROW>
                        <MODEL><EXPOSED_OBJECTS object_ids="c.count"/></MODEL>)"));
  DataModel::GUIWidgets::CGUIParamTextControl* control = nullptr;
  std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(m_window.GetLightRoot().CreateChildIterator());
  // Stops at the first text control, which belongs to one of the two items. The pointer must not
  // be used once the count drops to 0 further down.
  for (it->First(); !it->IsDone() && control == nullptr; it->Next())
    control = dynamic_cast<DataModel::GUIWidgets::CGUIParamTextControl*>(it->Get());
  ASSERT_NE(nullptr, control);
  control->GetControl().Capture();
  EXPECT_TRUE(m_window.GetSkinUI().IsCaptured());
  control->GetControl().Release();
  EXPECT_FALSE(m_window.GetSkinUI().IsCaptured());

  // The items' bindings, captures and windows go with them; the unload finds none of them.
  Count("c").SetValue(0.0f);
  // "gain" is in the skin's own model and outlives the items, so a listener that a removed item
  // had left on it would be called by this gesture.
  Gain().Capture();
  Gain().SetValue(3.0f);
  Gain().Release();
  EXPECT_FALSE(m_window.GetSkinUI().IsCaptured());
  // Unloads inside the test body, with the items already gone, rather than leaving it to the
  // fixture's destructor.
  Unload();
}

TEST_F(CollectionElements, CollectionErrorsAreReported)
{
  struct Case
  {
    const char* element;
    const char* error;
  };
  // Each error is a fragment to look for in the report. In the last case "$item_id$.none" must
  // appear as "c[0].none", so the report names the expanded identifier and not the recorded text.
  const Case cases[] = {
      {R"(<COLLECTION count="2"><TEXT value="x"/></COLLECTION>)", "Cannot create collection, id field is empty."},
      {R"(<FOREACH id="f"><TEXT value="x"/></FOREACH>)",
       "Cannot create \"foreach\" collection, collection_id field is empty."},
      // An error inside an item is reported on its own.
      {R"(<COLLECTION id="c" count="1"><PARAM_TEXT param_id="$item_id$.none"/></COLLECTION>)", "c[0].none"},
  };
  for (const Case& c : cases)
  {
    const std::string report = Reload(c.element);
    EXPECT_NE(std::string::npos, report.find(c.error)) << c.element << "\n" << report;
  }
  // Content recorded, nothing to build.
  EXPECT_EQ("", Reload(R"(<COLLECTION id="empty" count="2"></COLLECTION>)"));
}

TEST_F(CollectionElements, ItemsReadFilesFromTheFoldersTheSkinMayReadFrom)
{
  ZentuTest::CTempFolder factory("factory");
  ZentuTest::WriteFile(factory.Path() / "dot.bmp", ZentuTest::SolidBMP(4, 4, 0x102030));
  // The skin names the picture by its full path because the temporary folder is not the skin's
  // own. The same skin text must fail before the folder is allowed and load afterwards.
  const std::string image = (factory.Path() / "dot.bmp").string();
  const std::string skin = "<COLLECTION id=\"c\" count=\"2\"><IMAGE image=\"" + image + "\"/></COLLECTION>";
  EXPECT_NE("", Reload(skin)) << "outside the skin's folder";
  // Reload destroys the window's content before loading, so the allowed folder has to survive
  // that.
  m_window.GetParser().AddAllowedFolder(factory.Path().c_str());
  EXPECT_EQ("", Reload(skin));
  m_window.GetParser().ClearAllowedFolders();
}

class LoadFont : public CollectionElements
{
protected:
  LoadFont()
  {
    m_font = m_folder.Join("fonts/probe.ttf");
    // The folder must exist before the probe font is written into it.
    std::filesystem::create_directories(m_folder.Join("fonts"));
    ZentuTest::WriteProbeFont(m_font);
  }
  std::string m_font;
};

TEST_F(LoadFont, AFontStaysWhileAnyEditorThatLoadedItIsOpen)
{
  // A probe font still available from elsewhere would make the later availability checks pass for
  // the wrong reason.
  ASSERT_FALSE(ZentuTest::IsProbeFontAvailable());
  const std::string skin = R"(<LOAD_FONT file="fonts/probe.ttf"/><TEXT value="probe" font_face="Zentu Probe Mono"/>)";
  ASSERT_EQ("", Load(skin));
  {
    // A second editor with the same skin.
    HWND host = ZentuTest::CreateTestHost(0, 0, 300, 200);
    CGUISkinWindow second;
    // The second window loads the same skin.xml that Load wrote, so both editors ask for one font
    // path and the store counts two holders for it. Destroying this one leaves one holder, and the
    // final Unload leaves none.
    ASSERT_TRUE(second.Load(*GUI::WidgetFromHandle(host), m_folder.Join("skin.xml").c_str()));
    EXPECT_EQ(2, Graphics::CPrivateFontStore::Instance().GetHolderCount(m_font.c_str()));
    second.Destroy();
    DestroyWindow(host);
  }
  EXPECT_TRUE(ZentuTest::IsProbeFontAvailable()) << "the first editor still uses it";
  Unload();
  EXPECT_FALSE(ZentuTest::IsProbeFontAvailable());
}

TEST_F(LoadFont, BadFontElementsAreErrors)
{
  std::filesystem::create_directories(m_folder.Join("../outside"));
  // A real font is put outside the skin's folder, so the refusal must come from where the file
  // lies and not from a missing or broken file.
  ZentuTest::WriteProbeFont(m_folder.Join("../outside/probe.ttf"));
  m_folder.Write("notes.ttf", "not a font");
  struct Case
  {
    const char* element;
    std::string error;
  };
  const Case cases[] = {
      {R"(<LOAD_FONT/>)", "Cannot load font. \"file\" attribute missing."},
      {R"(<LOAD_FONT file="../outside/probe.ttf"/>)", "leads outside the skin's folder"},
      {R"(<LOAD_FONT file="notes.ttf"/>)", "Could not load font " + m_folder.Join("notes.ttf")},
  };
  for (const Case& c : cases)
  {
    const std::string report = Reload(c.element);
    EXPECT_NE(std::string::npos, report.find(c.error)) << c.element << "\n" << report;
  }
  // None of the refused elements may leave the font registered.
  EXPECT_FALSE(ZentuTest::IsProbeFontAvailable());
  std::filesystem::remove_all(m_folder.Join("../outside"));
}

// The skin's model links name objects of items built from the collection's recorded content:
// when an item goes the links let go of its objects and keep working with the rest, and they
// take the objects back when the item returns. A one-to-one link keeps the last value it passed.
TEST_F(CollectionElements, ModelLinksIntoItemsLetGoOfAGoneItemAndTakeItBack)
{
  ASSERT_EQ("", Load(R"(<ROW><COLLECTION id="bank" count="3" max_count="8">
      <MODEL><PARAM id="$item_id$.gain" max="1" exposed="true"/></MODEL></COLLECTION></ROW>
    <MODEL><PARAM id="t" max="1" exposed="true"/><PARAM id="u" max="1" exposed="true"/>
      <PARAM_LINK from="bank[2].gain" to="t"/>
      <PARAM_MULTI_LINK from="bank[0].gain;bank[2].gain" to="u" mux_function="max"/>
      <EXPOSED_OBJECTS object_ids="bank.count"/></MODEL>)"));
  // Looks the parameter up anew on every call, because the objects of an item go away with it and
  // a pointer kept across a change of count would dangle.
  const auto param = [this](const char* id) { return GetParam(id, Objects()); };
  param("bank[2].gain")->SetValue(0.5f);
  EXPECT_FLOAT_EQ(param("t")->GetValue(), 0.5f);
  EXPECT_FLOAT_EQ(param("u")->GetValue(), 0.5f);

  Count("bank").SetValue(1.0f);
  ASSERT_EQ(param("bank[2].gain"), nullptr);
  param("bank[0].gain")->SetValue(0.75f);
  EXPECT_FLOAT_EQ(param("u")->GetValue(), 0.75f);
  // With bank[2] gone the maximum must follow bank[0] alone. If the old 0.5 still took part, u
  // would stay at 0.5 here instead of falling to 0.25.
  param("bank[0].gain")->SetValue(0.25f);
  EXPECT_FLOAT_EQ(param("u")->GetValue(), 0.25f);
  EXPECT_FLOAT_EQ(param("t")->GetValue(), 0.5f);

  Count("bank").SetValue(3.0f);
  ASSERT_NE(param("bank[2].gain"), nullptr);
  // 1.0 is above the 0.25 left in bank[0], so it must come through the maximum as well as through
  // the one-to-one link.
  param("bank[2].gain")->SetValue(1.0f);
  EXPECT_FLOAT_EQ(param("t")->GetValue(), 1.0f);
  EXPECT_FLOAT_EQ(param("u")->GetValue(), 1.0f);
}

} // namespace
