// "Edit" as a single-line edit box: typing replaces the selection, Backspace and Delete remove,
// arrows, Home and End move the caret (Shift extends the selection), Ctrl+A selects all and
// Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste through the clipboard. The mouse places the
// caret, a drag selects, a double click selects a word (a drag after it goes on by words) and
// Shift with a click extends the selection. A selection made with the mouse or the keys becomes
// the primary selection, which a middle click pastes at its point (not in a read-only box). The
// text is UTF-8: the caret steps over whole characters. A text wider than the box scrolls
// sideways so that the caret stays in view. The parent chooses the colours through
// WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when read-only or disabled).
#include "Platform/Win32/Screen.h"
#include "Platform/Win32/SystemControls.h"
#include "Platform/Win32/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace Win32StandIn {

namespace {

struct CEditState
{
  std::string text;
  size_t anchor = 0; // the fixed end of the selection
  size_t caret = 0;  // the moving end
  size_t limit = 0x7FFFFFFE;
  HFONT font = nullptr;
  int scroll = 0;        // pixels of the text hidden at the left, as last drawn
  bool dragging = false; // the left button went down here and holds the capture
  bool byWords = false;  // the drag began with a double click
  size_t wordStart = 0;  // the word the double click selected
  size_t wordEnd = 0;
};

DWORD Style(HWND window)
{
  return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

size_t SelectionStart(CEditState const& state)
{
  return std::min(state.anchor, state.caret);
}
size_t SelectionEnd(CEditState const& state)
{
  return std::max(state.anchor, state.caret);
}

void Changed(HWND window)
{
  InvalidateRect(window, nullptr, TRUE);
  NotifyParent(window, EN_UPDATE);
  NotifyParent(window, EN_CHANGE);
}

void ReplaceSelection(HWND window, CEditState& state, std::string const& inserted)
{
  size_t const start = SelectionStart(state);
  size_t const end = SelectionEnd(state);
  size_t const room = state.limit - std::min(state.limit, state.text.size() - (end - start));
  std::string const kept = inserted.substr(0, room);
  if (kept.empty() && start == end)
    return;
  state.text.replace(start, end - start, kept);
  state.anchor = state.caret = start + kept.size();
  Changed(window);
}

// The caret positions one character before and after at.
size_t Before(std::string const& text, size_t at)
{
  if (at == 0)
    return 0;
  do
    --at;
  while (at > 0 && IsContinuation(text[at]));
  return at;
}
size_t After(std::string const& text, size_t at)
{
  if (at >= text.size())
    return text.size();
  do
    ++at;
  while (at < text.size() && IsContinuation(text[at]));
  return at;
}

std::string Selected(CEditState const& state)
{
  return state.text.substr(SelectionStart(state), SelectionEnd(state) - SelectionStart(state));
}

// A selection the person made becomes the primary selection.
void OfferSelection(CEditState const& state)
{
  if (state.anchor != state.caret)
    WritePrimaryText(Selected(state));
}

void Copy(CEditState const& state)
{
  if (state.anchor != state.caret)
    WriteClipboardText(Selected(state));
}

// A single line keeps the pasted text up to its first line break.
std::string FirstLine(std::string const& text)
{
  return text.substr(0, text.find_first_of("\r\n"));
}

void Paste(HWND window, CEditState& state)
{
  ReplaceSelection(window, state, FirstLine(ReadClipboardText()));
}

void MoveCaret(HWND window, CEditState& state, size_t to, bool extend)
{
  state.caret = std::min(to, state.text.size());
  if (!extend)
    state.anchor = state.caret;
  InvalidateRect(window, nullptr, TRUE);
}

void KeyDown(HWND window, CEditState& state, int key)
{
  bool const shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool const readOnly = (Style(window) & ES_READONLY) != 0;
  switch (key)
  {
  case VK_LEFT:
    if (!shift && state.anchor != state.caret)
      MoveCaret(window, state, SelectionStart(state), false);
    else
      MoveCaret(window, state, Before(state.text, state.caret), shift);
    break;
  case VK_RIGHT:
    if (!shift && state.anchor != state.caret)
      MoveCaret(window, state, SelectionEnd(state), false);
    else
      MoveCaret(window, state, After(state.text, state.caret), shift);
    break;
  case VK_HOME:
    MoveCaret(window, state, 0, shift);
    break;
  case VK_END:
    MoveCaret(window, state, state.text.size(), shift);
    break;
  case VK_DELETE:
    if (readOnly)
      break;
    if (state.anchor == state.caret)
      state.caret = After(state.text, state.caret);
    ReplaceSelection(window, state, std::string());
    return;
  default:
    return;
  }
  if (shift)
    OfferSelection(state);
}

// The control characters that Ctrl with a letter types.
constexpr unsigned char kSelectAll = 'A' - '@';
constexpr unsigned char kCopy = 'C' - '@';
constexpr unsigned char kPaste = 'V' - '@';
constexpr unsigned char kCut = 'X' - '@';

void Char(HWND window, CEditState& state, unsigned char character)
{
  if (character == kSelectAll)
  {
    state.anchor = 0;
    MoveCaret(window, state, state.text.size(), true);
    OfferSelection(state);
    return;
  }
  if (character == kCopy)
    Copy(state);
  if ((Style(window) & ES_READONLY) != 0)
    return;
  if (character == kCut)
  {
    Copy(state);
    ReplaceSelection(window, state, std::string());
    return;
  }
  if (character == kPaste)
  {
    Paste(window, state);
    return;
  }
  if (character == VK_BACK)
  {
    if (state.anchor == state.caret)
      state.caret = Before(state.text, state.caret);
    ReplaceSelection(window, state, std::string());
    return;
  }
  if (character < 0x20 || character == 0x7F)
    return;
  ReplaceSelection(window, state, std::string(1, static_cast<char>(character)));
}

int TextWidth(HDC dc, std::string const& text, size_t length)
{
  SIZE extent{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(length), &extent);
  return extent.cx;
}

// The caret position nearest to x.
size_t PositionAt(HWND window, CEditState const& state, int x)
{
  HDC dc = GetDC(window);
  SelectControlFont(dc, state.font);
  size_t best = 0;
  for (size_t previous = 0, i = After(state.text, 0); i > previous; previous = i, i = After(state.text, i))
    if (x - 2 + state.scroll >= (TextWidth(dc, state.text, previous) + TextWidth(dc, state.text, i)) / 2)
      best = i;
  ReleaseDC(window, dc);
  return best;
}

// The character drawn under x (its first byte); the last one right of the text.
size_t CharacterAt(HWND window, CEditState const& state, int x)
{
  if (state.text.empty())
    return 0;
  HDC dc = GetDC(window);
  SelectControlFont(dc, state.font);
  size_t found = Before(state.text, state.text.size());
  for (size_t at = 0; at < state.text.size(); at = After(state.text, at))
    if (x - 2 + state.scroll < TextWidth(dc, state.text, After(state.text, at)))
    {
      found = at;
      break;
    }
  ReleaseDC(window, dc);
  return found;
}

enum class ECharacterKind
{
  word, // letters, digits, "_" and every character beyond ASCII
  space,
  mark,
};

ECharacterKind KindOf(char byte)
{
  auto const code = static_cast<unsigned char>(byte);
  if (code >= 0x80 || std::isalnum(code) != 0 || byte == '_')
    return ECharacterKind::word;
  return byte == ' ' || byte == '\t' ? ECharacterKind::space : ECharacterKind::mark;
}

// The run of characters of one kind round the character at "at": a word, the spaces between
// two, or a row of marks.
std::pair<size_t, size_t> WordAround(std::string const& text, size_t at)
{
  if (at >= text.size())
    return {text.size(), text.size()};
  ECharacterKind const kind = KindOf(text[at]);
  size_t start = at;
  while (start > 0 && KindOf(text[start - 1]) == kind)
    --start;
  size_t end = at;
  while (end < text.size() && KindOf(text[end]) == kind)
    ++end;
  return {start, end};
}

void SelectWord(HWND window, CEditState& state, int x)
{
  std::pair<size_t, size_t> const word = WordAround(state.text, CharacterAt(window, state, x));
  state.wordStart = word.first;
  state.wordEnd = word.second;
  state.anchor = word.first;
  MoveCaret(window, state, word.second, true);
}

// The selection follows the pointer from where the drag began: by characters, or by whole words
// keeping the word it began on.
void Drag(HWND window, CEditState& state, int x)
{
  if (!state.byWords)
  {
    MoveCaret(window, state, PositionAt(window, state, x), true);
    return;
  }
  std::pair<size_t, size_t> const word = WordAround(state.text, CharacterAt(window, state, x));
  if (word.first < state.wordStart)
  {
    state.anchor = state.wordEnd;
    MoveCaret(window, state, word.first, true);
  }
  else
  {
    state.anchor = state.wordStart;
    MoveCaret(window, state, std::max(word.second, state.wordEnd), true);
  }
}

void EndDrag(CEditState& state)
{
  if (!state.dragging)
    return;
  state.dragging = false;
  OfferSelection(state);
}

// The middle button pastes the primary selection at its point.
void PastePrimary(HWND window, CEditState& state, int x)
{
  if ((Style(window) & (ES_READONLY | WS_DISABLED)) != 0)
    return;
  // Read first: the selection may be this box's own, which moving the caret would lose.
  std::string const text = FirstLine(ReadPrimaryText());
  SetFocus(window);
  MoveCaret(window, state, PositionAt(window, state, x), false);
  ReplaceSelection(window, state, text);
}

// The least scroll from the last one that shows the caret (one pixel wide) within width pixels
// and leaves no empty space at the right while text is hidden at the left.
void ScrollToCaret(HDC dc, CEditState& state, int width)
{
  int const caret = TextWidth(dc, state.text, state.caret);
  int const whole = TextWidth(dc, state.text, state.text.size());
  int scroll = std::min(state.scroll, std::max(0, whole + 1 - width));
  if (caret + 1 - scroll > width)
    scroll = caret + 1 - width;
  if (caret < scroll)
    scroll = caret;
  state.scroll = std::max(0, scroll);
}

// The selection, or the caret where there is none, over the drawn line.
void DrawSelection(HDC dc, CEditState const& state, RECT const& line)
{
  auto const xAt = [&](size_t at) { return line.left - state.scroll + TextWidth(dc, state.text, at); };
  RECT mark{xAt(SelectionStart(state)), line.top + 2, xAt(SelectionEnd(state)), line.bottom - 2};
  if (mark.right == mark.left)
  {
    mark.right = mark.left + 1;
    FillRect(dc, &mark, GetSysColorBrush(COLOR_WINDOWTEXT));
    return;
  }
  FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  SetBkMode(dc, TRANSPARENT);
  std::string const selected = state.text.substr(SelectionStart(state), SelectionEnd(state) - SelectionStart(state));
  DrawControlText(dc, selected, RECT{mark.left, line.top, line.right, line.bottom},
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void Draw(HWND window, CEditState& state, HDC dc)
{
  RECT const client = ClientRect(window);
  DWORD const style = Style(window);
  UINT const colorMessage = (style & (ES_READONLY | WS_DISABLED)) != 0 ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  HWND const parent = GetParent(window);
  auto brush = parent != nullptr
                   ? reinterpret_cast<HBRUSH>(SendMessageA(parent, colorMessage, reinterpret_cast<WPARAM>(dc),
                                                           reinterpret_cast<LPARAM>(window)))
                   : nullptr;
  FillRect(dc, &client, brush != nullptr ? brush : GetSysColorBrush(COLOR_WINDOW));
  // A disabled box reads grey like every other disabled control, whatever colour its parent chose.
  if ((style & WS_DISABLED) != 0)
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SelectControlFont(dc, state.font);
  RECT const line{client.left + 2, client.top, client.right - 2, client.bottom};
  ScrollToCaret(dc, state, static_cast<int>(line.right - line.left));
  int const saved = SaveDC(dc);
  IntersectClipRect(dc, line.left, line.top, line.right, line.bottom);
  DrawControlText(dc, state.text, RECT{line.left - state.scroll, line.top, line.right, line.bottom},
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (GetFocus() == window)
    DrawSelection(dc, state, line);
  RestoreDC(dc, saved);
}

} // namespace

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_NCDESTROY)
  {
    DeleteControlState<CEditState>(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  CEditState& state = ControlState<CEditState>(window);
  switch (message)
  {
  case WM_CREATE: {
    auto const* create = reinterpret_cast<CREATESTRUCTA const*>(lParam);
    if (create != nullptr && create->lpszName != nullptr)
      state.text = create->lpszName;
    return 0;
  }
  case WM_SETTEXT:
    state.text = lParam != 0 ? reinterpret_cast<char const*>(lParam) : "";
    if (state.text.size() > state.limit)
      state.text.resize(state.limit);
    state.anchor = state.caret = 0;
    DefWindowProcA(window, message, wParam, reinterpret_cast<LPARAM>(state.text.c_str()));
    Changed(window);
    return TRUE;
  case WM_GETTEXT: {
    if (wParam == 0 || lParam == 0)
      return 0;
    size_t const copied = std::min<size_t>(state.text.size(), wParam - 1);
    std::memcpy(reinterpret_cast<char*>(lParam), state.text.data(), copied);
    reinterpret_cast<char*>(lParam)[copied] = '\0';
    return static_cast<LRESULT>(copied);
  }
  case WM_GETTEXTLENGTH:
    return static_cast<LRESULT>(state.text.size());
  case EM_SETSEL: {
    auto const start = static_cast<LONG_PTR>(wParam);
    auto const end = static_cast<LONG_PTR>(lParam);
    size_t const size = state.text.size();
    if (start < 0)
      state.anchor = state.caret;
    else
    {
      state.anchor = std::min(static_cast<size_t>(start), size);
      state.caret = end < 0 ? size : std::min(static_cast<size_t>(end), size);
    }
    InvalidateRect(window, nullptr, TRUE);
    return 0;
  }
  case EM_GETSEL: {
    auto const start = static_cast<DWORD>(SelectionStart(state));
    auto const end = static_cast<DWORD>(SelectionEnd(state));
    if (wParam != 0)
      *reinterpret_cast<DWORD*>(wParam) = start;
    if (lParam != 0)
      *reinterpret_cast<DWORD*>(lParam) = end;
    return static_cast<LRESULT>((start & 0xFFFF) | ((end & 0xFFFF) << 16));
  }
  case EM_LIMITTEXT:
    state.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
    return 0;
  case EM_SETREADONLY: {
    DWORD style = Style(window);
    style = wParam != 0 ? (style | ES_READONLY) : (style & ~ES_READONLY);
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG_PTR>(style));
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
  }
  case WM_CHAR:
    Char(window, state, static_cast<unsigned char>(wParam & 0xFF));
    return 0;
  case WM_COPY:
    Copy(state);
    return 0;
  case WM_CUT:
  case WM_PASTE:
  case WM_CLEAR:
    if ((Style(window) & ES_READONLY) != 0)
      return 0;
    if (message == WM_CUT)
      Copy(state);
    if (message == WM_PASTE)
      Paste(window, state);
    else
      ReplaceSelection(window, state, std::string());
    return 0;
  case WM_KEYDOWN:
    KeyDown(window, state, static_cast<int>(wParam));
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: {
    SetFocus(window);
    int const x = PointFromLParam(lParam).x;
    state.byWords = message == WM_LBUTTONDBLCLK;
    if (state.byWords)
      SelectWord(window, state, x);
    else
      MoveCaret(window, state, PositionAt(window, state, x), (GetKeyState(VK_SHIFT) & 0x8000) != 0);
    state.dragging = true;
    SetCapture(window);
    return 0;
  }
  case WM_MOUSEMOVE:
    if (state.dragging && GetCapture() == window)
      Drag(window, state, PointFromLParam(lParam).x);
    return 0;
  case WM_LBUTTONUP:
    if (state.dragging && GetCapture() == window)
      ReleaseCapture();
    EndDrag(state);
    return 0;
  case WM_CAPTURECHANGED:
    EndDrag(state);
    return 0;
  case WM_MBUTTONDOWN:
  case WM_MBUTTONDBLCLK:
    PastePrimary(window, state, PointFromLParam(lParam).x);
    return 0;
  case WM_GETDLGCODE:
    return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    InvalidateRect(window, nullptr, TRUE);
    return 0;
  default: {
    LRESULT result = 0;
    if (CommonControlMessage(
            window, message, wParam, lParam, state.font, [&](HDC dc) { Draw(window, state, dc); }, result))
      return result;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  }
}

} // namespace Win32StandIn
