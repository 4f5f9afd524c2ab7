/*
 * Creates and destroys windows, links them to parents, owners and siblings, and reads or changes
 * their attributes behind Win32 calls. Records sit in the shared state under their handles and are
 * looked up again by handle, since a window procedure may erase one while a message is being sent.
 * Calls that touch records take the user lock first, and the creation and teardown helpers pass
 * that lock on to the sends they make. Creation registers the record before WM_CREATE goes out,
 * and teardown erases it after WM_NCDESTROY. Text calls go through messages instead, so the
 * procedure decides the answer.
 */
#include "Platform/Win32/WindowState.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Win32StandIn {

namespace {

constexpr int kDefaultPlace = 26;

// A default x settles y as well, and a default width settles height as well, so whatever was
// passed for the second of each pair is dropped. Children get 0 for both pairs. On a 1920 x 1080
// screen a top-level window with default width becomes 1440 x 810.
void ResolveDefaults(bool child, int& x, int& y, int& width, int& height)
{
  if (x == CW_USEDEFAULT)
    x = y = child ? 0 : kDefaultPlace;
  if (width == CW_USEDEFAULT)
  {
    width = child ? 0 : GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
    height = child ? 0 : GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
  }
  // Negative sizes become 0, so the rectangle built from them never has its right edge left of its
  // left edge.
  width = std::max(width, 0);
  height = std::max(height, 0);
}

// Top-level windows stay below the topmost ones unless they are topmost themselves.
void InsertAtTop(std::vector<HWND>& siblings, CWindow const& window)
{
  // The front of the list is the top of the stacking order. With topmost T1 and T2 above plain A
  // and B, a plain top-level window goes in at index 2, just above A; a child or a topmost window
  // goes in at index 0.
  auto place = siblings.begin();
  if (window.parent == nullptr && (window.exStyle & WS_EX_TOPMOST) == 0)
    place = std::find_if(siblings.begin(), siblings.end(), [](HWND h) {
      // A handle without a record counts as not topmost, so the search stops there too.
      CWindow const* const w = FindRecord(h);
      return w == nullptr || (w->exStyle & WS_EX_TOPMOST) == 0;
    });
  siblings.insert(place, window.handle);
}

// Expects a non-null window, and a record behind each parent handle on the way up.
HWND TopLevelAncestor(CWindow const* window)
{
  while (window->parent != nullptr)
    window = FindRecord(window->parent);
  return window->handle;
}

// Sends the client size, then the client origin, both worked out from the window's rectangle less
// its insets. A rectangle of (100, 100)-(500, 400) with insets of 4 left, right and bottom and 24
// on top gives a size of 392 x 272 and an origin of (104, 124).
void SendSizeAndMove(TUserLock& lock, HWND handle)
{
  CWindow const* window = FindRecord(handle);
  if (window == nullptr)
    return;
  RECT client{};
  RECT const insets = WindowInsets(*window);
  client.right = std::max<LONG>(0, window->rect.right - window->rect.left - insets.left - insets.right);
  client.bottom = std::max<LONG>(0, window->rect.bottom - window->rect.top - insets.top - insets.bottom);
  // Taken before WM_SIZE is sent: the procedure may destroy the window, and the record must not be
  // read after that.
  POINT const origin{window->rect.left + insets.left, window->rect.top + insets.top};
  SendLocked(lock, handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  SendLocked(lock, handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

// DestroyWindow never fails on Windows once it started: what the window procedures throw while
// their window goes (short of memory, say) stays here, and the window is gone all the same.
void SendTeardown(TUserLock& lock, HWND handle, UINT message) noexcept
{
  try
  {
    SendLocked(lock, handle, message, 0, 0);
  }
  catch (...)
  {
    // Whatever threw, the rest of the teardown and the procedures it calls need the lock held.
    if (!lock.owns_lock())
      lock.lock();
  }
}

// Found without a copy of a list: teardown must not fail for want of memory.
HWND FirstAliveOwned(HWND owner)
{
  // A window being destroyed stays in the map until EraseWindow, so passing over those not alive
  // is what lets the caller's loop come to an end.
  for (auto const& entry : State().windows)
    if (entry.second->state == EWindowState::alive && entry.second->owner == owner)
      return entry.first;
  return nullptr;
}

HWND FirstAliveChild(CWindow const& window)
{
  for (HWND child : window.children)
  {
    CWindow const* const record = FindRecord(child);
    if (record != nullptr && record->state == EWindowState::alive)
      return child;
  }
  return nullptr;
}

// Tears a window down in a fixed order: owned windows first, then WM_DESTROY to the window itself,
// then its children, and last WM_NCDESTROY. A parent thus hears WM_DESTROY before its children go
// and WM_NCDESTROY after. Unknown handles and windows already on their way out are left alone.
void DestroyLocked(TUserLock& lock, HWND handle)
{
  CWindow* window = FindRecord(handle);
  if (window == nullptr || window->state != EWindowState::alive)
    return;
  try
  {
    InvalidateUncovered(*window);
  }
  catch (...)
  {
    // What the window covered may show it until repainted: it goes all the same.
  }
  // Set before any message goes out: a procedure that destroys the same window again from within
  // WM_DESTROY is turned away by the check above instead of recursing.
  window->state = EWindowState::destroying;
  // Each pass ends one owned window's life on this thread or lets go of one on another.
  while (HWND const ownedHandle = FirstAliveOwned(handle))
  {
    CWindow* const ownedWindow = FindRecord(ownedHandle);
    // An owned window of another thread is not destroyed here; it lives on without an owner.
    if (IsOwnThread(*ownedWindow))
      DestroyLocked(lock, ownedHandle);
    else
      ownedWindow->owner = nullptr;
  }
  SendTeardown(lock, handle, WM_DESTROY);
  for (;;)
  {
    // Looked up afresh on each pass, because the procedures just called may have erased this
    // window or changed its list of children.
    window = FindRecord(handle);
    if (window == nullptr)
      return;
    HWND const child = FirstAliveChild(*window);
    if (child == nullptr)
      break;
    DestroyLocked(lock, child);
  }
  // The record is still valid here: the last pass of the loop looked it up and has sent nothing
  // since. After the next send only the handle is used.
  ForgetQueuedMessages(*window);
  SendTeardown(lock, handle, WM_NCDESTROY);
  EraseWindow(handle);
}

// Climbs from the window's parent upwards, so a window is not its own descendant, and an unknown
// handle gives false. A null ancestor would match at any top-level window, which is why IsChild
// rules it out first.
bool IsDescendant(HWND ancestor, HWND handle)
{
  for (CWindow const* window = FindRecord(handle); window != nullptr; window = FindRecord(window->parent))
    if (window->parent == ancestor)
      return true;
  return false;
}

// The index is a byte offset, and the whole LONG_PTR must fit behind it. With 16 extra bytes and
// an 8-byte LONG_PTR, index 8 is the last one accepted and 9 gives null.
LONG_PTR* ExtraSlot(CWindow& window, int index)
{
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > window.extra.size())
    return nullptr;
  return reinterpret_cast<LONG_PTR*>(window.extra.data() + index);
}

} // namespace

} // namespace Win32StandIn

using namespace Win32StandIn;

namespace {

// Runs inside a catch block whose rethrow must pass on the first exception, so nothing may escape
// from here. If the procedure has already destroyed the window, DestroyLocked finds no live record
// and returns.
void DestroyHalfMade(TUserLock& lock, HWND handle)
{
  try
  {
    DestroyLocked(lock, handle);
  }
  catch (...)
  {
    // What the procedure threw as its window went is the lesser news; the first failure goes on.
  }
}

} // namespace

// Checks class and parent before touching shared state, so those failures leave nothing to undo.
// From then on the window is registered, and a refusal or an exception has to tear it down again.
HWND CreateWindowExA(DWORD exStyle, char const* className, char const* windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
  TUserLock lock(UserLock());
  std::shared_ptr<CWindowClass> const windowClass = FindClass(className);
  if (windowClass == nullptr)
    return nullptr;
  bool const child = (style & WS_CHILD) != 0;
  CWindow const* const parentWindow = parent != nullptr ? FindRecord(parent) : nullptr;
  // A child needs a parent, and a parent that is given must exist, even if it will just serve to
  // find an owner.
  if ((parent != nullptr || child) && parentWindow == nullptr)
    return nullptr;
  ResolveDefaults(child, x, y, width, height);

  CUserState& state = State();
  auto window = std::make_unique<CWindow>();
  window->handle = reinterpret_cast<HWND>(state.nextHandle);
  state.nextHandle += 4;
  window->windowClass = windowClass;
  window->queue = CurrentQueue();
  window->procedure = windowClass->info.lpfnWndProc;
  window->style = style;
  window->exStyle = exStyle;
  window->instance = instance;
  window->parent = child ? parent : nullptr;
  // An owner is a top-level window: if a button inside a frame is passed as the parent of a popup,
  // the frame becomes the owner.
  window->owner = !child && parentWindow != nullptr ? TopLevelAncestor(parentWindow) : nullptr;
  // The menu argument carries a child's identifier; for other windows it tells whether there is a
  // menu.
  window->id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
  window->hasMenu = !child && menu != nullptr;
  window->rect = RECT{x, y, x + width, y + height};
  window->text = windowName != nullptr ? windowName : "";
  window->extra.assign(static_cast<std::size_t>(windowClass->info.cbWndExtra), 0);
  HWND const handle = window->handle;
  // This reference outlives the move below, since moving the unique_ptr leaves the window itself
  // where it is on the heap.
  CWindow const& record = *window;
  state.windows.emplace(handle, std::move(window));
  InsertAtTop(Siblings(record), record);
  ++windowClass->windows;

  // Carries the resolved position and size, not CW_USEDEFAULT. The structure lists height before
  // width and y before x.
  CREATESTRUCTA create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                       windowName, className, exStyle};
  try
  {
    LRESULT const created = SendLocked(lock, handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
    if (created == -1)
    {
      DestroyLocked(lock, handle);
      return nullptr;
    }
    SendSizeAndMove(lock, handle);
  }
  catch (...)
  {
    // The caller never gets the handle of a window whose making failed: it must not live on unseen.
    DestroyHalfMade(lock, handle);
    throw;
  }
  // The procedure may have destroyed its own window during WM_CREATE, WM_SIZE or WM_MOVE; the
  // caller then gets null instead of a dead handle.
  return FindRecord(handle) != nullptr ? handle : nullptr;
}

// Refuses windows of other threads and those already being destroyed. What the input handover
// needs is copied beforehand, as the record is gone by then, and the lock is released before the
// handover starts.
BOOL DestroyWindow(HWND handle)
{
  bool topLevel = false;
  HWND owner = nullptr;
  {
    TUserLock lock(UserLock());
    CWindow const* const window = FindRecord(handle);
    if (window == nullptr || window->state != EWindowState::alive || !IsOwnThread(*window))
      return FALSE;
    topLevel = window->parent == nullptr;
    owner = window->owner;
    DestroyLocked(lock, handle);
  }
  if (topLevel)
  {
    try
    {
      HandOverInput(handle, owner);
    }
    catch (...)
    {
      // The window is gone: the focus then stays where it was.
    }
  }
  return TRUE;
}

BOOL IsWindow(HWND handle)
{
  TUserLock lock(UserLock());
  return FindRecord(handle) != nullptr ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND handle)
{
  TUserLock lock(UserLock());
  return parent != nullptr && IsDescendant(parent, handle) ? TRUE : FALSE;
}

int GetClassNameA(HWND handle, char* name, int size)
{
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  if (window == nullptr || name == nullptr || size <= 0)
    return 0;
  std::string const& text = window->windowClass->name;
  // One byte is kept for the terminator: "Button" into a buffer of 4 gives "But" and returns 3.
  int const length = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1)));
  std::memcpy(name, text.data(), static_cast<std::size_t>(length));
  name[length] = '\0';
  return length;
}

