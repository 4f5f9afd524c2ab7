#include "Platform/Win32/CursorObject.h"
#include "Platform/Win32/ImageFiles.h"
#include "Platform/Win32/MessageBoxWindow.h"
#include "Platform/Win32/Screen.h"
#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/WindowState.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>

namespace Win32StandIn {

namespace {

constexpr UINT kDoubleClickTimeMs = 500;
// Allowed on each axis separately and inclusive: 2 pixels away still counts, 3 does not.
constexpr LONG kDoubleClickDistance = 2;

// The whole input state of the process. ResetInput replaces it with a fresh one, so the initial
// values here are also the state after a reset.
struct CInputState
{
  POINT pointer{0, 0};
  HWND capture = nullptr;
  HWND focus = nullptr;
  HWND keyboardGrab = nullptr; // a tracked pop-up menu takes the keys without taking the focus
  HWND active = nullptr;
  // Indexed by virtual key: bit 0x80 is set while the key is held, bit 1 flips with each new
  // press.
  BYTE keys[256] = {};
  // The one window with a pending hover or leave request. It goes back to null once trackFlags has
  // no request left.
  HWND tracked = nullptr;
  DWORD trackFlags = 0;
  // The last press that could still become the first half of a double click; null when there is
  // none.
  HWND lastDownWindow = nullptr;
  UINT lastDownMessage = 0;
  POINT lastDownPoint{0, 0};
  std::chrono::steady_clock::time_point lastDownTime;
  HCURSOR cursor = nullptr;
  // What recent presses typed, when the injector knew the layout. A press carries its slot as
  // its scan code (bits 16 to 23 of lParam; 0 for none), so that each WM_KEYDOWN is translated
  // to what its own press typed however many wait in the queue.
  struct STypedPress
  {
    // No key has this value, so an unused slot never matches in TranslateMessage.
    int key = -1;
    std::string text;
  };
  // Slot 0 stays unused because a scan code of 0 means that nothing was recorded.
  std::array<STypedPress, 256> typed;
  unsigned pressCount = 0;
  // The focus each top-level window had when the focus last left it, so that it gets it back.
  std::map<HWND, HWND> lastFocus;
  // Answers for coming message boxes, the oldest used first.
  std::deque<int> boxAnswers;
  std::vector<CMessageBoxRecord> boxes;
};

// Guarded by UserLock(). Never destroyed, as the windows' own state: a host's thread may still
// destroy a window (an instance cleaned up) while exit() runs the process's exit handlers.
CInputState& Input()
{
  static CInputState& state = *new CInputState;
  return state;
}

bool Down(int key)
{
  return (Input().keys[key & 0xFF] & 0x80) != 0;
}

// Reads the keys at the moment of the call. Button messages take it after the key state has
// changed, so a press includes its own button and a release does not.
WPARAM MouseKeyFlags()
{
  WPARAM flags = 0;
  if (Down(VK_LBUTTON))
    flags |= MK_LBUTTON;
  if (Down(VK_RBUTTON))
    flags |= MK_RBUTTON;
  if (Down(VK_MBUTTON))
    flags |= MK_MBUTTON;
  if (Down(VK_SHIFT))
    flags |= MK_SHIFT;
  if (Down(VK_CONTROL))
    flags |= MK_CONTROL;
  return flags;
}

// Right and bottom are outside, so windows that touch never both hold a point.
bool Contains(RECT const& r, POINT p)
{
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A child's rectangle is relative to its parent's client area: left 10 in a parent whose client
// area starts at 100 becomes 110. A top-level rectangle is already in screen coordinates.
RECT ScreenRect(CWindow const& window)
{
  RECT r = window.rect;
  if (window.parent != nullptr)
  {
    CWindow const* const parent = FindRecord(window.parent);
    if (parent != nullptr)
    {
      POINT const origin = ClientOriginOnScreen(*parent);
      r.left += origin.x;
      r.right += origin.x;
      r.top += origin.y;
      r.bottom += origin.y;
    }
  }
  return r;
}

// Windows whose rectangle holds the point, deepest first, in the order the hit test tries
// them: each window's children (topmost first) before the window itself, then the siblings
// below it.
void Candidates(std::vector<HWND> const& siblings, POINT point, std::vector<HWND>& out)
{
  for (HWND handle : siblings)
  {
    CWindow const* const window = FindRecord(handle);
    if (window == nullptr || window->state != EWindowState::alive || (window->style & WS_VISIBLE) == 0 ||
        !Contains(ScreenRect(*window), point))
      continue;
    // A disabled window takes no mouse input; a disabled top-level one still hides what
    // lies below it.
    if ((window->style & WS_DISABLED) != 0)
    {
      if (window->parent == nullptr)
        return;
      continue;
    }
    POINT const origin = ClientOriginOnScreen(*window);
    RECT const insets = WindowInsets(*window);
    // The client area is the window less its insets: a 200 wide window with 4 on either side has
    // 192. Children are tried only inside it, so a part that sticks out of the parent cannot be
    // hit.
    RECT const client{origin.x, origin.y,
                      window->rect.right - window->rect.left - insets.left - insets.right + origin.x,
                      window->rect.bottom - window->rect.top - insets.top - insets.bottom + origin.y};
    if (Contains(client, point))
      Candidates(window->children, point, out);
    out.push_back(handle);
    // A top-level window hides what lies below it.
    if (window->parent == nullptr)
      return;
  }
}

// Result of a hit test; a null window means that nobody claimed the point.
struct CHit
{
  HWND window = nullptr;
  LRESULT code = HTNOWHERE;
};

// Called without the lock: WM_NCHITTEST goes to the candidates.
CHit HitTestAt(POINT point)
{
  // Only gathering the handles needs the lock. It is released before the windows are asked.
  std::vector<HWND> candidates;
  {
    TUserLock lock(UserLock());
    Candidates(State().topLevel, point, candidates);
  }
  for (HWND handle : candidates)
  {
    LRESULT const code = SendMessageA(handle, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    // HTTRANSPARENT passes the question on to the next candidate; any other answer, even a
    // non-client one, ends the search.
    if (code != HTTRANSPARENT)
      return CHit{handle, code};
  }
  return CHit{};
}

LPARAM ClientPoint(HWND window, POINT screen)
{
  ScreenToClient(window, &screen);
  return MAKELPARAM(screen.x, screen.y);
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (window != nullptr)
    PostMessageA(window, message, wParam, lParam);
}

// Leave tracking ends when the pointer is over another window.
void CheckLeave(HWND under)
{
  // The request is cleared before the message goes out, so each one yields a single WM_MOUSELEAVE
  // and the window must ask again through TrackMouseEvent.
  HWND leave = nullptr;
  {
    TUserLock lock(UserLock());
    CInputState& input = Input();
    if (input.tracked != nullptr && input.tracked != under && (input.trackFlags & TME_LEAVE) != 0)
    {
      leave = input.tracked;
      input.tracked = nullptr;
      input.trackFlags = 0;
    }
  }
  Post(leave, WM_MOUSELEAVE, 0, 0);
}

// Climbs until a window without WS_CHILD. The style decides rather than a missing parent, as
// GetParent also returns the owner of a pop-up.
HWND TopLevelOf(HWND window)
{
  for (HWND walk = window; walk != nullptr;)
  {
    if ((GetWindowLongA(walk, GWL_STYLE) & WS_CHILD) == 0)
      return walk;
    walk = GetParent(walk);
  }
  return nullptr;
}

UINT ButtonMessage(EMouseButton button, bool down)
{
  switch (button)
  {
  case EMouseButton::left:
    return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  case EMouseButton::right:
    return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
  default:
    return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
  }
}

int ButtonKey(EMouseButton button)
{
  switch (button)
  {
  case EMouseButton::left:
    return VK_LBUTTON;
  case EMouseButton::right:
    return VK_RBUTTON;
  default:
    return VK_MBUTTON;
  }
}

bool HasDoubleClicks(HWND window)
{
  TUserLock lock(UserLock());
  CWindow const* const record = FindRecord(window);
  return record != nullptr && (record->windowClass->info.style & CS_DBLCLKS) != 0;
}

// A press that completes a double click becomes the double-click message.
UINT PressMessage(HWND window, UINT down, POINT point)
{
  // Asked before the lock is taken below, as the helper takes it itself.
  bool const dblclks = HasDoubleClicks(window);
  TUserLock lock(UserLock());
  CInputState& input = Input();
  auto const now = TimerNow();
  // Same window, same button, close enough in time and place. The points are screen positions, so
  // a window moving under the pointer does not matter.
  bool const second = dblclks && input.lastDownWindow == window && input.lastDownMessage == down &&
                      now - input.lastDownTime <= std::chrono::milliseconds(kDoubleClickTimeMs) &&
                      std::abs(point.x - input.lastDownPoint.x) <= kDoubleClickDistance &&
                      std::abs(point.y - input.lastDownPoint.y) <= kDoubleClickDistance;
  if (second)
  {
    // Forgets the press, so a third quick click is a plain press again rather than a second double
    // click.
    input.lastDownWindow = nullptr;
    // The distance from press to double click is the same for all three buttons, so the left
    // button's serves for each.
    return down + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
  }
  input.lastDownWindow = window;
  input.lastDownMessage = down;
  input.lastDownPoint = point;
  input.lastDownTime = now;
  return down;
}

// Under the lock.
CWindow const* TopLevelRecord(HWND window)
{
  // Follows the parent links in the records. A link to a window that no longer exists gives null.
  CWindow const* record = FindRecord(window);
  while (record != nullptr && record->parent != nullptr)
    record = FindRecord(record->parent);
  return record;
}

HWND TopLevelLocked(HWND window)
{
  CWindow const* const record = TopLevelRecord(window);
  return record != nullptr ? record->handle : nullptr;
}

// Under the lock: whether a person can see the window's top-level window.
bool TopLevelShown(HWND window)
{
  CWindow const* const record = TopLevelRecord(window);
  return record != nullptr && (record->style & WS_VISIBLE) != 0;
}

// Picks the receiver of keys and wheel turns: the keyboard grab first, then the focus, then the
// active window. Null when none of them can be used.
HWND FocusTarget()
{
  // A person types only into windows on screen; the headless tests drive hidden ones too.
  bool const live = Screen().IsLive();
  TUserLock lock(UserLock());
  CInputState const& input = Input();
  auto const usable = [live](HWND window) {
    return window != nullptr && FindRecord(window) != nullptr && (!live || TopLevelShown(window));
  };
  // The grab is taken even when its window is hidden on a live screen; only its existence is
  // checked.
  if (input.keyboardGrab != nullptr && FindRecord(input.keyboardGrab) != nullptr)
    return input.keyboardGrab;
  if (usable(input.focus))
    return input.focus;
  return usable(input.active) ? input.active : nullptr;
}

// Under the lock: the window when it still exists.
HWND Living(HWND window)
{
  return window != nullptr && FindRecord(window) != nullptr ? window : nullptr;
}

// The field is chosen by a member pointer so that focus, active and capture share one check. A
// handle whose window is gone reads as null but stays stored.
HWND Current(HWND CInputState::*field)
{
  TUserLock lock(UserLock());
  return Living(Input().*field);
}

// Stores the window in the field; answers the living previous one. A window that does not
// exist is refused (false) and changes nothing.
bool Replace(HWND CInputState::*field, HWND window, HWND& previous)
{
  TUserLock lock(UserLock());
  if (window != nullptr && FindRecord(window) == nullptr)
    return false;
  previous = Living(Input().*field);
  Input().*field = window;
  return true;
}

// Creates each cursor on first use and returns the same handle from then on. The map has its own
// lock and is never destroyed.
HCURSOR SystemCursor(WORD id)
{
  static std::map<WORD, HCURSOR>& cursors = *new std::map<WORD, HCURSOR>;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  HCURSOR& cursor = cursors[id];
  if (cursor == nullptr)
  {
    // A plain 16 x 16 shape; the id is kept in its hot spot's neighbour pixel colours only.
    auto object = std::make_unique<CCursorObject>();
    object->width = 16;
    object->height = 16;
    object->color.assign(256, 0xFF000000u | id);
    object->mask.assign(256, 0);
    // Makes DestroyCursor leave the shared object alone.
    object->stock = true;
    cursor = RegisterCursor(std::move(object));
  }
  return cursor;
}

} // namespace

// Stores the position first, so that whatever the messages trigger already sees the new pointer.
void InjectMouseMove(int screenX, int screenY)
{
  POINT const point{screenX, screenY};
  HWND capture = nullptr;
  {
    TUserLock lock(UserLock());
    Input().pointer = point;
    capture = Input().capture;
    // A capture left by a destroyed window is dropped here, otherwise the move would go nowhere.
    if (capture != nullptr && FindRecord(capture) == nullptr)
      capture = Input().capture = nullptr;
  }
  // Done even under capture: leave tracking follows the window truly under the pointer, not the
  // one that receives the move.
  CHit const hit = HitTestAt(point);
  CheckLeave(hit.window);
  if (capture != nullptr)
  {
    Post(capture, WM_MOUSEMOVE, MouseKeyFlags(), ClientPoint(capture, point));
    return;
  }
  if (hit.window == nullptr)
    return;
  // Sent rather than posted, so the window has chosen its cursor before the move is queued. Under
  // capture this step is skipped.
  SendMessageA(hit.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(hit.window),
               MAKELPARAM(int(hit.code), int(WM_MOUSEMOVE)));
  // Over a frame or caption only the cursor is set; no move is posted.
  if (hit.code == HTCLIENT)
    Post(hit.window, WM_MOUSEMOVE, MouseKeyFlags(), ClientPoint(hit.window, point));
}

void InjectMouseButton(EMouseButton button, bool down)
{
  POINT point{};
  HWND target = nullptr;
  {
    TUserLock lock(UserLock());
    CInputState& input = Input();
    point = input.pointer;
    BYTE& key = input.keys[ButtonKey(button)];
    // A press flips the toggle bit and marks the key held; a release clears only the held bit.
    // From 0x00 two clicks run through 0x81, 0x01, 0x80 and back to 0x00.
    key = down ? BYTE((key ^ 1) | 0x80) : BYTE(key & 0x7F);
    if (input.capture != nullptr && FindRecord(input.capture) != nullptr)
      target = input.capture;
  }
  // A captured window gets the button wherever the pointer is, and without being activated.
  if (target == nullptr)
  {
    CHit const hit = HitTestAt(point);
    // Outside any client area the button still counts as held or released, but no message follows.
    if (hit.window == nullptr || hit.code != HTCLIENT)
      return;
    target = hit.window;
    // Activation comes before the press is posted, so the window is active by the time it reads
    // the message.
    if (down)
    {
      HWND const top = TopLevelOf(target);
      if (top != nullptr && GetActiveWindow() != top)
        SetActiveWindow(top);
    }
  }
  UINT message = ButtonMessage(button, down);
  if (down)
    message = PressMessage(target, message, point);
  Post(target, message, MouseKeyFlags(), ClientPoint(target, point));
}

void InjectClick(EMouseButton button)
{
  InjectMouseButton(button, true);
  InjectMouseButton(button, false);
}

// The wheel goes to the keyboard's target, not to the window under the pointer, and its position
// is in screen coordinates unlike that of the other mouse messages.
void InjectMouseWheel(int delta)
{
  HWND const target = FocusTarget();
  POINT point{};
  {
    TUserLock lock(UserLock());
    point = Input().pointer;
  }
  // The high word carries the signed turn: -120 becomes 0xFF88. The low word holds the buttons and
  // modifiers.
  WPARAM const wParam = (MouseKeyFlags() & 0xFFFF) | (WPARAM(WORD(short(delta))) << 16);
  Post(target, WM_MOUSEWHEEL, wParam, MAKELPARAM(point.x, point.y));
}

// Updates the key table, then posts WM_KEYDOWN or WM_KEYUP. The table changes even when no window
// can take the key.
void InjectKey(int virtualKey, bool down, char const* typed)
{
  int const key = virtualKey & 0xFF;
  bool repeat = false;
  LPARAM slot = 0;
  {
    TUserLock lock(UserLock());
    if (down && typed != nullptr)
    {
      CInputState& input = Input();
      // Runs from 1 to 255 and then starts over: the 256th recorded press uses slot 1 again.
      slot = LPARAM(input.pressCount++ % (input.typed.size() - 1) + 1);
      input.typed[size_t(slot)] = CInputState::STypedPress{key, typed};
    }
    BYTE& state = Input().keys[key];
    // Taken before the state changes: a press of a key already held is an auto-repeat, which must
    // not flip the toggle bit again.
    repeat = down && (state & 0x80) != 0;
    state = down ? BYTE((repeat ? state : state ^ 1) | 0x80) : BYTE(state & 0x7F);
    // The sided keys move their common key too.
    int common = 0;
    if (key == VK_LSHIFT || key == VK_RSHIFT)
      common = VK_SHIFT;
    else if (key == VK_LCONTROL || key == VK_RCONTROL)
      common = VK_CONTROL;
    else if (key == VK_LMENU || key == VK_RMENU)
      common = VK_MENU;
    if (common != 0)
      Input().keys[common] = down ? BYTE(Input().keys[common] | 0x80) : BYTE(Input().keys[common] & 0x7F);
  }
  // Repeat count 1 in the low word, the slot above it, bit 30 for a key that was down before and
  // bit 31 for a release. A repeat in slot 3 gives 0x40030001.
  LPARAM lParam = 1 | (slot << 16);
  if (repeat)
    lParam |= LPARAM(1) << 30;
  if (!down)
    lParam |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
  Post(FocusTarget(), down ? WM_KEYDOWN : WM_KEYUP, WPARAM(key), lParam);
}

namespace {

// Brings one modifier in line with what is really held. The toggle bits are left as they are.
void FollowModifier(BYTE (&keys)[256], int common, int left, int right, bool held)
{
  if (!held)
  {
    for (int key : {common, left, right})
      keys[key] = BYTE(keys[key] & 0x7F);
    return;
  }
  // When neither side is known to be down the left one is assumed; a right key already held is
  // kept as it is.
  if ((keys[left] & 0x80) == 0 && (keys[right] & 0x80) == 0)
    keys[left] = BYTE(keys[left] | 0x80);
  keys[common] = BYTE(keys[common] | 0x80);
}

} // namespace

// Changes the key table only; no window gets a key message.
void InjectHeldModifiers(bool shift, bool control, bool alt)
{
  TUserLock lock(UserLock());
  BYTE(&keys)[256] = Input().keys;
  FollowModifier(keys, VK_SHIFT, VK_LSHIFT, VK_RSHIFT, shift);
  FollowModifier(keys, VK_CONTROL, VK_LCONTROL, VK_RCONTROL, control);
  FollowModifier(keys, VK_MENU, VK_LMENU, VK_RMENU, alt);
}

void InjectMouseRest()
{
  HWND hover = nullptr;
  POINT point{};
  {
    TUserLock lock(UserLock());
    CInputState& input = Input();
    point = input.pointer;
    if (input.tracked != nullptr && (input.trackFlags & TME_HOVER) != 0)
    {
      hover = input.tracked;
      // Hover is answered once, while a leave request of the same window stays in force.
      input.trackFlags &= ~TME_HOVER;
      if (input.trackFlags == 0)
        input.tracked = nullptr;
    }
  }
  // The pointer may have moved to another window since the request, so the hit test has the last
  // word.
  if (hover != nullptr && HitTestAt(point).window == hover)
    Post(hover, WM_MOUSEHOVER, MouseKeyFlags(), ClientPoint(hover, point));
}

// Null ends the grab. The handle is not checked here; FocusTarget does that on each use.
void GrabKeyboard(HWND window)
{
  TUserLock lock(UserLock());
  Input().keyboardGrab = window;
}

// Passes activation and focus from a window that has gone to its owner. Decisions are made under
// the lock; the two setters run after it because they send messages.
void HandOverInput(HWND gone, HWND owner)
{
  HWND focus = nullptr;
  bool activate = false;
  {
    TUserLock lock(UserLock());
    CInputState& input = Input();
    // Looked up before the erase below, which leaves iterators to other map entries valid.
    auto const remembered = input.lastFocus.find(owner);
    input.lastFocus.erase(gone);
    bool const focusGone = input.focus != nullptr && FindRecord(input.focus) == nullptr;
    activate = input.active == gone;
    if (activate)
      input.active = nullptr;
    // The window held neither focus nor activation, so there is nothing to pass on.
    if (!focusGone && !activate)
      return;
    if (focusGone)
      input.focus = nullptr;
    if (Living(owner) == nullptr)
      return;
    focus = owner;
    // Prefers the control that had the focus in the owner before, provided it still exists and
    // still belongs to that owner.
    if (remembered != input.lastFocus.end() && Living(remembered->second) != nullptr &&
        TopLevelLocked(remembered->second) == owner)
      focus = remembered->second;
    // The focus lives on in another window, so only the activation moves.
    if (!focusGone && input.focus != nullptr)
      focus = nullptr;
  }
  if (activate)
    SetActiveWindow(owner);
  if (focus != nullptr)
    SetFocus(focus);
}

// Also discards queued answers and recorded boxes. The cursors made by SystemCursor remain.
void ResetInput()
{
  TUserLock lock(UserLock());
  CInputState& input = Input();
  input = CInputState{};
}

void QueueMessageBoxAnswer(int answer)
{
  TUserLock lock(UserLock());
  Input().boxAnswers.push_back(answer);
}

// Hands the records over and leaves the list empty, so each box is reported once.
std::vector<CMessageBoxRecord> TakeMessageBoxes()
{
  TUserLock lock(UserLock());
  std::vector<CMessageBoxRecord> boxes;
  boxes.swap(Input().boxes);
  return boxes;
}

} // namespace Win32StandIn

using namespace Win32StandIn;

// Null takes the focus away. A null result means either that no window had it or that the handle
// was refused.
HWND SetFocus(HWND window)
{
  HWND previous = nullptr;
  if (!Replace(&CInputState::focus, window, previous))
    return nullptr;
  if (previous == window)
    return previous;
  // The focus moves to another top-level window, so the old one's control is remembered for
  // HandOverInput.
  if (previous != nullptr && TopLevelOf(previous) != TopLevelOf(window))
  {
    HWND const previousTop = TopLevelOf(previous);
    TUserLock lock(UserLock());
    Input().lastFocus[previousTop] = previous;
  }
  if (window != nullptr)
  {
    HWND const top = TopLevelOf(window);
    // Activation precedes the focus messages, so WM_SETFOCUS arrives in a window that is already
    // active.
    if (top != nullptr && GetActiveWindow() != top)
      SetActiveWindow(top);
  }
  if (previous != nullptr)
    SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // Handlers of the messages before this one may have moved the focus; then this window must not
  // be told that it has it.
  if (window != nullptr && GetFocus() == window)
    SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus()
{
  return Current(&CInputState::focus);
}

HWND SetActiveWindow(HWND window)
{
  HWND previous = nullptr;
  if (!Replace(&CInputState::active, window, previous))
    return nullptr;
  // The window losing activation is told first, and each side gets the other's handle. The focus
  // is not moved here.
  if (previous != window)
  {
    if (previous != nullptr)
      SendMessageA(previous, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(window));
    if (window != nullptr)
      SendMessageA(window, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(previous));
  }
  return previous;
}

HWND GetActiveWindow()
{
  return Current(&CInputState::active);
}

HWND SetCapture(HWND window)
{
  HWND previous = nullptr;
  if (!Replace(&CInputState::capture, window, previous))
    return nullptr;
  // Setting the same window again sends nothing. A null window releases the capture and tells the
  // old holder.
  if (previous != nullptr && previous != window)
    SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return previous;
}

BOOL ReleaseCapture()
{
  HWND previous = nullptr;
  {
    TUserLock lock(UserLock());
    previous = Input().capture;
    // Cleared before the message is sent, so a handler that asks GetCapture gets null.
    Input().capture = nullptr;
  }
  if (previous != nullptr)
    SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture()
{
  return Current(&CInputState::capture);
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
  if (track == nullptr || track->cbSize != sizeof(TRACKMOUSEEVENT) || !IsWindow(track->hwndTrack))
    return FALSE;
  POINT point{};
  {
    TUserLock lock(UserLock());
    CInputState& input = Input();
    point = input.pointer;
    if ((track->dwFlags & TME_CANCEL) != 0)
    {
      if (input.tracked == track->hwndTrack)
      {
        // Cancels only the named requests, and only for the window that made them; any other
        // window's tracking is left alone.
        input.trackFlags &= ~(track->dwFlags & (TME_HOVER | TME_LEAVE));
        if (input.trackFlags == 0)
          input.tracked = nullptr;
      }
      return TRUE;
    }
  }
  // The pointer is not over the window, so a leave request is answered at once and a hover request
  // is dropped.
  if (HitTestAt(point).window != track->hwndTrack)
  {
    if ((track->dwFlags & TME_LEAVE) != 0)
      Post(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  TUserLock lock(UserLock());
  CInputState& input = Input();
  // A new window takes over from the old one without inheriting its requests; the same window adds
  // to its own.
  if (input.tracked != track->hwndTrack)
    input.trackFlags = 0;
  input.tracked = track->hwndTrack;
  input.trackFlags |= track->dwFlags & (TME_HOVER | TME_LEAVE);
  return TRUE;
}

UINT GetDoubleClickTime()
{
  return kDoubleClickTimeMs;
}

SHORT GetKeyState(int virtualKey)
{
  TUserLock lock(UserLock());
  BYTE const state = Input().keys[virtualKey & 0xFF];
  // Held gives a negative value and the toggle sits in the lowest bit: -128 for held alone, -127
  // for both.
  return SHORT(((state & 0x80) != 0 ? 0xFF80 : 0) | (state & 1));
}

// Same table as GetKeyState with only the held bit kept, so presses since the last call are not
// reported.
SHORT GetAsyncKeyState(int virtualKey)
{
  return SHORT(GetKeyState(virtualKey) & 0x8000);
}

namespace {

// The character a key types on the stand-in's own US layout; 0 for none.
int UsLayoutCharacter(int key)
{
  // The modifiers are read when the message is translated, not when the key was pressed.
  bool const shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool const control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // Control with a letter gives the control characters 1 to 26, so Ctrl+C is 3. Caps lock is not
  // consulted.
  if (key >= 'A' && key <= 'Z')
    return control ? key - 'A' + 1 : shift ? key : key - 'A' + 'a';
  // Beyond the letters a key held with Control types nothing, Enter and Escape included.
  if (control)
    return 0;
  if (key >= '0' && key <= '9')
    return shift ? ")!@#$%^&*("[key - '0'] : key;
  if (key == VK_SPACE || key == VK_RETURN || key == VK_BACK || key == VK_TAB || key == VK_ESCAPE)
    return key;
  struct SPair
  {
    int key;
    char plain;
    char shifted;
  };
  static constexpr SPair kPunctuation[] = {
      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_COMMA, ',', '<'},
      {VK_OEM_1, ';', ':'},    {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},      {VK_OEM_4, '[', '{'},
      {VK_OEM_5, '\\', '|'},  {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
  };
  for (SPair const& pair : kPunctuation)
    if (pair.key == key)
      return shift ? pair.shifted : pair.plain;
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
    return '0' + (key - VK_NUMPAD0);
  // The string is indexed by the distance from VK_MULTIPLY; its blank only fills the separator's
  // place, which the condition excludes.
  if (key >= VK_MULTIPLY && key <= VK_DIVIDE && key != VK_SEPARATOR)
    return "*+ -./"[key - VK_MULTIPLY];
  return 0;
}

} // namespace

// Turns a key press into character messages, from the recorded text if the press has one and
// otherwise from the US layout. FALSE when the key types nothing.
BOOL TranslateMessage(MSG const* message)
{
  if (message == nullptr || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
    return FALSE;
  int const key = int(message->wParam) & 0xFF;
  auto const slot = size_t((static_cast<ULONG_PTR>(message->lParam) >> 16) & 0xFF);
  std::string text;
  bool known = false;
  if (slot != 0)
  {
    TUserLock lock(UserLock());
    CInputState::STypedPress const& press = Input().typed[slot];
    // A slot may have been reused since the press, so its key has to match as well.
    known = press.key == key;
    if (known)
      text = press.text;
  }
  // A recorded empty text counts as known: that key typed nothing, and the US layout is not asked.
  if (!known)
  {
    int const character = UsLayoutCharacter(key);
    if (character != 0)
      text.assign(1, char(character));
  }
  if (text.empty())
    return FALSE;
  UINT const charMessage = message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  std::vector<MSG> chars;
  // One message per byte, so a character of two bytes arrives as two. The unsigned cast keeps
  // bytes above 0x7F from turning into huge values.
  for (char const byte : text)
    chars.push_back(MSG{message->hwnd, charMessage, WPARAM(static_cast<unsigned char>(byte)), message->lParam, 0, {}});
  return PostAhead(message->hwnd, chars) ? TRUE : FALSE;
}

BOOL GetCursorPos(POINT* point)
{
  if (point == nullptr)
    return FALSE;
  TUserLock lock(UserLock());
  *point = Input().pointer;
  return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
  // Takes the path of a real move, so windows get their cursor, move and leave messages.
  InjectMouseMove(x, y);
  return TRUE;
}

HWND WindowFromPoint(POINT point)
{
  return HitTestAt(point).window;
}

HCURSOR LoadCursorA(HINSTANCE instance, char const* name)
{
  auto const id = reinterpret_cast<ULONG_PTR>(name);
  // Only the numbered system cursors exist here: the id travels in the pointer value, and a real
  // string lies above 0xFFFF.
  if (instance != nullptr || id == 0 || id > 0xFFFF)
    return nullptr;
  static WORD const known[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                               32644, 32645, 32646, 32648, 32649, 32650};
  if (std::find(std::begin(known), std::end(known), WORD(id)) == std::end(known))
    return nullptr;
  return SystemCursor(WORD(id));
}

HCURSOR SetCursor(HCURSOR cursor)
{
  TUserLock lock(UserLock());
  HCURSOR const previous = Input().cursor;
  // Only records the handle, null included, and leaves it unchecked.
  Input().cursor = cursor;
  return previous;
}

HCURSOR GetCursor()
{
  TUserLock lock(UserLock());
  return Input().cursor;
}

// Wraps the resource in a one-image cursor file in memory so that ReadCursorFile can parse it.
HICON CreateIconFromResourceEx(BYTE* bits, DWORD size, BOOL icon, DWORD, int, int, UINT)
{
  // Cursor resources only: two hot spot words, then the image.
  if (bits == nullptr || icon != FALSE || size <= 4)
    return nullptr;
  DWORD const imageSize = size - 4;
  // 6 bytes of directory and one 16 byte entry precede the image, hence 22. A resource of 1000
  // bytes has a 996 byte image and makes a 1018 byte file.
  std::vector<BYTE> file(22 + std::size_t(imageSize), 0);
  file[2] = 2; // cursor directory
  file[4] = 1; // one image
  BYTE* const entry = file.data() + 6;
  std::memcpy(entry + 4, bits, 4); // hot spot
  std::memcpy(entry + 8, &imageSize, 4);
  DWORD const offset = 22;
  std::memcpy(entry + 12, &offset, 4);
  std::memcpy(file.data() + 22, bits + 4, imageSize);
  return ReadCursorFile(file.data(), file.size());
}

int MessageBoxA(HWND owner, char const* text, char const* caption, UINT type)
{
  CMessageBoxRecord record{owner, text != nullptr ? text : "", caption != nullptr ? caption : "Error", type};
  // Recorded in both cases: the console of a live window prints the text too.
  if (IsScreenLiveHere())
  {
    {
      TUserLock lock(UserLock());
      Input().boxes.push_back(record);
    }
    // Called with the lock released, so other threads can go on using the input state while the
    // box is up.
    return MessageBoxOnScreen(owner, record.text, record.caption, type);
  }
  TUserLock lock(UserLock());
  CInputState& input = Input();
  input.boxes.push_back(std::move(record));
  // Without a live screen nobody can answer, so a queued answer is used first and an affirmative
  // default otherwise.
  if (!input.boxAnswers.empty())
  {
    int const answer = input.boxAnswers.front();
    input.boxAnswers.pop_front();
    return answer;
  }
  // The low four bits select the buttons; icon and other flags above them do not affect the
  // default.
  UINT const kind = type & 0xF;
  return kind == MB_YESNO || kind == MB_YESNOCANCEL ? IDYES : IDOK;
}
