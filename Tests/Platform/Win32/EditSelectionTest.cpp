// Selecting in an edit box with the mouse, and the primary selection that a selection made by
// the person offers and a middle click pastes.

#include "WindowTestSupport.h"

#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/Screen.h"
#include "Platform/Win32/User32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>

using namespace Win32StandIn;
using WindowTest::Pump;

namespace {

class EditSelectionTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetInput();
    static std::atomic<int> counter{0};
    m_className = "EditSelectionParent" + std::to_string(counter++);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = m_className.c_str();
    RegisterClassA(&windowClass);
    m_parent = CreateWindowExA(0, m_className.c_str(), "", WS_POPUP | WS_VISIBLE, 100, 100, 600, 300, nullptr, nullptr,
                               nullptr, nullptr);
    m_edit = Box(10, "");
    WritePrimaryText("");
    WriteClipboardText("untouched");
  }
  void TearDown() override
  {
    DestroyWindow(m_parent);
    UnregisterClassA(m_className.c_str(), nullptr);
    ResetInput();
  }

  HWND Box(int y, char const* text, DWORD style = 0)
  {
    HWND const edit = CreateWindowExA(0, "Edit", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | style, 10,
                                      y, 400, 24, m_parent, nullptr, nullptr, nullptr);
    EXPECT_NE(edit, nullptr);
    return edit;
  }

  // Where the box draws the caret before the byte at index of its text (its text starts 2
  // pixels in).
  static int BoundaryX(HWND edit, size_t index)
  {
    char text[256] = {};
    GetWindowTextA(edit, text, sizeof text);
    HDC const dc = GetDC(edit);
    HGDIOBJ const old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(index), &extent);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    return 2 + extent.cx;
  }
  // The first and last column of the character that starts at index.
  static std::pair<int, int> Columns(HWND edit, size_t index)
  {
    std::string const text = Text(edit);
    size_t end = index + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
      ++end;
    return {BoundaryX(edit, index), BoundaryX(edit, end) - 1};
  }
  static int XOf(HWND edit, size_t index)
  {
    std::pair<int, int> const columns = Columns(edit, index);
    return (columns.first + columns.second) / 2;
  }

  static void PointAt(HWND edit, int x)
  {
    POINT point{x, 12};
    ClientToScreen(edit, &point);
    InjectMouseMove(point.x, point.y);
    Pump();
  }
  static void Button(EMouseButton button, bool down)
  {
    InjectMouseButton(button, down);
    Pump();
  }
  static void Click(HWND edit, int x, EMouseButton button = EMouseButton::left, int times = 1)
  {
    PointAt(edit, x);
    for (int i = 0; i < times; ++i)
    {
      Button(button, true);
      Button(button, false);
    }
  }
  static void Drag(HWND edit, int from, int to)
  {
    PointAt(edit, from);
    Button(EMouseButton::left, true);
    PointAt(edit, (from + to) / 2);
    PointAt(edit, to);
    Button(EMouseButton::left, false);
  }
  static void Key(int key)
  {
    InjectKey(key, true);
    InjectKey(key, false);
    Pump();
  }

  static std::pair<DWORD, DWORD> Selection(HWND edit)
  {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  static std::string Text(HWND edit)
  {
    char buffer[256] = {};
    GetWindowTextA(edit, buffer, sizeof buffer);
    return buffer;
  }

  std::string m_className;
  HWND m_parent = nullptr;
  HWND m_edit = nullptr;
};

} // namespace

// A double click selects the run of one kind under the pointer, whichever half of a character it
// hits, and offers it as the primary selection; the clipboard keeps what it had.
TEST_F(EditSelectionTest, ADoubleClickSelectsTheWordUnderThePointer)
{
  std::string const text = "/home/m\xC3\xBCller/my_skins  x.xml";
  SetWindowTextA(m_edit, text.c_str());
  struct Case
  {
    size_t at;
    char const* selected;
  } const cases[] = {
      {6, "m\xC3\xBCller"},     // the first letter
      {12, "m\xC3\xBCller"},    // the last one
      {7, "m\xC3\xBCller"},     // a character beyond ASCII
      {14, "my_skins"},         // "_" joins a word
      {0, "/"},                 // a mark alone at the start
      {13, "/"},                // a mark between words
      {22, "  "},               // the spaces between two words
      {25, "."},                // one mark between letters
      {text.size() - 1, "xml"}, // the end
  };
  for (Case const& c : cases)
  {
    std::pair<int, int> const columns = Columns(m_edit, c.at);
    for (int x : {columns.first, columns.second})
    {
      ResetInput();
      Click(m_edit, x, EMouseButton::left, 2);
      auto const selection = Selection(m_edit);
      EXPECT_EQ(text.substr(selection.first, selection.second - selection.first), c.selected) << c.at << " " << x;
      EXPECT_EQ(ReadPrimaryText(), c.selected) << c.at;
    }
  }
  // Right of the text: the last word.
  ResetInput();
  Click(m_edit, 390, EMouseButton::left, 2);
  EXPECT_EQ(ReadPrimaryText(), "xml");
  EXPECT_EQ(ReadClipboardText(), "untouched");
}

