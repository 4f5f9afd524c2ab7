/*
 * Registers font files from a temporary folder through AddFontResourceExA and
 * RemoveFontResourceExA and checks the counts and results they return, with IsProbeFontAvailable
 * as the witness in the first test. That test needs the probe font to be absent when it starts,
 * and it leaves it absent again.
 */
#include "Platform/Win32/Gdi.h"

#include "Support/ProbeFont.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(GdiPrivateFonts, AdditionsAreCountedPerFileAndOnlyTheLastRemovalTakesTheFontAway)
{
  ZentuTest::CTempFolder folder;
  const std::string font = (folder.Path() / "probe.ttf").string();
  ASSERT_TRUE(ZentuTest::WriteProbeFont(font));
  ASSERT_FALSE(ZentuTest::IsProbeFontAvailable());

  EXPECT_EQ(AddFontResourceExA(font.c_str(), 0, nullptr), 0); // only private additions
  EXPECT_EQ(AddFontResourceExA(font.c_str(), FR_PRIVATE, nullptr), 1);
  EXPECT_EQ(AddFontResourceExA(font.c_str(), FR_PRIVATE, nullptr), 1);
  EXPECT_TRUE(ZentuTest::IsProbeFontAvailable());
  // Two additions of one path need two removals: after this one an addition is still held, so the
  // font stays. A third removal finds nothing to take away and fails.
  EXPECT_TRUE(RemoveFontResourceExA(font.c_str(), FR_PRIVATE, nullptr));
  EXPECT_TRUE(ZentuTest::IsProbeFontAvailable());
  EXPECT_TRUE(RemoveFontResourceExA(font.c_str(), FR_PRIVATE, nullptr));
  EXPECT_FALSE(ZentuTest::IsProbeFontAvailable());
  EXPECT_FALSE(RemoveFontResourceExA(font.c_str(), FR_PRIVATE, nullptr));
}

TEST(GdiPrivateFonts, FilesThatHoldNoFontAreRefused)
{
  ZentuTest::CTempFolder folder;
  const std::string text = (folder.Path() / "notes.ttf").string();
  ZentuTest::WriteFile(text, "not a font");
  EXPECT_EQ(AddFontResourceExA(text.c_str(), FR_PRIVATE, nullptr), 0);
  EXPECT_EQ(AddFontResourceExA((folder.Path() / "missing.ttf").c_str(), FR_PRIVATE, nullptr), 0);
  EXPECT_EQ(AddFontResourceExA(nullptr, FR_PRIVATE, nullptr), 0);
  EXPECT_FALSE(RemoveFontResourceExA(text.c_str(), FR_PRIVATE, nullptr));
}

} // namespace
