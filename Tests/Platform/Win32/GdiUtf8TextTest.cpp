// Text of the A-suffixed calls as UTF-8: decoded, measured as drawn, with fallback fonts for the
// glyphs the chosen font lacks, and edit boxes whose caret and clicks land on the characters shown.

#include "GdiTestSupport.h"
#include "WindowTestSupport.h"

#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/Screen.h"
#include "Platform/Win32/User32.h"
#include "Platform/Win32/Utf8.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

using namespace Win32StandIn;
using WindowTest::Pump;

namespace {

std::vector<char32_t> Decode(std::string const& text)
{
  std::vector<char32_t> characters;
  for (int at = 0; at < int(text.size());)
    characters.push_back(NextCharacter(text.data(), int(text.size()), at));
  return characters;
}

TEST(Utf8Text, DecodesCharactersAndReadsEveryIllFormedPartAsOneReplacement)
{
  char32_t const r = kReplacementCharacter;
  struct
  {
    char const* bytes;
    std::vector<char32_t> characters;
  } const cases[] = {
      {"Mu", {'M', 'u'}},
      {"M\xC3\xBCsik \xE2\x82\xAC", {'M', 0xFC, 's', 'i', 'k', ' ', 0x20AC}},
      {"\xE4\xB8\xAD\xF0\x9D\x84\x9E", {0x4E2D, 0x1D11E}},
      {"\xEF\xBF\xBD", {0xFFFD}},
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"\x80z", {r, 'z'}},                // a stray continuation byte
      {"\xC3z", {r, 'z'}},                // a lead without its continuation
      {"\xE2\x82z", {r, 'z'}},            // a cut three-byte sequence is one replacement
      {"\xE2\x82", {r}},                  // cut by the end of the text
      {"\xC0\xAF", {r, r}},               // overlong '/'
      {"\xE0\x80\xAF", {r, r, r}},        // overlong, three bytes
      {"\xED\xA0\x80", {r, r, r}},        // a surrogate
      {"\xF4\x90\x80\x80", {r, r, r, r}}, // past U+10FFFF
      {"\xFF\xFE", {r, r}},               // never in UTF-8
      {"\xC3\xBC\xBC", {0xFC, r}},        // one continuation too many
      {"a\xF0\x9F\x98", {'a', r}},        // a cut four-byte sequence
  };
  for (auto const& each : cases)
    EXPECT_EQ(Decode(each.bytes), each.characters) << each.bytes;
}

// A top-down 32-bit DIB in its own memory DC, white, with a font of the given height selected.
class CTextSurface : public GdiTest::CDibSurface
{
public:
  CTextSurface(LONG width, LONG height, LONG fontHeight, char const* face = "DejaVu Sans")
    : CDibSurface(width, height, 0xFFFFFFu), font(GdiTest::MakeFont(fontHeight, face))
  {
    m_previousFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0);
  }
  ~CTextSurface()
  {
    SelectObject(dc, m_previousFont);
    DeleteObject(font);
  }
  void Clear() { Fill(0xFFFFFFu); }

  using CDibSurface::Width;
  int Width(std::string const& text, int count = -1) const
  {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, text.c_str(), count < 0 ? int(text.size()) : count, &size));
    return int(size.cx);
  }

  struct CInk
  {
    int left = -1, right = -1, top = -1, bottom = -1; // columns and rows holding ink, inclusive
    int pixels = 0;
  };
  // Draws the text at (x, y) on a cleared surface and answers where its ink lies.
  CInk Draw(std::string const& text, int x = 2, int y = 2)
  {
    Clear();
    TextOutA(dc, x, y, text.c_str(), int(text.size()));
    CInk ink;
    for (LONG row = 0; row < Height(); ++row)
      for (LONG column = 0; column < Width(); ++column)
      {
        if ((At(column, row) & 0xFF) >= 128)
          continue;
        ++ink.pixels;
        ink.left = ink.left < 0 ? column : std::min<int>(ink.left, column);
        ink.right = std::max<int>(ink.right, column);
        ink.top = ink.top < 0 ? row : std::min<int>(ink.top, row);
        ink.bottom = std::max<int>(ink.bottom, row);
      }
    return ink;
  }

  HFONT font = nullptr;

private:
  HGDIOBJ m_previousFont = nullptr;
};

