// Fonts and text of the gdi32 / user32 stand-in.

#include "Platform/Win32/Gdi.h"

#include "Platform/Win32/GdiFont.h"
#include "Platform/Win32/GdiRaster.h"
#include "Platform/Win32/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Win32StandIn;

namespace {

using CGuard = std::lock_guard<CGdiLock>;

// Works in whole numbers; adding 127 before the division rounds to nearest. Coverage 0 gives
// exactly base and 255 exactly text. Black text on a white base at coverage 128 gives (0 + 255 *
// 127 + 127) / 255 = 127.
BYTE Mix(BYTE text, BYTE base, unsigned coverage)
{
  return BYTE((text * coverage + base * (255u - coverage) + 127u) / 255u);
}

// Mixes each of the three colour bytes on its own; the BYTE casts drop the higher channels after
// each shift, and the top byte of the result stays 0.
COLORREF Blend(COLORREF text, COLORREF base, unsigned coverage)
{
  return COLORREF(Mix(BYTE(text), BYTE(base), coverage)) |
         COLORREF(Mix(BYTE(text >> 8), BYTE(base >> 8), coverage)) << 8 |
         COLORREF(Mix(BYTE(text >> 16), BYTE(base >> 16), coverage)) << 16;
}

// An unturned line is cut to the characters that can reach the clip box before it is laid
// out: no glyph's ink reaches farther from its cell than the font's widest advance and height.
// False when nothing of the line can be seen.
bool ClipLine(CDCObject const& dc, CFontObject& font, long long& x, long long y, char const*& text, int& count)
{
  // A turned line is passed on whole, because its characters do not advance along the clip box's x
  // axis.
  if (font.log.lfEscapement != 0)
    return true;
  RECT const clip = DeviceClip(dc);
  CTextMetrics const metrics = Metrics(font);
  long long const reach = static_cast<long long>(metrics.maxWidth) + metrics.Height() + 1;
  // The clip box is in device coordinates, so the viewport origin is added for the comparison
  // only; x itself stays logical.
  long long const left = x + dc.state.viewportOrg.x;
  long long const top = y + dc.state.viewportOrg.y;
  if (clip.right <= clip.left || top + metrics.Height() + reach <= clip.top || top - reach >= clip.bottom)
    return false;
  // The clip edges are passed relative to the line's start. With the start at -1000, a clip of 0
  // to 100 and a reach of 30, the characters between 970 and 1130 are asked for.
  CCharRange const range = CharsReaching(font, text, count, clip.left - left - reach, clip.right - left + reach);
  // Moves the start to the first kept character, so the caller can draw the remainder as if it
  // were the whole line.
  x += range.pen;
  text += range.first;
  count = range.last - range.first;
  return count > 0;
}

// One line with its top-left cell corner at (x, y), turned by the font's escapement.
void DrawLine(CDCObject& dc, CFontObject& font, long long x, long long y, char const* text, int count)
{
  if (!ClipLine(dc, font, x, y, text, count))
    return;
  CCoverage const coverage = RenderLine(font, text, count);
  int const width = TextWidth(font, text, count);
  int const height = Metrics(font).Height();
  bool const opaque = dc.state.bkMode == OPAQUE;
  // The escapement counts tenths of a degree: 900 becomes a quarter turn. As y grows downwards, a
  // positive angle turns the line counter-clockwise on screen.
  double const angle = font.log.lfEscapement * 0.1 * 3.141592653589793 / 180.0;
  double const s = std::sin(angle);
  double const c = std::cos(angle);

  // Bounding box of the turned cell and ink.
  double const left = std::min(0, coverage.originX);
  // Ink may begin before the cell or end after it, so the box covers the union of the cell and the
  // coverage bitmap.
  double const top = std::min(0, coverage.originY);
  double const right = std::max(width, coverage.originX + coverage.width);
  double const bottom = std::max(height, coverage.originY + coverage.height);
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool first = true;
  for (double u : {left, right})
    for (double v : {top, bottom})
    {
      // Turns one corner about the cell's top-left. At 900 the corner (10, 0) lands at (0, -10),
      // straight above the start.
      double const dx = u * c + v * s;
      double const dy = -u * s + v * c;
      minX = first ? dx : std::min(minX, dx);
      maxX = first ? dx : std::max(maxX, dx);
      minY = first ? dy : std::min(minY, dy);
      maxY = first ? dy : std::max(maxY, dy);
      first = false;
    }
  long long const x0 = (long long)std::floor(minX), x1 = (long long)std::ceil(maxX);
  long long const y0 = (long long)std::floor(minY), y1 = (long long)std::ceil(maxY);
  CDevicePixels pixels(dc);
  for (long long dy = y0; dy < y1; ++dy)
    for (long long dx = x0; dx < x1; ++dx)
    {
      // Turns the centre of each device pixel back into the line's own space. Going from target to
      // source leaves no holes in turned text; at angle 0 the floor of u is simply dx.
      double const u = (dx + 0.5) * c - (dy + 0.5) * s;
      double const v = (dx + 0.5) * s + (dy + 0.5) * c;
      long long const cu = (long long)std::floor(u);
      long long const cv = (long long)std::floor(v);
      // Only opaque text has a cell to fill; in transparent mode every pixel takes the ink-only
      // path below.
      bool const inCell = opaque && 0 <= cu && cu < width && 0 <= cv && cv < height;
      unsigned value = 0;
      long long const i = cu - coverage.originX;
      long long const j = cv - coverage.originY;
      if (0 <= i && i < coverage.width && 0 <= j && j < coverage.height)
        value = coverage.values[std::size_t(j) * coverage.width + std::size_t(i)];
      if (!inCell && value == 0)
        continue;
      COLORREF base = dc.state.bkColor;
      // Ink outside an opaque cell, and all transparent text, is blended over what is already
      // there, so a pixel that cannot be read is left out. Inside the cell the background colour
      // is the base and no read is needed.
      if (!inCell && !pixels.Read(x + dx, y + dy, base))
        continue;
      COLORREF const color = Blend(dc.state.textColor, base, value);
      if (inCell)
        pixels.Plot(x + dx, y + dy, color);
      else
        pixels.PlotCovered(x + dx, y + dy, color, value);
    }
}

// One laid out line: start and count are byte positions in the caller's text, and width is what
// TextWidth gave for them. It holds no copy, so the text must outlive it.
struct CLine
{
  int start;
  int count;
  int width;
};

// Only the blank separates words; a tab counts as part of a word.
bool IsSpace(char c)
{
  return c == ' ';
}

// The end of the longest run of whole characters from start that fits in limit; at least one.
int FittingEnd(CFontObject& font, char const* text, int start, int end, int limit)
{
  int fit = start;
  while (fit < end)
  {
    // Steps over continuation bytes so that a multi-byte character is never split.
    int next = fit + 1;
    while (next < end && IsContinuation(text[next]))
      ++next;
    // The first character is taken without measuring. WrapParagraph depends on this to move
    // forward even when limit is 0.
    if (fit > start && TextWidth(font, text + start, next - start) > limit)
      break;
    fit = next;
  }
  return fit;
}

// Fills lines greedily with words from [begin, end) and appends them to lines. With every
// character 10 wide and a limit of 50, "aa bb cc" gives "aa bb" (50) and then "cc", since all
// three words would need 80.
void WrapParagraph(CFontObject& font, char const* text, int begin, int end, bool wordBreak, bool breakWords, int limit,
                   std::vector<CLine>& lines)
{
  // An empty paragraph still yields one line of count 0, so blank lines keep their height.
  if (!wordBreak || begin == end)
  {
    lines.push_back(CLine{begin, end - begin, TextWidth(font, text + begin, end - begin)});
    return;
  }
  int i = begin;
  while (true)
  {
    int const lineStart = i;
    int lineEnd = i;
    int lineWidth = 0;
    int j = i;
    while (true)
    {
      // Blanks before a word are measured with it, so they count only if the word joins the line.
      int k = j;
      while (k < end && IsSpace(text[k]))
        ++k;
      int wordEnd = k;
      while (wordEnd < end && !IsSpace(text[wordEnd]))
        ++wordEnd;
      if (wordEnd == k)
        break;
      // Measured from the start of the line each time rather than by summing word widths.
      int const candidate = TextWidth(font, text + lineStart, wordEnd - lineStart);
      if (lineEnd > lineStart && candidate > limit)
        break;
      // Reached only by the first word of a line. Without breakWords such a word stays whole and
      // sticks out past the limit.
      if (breakWords && candidate > limit)
      {
        lineEnd = FittingEnd(font, text, lineStart, wordEnd, limit);
        lineWidth = TextWidth(font, text + lineStart, lineEnd - lineStart);
        break;
      }
      lineEnd = wordEnd;
      lineWidth = candidate;
      j = wordEnd;
    }
    lines.push_back(CLine{lineStart, lineEnd - lineStart, lineWidth});
    // Blanks at a break belong to neither line, so the next one starts with a word.
    i = lineEnd;
    while (i < end && IsSpace(text[i]))
      ++i;
    if (i >= end)
      return;
  }
}

// Splits the text at newlines and wraps each paragraph; at least one line always comes back. With
// DT_SINGLELINE newlines are not looked for and limit is unused.
std::vector<CLine> Layout(CFontObject& font, char const* text, int count, UINT format, int limit)
{
  std::vector<CLine> lines;
  if (format & DT_SINGLELINE)
  {
    lines.push_back(CLine{0, count, TextWidth(font, text, count)});
    return lines;
  }
  int begin = 0;
  while (true)
  {
    // After a trailing newline begin equals count and the search covers no bytes, which adds an
    // empty last line: "a\n" gives two lines.
    char const* newline = static_cast<char const*>(std::memchr(text + begin, '\n', std::size_t(count - begin)));
    int const next = newline ? int(newline - text) : count;
    // Drops the carriage return of a CR LF pair. In "a\r\nb" the newline is at 2, so the first
    // line ends at 1 and the next begins at 3.
    int const end = next > begin && text[next - 1] == '\r' ? next - 1 : next;
    WrapParagraph(font, text, begin, end, (format & DT_WORDBREAK) != 0, (format & DT_EDITCONTROL) != 0, limit, lines);
    if (!newline)
      return lines;
    begin = next + 1;
  }
}

} // namespace

