/*
 * Checks GDI's text calls by measuring strings and by drawing them on a small 32-bit surface whose
 * pixels are read back. The expected sizes come from FreeType, which opens the font file that
 * fontconfig finds, or from GDI's own extents once those have been compared with FreeType's. A
 * drawing test selects a font and colours into the surface's DC, draws, and then looks at the
 * bounding box of the changed pixels or at single pixels. Tests share no state: each makes its own
 * surface and fonts.
 */
#include "GdiTestSupport.h"

#include "Platform/Win32/Gdi.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using GdiTest::CDibSurface;
using GdiTest::MakeFont;

// Fontconfig answers with the nearest font it has when the wanted one is missing, so the family of
// the match is compared with the name asked for. A different family gives an empty path, which the
// first test reports as a missing font.
std::string DejaVuSansFile()
{
  // This configuration belongs to the function and is destroyed at the end, apart from any that
  // GDI may use.
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcNameParse(reinterpret_cast<FcChar8 const*>("DejaVu Sans"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  std::string path;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      std::string(reinterpret_cast<char*>(family)) == "DejaVu Sans" &&
      FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    path = reinterpret_cast<char*>(file);
  // The strings read from the match belong to it, so the path had to be copied into the
  // std::string before this.
  if (match)
    FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return path;
}

// Width and cell height of a text by FreeType itself: light hinting, whole-pixel advances.
SIZE FreeTypeExtent(std::string const& text, unsigned pixels)
{
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  SIZE size{0, 0};
  if (FT_New_Face(library, DejaVuSansFile().c_str(), 0, &face) == 0)
  {
    FT_Set_Pixel_Sizes(face, 0, pixels);
    // Each byte is taken as one character code, which is right for the ASCII texts passed here but
    // not for multi-byte UTF-8.
    for (unsigned char c : text)
    {
      FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_TARGET_LIGHT);
      // Advances are in 1/64 pixel. Adding 32 before the shift rounds to the nearest pixel: 608
      // (9.5 pixels) becomes 640 >> 6 = 10. Rounding per glyph, not on the sum, is what gives
      // whole-pixel pen steps.
      size.cx += LONG((face->glyph->advance.x + 32) >> 6);
    }
    // The descender is negative in FreeType, hence the sign change. Both parts are rounded up on
    // their own before they are added: with 950 and -242 that is 15 + 4 = 19, where rounding may
    // give more than the sum rounded once.
    size.cy = LONG((face->size->metrics.ascender + 63) >> 6) + LONG((-face->size->metrics.descender + 63) >> 6);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return size;
}

SIZE Extent(HDC dc, char const* text)
{
  // The return value is dropped, so the size starts at -1: a call that fails without writing it
  // can't pass for an empty text, whose width is 0.
  SIZE size{-1, -1};
  GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
  return size;
}

TEST(GdiText, ExtentsAreFreeTypeAdvanceSums)
{
  ASSERT_FALSE(DejaVuSansFile().empty()) << "the DejaVu Sans font is not installed";
  CDibSurface surface(4, 4, 0);
  // A negative height asks for the em size, not the cell height, so -16 corresponds to the 16
  // given to FT_Set_Pixel_Sizes.
  HFONT font = MakeFont(-16, "DejaVu Sans");
  SelectObject(surface.dc, font);
  // The empty text is expected to have width 0 but the full cell height, because FreeTypeExtent
  // adds the height outside its loop over the characters.
  for (char const* text : {"Hello, World", "Wavelorn 440 Hz", "iiiiWWWW", ""})
  {
    SIZE const expected = FreeTypeExtent(text, 16);
    SIZE const size = Extent(surface.dc, text);
    EXPECT_EQ(size.cx, expected.cx) << text;
    EXPECT_EQ(size.cy, expected.cy) << text;
  }
  TEXTMETRICA metrics{};
  ASSERT_TRUE(GetTextMetricsA(surface.dc, &metrics));
  EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
  EXPECT_EQ(metrics.tmHeight, Extent(surface.dc, "x").cy);
  DeleteObject(font);
}

TEST(GdiText, PositiveHeightIsTheCellHeightAndUnknownFacesFallBack)
{
  CDibSurface surface(4, 4, 0);
  HFONT cell = MakeFont(20, "DejaVu Sans");
  SelectObject(surface.dc, cell);
  // One pixel either way is allowed, since ascent and descent are rounded to whole pixels and may
  // not add up to exactly 20.
  EXPECT_NEAR(Extent(surface.dc, "Ag").cy, 20, 1);

  // Both fonts differ in face name alone, so equal extents show that the unknown family is
  // measured like DejaVu Sans.
  HFONT known = MakeFont(-13, "DejaVu Sans");
  HFONT unknown = MakeFont(-13, "No Such Family 12345");
  SelectObject(surface.dc, known);
  SIZE const expected = Extent(surface.dc, "Fallback text");
  SelectObject(surface.dc, unknown);
  SIZE const fallback = Extent(surface.dc, "Fallback text");
  EXPECT_EQ(fallback.cx, expected.cx);
  EXPECT_EQ(fallback.cy, expected.cy);
  // Selecting the stock font takes the last test font out of the DC before the three are deleted.
  SelectObject(surface.dc, GetStockObject(DEFAULT_GUI_FONT));
  DeleteObject(cell);
  DeleteObject(known);
  DeleteObject(unknown);
}

TEST(GdiText, StockFontIsSelectedInNewDCsAndSavedWithTheState)
{
  CDibSurface surface(4, 4, 0);
  HGDIOBJ const stock = GetStockObject(DEFAULT_GUI_FONT);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(GetObjectType(stock), OBJ_FONT);
  EXPECT_EQ(GetCurrentObject(surface.dc, OBJ_FONT), stock);
  LOGFONTA log{};
  ASSERT_EQ(GetObjectA(stock, sizeof(log), &log), int(sizeof(log)));
  EXPECT_STREQ(log.lfFaceName, "DejaVu Sans");
  // Deleting a stock object reports success yet leaves it usable, as the type query after it
  // confirms.
  EXPECT_TRUE(DeleteObject(stock)); // harmless
  EXPECT_EQ(GetObjectType(stock), OBJ_FONT);

  HFONT font = MakeFont(-30, "DejaVu Sans");
  // The state is saved before the new font is selected, so restoring it must bring the stock font
  // back without another SelectObject.
  int const level = SaveDC(surface.dc);
  EXPECT_EQ(SelectObject(surface.dc, font), stock);
  EXPECT_EQ(GetCurrentObject(surface.dc, OBJ_FONT), font);
  RestoreDC(surface.dc, level);
  EXPECT_EQ(GetCurrentObject(surface.dc, OBJ_FONT), stock);
  DeleteObject(font);
}

TEST(GdiText, NullArgumentsFail)
{
  SIZE size{};
  RECT rect{0, 0, 10, 10};
  EXPECT_FALSE(TextOutA(nullptr, 0, 0, "x", 1));
  EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "x", 1, &size));
  EXPECT_EQ(DrawTextA(nullptr, "x", -1, &rect, 0), 0);
  EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
  CDibSurface surface(4, 4, 0);
  // A length of -1 means that the text ends at its null character, so a null text has to be
  // refused before it is measured.
  EXPECT_EQ(DrawTextA(surface.dc, nullptr, -1, &rect, 0), 0);
  EXPECT_FALSE(TextOutA(surface.dc, 0, 0, nullptr, 3));
}