HWND GetParent(HWND handle)
{
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  if (window == nullptr)
    return nullptr;
  if (window->parent != nullptr)
    return window->parent;
  // An owner is reported for WS_POPUP windows alone; GetWindow with GW_OWNER tells it whatever the
  // style.
  return (window->style & WS_POPUP) != 0 ? window->owner : nullptr;
}

// Returns the former parent, so null means either a refusal or a window that was top-level before.
// The style bits stay as they are.
HWND SetParent(HWND handle, HWND newParent)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr || newParent == handle)
    return nullptr;
  // Moving a window below one of its own descendants would close the parent chain into a loop, and
  // the climbs along it would not end.
  if (newParent != nullptr && (FindRecord(newParent) == nullptr || IsDescendant(handle, newParent)))
    return nullptr;
  HWND const previous = window->parent;
  // The order matters: Siblings goes by the window's present parent, so the handle must leave the
  // old list before the parent changes and join the new one after.
  std::vector<HWND>& oldSiblings = Siblings(*window);
  oldSiblings.erase(std::remove(oldSiblings.begin(), oldSiblings.end(), handle), oldSiblings.end());
  window->parent = newParent;
  if (newParent != nullptr)
    window->owner = nullptr;
  InsertAtTop(Siblings(*window), *window);
  return previous;
}

