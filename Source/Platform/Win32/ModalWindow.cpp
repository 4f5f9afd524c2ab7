/*
 * Runs a captioned window modally and hands back one number as its answer. A derived class calls
 * Create, adds its buttons and controls, then calls Run, which disables the owner and pumps
 * messages through RunModalLoop. Filter sees key presses before they are dispatched, and Procedure
 * gets the window's own messages through the object pointer kept in its user data. Both lead to
 * End, which only records the answer; Run notices it, enables the owner again and destroys the
 * window.
 */
#include "Platform/Win32/ModalWindow.h"

#include "Platform/Win32/ModalLoop.h"
#include "Platform/Win32/Screen.h"
#include "Platform/Win32/SystemControls.h"
#include "Platform/Win32/User32Controls.h"

#include <algorithm>

namespace Win32StandIn {

namespace {

// Used both to work out the frame and to create the window, so that the client area comes out at
// the size asked for. Without WS_VISIBLE the window stays hidden until Run.
constexpr DWORD kModalStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Climbs from a child control to the window that holds it, because disabling only the child would
// leave the rest of its window usable. Null stays null.
HWND TopLevelOf(HWND window)
{
  while (window != nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0)
    window = GetParent(window);
  return window;
}

int ControlId(HWND control)
{
  return static_cast<int>(GetWindowLongPtrA(control, GWLP_ID));
}

} // namespace

CModalWindow::~CModalWindow()
{
  if (m_window != nullptr && IsWindow(m_window))
  {
    // Destroying the window sends it messages, and by now the derived part of the object is gone.
    // With the pointer cleared, Procedure hands them to DefWindowProcA.
    SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
  }
}

bool CModalWindow::Create(HWND owner, char const* caption, SIZE client)
{
  m_owner = TopLevelOf(owner);
  char const* const className = RegisterModalClass("Win32StandInModalWindow", Procedure);
  RECT frame{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&frame, kModalStyle, FALSE, 0);
  SIZE const size{frame.right - frame.left, frame.bottom - frame.top};
  // A hidden owner (an editor still loading its skin) is nowhere a person could look: the
  // screen's centre then.
  POINT const place = CentredOn(m_owner != nullptr && IsWindowVisible(m_owner) ? m_owner : nullptr, size);
  m_window = CreateWindowExA(0, className, caption, kModalStyle, place.x, place.y, size.cx, size.cy, m_owner, nullptr,
                             nullptr, nullptr);
  if (m_window == nullptr)
    return false;
  // Stored only after creation, so messages sent while the window is being created get default
  // handling and never reach the virtual methods.
  SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

HWND CModalWindow::AddChild(char const* className, char const* text, DWORD style, int id, RECT const& place)
{
  // For a child window the menu argument carries the control's identifier, which ControlId reads
  // back.
  HWND const child = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                                     place.right - place.left, place.bottom - place.top, m_window,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (child != nullptr)
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return child;
}

HWND CModalWindow::AddButton(char const* text, int id, RECT const& place, bool isDefault)
{
  HWND const button = AddChild("BUTTON", text, WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), id, place);
  if (button != nullptr)
    m_buttons.push_back(button);
  if (isDefault)
    m_defaultId = id;
  return button;
}

// An object serves one run, as nothing sets m_ended back to false. Without a window the cancel
// result is answered at once.
int CModalWindow::Run(HWND focus)
{
  if (m_window == nullptr)
    return m_cancelResult;
  // Remembered so that an owner already disabled, by an outer modal window for instance, is not
  // enabled too early.
  bool const ownerWasEnabled = m_owner != nullptr && IsWindowEnabled(m_owner);
  if (ownerWasEnabled)
    EnableWindow(m_owner, FALSE);
  ShowWindow(m_window, SW_SHOW);
  if (focus == nullptr)
  {
    auto const button = std::find_if(m_buttons.begin(), m_buttons.end(),
                                     [this](HWND candidate) { return ControlId(candidate) == m_defaultId; });
    focus = button != m_buttons.end() ? *button : nullptr;
  }
  SetFocus(focus != nullptr ? focus : m_window);
  bool const ended = RunModalLoop(
      m_window, [this] { return m_ended; }, [this](MSG const& message) { return Filter(message); });
  // The owner takes the focus back only once it is enabled again.
  if (ownerWasEnabled && IsWindow(m_owner))
    EnableWindow(m_owner, TRUE);
  // The loop also ends when the window was destroyed from outside, so it may be gone already.
  if (IsWindow(m_window))
  {
    SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
    // The box leaves the screen before its caller acts on the answer, as a menu does: a slow
    // action would otherwise leave it standing there, taking the clicks meant for what it covers.
    Screen().Update();
  }
  m_window = nullptr;
  return ended ? m_result : m_cancelResult;
}

// The first answer stands and later ones are ignored. The window is still there on return, so this
// may be called from within its own message handling.
void CModalWindow::End(int result)
{
  if (m_ended)
    return;
  m_ended = true;
  m_result = result;
}

void CModalWindow::Command(int id, int code)
{
  if (code == BN_CLICKED &&
      std::any_of(m_buttons.begin(), m_buttons.end(), [id](HWND button) { return ControlId(button) == id; }))
    End(id);
}

// Wraps at both ends; adding count keeps the remainder from going negative. With three buttons, -1
// from index 0 gives (0 - 1 + 3) % 3 = 2. When the focus is on no button, either direction goes to
// the first.
void CModalWindow::MoveFocus(int step)
{
  if (m_buttons.empty())
    return;
  auto const at = std::find(m_buttons.begin(), m_buttons.end(), GetFocus());
  int const count = static_cast<int>(m_buttons.size());
  int const index = at == m_buttons.end() ? 0 : (static_cast<int>(at - m_buttons.begin()) + step + count) % count;
  SetFocus(m_buttons[static_cast<size_t>(index)]);
}

bool CModalWindow::PressMnemonic(MSG const& message)
{
  int const key = static_cast<int>(message.wParam);
  if (key < 'A' || key > 'Z')
    return false;
  // A plain letter is text for a control that takes characters; with Alt it is always the button's.
  HWND const focus = GetFocus();
  bool const onButton = focus == m_window || std::find(m_buttons.begin(), m_buttons.end(), focus) != m_buttons.end();
  if (message.message == WM_KEYDOWN && !onButton)
    return false;
  // Virtual-key codes of letters equal their capitals, while the mnemonic is compared in lower
  // case: 'Y' is looked up as 'y'.
  char const letter = static_cast<char>(key - 'A' + 'a');
  for (HWND button : m_buttons)
  {
    char caption[256] = {};
    GetWindowTextA(button, caption, sizeof caption);
    // A disabled button is passed over and the search goes on, so a later button with the same
    // letter can still be pressed.
    if (MnemonicOf(caption) == letter && IsWindowEnabled(button))
    {
      SetFocus(button);
      Command(ControlId(button), BN_CLICKED);
      return true;
    }
  }
  return false;
}

// True keeps the message from being translated or dispatched. Mnemonics come first, then the
// derived class's Key, then the standard keys; with Alt held only mnemonics are tried.
bool CModalWindow::Filter(MSG const& message)
{
  bool const keyDown = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  if (!keyDown || (message.hwnd != m_window && !IsChild(m_window, message.hwnd)))
    return false;
  if (PressMnemonic(message))
    return true;
  if (message.message != WM_KEYDOWN)
    return false;
  int const key = static_cast<int>(message.wParam);
  if (Key(key))
    return true;
  switch (key)
  {
  case VK_ESCAPE:
    // Without a cancel result the key is still swallowed, but the window stays.
    if (m_cancelResult != 0)
      End(m_cancelResult);
    return true;
  case VK_RETURN: {
    HWND const focus = GetFocus();
    bool const onButton = std::find(m_buttons.begin(), m_buttons.end(), focus) != m_buttons.end();
    Command(onButton ? ControlId(focus) : DefaultCommand(), BN_CLICKED);
    return true;
  }
  case VK_TAB:
  case VK_LEFT:
  case VK_RIGHT:
    // Left and right stay with a control that is not a button, such as a text field moving its
    // caret. Tab moves on from anywhere.
    if (key != VK_TAB && std::find(m_buttons.begin(), m_buttons.end(), GetFocus()) == m_buttons.end())
      return false;
    MoveFocus(key == VK_LEFT || (key == VK_TAB && GetKeyState(VK_SHIFT) < 0) ? -1 : 1);
    return true;
  default:
    return false;
  }
}

LRESULT CALLBACK CModalWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  auto* const self = reinterpret_cast<CModalWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr)
    return DefWindowProcA(window, message, wParam, lParam);
  LRESULT result = 0;
  // Asked before the switch, so a derived class can take over any message here, painting and
  // closing included.
  if (self->Message(message, wParam, lParam, result))
    return result;
  switch (message)
  {
  case WM_PAINT: {
    PAINTSTRUCT paint{};
    HDC const dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    UseModalFont(dc);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    self->Paint(dc, client);
    EndPaint(window, &paint);
    return 0;
  }
  case WM_COMMAND:
    self->Command(LOWORD(wParam), HIWORD(wParam));
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    // The halves are signed: 0xFFFF has to become -1 and not 65535, since coordinates can be
    // negative.
    self->Click(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))},
                message == WM_LBUTTONDBLCLK);
    return 0;
  case WM_CLOSE:
    // Closing never reaches DefWindowProcA, which would destroy the window; Run does that once the
    // loop ends.
    if (self->m_cancelResult != 0)
      self->End(self->m_cancelResult);
    return 0;
  default:
    return DefWindowProcA(window, message, wParam, lParam);
  }
}

} // namespace Win32StandIn