// "ü" is "u" with two dots in the default font: as wide, drawn over the same columns.
TEST(GdiUtf8Text, ACharacterIsMeasuredAndDrawnAsOneGlyph)
{
  CTextSurface surface(400, 40, -20);
  std::string const u(10, 'u');
  std::string umlauts;
  for (int i = 0; i < 10; ++i)
    umlauts += "\xC3\xBC";
  EXPECT_EQ(surface.Width(umlauts), surface.Width(u));
  CTextSurface::CInk const plain = surface.Draw(u);
  CTextSurface::CInk const dotted = surface.Draw(umlauts);
  EXPECT_NEAR(dotted.left, plain.left, 1);
  EXPECT_NEAR(dotted.right, plain.right, 1);
  EXPECT_LT(dotted.top, plain.top) << "the dots stand above the letters";

  // Prefixes that end on a character measure to where drawing puts the next character.
  std::string const mixed = "M\xC3\xBCsik \xE2\x82\xAC \xC3\xA9t\xC3\xA9";
  int sum = 0;
  for (int at = 0; at < int(mixed.size());)
  {
    int const start = at;
    NextCharacter(mixed.data(), int(mixed.size()), at);
    EXPECT_EQ(surface.Width(mixed, at), sum + surface.Width(mixed.substr(std::size_t(start), std::size_t(at - start))));
    sum = surface.Width(mixed, at);
  }
  CTextSurface::CInk const drawn = surface.Draw(mixed);
  EXPECT_LE(drawn.right, 2 + sum + 1) << "ink past the measured end";
  EXPECT_GE(drawn.right, 2 + sum - surface.Width("\xC3\xA9")) << "the last character is not where measured";
  EXPECT_GT(surface.Width("\xE2\x82\xAC"), surface.Width("."));

  // DrawText measures and wraps by the same characters.
  RECT rect{0, 0, 1000, 0};
  DrawTextA(surface.dc, mixed.c_str(), -1, &rect, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(rect.right, surface.Width(mixed));
  std::string const words = "M\xC3\xBCsik M\xC3\xBCsik";
  RECT wrapped{0, 0, surface.Width("M\xC3\xBCsik") + 2, 0};
  DrawTextA(surface.dc, words.c_str(), -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(wrapped.right, surface.Width("M\xC3\xBCsik"));
  TEXTMETRICA metrics{};
  GetTextMetricsA(surface.dc, &metrics);
  EXPECT_EQ(wrapped.bottom, 2 * metrics.tmHeight);
}

// Bytes that are no UTF-8, cut characters included, are drawn and measured as U+FFFD.
TEST(GdiUtf8Text, IllFormedBytesAreDrawnAsTheReplacementCharacter)
{
  CTextSurface surface(200, 40, -20);
  std::string const replacement = "\xEF\xBF\xBD";
  int const width = surface.Width(replacement);
  EXPECT_GT(width, 0);
  EXPECT_EQ(surface.Width("\xFF"), width);
  EXPECT_EQ(surface.Width("a\xC3"), surface.Width("a") + width);
  EXPECT_EQ(surface.Width("\xC3\xBC", 1), width) << "a count that cuts a character";
  EXPECT_EQ(surface.Width("\xE2\x82z"), width + surface.Width("z"));
  CTextSurface::CInk const shown = surface.Draw("\xFF\x80\xC0");
  CTextSurface::CInk const expected = surface.Draw(replacement + replacement + replacement);
  EXPECT_EQ(shown.pixels, expected.pixels);
  EXPECT_EQ(shown.right, expected.right);
}

// The file of the first font fontconfig lists with the character, or "".
std::string FontWith(char32_t character)
{
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* charset = FcCharSetCreate();
  FcCharSetAddChar(charset, character);
  FcPatternAddCharSet(pattern, FC_CHARSET, charset);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::string file;
  FcChar8* path = nullptr;
  if (fonts && fonts->nfont > 0 && FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<char const*>(path);
  if (fonts)
    FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcCharSetDestroy(charset);
  FcPatternDestroy(pattern);
  return file;
}

// "中" is in no DejaVu font: it comes from a system font that has it, at the same size, and is
// measured as that font draws it.
TEST(GdiUtf8Text, AGlyphTheFontLacksComesFromAFallbackFont)
{
  std::string const middle = "\xE4\xB8\xAD";
  if (FontWith(0x4E2D).empty())
    GTEST_SKIP() << "no installed font has U+4E2D (scripts/install-deps installs one)";
  CTextSurface surface(200, 40, -20);
  int const width = surface.Width(middle);
  EXPECT_GE(width, 17) << "a CJK character is about an em wide";
  EXPECT_LE(width, 23);
  CTextSurface::CInk const ink = surface.Draw(middle);
  EXPECT_GE(ink.right - ink.left + 1, 13) << "the glyph spans its cell";
  EXPECT_LE(ink.right, 2 + width);
  EXPECT_GT(ink.pixels, 40);
  // Its own glyph, not the font's box for missing ones.
  CTextSurface::CInk const box = surface.Draw("\xEF\xBF\xBE"); // a non-character no font has
  EXPECT_NE(ink.pixels, box.pixels);
  // Between text of the chosen font, the pen goes on where measured.
  std::string const line = "a" + middle + "b";
  EXPECT_EQ(surface.Width(line), surface.Width("a") + width + surface.Width("b"));
  CTextSurface::CInk const between = surface.Draw(line);
  CTextSurface::CInk const b = surface.Draw("b", 2 + surface.Width("a") + width);
  EXPECT_EQ(between.right, b.right);

  // A bold font takes its fallback glyphs bold as well (the same advance or wider).
  LOGFONTA bold{};
  bold.lfHeight = -20;
  bold.lfWeight = FW_BOLD;
  std::strncpy(bold.lfFaceName, "DejaVu Sans", LF_FACESIZE - 1);
  HFONT boldFont = CreateFontIndirectA(&bold);
  HGDIOBJ const previous = SelectObject(surface.dc, boldFont);
  EXPECT_GE(surface.Width(middle), width);
  EXPECT_GT(surface.Draw(middle).pixels, ink.pixels);
  SelectObject(surface.dc, previous);
  DeleteObject(boldFont);
}

// Text in red, so that the caret is the only thing drawn in the window text colour.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_CTLCOLOREDIT)
  {
    SetTextColor(reinterpret_cast<HDC>(wParam), 0x0000C8);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The caret of an edit box stands after the characters drawn before it, and a click lands on the
// character boundary shown nearest to it, whatever the bytes of the characters.
TEST(GdiUtf8Text, AnEditBoxPutsItsCaretAndClicksBetweenTheCharactersShown)
{
  ResetInput();
  static std::atomic<int> counter{0};
  std::string const className = "Utf8Parent" + std::to_string(counter++);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ParentProc;
  windowClass.lpszClassName = className.c_str();
  RegisterClassA(&windowClass);
  HWND parent = CreateWindowExA(0, className.c_str(), "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 100, nullptr, nullptr,
                                nullptr, nullptr);
  HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 300, 24,
                              parent, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(7)), nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  CTextSurface surface(300, 24, -16);
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(surface.font), FALSE);
  std::string const text = "\xC3\xBC\xE2\x82\xAC\xE4\xB8\xADu\xC3\xA9z";
  SetWindowTextA(edit, text.c_str());
  SetFocus(edit);

  // Every character boundary: a click just right of it puts the caret there.
  std::vector<int> boundaries{0};
  for (int at = 0; at < int(text.size());)
  {
    NextCharacter(text.data(), int(text.size()), at);
    boundaries.push_back(at);
  }
  for (int boundary : boundaries)
  {
    int const x = 2 + surface.Width(text, boundary) + 1;
    POINT point{x, 12};
    ClientToScreen(edit, &point);
    InjectMouseMove(point.x, point.y);
    InjectClick(EMouseButton::left);
    Pump();
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, DWORD(boundary)) << "click at " << x;
    EXPECT_EQ(end, DWORD(boundary));
  }

  // The caret after the last character is the one column drawn in the window text colour.
  InjectKey(VK_END, true);
  InjectKey(VK_END, false);
  Pump();
  surface.Clear();
  SendMessageA(edit, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc), PRF_CLIENT);
  std::vector<int> columns;
  for (int x = 0; x < 300; ++x)
    if (GetPixel(surface.dc, x, 12) == GetSysColor(COLOR_WINDOWTEXT))
      columns.push_back(x);
  EXPECT_EQ(columns, std::vector<int>{2 + surface.Width(text)});

  DestroyWindow(parent);
  UnregisterClassA(className.c_str(), nullptr);
  ResetInput();
}

} // namespace
