/*
 * Checks that a private font stays available to the process while at least one holder has it, and
 * goes with the last one. The fixture writes a probe font to a temporary folder; the tests add and
 * remove it for two holders, comparing the store's own count with whether the font can really be
 * found.
 */
#include "Zentu/Graphics/PrivateFontStore.h"

#include "Support/ProbeFont.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Zentu {
namespace Graphics {
namespace {

class PrivateFontStore : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(ZentuTest::WriteProbeFont(m_font));
    // A probe font already present would make the later availability checks meaningless.
    ASSERT_FALSE(ZentuTest::IsProbeFontAvailable());
  }

  ZentuTest::CTempFolder m_folder;
  const std::string m_font = (m_folder.Path() / "probe.ttf").string();
  CPrivateFontStore m_store;
  // Holders are told apart by address, so the equal values do not matter.
  const int m_first = 0;
  const int m_second = 0;
};

TEST_F(PrivateFontStore, TheFontStaysWhileAnyHolderHoldsIt)
{
  EXPECT_TRUE(m_store.Add(m_font.c_str(), &m_first));
  EXPECT_TRUE(m_store.Add(m_font.c_str(), &m_second));
  EXPECT_TRUE(ZentuTest::IsProbeFontAvailable());

  m_store.Remove(m_font.c_str(), &m_first);
  EXPECT_TRUE(ZentuTest::IsProbeFontAvailable());
  EXPECT_EQ(m_store.GetHolderCount(m_font.c_str()), 1);

  m_store.Remove(m_font.c_str(), &m_second);
  EXPECT_FALSE(ZentuTest::IsProbeFontAvailable());
  EXPECT_FALSE(m_store.IsInstalled(m_font.c_str()));
}

TEST_F(PrivateFontStore, AHolderHoldsAFileOnceWhateverItsSpelling)
{
  const std::string other = (m_folder.Path() / "sub" / ".." / "probe.ttf").string();
  // The folder must exist before the path through it is added, so that it leads to the same file.
  std::filesystem::create_directory(m_folder.Path() / "sub");
  EXPECT_TRUE(m_store.Add(m_font.c_str(), &m_first));
  EXPECT_TRUE(m_store.Add(other.c_str(), &m_first));
  EXPECT_EQ(m_store.GetHolderCount(m_font.c_str()), 1);
  // One removal, under the other spelling, undoes both additions because they counted as a single
  // hold.
  m_store.Remove(other.c_str(), &m_first);
  EXPECT_FALSE(ZentuTest::IsProbeFontAvailable());
}

TEST_F(PrivateFontStore, AHolderWithoutAHoldTakesNothingAway)
{
  const std::string text = (m_folder.Path() / "notes.ttf").string();
  ZentuTest::WriteFile(text, "not a font");
  EXPECT_FALSE(m_store.Add(text.c_str(), &m_second));
  EXPECT_FALSE(m_store.IsInstalled(text.c_str()));

  EXPECT_TRUE(m_store.Add(m_font.c_str(), &m_first));
  // A skin whose own addition failed still lets go of the path when it is unloaded.
  m_store.Remove(m_font.c_str(), &m_second);
  EXPECT_TRUE(ZentuTest::IsProbeFontAvailable());
  m_store.Remove(m_font.c_str(), &m_first);
  EXPECT_FALSE(ZentuTest::IsProbeFontAvailable());
}

} // namespace
} // namespace Graphics
} // namespace Zentu
