// "tooltips_class32": tools, delays, the tip window's placement and its painting.
#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/SystemControls.h"
#include "Platform/Win32/Tooltips.h"
#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/User32Paint.h"

#include <algorithm>
#include <vector>

namespace Win32StandIn {

namespace {

// Both timers run on the tip window itself: the first counts the wait before showing, the second
// the time until hiding.
constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kAutoPopTimer = 2;
// TipSize adds this on both sides and Draw starts the text at it, so the two must use the same
// value.
constexpr int kMargin = 3;
// The tip's top-left corner below the pointer, clear of the cursor's shape.
constexpr int kPointerOffsetY = 20;

// The window and id together identify a tool.
struct CTool
{
  HWND window = nullptr;
  UINT_PTR id = 0;
  std::string text;
};

struct CTooltipState
{
  std::vector<CTool> tools;
  bool active = true;
  UINT initialDelay = kTooltipInitialDelay;
  UINT autoPopDelay = kTooltipAutoPopDelay;
  UINT reshowDelay = kTooltipInitialDelay / 5;
  // Negative means a single line; from 0 up, line breaks in the text count.
  int maxWidth = -1;
  COLORREF textColor = 0;
  COLORREF backgroundColor = 0;
  // While false, the system colours are looked up at each use, so a change of theme shows at the
  // next paint.
  bool colorsSet = false;
  HFONT font = nullptr;
};

// The pointer leads into the tools vector and is valid only until a tool is added or removed.
CTool* FindTool(CTooltipState& state, TOOLINFOA const* info)
{
  if (info == nullptr)
    return nullptr;
  auto const found = std::find_if(state.tools.begin(), state.tools.end(), [info](CTool const& tool) {
    return tool.window == info->hwnd && tool.id == info->uId;
  });
  return found != state.tools.end() ? &*found : nullptr;
}

std::string const& ShownText(CTooltipState const& state)
{
  // Kept for good so that a reference can be returned even when there are no tools.
  static std::string const& empty = *new std::string const;
  return state.tools.empty() ? empty : state.tools.front().text;
}

// Without a maximum width the text is one line, as the system shows it.
std::vector<std::string> Lines(CTooltipState const& state)
{
  std::string const& text = ShownText(state);
  std::vector<std::string> lines;
  if (state.maxWidth < 0)
  {
    lines.push_back(text);
    return lines;
  }
  // Splits at each line feed and drops a carriage return before it: "a\r\nb" gives "a" and "b". A
  // trailing line feed adds an empty last line, and an empty text gives one empty line, so the
  // result always has an entry.
  size_t start = 0;
  for (;;)
  {
    size_t const end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos)
      return lines;
    start = end + 1;
  }
}

COLORREF TextColor(CTooltipState const& state)
{
  return state.colorsSet ? state.textColor : GetSysColor(COLOR_INFOTEXT);
}

COLORREF BackgroundColor(CTooltipState const& state)
{
  return state.colorsSet ? state.backgroundColor : GetSysColor(COLOR_INFOBK);
}

int LineHeight(HDC dc)
{
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  // At least 1, so the lines of a tip keep some height even if the metrics come back as zero.
  return std::max<int>(1, metrics.tmHeight);
}

SIZE TipSize(HWND window, CTooltipState const& state)
{
  HDC dc = GetDC(window);
  SelectControlFont(dc, state.font);
  std::vector<std::string> const lines = Lines(state);
  int width = 0;
  for (std::string const& line : lines)
  {
    SIZE size{};
    GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
    width = std::max<int>(width, size.cx);
  }
  if (state.maxWidth > 0)
    width = std::min(width, state.maxWidth);
  int const height = LineHeight(dc) * static_cast<int>(lines.size());
  ReleaseDC(window, dc);
  return SIZE{width + 2 * kMargin, height + 2 * kMargin};
}

// Both timers are stopped along with hiding, so a wait already begun cannot bring the tip back.
void Hide(HWND window)
{
  KillTimer(window, kInitialTimer);
  KillTimer(window, kAutoPopTimer);
  ShowWindow(window, SW_HIDE);
}

// Sizes and places the window before showing it, and never activates it, so the focus stays where
// the person is typing. The last step starts the time after which the tip hides itself.
void Show(HWND window, CTooltipState const& state)
{
  POINT pointer{};
  GetCursorPos(&pointer);
  SIZE const size = TipSize(window, state);
  SetWindowPos(window, HWND_TOPMOST, pointer.x, pointer.y + kPointerOffsetY, size.cx, size.cy, SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  InvalidateRect(window, nullptr, TRUE);
  SetTimer(window, kAutoPopTimer, state.autoPopDelay, nullptr);
}

// Each mouse move over a tool's window sets the same timer again, which restarts its wait, so the
// tip appears only once the pointer has rested for the initial delay. Moves are ignored while the
// tip is visible.
void Relay(HWND window, CTooltipState& state, MSG const* message)
{
  if (message == nullptr || message->message != WM_MOUSEMOVE || !state.active || IsWindowVisible(window))
    return;
  bool const isTool = std::any_of(state.tools.begin(), state.tools.end(),
                                  [message](CTool const& tool) { return tool.window == message->hwnd; });
  if (isTool)
    SetTimer(window, kInitialTimer, state.initialDelay, nullptr);
}

void SetDelay(CTooltipState& state, WPARAM which, LPARAM value)
{
  // Only the low 16 bits hold the time, so the longest delay is 65535 ms.
  auto const ms = static_cast<UINT>(value & 0xFFFF);
  switch (which)
  {
  case TTDT_AUTOMATIC:
    // One value sets all three: 500 gives 500 before showing, 100 for reshowing and 5000 until
    // hiding.
    state.initialDelay = ms;
    state.reshowDelay = ms / 5;
    state.autoPopDelay = ms * 10;
    break;
  case TTDT_RESHOW:
    state.reshowDelay = ms;
    break;
  case TTDT_AUTOPOP:
    state.autoPopDelay = ms;
    break;
  case TTDT_INITIAL:
    state.initialDelay = ms;
    break;
  default:
    break;
  }
}

LRESULT GetDelay(CTooltipState const& state, WPARAM which)
{
  switch (which)
  {
  case TTDT_RESHOW:
    return state.reshowDelay;
  case TTDT_AUTOPOP:
    return state.autoPopDelay;
  case TTDT_INITIAL:
    return state.initialDelay;
  default:
    return 0;
  }
}

void Draw(HWND window, CTooltipState const& state, HDC dc)
{
  RECT const client = ClientRect(window);
  HBRUSH const background = CreateSolidBrush(BackgroundColor(state));
  FillRect(dc, &client, background);
  DeleteObject(background);
  FrameControl(dc, client, COLOR_WINDOWTEXT);
  SelectControlFont(dc, state.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, TextColor(state));
  // The same line height as in TipSize, so the last line ends at the lower margin.
  int const lineHeight = LineHeight(dc);
  int y = kMargin;
  for (std::string const& line : Lines(state))
  {
    TextOutA(dc, kMargin, y, line.c_str(), static_cast<int>(line.size()));
    y += lineHeight;
  }
}

// Null until the window has handled its first message here; unlike ControlState, this creates
// nothing.
CTooltipState* StateOf(HWND tooltip)
{
  return reinterpret_cast<CTooltipState*>(GetWindowLongPtrA(tooltip, 0));
}

} // namespace

std::string TooltipText(HWND tooltip)
{
  CTooltipState const* state = StateOf(tooltip);
  return state != nullptr ? ShownText(*state) : std::string();
}

int TooltipLineCount(HWND tooltip)
{
  CTooltipState const* state = StateOf(tooltip);
  return state != nullptr && !state->tools.empty() ? static_cast<int>(Lines(*state).size()) : 0;
}

LRESULT CALLBACK TooltipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // Must come before ControlState, which would otherwise make a state for a window that has none.
  if (message == WM_NCDESTROY)
  {
    DeleteControlState<CTooltipState>(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  CTooltipState& state = ControlState<CTooltipState>(window);
  switch (message)
  {
  case TTM_ACTIVATE:
    state.active = wParam != 0;
    if (!state.active)
      Hide(window);
    return 0;
  case TTM_SETDELAYTIME:
    SetDelay(state, wParam, lParam);
    return 0;
  case TTM_GETDELAYTIME:
    return GetDelay(state, wParam);
  case TTM_ADDTOOLA: {
    auto const* info = reinterpret_cast<TOOLINFOA const*>(lParam);
    if (info == nullptr)
      return FALSE;
    // The text is copied, so the caller's buffer may go away. A null text becomes an empty one,
    // because a std::string cannot be built from null.
    state.tools.push_back(CTool{info->hwnd, info->uId, info->lpszText != nullptr ? info->lpszText : ""});
    return TRUE;
  }
  case TTM_DELTOOLA:
    // FindTool returns a pointer into the vector, and its distance from the start is the index to
    // erase.
    if (CTool const* tool = FindTool(state, reinterpret_cast<TOOLINFOA const*>(lParam)))
      state.tools.erase(state.tools.begin() + (tool - state.tools.data()));
    if (state.tools.empty())
      Hide(window);
    return 0;
  case TTM_UPDATETIPTEXTA: {
    auto const* info = reinterpret_cast<TOOLINFOA const*>(lParam);
    if (CTool* tool = FindTool(state, info))
    {
      tool->text = info->lpszText != nullptr ? info->lpszText : "";
      // A visible tip is resized where it stands; a hidden one gets its size from Show.
      if (IsWindowVisible(window))
      {
        SIZE const size = TipSize(window, state);
        SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(window, nullptr, TRUE);
      }
    }
    return 0;
  }
  case TTM_RELAYEVENT:
    Relay(window, state, reinterpret_cast<MSG const*>(lParam));
    return 0;
  case TTM_GETTOOLCOUNT:
    return static_cast<LRESULT>(state.tools.size());
  case TTM_SETTIPBKCOLOR:
  case TTM_SETTIPTEXTCOLOR:
    // The first colour set also fixes the other at the current system colour, since one flag
    // covers both.
    if (!state.colorsSet)
    {
      state.textColor = GetSysColor(COLOR_INFOTEXT);
      state.backgroundColor = GetSysColor(COLOR_INFOBK);
      state.colorsSet = true;
    }
    (message == TTM_SETTIPBKCOLOR ? state.backgroundColor : state.textColor) = static_cast<COLORREF>(wParam);
    InvalidateRect(window, nullptr, TRUE);
    return 0;
  case TTM_GETTIPBKCOLOR:
    return BackgroundColor(state);
  case TTM_GETTIPTEXTCOLOR:
    return TextColor(state);
  case TTM_SETMAXTIPWIDTH: {
    int const previous = state.maxWidth;
    // A visible tip keeps its size until its text is updated or it is shown again.
    state.maxWidth = static_cast<int>(lParam);
    return previous;
  }
  case WM_SETFONT:
    state.font = reinterpret_cast<HFONT>(wParam);
    if (LOWORD(lParam) != 0)
      InvalidateRect(window, nullptr, TRUE);
    return 0;
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(state.font);
  case WM_TIMER:
    if (wParam == kInitialTimer)
    {
      // Timers repeat until killed, so this one is stopped at its first tick to show the tip once.
      KillTimer(window, kInitialTimer);
      if (state.active && !state.tools.empty())
        Show(window, state);
    }
    else if (wParam == kAutoPopTimer)
      Hide(window);
    return 0;
  case WM_NCHITTEST:
    // Lets mouse input through to the window below, so the tip does not take it from the tool it
    // describes.
    return HTTRANSPARENT;
  case WM_ERASEBKGND:
    // Reports the background as erased, because Draw fills the whole client area itself and a
    // separate erase would flicker.
    return 1;
  case WM_PAINT:
  case WM_PRINTCLIENT:
    PaintControl(window, message, wParam, [&](HDC dc) { Draw(window, state, dc); });
    return 0;
  default:
    return DefWindowProcA(window, message, wParam, lParam);
  }
}

} // namespace Win32StandIn
