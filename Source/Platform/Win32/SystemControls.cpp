// Registration of the system control classes and what the controls share.
#include "Platform/Win32/SystemControls.h"
#include "Platform/Win32/Utf8.h"
#include "Platform/Win32/WindowState.h"

#include <cctype>

namespace Win32StandIn {

namespace {

struct CSystemClass
{
  char const* name;
  WNDPROC procedure;
  UINT style;
  int background;
};

// The names are spelled as they will be stored in the class record; the lookup below ignores case.
CSystemClass const kSystemClasses[] = {
    {"Button", ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS, COLOR_BTNFACE},
    {"ComboBox", ComboBoxProc, CS_DBLCLKS | CS_GLOBALCLASS, COLOR_WINDOW},
    {"ComboLBox", ComboListProc, CS_GLOBALCLASS, COLOR_WINDOW},
    {"Edit", EditProc, CS_DBLCLKS | CS_GLOBALCLASS, COLOR_WINDOW},
    {"SysTabControl32", TabControlProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS, COLOR_BTNFACE},
    {"tooltips_class32", TooltipProc, CS_GLOBALCLASS, COLOR_INFOBK},
};

} // namespace

// Makes the class record for a built-in control when its name is asked for, or returns null for
// other names. It changes the shared class table and atom counter without locking, so the caller
// must hold the user lock.
std::shared_ptr<CWindowClass> RegisterSystemClassLocked(std::string const& name)
{
  for (CSystemClass const& system : kSystemClasses)
  {
    // Two names are equal when neither sorts before the other, so "BUTTON" finds "Button".
    if (!CNoCaseLess()(name, system.name) && !CNoCaseLess()(system.name, name))
    {
      CUserState& state = State();
      auto record = std::make_shared<CWindowClass>();
      record->name = system.name;
      record->info.style = system.style;
      record->info.lpfnWndProc = system.procedure;
      // Room for one pointer at offset 0, where ControlState keeps the control's state.
      record->info.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
      record->info.hbrBackground = GetSysColorBrush(system.background);
      // This points into the record's own string, so name must be set first and must not change
      // afterwards.
      record->info.lpszClassName = record->name.c_str();
      record->atom = state.nextAtom++;
      state.classes.emplace(record->name, record);
      return record;
    }
  }
  return nullptr;
}

void NotifyParent(HWND control, WORD code)
{
  HWND const parent = GetParent(control);
  if (parent == nullptr)
    return;
  // WM_COMMAND carries the id in the low 16 bits and the code in the next 16: id 5 with code 3
  // gives 0x00030005. Id bits above 16 are cut off so that they cannot spill into the code.
  auto const id = static_cast<WORD>(GetWindowLongPtrA(control, GWL_ID) & 0xFFFF);
  SendMessageA(parent, WM_COMMAND, static_cast<WPARAM>(id) | (static_cast<WPARAM>(code) << 16),
               reinterpret_cast<LPARAM>(control));
}

void SelectControlFont(HDC dc, HFONT font)
{
  SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
}

RECT ClientRect(HWND window)
{
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

void FrameControl(HDC dc, RECT const& rect, int colorIndex)
{
  HBRUSH const brush = GetSysColorBrush(colorIndex);
  // Right and bottom lie outside a RECT, so the last strips start at bottom - 1 and right - 1 to
  // stay within it.
  RECT const edges[] = {{rect.left, rect.top, rect.right, rect.top + 1},
                        {rect.left, rect.bottom - 1, rect.right, rect.bottom},
                        {rect.left, rect.top, rect.left + 1, rect.bottom},
                        {rect.right - 1, rect.top, rect.right, rect.bottom}};
  for (RECT const& edge : edges)
    FillRect(dc, &edge, brush);
}

void DrawControlText(HDC dc, std::string const& text, RECT rect, UINT format)
{
  if (!text.empty())
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
}

// Copies the caption without its marks: "&Save && &Exit" gives "Save & Exit" with mark 0, since
// only the first marked character counts. A single "&" at the very end has nothing to mark and
// stays as text. The mark is a byte index into the stripped text, not into the caption.
CMnemonicText StripMnemonic(std::string const& caption)
{
  CMnemonicText result;
  for (std::size_t i = 0; i < caption.size(); ++i)
  {
    if (caption[i] == '&' && i + 1 < caption.size())
    {
      ++i;
      if (caption[i] != '&' && result.mark < 0)
        result.mark = static_cast<int>(result.text.size());
    }
    result.text += caption[i];
  }
  return result;
}

char MnemonicOf(std::string const& caption)
{
  CMnemonicText const stripped = StripMnemonic(caption);
  if (stripped.mark < 0)
    return 0;
  // tolower is undefined for negative values, which a plain char holds for bytes above 127, hence
  // the cast.
  return static_cast<char>(
      std::tolower(static_cast<unsigned char>(stripped.text[static_cast<std::size_t>(stripped.mark)])));
}

void DrawFocusFrame(HDC dc, RECT const& rect)
{
  COLORREF const colour = GetSysColor(COLOR_BTNTEXT);
  for (int x = rect.left; x < rect.right; x += 2)
  {
    SetPixel(dc, x, rect.top, colour);
    SetPixel(dc, x, rect.bottom - 1, colour);
  }
  for (int y = rect.top; y < rect.bottom; y += 2)
  {
    SetPixel(dc, rect.left, y, colour);
    SetPixel(dc, rect.right - 1, y, colour);
  }
}

// Draws the text first, then works out where DrawTextA put it by repeating its alignment for
// DT_CENTER, DT_RIGHT and DT_VCENTER. The font must already be selected into dc, or the underline
// is measured for the wrong one.
void DrawMnemonicText(HDC dc, std::string const& caption, RECT rect, UINT format)
{
  CMnemonicText const stripped = StripMnemonic(caption);
  DrawControlText(dc, stripped.text, rect, format | DT_SINGLELINE);
  if (stripped.mark < 0)
    return;
  TEXTMETRICA metrics{};
  SIZE whole{};
  SIZE before{};
  SIZE marked{};
  GetTextMetricsA(dc, &metrics);
  GetTextExtentPoint32A(dc, stripped.text.c_str(), static_cast<int>(stripped.text.size()), &whole);
  GetTextExtentPoint32A(dc, stripped.text.c_str(), stripped.mark, &before);
  int markEnd = stripped.mark;
  // Moves markEnd past the whole marked character, which may take several bytes, so the underline
  // is as wide as the character.
  NextCharacter(stripped.text.c_str(), static_cast<int>(stripped.text.size()), markEnd);
  GetTextExtentPoint32A(dc, stripped.text.c_str() + stripped.mark, markEnd - stripped.mark, &marked);
  LONG left = rect.left;
  // In a rectangle from 0 to 100, a centred text 40 wide starts at 30. With 10 before the mark and
  // a marked character 8 wide, the line runs from 40 to 48.
  if ((format & DT_CENTER) != 0)
    left = rect.left + (rect.right - rect.left - whole.cx) / 2;
  else if ((format & DT_RIGHT) != 0)
    left = rect.right - whole.cx;
  LONG top = rect.top;
  if ((format & DT_VCENTER) != 0)
    top = rect.top + (rect.bottom - rect.top - metrics.tmHeight) / 2;
  // One pixel high, just under the baseline, which lies tmAscent below the top of the text.
  RECT const line{left + before.cx, top + metrics.tmAscent + 1, left + before.cx + marked.cx,
                  top + metrics.tmAscent + 2};
  HBRUSH const brush = CreateSolidBrush(GetTextColor(dc));
  FillRect(dc, &line, brush);
  DeleteObject(brush);
}

POINT PointFromLParam(LPARAM lParam)
{
  // The casts to short keep the sign: 0xFFFF becomes -1, as for a pointer left of the client area
  // while the mouse is captured.
  return POINT{static_cast<short>(LOWORD(static_cast<ULONG_PTR>(lParam))),
               static_cast<short>(HIWORD(static_cast<ULONG_PTR>(lParam)))};
}

} // namespace Win32StandIn
