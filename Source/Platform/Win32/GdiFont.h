#pragma once
// Inside of the gdi32 stand-in: font objects and their FreeType faces. Every call happens
// under GdiLock().

#include "Platform/Win32/GdiObjects.h"

#include <cstdint>
#include <vector>

namespace Win32StandIn {

// Glyphs are loaded with light hinting (FreeType's FT_LOAD_TARGET_LIGHT), or mono hinting for
// NONANTIALIASED_QUALITY; advances are whole pixels. Text is UTF-8 (see Utf8.h); a character
// the font lacks is drawn from the font fontconfig sorts nearest to it that has it, at the
// same size and on the same baseline, and is measured as drawn. A font's face is its own family's,
// else kFallbackFamily's, else the scalable font fontconfig sorts nearest to both; a machine with
// no scalable font draws no text, and says so once (Notices.h), as does one whose fonts have no
// Latin letter.
constexpr char const* kFallbackFamily = "DejaVu Sans";
constexpr LONG kStockFontHeight = -11;

struct CFontFace; // sized FreeType faces, resolved on first use

struct CFontObject : CGdiObject
{
  CFontObject() : CGdiObject(OBJ_FONT) {}
  ~CFontObject() override;
  LOGFONTA log{};
  CFontFace* face = nullptr; // owned
};

struct CTextMetrics
{
  int ascent = 0;
  int descent = 0;
  int averageWidth = 0;
  int maxWidth = 0;
  int Height() const { return ascent + descent; }
};

// Coverage (0..255) of a laid-out single line; pixel (i, j) lies at (originX + i, originY + j)
// from the top-left of the text cell, which is extent wide and metrics height high.
struct CCoverage
{
  int originX = 0;
  int originY = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> values;
};

// Private font files, counted per path: the file's faces, or 0 when it holds no font.
int AddPrivateFontFile(char const* path);
// False when the path was not added.
bool RemovePrivateFontFile(char const* path);

HFONT StockFont();
CFontObject* SelectedFont(CDCObject const& dc); // the stock font when none was selected
CTextMetrics Metrics(CFontObject& font);
int TextWidth(CFontObject& font, char const* text, int count);
CCoverage RenderLine(CFontObject& font, char const* text, int count);

// The characters [first, last) (byte offsets at character starts) of a line whose cells reach into [from, to) (pixels
// from the line's start), and the pen position of first.
struct CCharRange
{
  int first = 0;
  int last = 0;
  long long pen = 0;
};
CCharRange CharsReaching(CFontObject& font, char const* text, int count, long long from, long long to);

} // namespace Win32StandIn