int AddFontResourceExA(char const* name, DWORD flags, void* /*reserved*/)
{
  if (!name || !*name || (flags & FR_PRIVATE) == 0)
    return 0;
  CGuard guard(GdiLock());
  return AddPrivateFontFile(name);
}

BOOL RemoveFontResourceExA(char const* name, DWORD flags, void* /*reserved*/)
{
  if (!name || (flags & FR_PRIVATE) == 0)
    return FALSE;
  CGuard guard(GdiLock());
  return RemovePrivateFontFile(name) ? TRUE : FALSE;
}

HFONT CreateFontIndirectA(LOGFONTA const* font)
{
  if (!font)
    return nullptr;
  CGuard guard(GdiLock());
  auto object = std::make_unique<CFontObject>();
  object->log = *font;
  // The caller may have filled the whole array, so the copy is terminated here.
  object->log.lfFaceName[LF_FACESIZE - 1] = '\0';
  return static_cast<HFONT>(Register(std::move(object)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, char const* faceName)
{
  LOGFONTA log{};
  log.lfHeight = height;
  log.lfWidth = width;
  log.lfEscapement = escapement;
  log.lfOrientation = orientation;
  log.lfWeight = weight;
  log.lfItalic = BYTE(italic);
  log.lfUnderline = BYTE(underline);
  log.lfStrikeOut = BYTE(strikeOut);
  log.lfCharSet = BYTE(charSet);
  log.lfOutPrecision = BYTE(outPrecision);
  log.lfClipPrecision = BYTE(clipPrecision);
  log.lfQuality = BYTE(quality);
  log.lfPitchAndFamily = BYTE(pitchAndFamily);
  // The structure starts zeroed and the last byte is not written, so a long name is cut but still
  // terminated.
  if (faceName)
    std::strncpy(log.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&log);
}

// The count must be given: a negative one is refused here, unlike in DrawTextA. Null text is
// accepted only with a count of 0.
BOOL TextOutA(HDC hdc, int x, int y, char const* text, int count)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc || count < 0 || (!text && count > 0))
    return FALSE;
  CFontObject* font = SelectedFont(*dc);
  if (!font)
    return FALSE;
  DrawLine(*dc, *font, x, y, text, count);
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, char const* text, int count, SIZE* size)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc || !size || count < 0 || (!text && count > 0))
    return FALSE;
  CFontObject* font = SelectedFont(*dc);
  if (!font)
    return FALSE;
  // The size is that of the unturned line; an empty text still has the font's height.
  size->cx = TextWidth(*font, text, count);
  size->cy = Metrics(*font).Height();
  return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc || !metrics)
    return FALSE;
  CFontObject* font = SelectedFont(*dc);
  if (!font)
    return FALSE;
  CTextMetrics const m = Metrics(*font);
  *metrics = TEXTMETRICA{};
  metrics->tmHeight = m.Height();
  metrics->tmAscent = m.ascent;
  metrics->tmDescent = m.descent;
  metrics->tmAveCharWidth = m.averageWidth;
  metrics->tmMaxCharWidth = m.maxWidth;
  // A weight of 0 means "no preference" in a LOGFONT, so the normal weight is reported.
  metrics->tmWeight = font->log.lfWeight ? font->log.lfWeight : FW_NORMAL;
  metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0xFF;
  metrics->tmDefaultChar = '?';
  metrics->tmBreakChar = ' ';
  metrics->tmItalic = font->log.lfItalic ? 1 : 0;
  metrics->tmUnderlined = font->log.lfUnderline ? 1 : 0;
  metrics->tmStruckOut = font->log.lfStrikeOut ? 1 : 0;
  metrics->tmCharSet = font->log.lfCharSet;
  return TRUE;
}

