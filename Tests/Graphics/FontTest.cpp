/*
 * Checks how font descriptions turn into GDI fonts and how equal fonts share one handle. A
 * description holds the fields and notifies on changes; a font makes its GDI handle from them, and
 * the tests read that handle back with GetObjectA. Shared fonts get their handle from a font
 * manager instead, which counts the references for each description. In both cases a changed field
 * takes effect on the handle at the next GetHandle call, and the tests for counts and deleted
 * handles depend on that order.
 */
#include "Zentu/Graphics/Font.h"
#include "Zentu/Graphics/FontManager.h"
#include "Zentu/Graphics/SharedFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace Zentu {
namespace Graphics {
namespace {

struct CCounter : Core::ICommand
{
  int count = 0;
  void Execute() override { ++count; }
};

// For a font GetObjectA returns the number of bytes it stored, so a full structure size shows that
// the handle is a live font. On failure the structure stays zeroed.
LOGFONTA ReadFont(HFONT handle)
{
  LOGFONTA log{};
  EXPECT_EQ(GetObjectA(handle, sizeof(log), &log), int(sizeof(log)));
  return log;
}

TEST(FontDescription, DefaultsSettersAndAssignmentNotifyOnRealChangesOnly)
{
  CFontDescription description;
  EXPECT_STREQ(description.GetFaceName(), "");
  EXPECT_EQ(description.GetWeight(), 400u);
  EXPECT_EQ(description.GetQuality(), CFontDescription::kAntialiasedQuality);
  EXPECT_EQ(description.GetHeight(), 0);
  EXPECT_EQ(description.GetEscapement(), 0.0f);

  CCounter changes;
  description.GetChangeEvent().AddListener(changes);
  description.SetHeight(-12);
  description.SetHeight(-12);
  description.SetFaceName("DejaVu Sans");
  description.SetFaceName("DejaVu Sans");
  description.SetItalic(false);
  // Only the first height and the first face name count. The repeats set equal values, and italic
  // was already false.
  EXPECT_EQ(changes.count, 2);

  CFontDescription other;
  other.SetFaceName("DejaVu Sans");
  other.SetHeight(-12);
  EXPECT_TRUE(description.Equals(other));
  // Both descriptions are equal here although their fields were set in a different order, so
  // Assign has nothing to report.
  description.Assign(other);
  EXPECT_EQ(changes.count, 2);
  other.SetWeight(700);
  other.SetUnderline(true);
  description.Assign(other);
  EXPECT_EQ(changes.count, 3); // one notification for several fields
  EXPECT_EQ(description.GetWeight(), 700u);
  EXPECT_TRUE(description.IsUnderline());
  description.Reset();
  EXPECT_EQ(changes.count, 4);
  EXPECT_TRUE(description.Equals(CFontDescription()));
  // The counter is declared after the description and is destroyed first, so it has to be taken
  // off the event before the test ends.
  description.GetChangeEvent().RemoveListener(&changes);
}

TEST(Font, HandleCarriesTheDescriptionToGDI)
{
  CFont font;
  font.SetFaceName("0123456789012345678901234567890123456789"); // 40 characters
  font.SetHeight(-14);
  font.SetWidth(6);
  font.SetWeight(700);
  font.SetItalic(true);
  font.SetStrikeOut(true);
  font.SetEscapement(45.0f);
  font.SetQuality(CFontDescription::kNonAntialiasedQuality);
  LOGFONTA const log = ReadFont(font.GetHandle());
  // A LOGFONT face name has room for 32 characters with the terminating zero, so 31 of the 40 are
  // kept.
  EXPECT_STREQ(log.lfFaceName, "0123456789012345678901234567890");
  EXPECT_EQ(log.lfHeight, -14);
  EXPECT_EQ(log.lfWidth, 6);
  EXPECT_EQ(log.lfWeight, 700);
  EXPECT_EQ(log.lfItalic, 1);
  EXPECT_EQ(log.lfUnderline, 0);
  EXPECT_EQ(log.lfStrikeOut, 1);
  // GDI counts angles in tenths of a degree, so 45.0 becomes 450. Escapement and orientation get
  // the same value.
  EXPECT_EQ(log.lfEscapement, 450);
  EXPECT_EQ(log.lfOrientation, 450);
  EXPECT_EQ(log.lfQuality, NONANTIALIASED_QUALITY);
  EXPECT_EQ(log.lfOutPrecision, OUT_STRING_PRECIS);
  EXPECT_EQ(log.lfClipPrecision, CLIP_STROKE_PRECIS);

  // The way back: a font built from a handle reads its fields from GDI, and 450 becomes 45.0
  // again.
  CFont read(CreateFontHandle(font));
  EXPECT_EQ(read.GetEscapement(), 45.0f);
  EXPECT_EQ(read.GetQuality(), CFontDescription::kNonAntialiasedQuality);
  EXPECT_EQ(read.GetWeight(), 700u);
  EXPECT_TRUE(read.IsItalic());
}

TEST(Font, QualityAndNegativeEscapementMapping)
{
  struct Case
  {
    uint32_t quality;
    BYTE gdi;
  };
  // The last case is a quality outside the known values, which ends up as 0 in the GDI field.
  for (Case c : {Case{0, DEFAULT_QUALITY}, Case{1, ANTIALIASED_QUALITY}, Case{2, CLEARTYPE_QUALITY},
                 Case{3, NONANTIALIASED_QUALITY}, Case{9, 0}})
  {
    CFont font;
    font.SetQuality(c.quality);
    EXPECT_EQ(ReadFont(font.GetHandle()).lfQuality, c.gdi) << c.quality;
  }
  CFont font;
  font.SetEscapement(-45.0f);
  EXPECT_EQ(ReadFont(font.GetHandle()).lfEscapement, -450);
}

TEST(Font, ChangesMakeANewHandleAndDetachHandsItOver)
{
  CFont font;
  font.SetHeight(-12);
  HFONT const first = font.GetHandle();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(font.GetConstHandle(), first);
  // The setter alone leaves the handle variable untouched; the next GetHandle call builds the new
  // font, and by then the first one is gone.
  font.SetHeight(-20);
  HFONT const second = font.GetHandle();
  EXPECT_EQ(ReadFont(second).lfHeight, -20);
  EXPECT_EQ(GetObjectType(first), 0u); // the old one was deleted

  // Detach gives the handle to the caller, who must delete it. The font makes another one when
  // asked again.
  HFONT const detached = font.Detach();
  EXPECT_EQ(detached, second);
  HFONT const third = font.GetHandle();
  EXPECT_NE(third, detached);
  EXPECT_EQ(GetObjectType(detached), OBJ_FONT); // ours now
  DeleteObject(detached);

  // Attaching null puts all fields back to their defaults, and a font in that state can still be
  // cloned and give a handle.
  font.Attach(nullptr);
  EXPECT_TRUE(font.Equals(CFontDescription()));
  std::unique_ptr<IFont> clone(font.Clone());
  EXPECT_EQ(clone->GetHeight(), 0);
  EXPECT_NE(clone->GetHandle(), nullptr);
}

CFontDescription Described(int32_t height)
{
  CFontDescription description;
  description.SetFaceName("DejaVu Sans");
  description.SetHeight(height);
  return description;
}

TEST(FontManager, EqualDescriptionsShareOneCountedHandle)
{
  CFontManager manager;
  HFONT handle = nullptr;
  {
    CSharedFont a(Described(-15), manager);
    CSharedFont b(Described(-15), manager);
    handle = a.GetHandle();
    EXPECT_EQ(b.GetHandle(), handle);
    EXPECT_EQ(manager.GetFontCount(), 1u);
    // One reference for each shared font that has asked for its handle, not for each GetHandle
    // call.
    EXPECT_EQ(manager.GetReferenceCount(Described(-15)), 2);
    {
      // A clone takes its own reference and gives it back when it is destroyed at the end of this
      // block.
      std::unique_ptr<IFont> clone(b.Clone());
      EXPECT_EQ(clone->GetHandle(), handle);
      EXPECT_EQ(manager.GetReferenceCount(Described(-15)), 3);
    }
    EXPECT_EQ(GetObjectType(handle), OBJ_FONT);

    b.SetHeight(-16);
    EXPECT_EQ(manager.GetReferenceCount(Described(-15)), 2); // until b asks again
    // This call swaps the references: b gives up one on height -15, which drops to 1, and gets the
    // first one on -16.
    HFONT const other = b.GetHandle();
    EXPECT_NE(other, handle);
    EXPECT_EQ(manager.GetReferenceCount(Described(-15)), 1);
    EXPECT_EQ(manager.GetReferenceCount(Described(-16)), 1);
    EXPECT_EQ(manager.GetFontCount(), 2u);
  }
  // Both shared fonts are gone, so both counts reached zero and the manager deleted the GDI fonts.
  EXPECT_EQ(manager.GetFontCount(), 0u);
  EXPECT_EQ(GetObjectType(handle), 0u);
  manager.ReleaseFont(Described(-15)); // unknown: nothing happens
}

TEST(FontManager, HashesByFaceNameAndComparesAllFields)
{
  CFontManager manager;
  // Same face name and height, so only the italic field can keep the two entries apart.
  CFontDescription italic = Described(-15);
  italic.SetItalic(true);
  HFONT const plain = manager.GetFont(Described(-15));
  HFONT const slanted = manager.GetFont(italic);
  EXPECT_NE(plain, slanted);
  EXPECT_EQ(manager.GetFontCount(), 2u);
  // Fonts taken with GetFont directly must be released by hand, once for each call, with an equal
  // description.
  manager.ReleaseFont(italic);
  manager.ReleaseFont(Described(-15));
  EXPECT_EQ(manager.GetFontCount(), 0u);
}

TEST(FontManager, DefaultFontIsReadFromTheStockFont)
{
  IFont& font = GetDefaultFont();
  EXPECT_EQ(&GetDefaultFont(), &font);
  LOGFONTA stock{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
  EXPECT_STREQ(font.GetFaceName(), stock.lfFaceName);
  EXPECT_EQ(font.GetHeight(), stock.lfHeight);
  EXPECT_NE(font.GetHandle(), nullptr);
  // The shared manager lives beyond this test and other users may hold the same font, so only a
  // lower bound can be checked.
  EXPECT_GE(CFontManager::Instance().GetReferenceCount(font), 1);
}

} // namespace
} // namespace Graphics
} // namespace Zentu