HWND GetWindow(HWND handle, UINT command)
{
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  if (window == nullptr)
    return nullptr;
  if (command == GW_OWNER)
    return window->owner;
  if (command == GW_CHILD)
    return window->children.empty() ? nullptr : window->children.front();
  // Siblings run from top to bottom, so "next" is the one beneath. In A, B, C the next of B is C,
  // its previous is A, and C has no next.
  std::vector<HWND> const& siblings = Siblings(*window);
  auto const self = std::find(siblings.begin(), siblings.end(), handle);
  switch (command)
  {
  case GW_HWNDFIRST:
    return siblings.front();
  case GW_HWNDLAST:
    return siblings.back();
  case GW_HWNDNEXT:
    return self + 1 != siblings.end() ? *(self + 1) : nullptr;
  case GW_HWNDPREV:
    return self != siblings.begin() ? *(self - 1) : nullptr;
  default:
    return nullptr;
  }
}

DWORD GetWindowThreadProcessId(HWND handle, DWORD* processId)
{
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  if (window == nullptr)
    return 0;
  if (processId != nullptr)
    *processId = static_cast<DWORD>(getpid());
  // The thread is the one whose queue the window was given at creation. An unknown handle returns
  // 0 and leaves processId untouched.
  return window->queue->threadId;
}

