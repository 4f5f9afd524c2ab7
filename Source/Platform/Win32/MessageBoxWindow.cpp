#include "Platform/Win32/MessageBoxWindow.h"

#include "Platform/Win32/ModalLoop.h"
#include "Platform/Win32/ModalWindow.h"
#include "Platform/Win32/User32Input.h"

#include <algorithm>
#include <new>
#include <vector>

namespace Win32StandIn {

namespace {

constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kMaxTextWidth = 420;
// A word wider than the text (a long path) is broken, so that the box stays on the screen.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EDITCONTROL;
// What a window manager's title bar needs besides the caption: its icon and buttons, and room
// for a title font wider than ours.
constexpr int kTitleBarExtra = 120;

struct CButton
{
  char const* text;
  int id;
};

std::vector<CButton> ButtonsOf(UINT type)
{
  switch (type & 0xF)
  {
  case MB_OKCANCEL:
    return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
  case MB_YESNOCANCEL:
    return {{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}};
  case MB_YESNO:
    return {{"&Yes", IDYES}, {"&No", IDNO}};
  default:
    return {{"OK", IDOK}};
  }
}

int EscapeAnswer(std::vector<CButton> const& buttons)
{
  if (std::any_of(buttons.begin(), buttons.end(), [](CButton const& b) { return b.id == IDCANCEL; }))
    return IDCANCEL;
  return buttons.size() == 1 ? IDOK : 0;
}

// The answer of a box that could not be shown.
int UnshownAnswer(std::vector<CButton> const& buttons)
{
  return EscapeAnswer(buttons) != 0 ? EscapeAnswer(buttons) : buttons.front().id;
}

class CMessageBoxWindow final : public CModalWindow
{
public:
  CMessageBoxWindow(std::string text, UINT type)
    : CModalWindow(EscapeAnswer(ButtonsOf(type))), m_text(std::move(text)), m_type(type)
  {
  }

  int Show(HWND owner, std::string const& caption)
  {
    std::vector<CButton> const buttons = ButtonsOf(m_type);
    int const count = static_cast<int>(buttons.size());
    SIZE const text = MeasureText();
    int const buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    // Wide enough for the caption too, so the title bar shows it whole.
    LONG const captionWidth =
        std::min<LONG>(MeasureLine(caption) * 3 / 2 + kTitleBarExtra, kMaxTextWidth + 2 * kMargin);
    SIZE const client{std::max({text.cx + 2 * kMargin, LONG(buttonsWidth + 2 * kMargin), captionWidth}),
                      text.cy + kButtonHeight + 3 * kMargin};
    if (!Create(owner, caption.c_str(), client))
      return UnshownAnswer(buttons);
    m_textRect = RECT{kMargin, kMargin, client.cx - kMargin, kMargin + text.cy};
    int const defaultIndex = std::min(count - 1, static_cast<int>((m_type >> 8) & 0xF));
    int x = (client.cx - buttonsWidth) / 2;
    int const y = client.cy - kMargin - kButtonHeight;
    for (int index = 0; index < count; ++index, x += kButtonWidth + kButtonGap)
      AddButton(buttons[static_cast<size_t>(index)].text, buttons[static_cast<size_t>(index)].id,
                RECT{x, y, x + kButtonWidth, y + kButtonHeight}, index == defaultIndex);
    return Run();
  }

private:
  static LONG MeasureLine(std::string const& line)
  {
    HDC const dc = GetDC(nullptr);
    UseModalFont(dc);
    SIZE extent{};
    GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &extent);
    ReleaseDC(nullptr, dc);
    return extent.cx;
  }

  SIZE MeasureText() const
  {
    HDC const dc = GetDC(nullptr);
    UseModalFont(dc);
    RECT bounds{0, 0, kMaxTextWidth, 0};
    DrawTextA(dc, m_text.c_str(), -1, &bounds, DT_CALCRECT | kTextFormat);
    ReleaseDC(nullptr, dc);
    return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
  }

  void Paint(HDC dc, RECT const&) override
  {
    RECT place = m_textRect;
    DrawTextA(dc, m_text.c_str(), -1, &place, kTextFormat);
  }

  std::string m_text;
  UINT m_type;
  RECT m_textRect{};
};

} // namespace

int MessageBoxOnScreen(HWND owner, std::string const& text, std::string const& caption, UINT type)
{
  CMessageBoxWindow box(text, type);
  int answer = 0;
  // Short of memory for its fonts or its window, a box is not shown and has the answer of one that
  // could not be made: what raised it goes on (an editor's skin chain to its last word, for one),
  // and its text is recorded all the same.
  try
  {
    answer = box.Show(owner, caption);
  }
  catch (std::bad_alloc const&)
  {
    return UnshownAnswer(ButtonsOf(type));
  }
  // Closed under the person (its owner went): the safe answer, as Escape would give.
  if (answer != 0)
    return answer;
  return (type & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
}

} // namespace Win32StandIn