TEST(GdiText, CalcRectLaysOutLinesAndWordBreaks)
{
  CDibSurface surface(4, 4, 0);
  HFONT font = MakeFont(-14, "DejaVu Sans");
  SelectObject(surface.dc, font);
  LONG const line = Extent(surface.dc, "x").cy;
  LONG const longWord = Extent(surface.dc, "Extraordinarily").cx;
  struct Case
  {
    // The limit is the width of the rectangle going in; width and height are what DT_CALCRECT must
    // make of it.
    char const* text;
    UINT format;
    LONG limit;
    LONG width;
    LONG height;
  };
  // A limit of 5 doesn't matter without DT_WORDBREAK: the rectangle grows to the widest line. With
  // it, a limit as wide as "one two" puts "three" on a second line, and the space at the break
  // adds no width. A single word wider than the limit stays whole and widens the rectangle, unless
  // DT_EDITCONTROL lets it break: six "m" at a limit of two make three lines.
  Case const cases[] = {
      {"one line only", DT_SINGLELINE, 5, Extent(surface.dc, "one line only").cx, line},
      {"one\ntwo words", 0, 5, Extent(surface.dc, "two words").cx, 2 * line},
      {"one\r\ntwo", 0, 5, std::max(Extent(surface.dc, "one").cx, Extent(surface.dc, "two").cx), 2 * line},
      {"one two three", DT_WORDBREAK, 1000, Extent(surface.dc, "one two three").cx, line},
      {"one two three", DT_WORDBREAK, Extent(surface.dc, "one two").cx, Extent(surface.dc, "one two").cx, 2 * line},
      {"Extraordinarily long", DT_WORDBREAK, 20, longWord, 2 * line},
      // Broken between characters, a word too wide for its line.
      {"mmmmmm", DT_WORDBREAK | DT_EDITCONTROL, Extent(surface.dc, "mm").cx, Extent(surface.dc, "mm").cx, 3 * line},
      {"a mmmmmm", DT_WORDBREAK | DT_EDITCONTROL, Extent(surface.dc, "mmm").cx, Extent(surface.dc, "mmm").cx, 3 * line},
      // Never inside a character's bytes, and at least one a line however narrow.
      {"\xC3\xBC\xC3\xBC\xC3\xBC", DT_WORDBREAK | DT_EDITCONTROL, 1, Extent(surface.dc, "\xC3\xBC").cx, 3 * line},
  };
  for (Case const& c : cases)
  {
    // The rectangle starts away from the origin and with no height, so a result that forgets the
    // offset or leaves the bottom alone shows up.
    RECT rect{10, 20, 10 + c.limit, 20};
    int const height = DrawTextA(surface.dc, c.text, -1, &rect, c.format | DT_CALCRECT);
    EXPECT_EQ(rect.left, 10) << c.text;
    EXPECT_EQ(rect.top, 20) << c.text;
    EXPECT_EQ(rect.right - rect.left, c.width) << c.text;
    EXPECT_EQ(rect.bottom - rect.top, c.height) << c.text;
    EXPECT_EQ(height, c.height) << c.text;
  }
  DeleteObject(font);
}

