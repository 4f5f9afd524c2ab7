// Skins that ask a window for too much: each one is refused with an error naming the bound,
// or loaded and painted within bounded memory and text work. The parser's own bounds are in
// the hostile skin table of the skin engine's tests.

#include "SkinEngine/HostileBounds.h"
#include "SkinEngine/UI/GdiTextCount.h"
#include "SkinEngine/UI/SkinElementTestSupport.h"

#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"

#include "Platform/Win32/User32.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace {

using ZentuTest::CPeakMemory;
using ZentuTest::kMemoryCeilingKb;

// Times each character of the skin file may be measured or drawn while the skin loads and is
// painted twice: a few passes over each text, never a pass per character or per line.
constexpr std::size_t kTextPasses = 16;

// Built when the case runs: the cases are registered in every process of the program.
struct SHostileWindowCase
{
  std::string name;
  std::function<std::string()> skin;
  // A part of the error box's text; empty when the skin must load and paint.
  std::string error;
};

void PrintTo(const SHostileWindowCase& row, std::ostream* out)
{
  *out << row.name;
}

std::string Text(const std::string& attributes)
{
  return R"(<SKIN width="400" height="100" background_color="#000000" text_color="#FFFFFF">)"
         "<TEXT " +
         attributes + "/></SKIN>";
}

std::vector<SHostileWindowCase> HostileWindowCases()
{
  return {
      {"WindowAboveTheBound", [] { return std::string(R"(<SKIN width="8200" height="8200"/>)"); },
       "SKIN: width 8200 is more than the 4096 pixels a skin window may have (skin.xml, line 1)"},
      {"LargeWindow", [] { return std::string(R"(<SKIN width="4000" height="4000" background_color="#204060"/>)"); },
       ""},
      {"WidgetAboveTheBound", [] { return Text(R"(value="x" width="100000" height="20")"); },
       "TEXT: width 100000 is more than the 4096 pixels a widget may have (skin.xml, line 1)"},
      {"TenMegabyteText", [] { return Text("value=\"" + std::string(10 << 20, 'W') + "\" width=\"400\""); }, ""},
      {"FontAboveTheBound", [] { return Text(R"(value="Hello" font_size="100000")"); },
       "TEXT: font_size 100000 is more than the 1024 pixels a font may have (skin.xml, line 1)"},
      {"LargestFontOverALongText",
       [] { return Text("value=\"" + std::string(100000, 'W') + "\" font_size=\"1024\" width=\"4000\""); }, ""},
  };
}

class HostileSkinWindows : public testing::TestWithParam<SHostileWindowCase>
{
};

TEST_P(HostileSkinWindows, AreRefusedOrPaintedWithinBounds)
{
  const SHostileWindowCase& row = GetParam();
  ASSERT_TRUE(ZentuTest::CGdiTextCount::IsAvailable()) << "the text calls cannot be counted here";
  ZentuTest::CSkinFolder folder;
  ASSERT_FALSE(folder.GetPath().empty());
  const std::string skinText = row.skin();
  folder.Write("skin.xml", skinText);
  const std::size_t textBudget = kTextPasses * skinText.size();
  Win32StandIn::TakeMessageBoxes();
  HWND const host = ZentuTest::CreateTestHost(0, 0, 400, 100);

  const CPeakMemory peak;
  bool loaded = false;
  std::size_t characters = 0;
  {
    const ZentuTest::CGdiTextCount count(textBudget);
    Zentu::SkinEngine::CGUISkinWindow window;
    loaded = window.Load(*Zentu::GUI::WidgetFromHandle(host), folder.Join("skin.xml").c_str());
    UpdateWindow(host);
    ZentuTest::PumpMessages();
    if (loaded)
    {
      // The whole skin drawn again, as when everything in it changed.
      HWND const skin = window.GetLightRoot().GetHostWidget()->GetHandle();
      InvalidateRect(skin, nullptr, FALSE);
      UpdateWindow(skin);
      ZentuTest::PumpMessages();
    }
    window.Destroy();
    characters = count.Characters();
  }
  DestroyWindow(host);

  const auto boxes = Win32StandIn::TakeMessageBoxes();
  if (row.error.empty())
  {
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  }
  else
  {
    EXPECT_FALSE(loaded);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes.front().text.find(row.error), std::string::npos) << boxes.front().text;
  }
  const long growthKb = peak.GrowthKb();
  // A ceiling that cannot be measured must not pass for one that held.
  EXPECT_GE(growthKb, 0) << "the peak memory cannot be measured here";
  EXPECT_LT(growthKb, kMemoryCeilingKb);
  EXPECT_LE(characters, textBudget) << "characters measured or drawn for a skin of " << skinText.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Skins, HostileSkinWindows, testing::ValuesIn(HostileWindowCases()),
                         [](const testing::TestParamInfo<SHostileWindowCase>& info) { return info.param.name; });

} // namespace