int DrawTextA(HDC hdc, char const* text, int count, RECT* rect, UINT format)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc || !rect || !text)
    return 0;
  if (count < 0)
    count = int(std::strlen(text));
  CFontObject* font = SelectedFont(*dc);
  if (!font)
    return 0;
  int const lineHeight = Metrics(*font).Height();
  // A rectangle with right before left is laid out as width 0 instead of a negative limit.
  std::vector<CLine> const lines = Layout(*font, text, count, format, std::max(0, int(rect->right - rect->left)));
  int const height = lineHeight * int(lines.size());
  // Measuring only: right and bottom are moved to fit the widest line and all lines, left and top
  // stay, and nothing is drawn.
  if (format & DT_CALCRECT)
  {
    int width = 0;
    for (CLine const& line : lines)
      width = std::max(width, line.width);
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return height;
  }
  long long y = rect->top;
  // Vertical alignment applies to single lines only. A 20 high line between top 10 and bottom 50
  // starts at 10 + (40 - 20) / 2 = 20.
  if (format & DT_SINGLELINE)
  {
    if (format & DT_VCENTER)
      y = rect->top + (static_cast<long long>(rect->bottom) - rect->top - height) / 2;
    else if (format & DT_BOTTOM)
      y = rect->bottom - height;
  }
  for (CLine const& line : lines)
  {
    long long x = rect->left;
    if (format & DT_CENTER)
      x = rect->left + (static_cast<long long>(rect->right) - rect->left - line.width) / 2;
    else if (format & DT_RIGHT)
      x = rect->right - line.width;
    DrawLine(*dc, *font, x, y, text + line.start, line.count);
    y += lineHeight;
  }
  // For a vertically aligned line the result is the distance from the rectangle's top to the
  // text's bottom: 30 in the example above, not 20.
  return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? int(y - rect->top) : height;
}