// Bounding box of the pixels that differ from the background, or an empty RECT.
RECT InkBox(CDibSurface const& surface, DWORD background)
{
  // The box starts inside out, so the first differing pixel sets all four sides. Right and bottom
  // are exclusive: a lone pixel at (3, 4) gives {3, 4, 4, 5}. With no such pixel, left stays at
  // the width and right at 0.
  RECT box{surface.Width(), surface.Height(), 0, 0};
  for (LONG y = 0; y < surface.Height(); ++y)
    for (LONG x = 0; x < surface.Width(); ++x)
      if (surface.At(x, y) != background)
      {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

TEST(GdiText, TextOutInksInsideItsExtentOnly)
{
  CDibSurface surface(120, 40, 0xFFFFFFFF);
  HFONT font = MakeFont(-16, "DejaVu Sans");
  SelectObject(surface.dc, font);
  SetBkMode(surface.dc, TRANSPARENT);
  // A COLORREF keeps red in its low byte while a DIB pixel keeps it in bits 16 to 23, so full red
  // reads back as 0xFFFF0000.
  SetTextColor(surface.dc, 0x000000FF); // red
  SIZE const size = Extent(surface.dc, "Hello");
  ASSERT_TRUE(TextOutA(surface.dc, 10, 5, "Hello", 5));
  RECT const box = InkBox(surface, 0xFFFFFFFF);
  EXPECT_GE(box.left, 10);
  EXPECT_GE(box.top, 5);
  EXPECT_LE(box.right, 10 + size.cx);
  EXPECT_LE(box.bottom, 5 + size.cy);
  // Ink wider than half the extent rules out a call that draws just the first letter or two.
  EXPECT_GT(box.right - box.left, size.cx / 2);
  int full = 0;
  for (LONG y = box.top; y < box.bottom; ++y)
    for (LONG x = box.left; x < box.right; ++x)
    {
      DWORD const pixel = surface.At(x, y);
      if (pixel == 0xFFFFFFFF)
        continue;
      EXPECT_EQ(pixel >> 24, 0xFFu);          // text over opaque pixels keeps them opaque
      EXPECT_EQ((pixel >> 16) & 0xFF, 0xFFu); // blends toward red from white
      full += pixel == 0xFFFF0000;
    }
  // Antialiased edges are mixed with white; pure red shows that strokes reach full coverage
  // somewhere.
  EXPECT_GT(full, 10);
  DeleteObject(font);
}

TEST(GdiText, OpaqueModeFillsTheCellAndClipLimitsIt)
{
  CDibSurface surface(100, 40, 0xFFFFFFFF);
  HFONT font = MakeFont(-16, "DejaVu Sans");
  SelectObject(surface.dc, font);
  SetBkMode(surface.dc, OPAQUE);
  SetBkColor(surface.dc, 0x00808080);
  SIZE const size = Extent(surface.dc, "Clip");
  IntersectClipRect(surface.dc, 0, 0, 12, 40);
  TextOutA(surface.dc, 4, 3, "Clip", 4);
  // In opaque mode the cell's background counts as ink, so the box is the cell cut by the clip:
  // columns 4 to 11, while top and bottom stay those of the uncut cell.
  RECT const box = InkBox(surface, 0xFFFFFFFF);
  EXPECT_EQ(box.left, 4);
  EXPECT_EQ(box.top, 3);
  EXPECT_EQ(box.right, 12);
  EXPECT_EQ(box.bottom, 3 + size.cy);
  // The bottom-left pixel of the cell lies below the letters' strokes, so it shows the bare
  // background colour, with its alpha byte opaque.
  EXPECT_EQ(surface.At(4, 3 + size.cy - 1), 0xFF808080u);
  DeleteObject(font);
}

// A long line is cut to what the clip box can show: the pixels inside it are those of the
// whole line drawn where nothing is cut (further right on a wider surface), in both background
// modes and wherever the line starts.
TEST(GdiText, ALineCutToTheClipDrawsTheSamePixelsThere)
{
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "Wavy jolt " + std::to_string(i) + "; ";
  HFONT font = MakeFont(-18, "DejaVu Sans");
  for (int mode : {TRANSPARENT, OPAQUE})
    for (int x : {-700, -3, 25})
    {
      SCOPED_TRACE(std::to_string(mode) + " at " + std::to_string(x));
      // The shift keeps the start of the line on the wide surface even for x = -700, where it
      // begins at column 300. The assertion below makes sure that its end fits too.
      constexpr LONG kShift = 1000;
      CDibSurface whole(8000, 30, 0xFF204060);
      CDibSurface cut(200, 30, 0xFF204060);
      for (CDibSurface* surface : {&whole, &cut})
      {
        SelectObject(surface->dc, font);
        SetBkMode(surface->dc, mode);
        SetBkColor(surface->dc, 0x00808080);
        SetTextColor(surface->dc, 0x00F0E0D0);
      }
      IntersectClipRect(cut.dc, 40, 0, 90, 30);
      ASSERT_LT(kShift + x + Extent(whole.dc, text.c_str()).cx, whole.Width());
      TextOutA(whole.dc, kShift + x, 4, text.c_str(), int(text.size()));
      TextOutA(cut.dc, x, 4, text.c_str(), int(text.size()));
      // Differences are counted, so that a shifted line gives one failure instead of up to 6000.
      int differences = 0;
      for (LONG py = 0; py < 30; ++py)
        for (LONG px = 0; px < 200; ++px)
        {
          // Column 40 of the cut surface is compared with column 1040 of the whole one. Outside
          // columns 40 to 89 the fill must be untouched.
          DWORD const expected = px >= 40 && px < 90 ? whole.At(kShift + px, py) : 0xFF204060u;
          differences += cut.At(px, py) != expected ? 1 : 0;
        }
      EXPECT_EQ(differences, 0);
    }
  DeleteObject(font);
}

TEST(GdiText, EscapementTurnsTextCounterClockwise)
{
  CDibSurface surface(60, 120, 0xFFFFFFFF);
  // Escapement is in tenths of a degree, so 900 is a quarter turn.
  HFONT font = MakeFont(-16, "DejaVu Sans", 900);
  SelectObject(surface.dc, font);
  SetBkMode(surface.dc, TRANSPARENT);
  SIZE const size = Extent(surface.dc, "Up text");
  TextOutA(surface.dc, 10, 100, "Up text", 7);
  RECT const box = InkBox(surface, 0xFFFFFFFF);
  EXPECT_GE(box.left, 10);
  EXPECT_LE(box.right, 10 + size.cy);
  // The extent is still measured along the baseline. After the turn its width runs up from y = 100
  // and its height runs right from x = 10, which is why cx limits the top and cy the right side.
  EXPECT_GE(box.top, 100 - size.cx);
  EXPECT_LE(box.bottom, 100);
  EXPECT_GT(box.bottom - box.top, size.cx / 2);
  DeleteObject(font);
}

TEST(GdiText, DrawTextAlignsSingleLines)
{
  CDibSurface surface(200, 60, 0xFFFFFFFF);
  HFONT font = MakeFont(-16, "DejaVu Sans");
  SelectObject(surface.dc, font);
  SetBkMode(surface.dc, OPAQUE);
  // A black background on a white surface makes the whole cell count as ink, so the box gives the
  // exact place of the cell and not just that of the strokes.
  SetBkColor(surface.dc, 0);
  SIZE const size = Extent(surface.dc, "mid");
  RECT rect{0, 0, 200, 60};
  DrawTextA(surface.dc, "mid", -1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  RECT const box = InkBox(surface, 0xFFFFFFFF);
  // The spare space is halved in whole pixels, rounding down: a text 31 wide would start at (200 -
  // 31) / 2 = 84.
  EXPECT_EQ(box.left, (200 - size.cx) / 2);
  EXPECT_EQ(box.top, (60 - size.cy) / 2);
  EXPECT_EQ(box.right - box.left, size.cx);
  DeleteObject(font);
}

} // namespace
