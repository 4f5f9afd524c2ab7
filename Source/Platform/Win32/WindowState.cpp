/*
 * Keeps the state that the windowing calls share: the table of windows, the lock over it, one
 * message queue per thread, and the frame metrics. CurrentQueue makes a thread's queue on first
 * use, and the thread's end marks it dead, answers its waiting senders and erases its windows.
 * State and lock are never destroyed, as threads may still use them late in the process's exit.
 * Names of classes and properties are compared by one folding rule.
 */
#include "Platform/Win32/WindowState.h"

#include "Platform/Win32/Kernel32.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace Win32StandIn {

namespace {

// Frame metrics, in pixels.
constexpr LONG kFrame = 3;
constexpr LONG kBorder = 1;
constexpr LONG kCaption = 19;
constexpr LONG kSmallCaption = 15;
constexpr LONG kClientEdge = 2;
constexpr LONG kScrollBar = 17;
constexpr LONG kMenuBar = 19;

// Ends the thread's windowing when the thread ends: its windows disappear and threads
// waiting for an answer from it get 0.
struct CQueueHolder
{
  std::shared_ptr<CThreadQueue> queue;

  ~CQueueHolder()
  {
    if (queue == nullptr)
      return;
    TUserLock lock(UserLock());
    // Set under the lock, together with the answers below, so another thread sees either a live
    // queue or one already emptied.
    queue->alive = false;
    for (auto const& sent : queue->sent)
    {
      sent->done = true;
      sent->result = 0;
      sent->sender->wake.notify_all();
    }
    queue->sent.clear();
    queue->posted.clear();
    queue->timers.clear();
    // One at a time, with nothing allocated: the thread may end because memory ran short.
    for (HWND next = FirstWindowOf(*queue); next != nullptr; next = FirstWindowOf(*queue))
      EraseWindow(next);
  }

  // Searches from the start each time, because erasing a window also erases its children and would
  // spoil an iterator kept across the calls.
  static HWND FirstWindowOf(const CThreadQueue& owner)
  {
    for (auto const& entry : State().windows)
      if (entry.second->queue.get() == &owner)
        return entry.first;
    return nullptr;
  }
};

// Removes the children first, then each trace of the window in the queue, the sibling list, the
// class count and other windows' owner fields, and last the record itself, which the earlier steps
// still read.
void EraseTree(CUserState& state, HWND handle)
{
  auto const found = state.windows.find(handle);
  if (found == state.windows.end())
    return;
  CWindow& window = *found->second;
  // Each child leaves the list as it goes; nothing is copied, so that a thread's end short of
  // memory erases its windows too.
  while (!window.children.empty())
  {
    const HWND child = window.children.back();
    EraseTree(state, child);
    // Normally the child has removed itself from this list. One without a record returns early and
    // stays, so it is dropped here, or the loop would never end.
    if (!window.children.empty() && window.children.back() == child)
      window.children.pop_back();
  }
  ForgetQueuedMessages(window);
  std::vector<HWND>& siblings = Siblings(window);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
  // UnregisterClassA refuses a class while this count is above zero.
  --window.windowClass->windows;
  for (auto& entry : state.windows)
    if (entry.second->owner == handle)
      entry.second->owner = nullptr;
  state.windows.erase(found);
}

} // namespace

std::mutex& UserLock()
{
  // Used until the last thread ends, so never destroyed; and made in place, so that a window
  // class unregistered at exit after memory ran short still has its lock.
  alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
  static std::mutex* const lock = new (storage) std::mutex;
  return *lock;
}

namespace {

// Names fold ASCII letters only, whatever the C locale: the same names match everywhere.
unsigned char Fold(char c)
{
  // Unsigned, so bytes from 0x80 up sort after ASCII instead of turning negative.
  unsigned char const u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

} // namespace

bool CNoCaseLess::operator()(std::string_view a, std::string_view b) const
{
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Fold(x) < Fold(y); });
}

bool NoCaseEqual(std::string_view a, std::string_view b)
{
  // Folding never changes a length, so names of different lengths cannot match. The exact
  // comparison next spares the folding loop when the case agrees too.
  if (a.size() != b.size())
    return false;
  if (a == b)
    return true;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i]))
      return false;
  return true;
}

HANDLE CPropertyList::Get(std::string_view name) const
{
  for (auto const& entry : m_entries)
    if (NoCaseEqual(entry.first, name))
      return entry.second;
  return nullptr;
}

// Storing null keeps the entry, though Get then answers as if the name were missing. The list
// never frees the data, neither here nor in Remove.
void CPropertyList::Set(std::string_view name, HANDLE data)
{
  for (auto& entry : m_entries)
    if (NoCaseEqual(entry.first, name))
    {
      entry.second = data;
      return;
    }
  m_entries.emplace_back(std::string(name), data);
}

HANDLE CPropertyList::Remove(std::string_view name)
{
  auto const at = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](auto const& entry) { return NoCaseEqual(entry.first, name); });
  if (at == m_entries.end())
    return nullptr;
  HANDLE const data = at->second;
  m_entries.erase(at);
  return data;
}