// A drag selects from where the button went down, either way and past the text's end; a
// double click's drag goes on by whole words; Shift with a click extends.
TEST_F(EditSelectionTest, ADragOrAShiftClickSelects)
{
  SetWindowTextA(m_edit, "alpha beta gamma");
  Drag(m_edit, BoundaryX(m_edit, 0), BoundaryX(m_edit, 3));
  EXPECT_EQ(Selection(m_edit), std::make_pair(DWORD{0}, DWORD{3}));
  EXPECT_EQ(ReadPrimaryText(), "alp");
  EXPECT_EQ(GetCapture(), nullptr);

  ResetInput();
  Drag(m_edit, BoundaryX(m_edit, 10), BoundaryX(m_edit, 5));
  EXPECT_EQ(Selection(m_edit), std::make_pair(DWORD{5}, DWORD{10}));
  EXPECT_EQ(ReadPrimaryText(), " beta");

  ResetInput();
  Drag(m_edit, BoundaryX(m_edit, 7), 500);
  EXPECT_EQ(ReadPrimaryText(), "eta gamma") << "past the end of the box";

  // Shift+click extends from the fixed end; a plain click then only places the caret.
  ResetInput();
  Click(m_edit, BoundaryX(m_edit, 0));
  InjectKey(VK_SHIFT, true);
  Click(m_edit, BoundaryX(m_edit, 10));
  InjectKey(VK_SHIFT, false);
  EXPECT_EQ(Selection(m_edit), std::make_pair(DWORD{0}, DWORD{10}));
  EXPECT_EQ(ReadPrimaryText(), "alpha beta");
  ResetInput();
  Click(m_edit, BoundaryX(m_edit, 2));
  EXPECT_EQ(Selection(m_edit), std::make_pair(DWORD{2}, DWORD{2}));
  EXPECT_EQ(ReadPrimaryText(), "alpha beta") << "a click selects nothing and offers nothing";

  // A double click on "beta", held and dragged into "gamma", then back into "alpha".
  ResetInput();
  PointAt(m_edit, XOf(m_edit, 7));
  Button(EMouseButton::left, true);
  Button(EMouseButton::left, false);
  Button(EMouseButton::left, true);
  EXPECT_EQ(Selection(m_edit), std::make_pair(DWORD{6}, DWORD{10}));
  PointAt(m_edit, XOf(m_edit, 12));
  EXPECT_EQ(Selection(m_edit), std::make_pair(DWORD{6}, DWORD{16}));
  PointAt(m_edit, XOf(m_edit, 1));
  EXPECT_EQ(Selection(m_edit), std::make_pair(DWORD{0}, DWORD{10}));
  Button(EMouseButton::left, false);
  EXPECT_EQ(ReadPrimaryText(), "alpha beta");
}

// The keys that select offer the selection; the program's own selecting does not.
TEST_F(EditSelectionTest, SelectingWithTheKeysOffersTheSelectionAndTheProgramsSelectingDoesNot)
{
  SetWindowTextA(m_edit, "one two");
  SetFocus(m_edit);
  SendMessageA(m_edit, EM_SETSEL, 0, -1);
  EXPECT_EQ(ReadPrimaryText(), "");
  Key(VK_END);
  InjectKey(VK_SHIFT, true);
  Key(VK_LEFT);
  Key(VK_LEFT);
  InjectKey(VK_SHIFT, false);
  EXPECT_EQ(ReadPrimaryText(), "wo");
  InjectKey(VK_SHIFT, true);
  Key(VK_HOME);
  InjectKey(VK_SHIFT, false);
  EXPECT_EQ(ReadPrimaryText(), "one two");
  SetWindowTextA(m_edit, "three");
  InjectKey(VK_CONTROL, true);
  Key('A');
  InjectKey(VK_CONTROL, false);
  EXPECT_EQ(ReadPrimaryText(), "three");
  EXPECT_EQ(ReadClipboardText(), "untouched");
}

// A middle click pastes the primary selection's first line at the click (not over the box's
// selection) and nothing into a read-only box; a selection in one box pastes into another.
TEST_F(EditSelectionTest, AMiddleClickPastesThePrimarySelectionAtItsPoint)
{
  SetWindowTextA(m_edit, "ab cd");
  HWND const other = Box(50, "source text");
  HWND const readOnly = Box(90, "fixed", ES_READONLY);
  Click(other, XOf(other, 2), EMouseButton::left, 2);
  ASSERT_EQ(ReadPrimaryText(), "source");

  Click(m_edit, BoundaryX(m_edit, 3), EMouseButton::middle);
  EXPECT_EQ(Text(m_edit), "ab sourcecd");
  EXPECT_EQ(Selection(m_edit), std::make_pair(DWORD{9}, DWORD{9}));
  EXPECT_EQ(GetFocus(), m_edit);

  WritePrimaryText("first\nsecond");
  ResetInput();
  Click(m_edit, 390, EMouseButton::middle);
  EXPECT_EQ(Text(m_edit), "ab sourcecdfirst");

  ResetInput();
  Click(m_edit, XOf(m_edit, 0), EMouseButton::left, 2);
  ASSERT_EQ(ReadPrimaryText(), "ab");
  Click(m_edit, 390, EMouseButton::middle);
  EXPECT_EQ(Text(m_edit), "ab sourcecdfirstab");

  ResetInput();
  Click(readOnly, XOf(readOnly, 1), EMouseButton::middle);
  EXPECT_EQ(Text(readOnly), "fixed");
  EXPECT_EQ(ReadClipboardText(), "untouched");
}