LONG_PTR GetWindowLongA(HWND handle, int index)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return 0;
  switch (index)
  {
  case GWL_WNDPROC:
    return reinterpret_cast<LONG_PTR>(window->procedure);
  case GWL_HINSTANCE:
    return reinterpret_cast<LONG_PTR>(window->instance);
  case GWL_HWNDPARENT:
    return reinterpret_cast<LONG_PTR>(window->parent != nullptr ? window->parent : window->owner);
  case GWL_ID:
    return window->id;
  case GWL_STYLE:
    // Going through the signed LONG extends the sign: a style with WS_POPUP, the top bit, comes
    // back negative where LONG_PTR is wider.
    return static_cast<LONG>(window->style);
  case GWL_EXSTYLE:
    return static_cast<LONG>(window->exStyle);
  case GWL_USERDATA:
    return window->userData;
  default: {
    LONG_PTR const* const slot = ExtraSlot(*window, index);
    return slot != nullptr ? *slot : 0;
  }
  }
}

// Stores the value and returns the old one; 0 can also mean an unknown window, a refused index or
// an old value of 0. No message is sent and the stacking order stays put, even when WS_EX_TOPMOST
// changes.
LONG_PTR SetWindowLongA(HWND handle, int index, LONG_PTR value)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return 0;
  LONG_PTR previous = 0;
  switch (index)
  {
  case GWL_WNDPROC:
    previous = reinterpret_cast<LONG_PTR>(window->procedure);
    window->procedure = reinterpret_cast<WNDPROC>(value);
    break;
  case GWL_HINSTANCE:
    previous = reinterpret_cast<LONG_PTR>(window->instance);
    window->instance = reinterpret_cast<HINSTANCE>(value);
    break;
  case GWL_HWNDPARENT:
    // This index changes the owner of a window without a parent; a parent is changed through
    // SetParent, which also moves the handle between sibling lists.
    if (window->parent != nullptr)
      return 0;
    previous = reinterpret_cast<LONG_PTR>(window->owner);
    window->owner = reinterpret_cast<HWND>(value);
    break;
  case GWL_ID:
    previous = window->id;
    window->id = value;
    break;
  case GWL_STYLE:
    previous = static_cast<LONG>(window->style);
    window->style = static_cast<DWORD>(value);
    break;
  case GWL_EXSTYLE:
    previous = static_cast<LONG>(window->exStyle);
    window->exStyle = static_cast<DWORD>(value);
    break;
  case GWL_USERDATA:
    previous = window->userData;
    window->userData = value;
    break;
  default: {
    LONG_PTR* const slot = ExtraSlot(*window, index);
    if (slot == nullptr)
      return 0;
    std::memcpy(&previous, slot, sizeof(previous));
    std::memcpy(slot, &value, sizeof(value));
    break;
  }
  }
  return previous;
}

LONG_PTR GetWindowLongPtrA(HWND handle, int index)
{
  return GetWindowLongA(handle, index);
}

LONG_PTR SetWindowLongPtrA(HWND handle, int index, LONG_PTR value)
{
  return SetWindowLongA(handle, index, value);
}

BOOL SetWindowTextA(HWND handle, char const* text)
{
  // IsWindow takes the lock and lets it go again, so this function does not hold it while the
  // message is handled.
  if (!IsWindow(handle))
    return FALSE;
  return SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextA(HWND handle, char* text, int maxCount)
{
  if (text == nullptr || maxCount <= 0)
    return 0;
  // Emptied first, so a procedure that ignores WM_GETTEXT still leaves the caller a terminated
  // string.
  text[0] = '\0';
  return static_cast<int>(
      SendMessageA(handle, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND handle)
{
  return static_cast<int>(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetPropA(HWND handle, char const* name, HANDLE data)
{
  // Turned away before a CNameView is built from the name; the two property calls below do the
  // same.
  if (name == nullptr)
    return FALSE;
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  window->properties.Set(CNameView(name), data);
  return TRUE;
}

HANDLE GetPropA(HWND handle, char const* name)
{
  if (name == nullptr)
    return nullptr;
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  if (window == nullptr)
    return nullptr;
  return window->properties.Get(CNameView(name));
}

HANDLE RemovePropA(HWND handle, char const* name)
{
  if (name == nullptr)
    return nullptr;
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return nullptr;
  return window->properties.Remove(CNameView(name));
}