// Text is only borrowed and must outlive the view. An atom is spelled out in the object's own
// buffer, so 0xC000 becomes "#49152"; the view points into that buffer, which is why copying is
// disabled.
CNameView::CNameView(char const* name)
{
  auto const value = reinterpret_cast<ULONG_PTR>(name);
  if (value > 0xFFFF)
  {
    m_view = name;
    return;
  }
  int const length = std::snprintf(m_atom, sizeof(m_atom), "#%u", static_cast<unsigned>(value));
  m_view = std::string_view(m_atom, static_cast<std::size_t>(std::max(length, 0)));
}

std::shared_ptr<CThreadQueue> const& CurrentQueue()
{
  // Each thread's windowing ends with that thread, not with the process.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wexit-time-destructors"
#endif
  thread_local CQueueHolder holder;
#ifdef __clang__
#pragma clang diagnostic pop
#endif
  if (holder.queue == nullptr)
  {
    holder.queue = std::make_shared<CThreadQueue>();
    holder.queue->threadId = GetCurrentThreadId();
  }
  return holder.queue;
}

CUserState& State()
{
  static CUserState* state = new CUserState; // used until the last thread ends
  return *state;
}

// The pointer is good only while the lock stays held; once it is released, another thread or a
// window procedure may erase the record.
CWindow* FindRecord(HWND handle)
{
  auto const& windows = State().windows;
  auto const found = windows.find(handle);
  return found != windows.end() ? found->second.get() : nullptr;
}

// A parent that has no record any more counts as none, so the top-level list is returned.
std::vector<HWND>& Siblings(CWindow const& window)
{
  if (window.parent != nullptr)
  {
    CWindow* const parent = FindRecord(window.parent);
    if (parent != nullptr)
      return parent->children;
  }
  return State().topLevel;
}

bool IsOwnThread(CWindow const& window)
{
  return window.queue == CurrentQueue();
}

// A caption, a menu and a vertical scroll bar together give left 3, top 3 + 19 + 19 = 41, right 3
// + 17 = 20 and bottom 3.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu)
{
  LONG side = 0;
  if ((style & (WS_THICKFRAME | WS_DLGFRAME)) != 0)
    side = kFrame;
  else if ((style & WS_BORDER) != 0)
    side = kBorder;
  if ((exStyle & WS_EX_CLIENTEDGE) != 0)
    side += kClientEdge;
  RECT insets{side, side, side, side};
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a
  // plain border must not gain a caption.
  if ((style & WS_CAPTION) == WS_CAPTION)
    insets.top += (exStyle & WS_EX_TOOLWINDOW) != 0 ? kSmallCaption : kCaption;
  if (menu)
    insets.top += kMenuBar;
  if ((style & WS_VSCROLL) != 0)
    insets.right += kScrollBar;
  if ((style & WS_HSCROLL) != 0)
    insets.bottom += kScrollBar;
  return insets;
}

RECT WindowInsets(CWindow const& window)
{
  return FrameInsets(window.style, window.exStyle, window.hasMenu);
}

// Adds up the insets and positions along the chain of parents. A frameless child at 10, 10 in a
// captioned window at 100, 50 starts at 100 + 3 + 10 = 113 and 50 + 22 + 10 = 82.
POINT ClientOriginOnScreen(CWindow const& window)
{
  RECT const insets = WindowInsets(window);
  POINT origin{window.rect.left + insets.left, window.rect.top + insets.top};
  if (window.parent != nullptr)
  {
    CWindow const* const parent = FindRecord(window.parent);
    if (parent != nullptr)
    {
      POINT const parentOrigin = ClientOriginOnScreen(*parent);
      origin.x += parentOrigin.x;
      origin.y += parentOrigin.y;
    }
  }
  return origin;
}

void EraseWindow(HWND handle)
{
  EraseTree(State(), handle);
}

} // namespace Win32StandIn

// Answers from the same constants FrameInsets uses, so sizes a caller works out from them match
// the real frames. An index not listed gives 0.
int GetSystemMetrics(int index)
{
  using namespace Win32StandIn;
  switch (index)
  {
  case SM_CXSCREEN:
    return Screen().GetSize().cx;
  case SM_CYSCREEN:
    return Screen().GetSize().cy;
  case SM_CXVSCROLL:
  case SM_CYHSCROLL:
    return kScrollBar;
  case SM_CYCAPTION:
    return kCaption;
  case SM_CYSMCAPTION:
    return kSmallCaption;
  case SM_CXBORDER:
  case SM_CYBORDER:
    return kBorder;
  case SM_CXDLGFRAME:
  case SM_CYDLGFRAME:
  case SM_CXFRAME:
  case SM_CYFRAME:
    return kFrame;
  case SM_CXEDGE:
  case SM_CYEDGE:
    return kClientEdge;
  case SM_CYMENU:
    return kMenuBar;
  default:
    return 0;
  }
}
