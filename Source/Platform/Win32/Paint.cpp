/*
 * Gives windows their pixels: a window has a surface to draw into, an update region it still has
 * to draw, and a damage region the screen has not yet taken. Invalidation grows the update region,
 * the message search then reports WM_PAINT, BeginPaint moves the region into a DC's clip, and
 * ReleaseDC turns that clip into damage. To show a top-level window, its tree is flattened into
 * layers from bottom to top; TakeWindowDamage returns their damage and ComposeWindowArea copies
 * their pixels. Paint state belongs under UserLock, the map of window DCs under its own lock.
 */
#include "Platform/Win32/GdiObjects.h"
#include "Platform/Win32/GdiRegion.h"
#include "Platform/Win32/User32Paint.h"
#include "Platform/Win32/WindowState.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

namespace Win32StandIn {

// One surface of what a top-level window shows.
struct CLayer
{
  // A layer owns none of its handles; they belong to the window's paint state.
  HBITMAP surface;
  POINT origin; // in the captured window's client coordinates
  RECT clip;
  CPaintState* state;
  HRGN damage; // what changed in the surface since the screen last took it

  // Compares handles and places, not pixels: new drawing leaves layers equal and shows up as
  // damage instead. The damage handle takes part, so a damage region is emptied in place and not
  // replaced.
  bool operator==(CLayer const& other) const
  {
    return surface == other.surface && origin.x == other.origin.x && origin.y == other.origin.y &&
           clip.left == other.clip.left && clip.top == other.clip.top &&
           clip.right == other.clip.right && clip.bottom == other.clip.bottom && state == other.state &&
           damage == other.damage;
  }
};

// What a child window's frame shows: its borders and scroll bars. Drawn again when it changes.
struct CFrameLook
{
  LONG width = 0;
  LONG height = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  SCROLLINFO bars[2]{};

  bool operator==(CFrameLook const& other) const
  {
    // These are the fields DrawScrollBar reads; a change in another one, such as nTrackPos, would
    // not alter the picture.
    auto const same = [](SCROLLINFO const& a, SCROLLINFO const& b) {
      return a.nMin == b.nMin && a.nMax == b.nMax && a.nPage == b.nPage && a.nPos == b.nPos;
    };
    return width == other.width && height == other.height && style == other.style && exStyle == other.exStyle &&
           same(bars[0], other.bars[0]) && same(bars[1], other.bars[1]);
  }
};

struct CPaintState
{
  HBITMAP surface = nullptr;
  // A surface was asked for at width x height; it stays null when it could not be made (too
  // large), and is asked for again only at another size.
  bool sized = false;
  LONG width = 0;
  LONG height = 0;
  // In client coordinates: what the next BeginPaint hands out as its clip.
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  // Whether update is not empty: the search for a window to paint runs on every message peek and
  // asks this instead of the region. Kept by every write to update (Track).
  bool pending = false;
  // What was drawn into the surface since the screen last took it.
  HRGN damage = CreateRectRgn(0, 0, 0, 0);
  // Taken and reset by BeginPaint, which then sends WM_ERASEBKGND.
  bool erase = false;
  // Visibility at the last Refresh, kept to notice the change from hidden to shown, which
  // invalidates the whole client area.
  bool shown = false;
  COLORREF key = 0;
  BYTE alpha = 255;
  DWORD layeredFlags = 0;
  // Kept for comparison: TakeWindowDamage matches them against a fresh list and reads damage
  // through the fresh one, since a window listed here may be gone.
  std::vector<CLayer> shownLayers; // of a top-level window, as the screen last took its damage
  // The frame of a child window with borders or scroll bars, drawn by the system.
  HBITMAP frame = nullptr;
  HRGN frameDamage = CreateRectRgn(0, 0, 0, 0);
  // False only while damage and frameDamage are both empty: the screen looks at every window
  // of a top-level one for each picture, and skips the regions of windows where nothing was drawn.
  bool damaged = false;
  // What frame was last drawn from, and so also its size.
  CFrameLook frameLook;

  CPaintState() = default;
  // A copy would be a second owner deleting the same bitmaps and regions.
  CPaintState(CPaintState const&) = delete;
  CPaintState& operator=(CPaintState const&) = delete;
  ~CPaintState()
  {
    if (surface != nullptr)
      DeleteObject(surface);
    if (frame != nullptr)
      DeleteObject(frame);
    DeleteObject(update);
    DeleteObject(damage);
    DeleteObject(frameDamage);
  }
};

namespace {

// DCs handed out by GetDC and BeginPaint, with their window.
std::mutex& WindowDCLock()
{
  static std::mutex lock;
  return lock;
}

// A window DC draws only inside its system clip: that is what its release marks as drawn.
struct CWindowDC
{
  HWND window;
  // A copy that belongs to the map entry until ReleaseDC deletes it.
  HRGN clip;
};

// Never destroyed, as the windows' own state: a thread may still release a DC while exit() runs
// the process's exit handlers.
std::map<HDC, CWindowDC>& WindowDCs()
{
  static std::map<HDC, CWindowDC>& dcs = *new std::map<HDC, CWindowDC>;
  return dcs;
}

// Window size less its insets, never below zero: a window 10 wide with insets of 8 on both sides
// gives 0, not -6.
SIZE ClientSize(CWindow const& window)
{
  RECT const insets = WindowInsets(window);
  return SIZE{std::max<LONG>(0, window.rect.right - window.rect.left - insets.left - insets.right),
              std::max<LONG>(0, window.rect.bottom - window.rect.top - insets.top - insets.bottom)};
}

// Climbs the parents: one without WS_VISIBLE hides everything below it. A parent handle that finds
// no record also counts as hidden, because the chain then ends before a top-level window is
// reached.
bool IsVisibleLocked(CWindow const* window)
{
  for (; window != nullptr; window = FindRecord(window->parent))
  {
    if ((window->style & WS_VISIBLE) == 0)
      return false;
    if (window->parent == nullptr)
      return true;
  }
  return false;
}

// Every write to the update region passes its result here.
int Track(CPaintState& state, int kind)
{
  RECT box{};
  // A failed region call does not say what update holds now, so the region itself is asked.
  if (kind == ERROR)
    kind = GetRgnBox(state.update, &box);
  state.pending = kind != NULLREGION && kind != ERROR;
  return kind;
}

// Replaces the update region instead of adding to it, so parts left over from a larger size
// vanish.
void InvalidateAllOf(CPaintState& state)
{
  HRGN const all = CreateRectRgn(0, 0, state.width, state.height);
  Track(state, CombineRgn(state.update, all, nullptr, RGN_COPY));
  DeleteObject(all);
  state.erase = true;
}

// Copies the old surface's top-left pixels into a surface of the new size.
HBITMAP Resized(HBITMAP old, SIZE size)
{
  // An empty client area still gets a surface of 1 by 1, as the bitmap is never asked for with a
  // side of zero.
  HBITMAP const surface = CreateCompatibleBitmap(nullptr, std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1));
  if (old == nullptr)
    return surface;
  HDC const from = CreateCompatibleDC(nullptr);
  HDC const to = CreateCompatibleDC(nullptr);
  HGDIOBJ const fromPrevious = SelectObject(from, old);
  HGDIOBJ const toPrevious = SelectObject(to, surface);
  BitBlt(to, 0, 0, size.cx, size.cy, from, 0, 0, SRCCOPY);
  // Both bitmaps leave their DCs first: old is deleted below, and surface outlives the DC.
  SelectObject(from, fromPrevious);
  SelectObject(to, toPrevious);
  DeleteDC(from);
  DeleteDC(to);
  DeleteObject(old);
  return surface;
}

// The window's paint state brought up to date with its size and visibility (shown: it and all
// its ancestors are visible; known to a walk down the tree without asking the ancestors again).
CPaintState& Refresh(CWindow& window, bool shown)
{
  if (!window.paint)
    window.paint = std::make_shared<CPaintState>();
  CPaintState& state = *window.paint;
  SIZE const size = ClientSize(window);
  if (!state.sized || size.cx != state.width || size.cy != state.height)
  {
    // Set before the attempt, so a surface that came back null is not asked for again at the same
    // size. RecordInvalidation clears it when memory ran out by exception, which brings the next
    // Refresh back into this branch.
    state.sized = true;
    state.surface = Resized(state.surface, size);
    state.width = size.cx;
    state.height = size.cy;
    InvalidateAllOf(state);
  }
  if (shown && !state.shown)
    InvalidateAllOf(state);
  state.shown = shown;
  return state;
}

CPaintState& Refresh(CWindow& window)
{
  return Refresh(window, IsVisibleLocked(&window));
}

// The region is cut to the current client area, as a DC's clip may date from before the window
// shrank. Damage builds up here until ClearDamage empties it.
void AddDamage(CPaintState& state, HRGN region)
{
  HRGN const client = CreateRectRgn(0, 0, state.width, state.height);
  CombineRgn(client, client, region, RGN_AND);
  CombineRgn(state.damage, state.damage, client, RGN_OR);
  state.damaged = true;
  DeleteObject(client);
}

void AddToUpdate(CWindow& window, HRGN region, bool erase)
{
  // Refresh comes first: it may resize the state and invalidate all of it, and the cut below needs
  // the current size.
  CPaintState& state = Refresh(window);
  HRGN const client = CreateRectRgn(0, 0, state.width, state.height);
  CombineRgn(client, client, region, RGN_AND);
  // The queue is woken whenever something is left to paint, even if this region added nothing new.
  // A region wholly outside the client area of a window with nothing pending wakes nobody.
  if (Track(state, CombineRgn(state.update, state.update, client, RGN_OR)) != NULLREGION)
  {
    state.erase = state.erase || erase;
    window.queue->Notify();
  }
  DeleteObject(client);
}

// The caller deletes the result. A null rect stands for the client area at the size held in state,
// so Refresh has to come before.
HRGN RegionOf(CPaintState const& state, RECT const* rect)
{
  return rect != nullptr ? CreateRectRgnIndirect(rect) : CreateRectRgn(0, 0, state.width, state.height);
}

HDC MakeWindowDC(HWND handle, HBITMAP surface, HRGN systemClip)
{
  HDC const dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, surface);
  SetSystemClip(dc, systemClip);
  // The map entry gets its own copy because the callers delete the region they passed in.
  HRGN const clip = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(clip, systemClip, nullptr, RGN_COPY);
  std::lock_guard<std::mutex> guard(WindowDCLock());
  WindowDCs()[dc] = CWindowDC{handle, clip};
  return dc;
}


// Rectangles that do not meet give an empty one, not an inverted one: 0 to 10 and 20 to 30 first
// give left 20 and right 10, and right is then raised to 20.
RECT Intersect(RECT const& a, RECT const& b)
{
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left)
    r.right = r.left;
  if (r.bottom < r.top)
    r.bottom = r.top;
  return r;
}

// Empty and inverted rectangles are dropped here, so callers can pass lines and boxes without
// checking that they fit.
void FillPart(HDC dc, RECT const& rect, int colorIndex)
{
  if (rect.right > rect.left && rect.bottom > rect.top)
    FillRect(dc, &rect, GetSysColorBrush(colorIndex));
}

// Lines of one pixel: light on the top and left, dark on the bottom and right (or the reverse).
void DrawEdge3D(HDC dc, RECT const& r, int topLeft, int bottomRight)
{
  // The order decides the shared corners: the bottomRight lines come last and so own the top right
  // and bottom left pixels.
  FillPart(dc, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
  FillPart(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
  FillPart(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  FillPart(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// A small filled triangle pointing in the given direction (0 up, 1 down, 2 left, 3 right).
void DrawScrollArrow(HDC dc, RECT const& box, int direction, int colorIndex)
{
  // A box of 16 by 16 gives 4 lines. Up and left use half widths 0, 1, 2, 3, so lines of 1, 3, 5
  // and 7 pixels; down and right run through them the other way.
  int const size = std::max<int>(2, std::min(box.right - box.left, box.bottom - box.top) / 4);
  int const cx = (box.left + box.right) / 2;
  int const cy = (box.top + box.bottom) / 2;
  for (int i = 0; i < size; ++i)
  {
    int const half = direction == 0 || direction == 2 ? i : size - 1 - i;
    RECT line{};
    if (direction <= 1)
      line = RECT{cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1};
    else
      line = RECT{cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1};
    FillPart(dc, line, colorIndex);
  }
}

void DrawScrollBar(HDC dc, RECT const& area, SCROLLINFO const& info, bool vertical)
{
  FillPart(dc, area, COLOR_SCROLLBAR);
  // Widened before subtracting, since nMax - nMin + 1 can exceed an int.
  long long const range = static_cast<long long>(info.nMax) - info.nMin + 1;
  // When the page covers the range there is nothing to scroll: the arrows turn grey and no thumb
  // is drawn.
  bool const active = info.nPage > 0 && range > static_cast<long long>(info.nPage);
  int const arrowColor = active ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
  LONG const thickness = vertical ? area.right - area.left : area.bottom - area.top;
  LONG const length = vertical ? area.bottom - area.top : area.right - area.left;
  // In a bar too short for two square buttons they share the length: 20 long and 16 thick gives 10
  // each and no track.
  LONG const button = std::min<LONG>(thickness, length / 2);
  RECT const first = vertical ? RECT{area.left, area.top, area.right, area.top + button}
                              : RECT{area.left, area.top, area.left + button, area.bottom};
  RECT const last = vertical ? RECT{area.left, area.bottom - button, area.right, area.bottom}
                             : RECT{area.right - button, area.top, area.right, area.bottom};
  for (RECT const& box : {first, last})
  {
    FillPart(dc, box, COLOR_BTNFACE);
    DrawEdge3D(dc, box, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
  }
  DrawScrollArrow(dc, first, vertical ? 0 : 2, arrowColor);
  DrawScrollArrow(dc, last, vertical ? 1 : 3, arrowColor);
  LONG const track = length - 2 * button;
  // The thumb is at least 8 pixels long, so a track of 8 or less would leave it no room to move.
  if (!active || track <= 8)
    return;
  // With a track of 100, nMin 0, nMax 99 and nPage 25, range is 100, the thumb 25 and travel 75.
  // An nPos of 30 puts it at 75 * 30 / 75 = 30, and an nPos of 75 makes it end exactly where the
  // track ends.
  LONG const thumb = std::max<LONG>(8, static_cast<LONG>(track * static_cast<long long>(info.nPage) / range));
  long long const travel = range - info.nPage;
  LONG const offset =
      travel > 0 ? static_cast<LONG>((track - thumb) * (static_cast<long long>(info.nPos) - info.nMin) / travel) : 0;
  RECT const box = vertical ? RECT{area.left, area.top + button + offset, area.right, area.top + button + offset + thumb}
                            : RECT{area.left + button + offset, area.top, area.left + button + offset + thumb, area.bottom};
  FillPart(dc, box, COLOR_BTNFACE);
  DrawEdge3D(dc, box, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
}

// The background fill also spans the client area; the window's own surface is the next layer up
// and covers that part.
void DrawFrame(HDC dc, CFrameLook const& look)
{
  RECT const all{0, 0, look.width, look.height};
  FillPart(dc, all, COLOR_BTNFACE);
  // The borders without the bars, because a bar lies between the client area and this edge. With
  // borders of 2 and a bar of 17 in a window 200 wide, the client area ends at 181 and the bar
  // runs from 181 to 198.
  RECT const outer = FrameInsets(look.style & ~(WS_VSCROLL | WS_HSCROLL), look.exStyle, false);
  RECT inner = all;
  // Tested before WS_BORDER: WS_CAPTION contains both WS_BORDER and WS_DLGFRAME, and such a window
  // takes this wider edge.
  if ((look.style & (WS_THICKFRAME | WS_DLGFRAME)) != 0)
  {
    DrawEdge3D(dc, inner, COLOR_BTNHIGHLIGHT, COLOR_WINDOWFRAME);
    inner = RECT{inner.left + 3, inner.top + 3, inner.right - 3, inner.bottom - 3};
  }
  else if ((look.style & WS_BORDER) != 0)
  {
    DrawEdge3D(dc, inner, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    inner = RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
  }
  if ((look.exStyle & WS_EX_CLIENTEDGE) != 0)
  {
    // Sunken: the outer line dark above and light below, the inner one darker still.
    DrawEdge3D(dc, inner, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    DrawEdge3D(dc, RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1}, COLOR_GRAYTEXT,
               COLOR_BTNFACE);
  }
  RECT const insets = FrameInsets(look.style, look.exStyle, false);
  RECT const client{insets.left, insets.top, look.width - insets.right, look.height - insets.bottom};
  bool const vertical = (look.style & WS_VSCROLL) != 0;
  bool const horizontal = (look.style & WS_HSCROLL) != 0;
  // Both bars stop at the client area's edge, so the corner between them keeps the background.
  if (vertical)
    DrawScrollBar(dc, RECT{client.right, client.top, look.width - outer.right, client.bottom}, look.bars[SB_VERT], true);
  if (horizontal)
    DrawScrollBar(dc, RECT{client.left, client.bottom, client.right, look.height - outer.bottom}, look.bars[SB_HORZ],
                  false);
}

// The frame layer of a child window with borders or scroll bars, drawn again when it changed.
HBITMAP RefreshFrame(CWindow& window, CPaintState& state)
{
  RECT const insets = WindowInsets(window);
  if (window.parent == nullptr || (insets.left == 0 && insets.top == 0 && insets.right == 0 && insets.bottom == 0))
    return nullptr;
  CFrameLook look;
  look.width = std::max<LONG>(1, window.rect.right - window.rect.left);
  look.height = std::max<LONG>(1, window.rect.bottom - window.rect.top);
  look.style = window.style;
  look.exStyle = window.exStyle;
  look.bars[SB_HORZ] = ScrollBarLocked(window, SB_HORZ);
  look.bars[SB_VERT] = ScrollBarLocked(window, SB_VERT);
  // This runs whenever layers are collected, so an unchanged frame returns here without drawing or
  // damage.
  if (state.frame != nullptr && look == state.frameLook)
    return state.frame;
  // At the same size the bitmap is drawn over in place, which keeps its handle and so keeps the
  // layer equal to the one last shown. A new handle makes TakeWindowDamage return the whole
  // window.
  if (state.frame == nullptr || look.width != state.frameLook.width || look.height != state.frameLook.height)
  {
    if (state.frame != nullptr)
      DeleteObject(state.frame);
    state.frame = CreateCompatibleBitmap(nullptr, look.width, look.height);
  }
  state.frameLook = look;
  HDC const dc = CreateCompatibleDC(nullptr);
  HGDIOBJ const previous = SelectObject(dc, state.frame);
  DrawFrame(dc, look);
  SelectObject(dc, previous);
  DeleteDC(dc);
  HRGN const all = CreateRectRgn(0, 0, look.width, look.height);
  // Copied into the existing region, whose handle the layers carry.
  CombineRgn(state.frameDamage, all, nullptr, RGN_COPY);
  state.damaged = true;
  DeleteObject(all);
  return state.frame;
}

// Appends layers from bottom to top: the frame, the client area, then the children from the back
// of their list, so that the first child ends up on top. ComposeWindowArea depends on this order.
void CollectLayers(CWindow& window, POINT rootOrigin, RECT clip, std::vector<CLayer>& layers)
{
  CPaintState& state = Refresh(window);
  POINT const origin = ClientOriginOnScreen(window);
  // Screen position turned into one relative to the top-level client area: with the root at 100,
  // 50 and this window at 130, 90, the layer lies at 30, 40.
  POINT const at{origin.x - rootOrigin.x, origin.y - rootOrigin.y};
  // Has to run before frameLook is read below, as it brings that up to date.
  if (HBITMAP const frame = RefreshFrame(window, state))
  {
    RECT const insets = WindowInsets(window);
    POINT const corner{at.x - insets.left, at.y - insets.top};
    RECT const frameClip = Intersect(clip, RECT{corner.x, corner.y, corner.x + state.frameLook.width,
                                                corner.y + state.frameLook.height});
    layers.push_back(CLayer{frame, corner, frameClip, &state, state.frameDamage});
  }
  // Narrowed for the window's own surface and its descendants. The frame used the wider clip, as
  // it reaches outside the client area.
  clip = Intersect(clip, RECT{at.x, at.y, at.x + state.width, at.y + state.height});
  layers.push_back(CLayer{state.surface, at, clip, &state, state.damage});
  for (auto child = window.children.rbegin(); child != window.children.rend(); ++child)
  {
    CWindow* const record = FindRecord(*child);
    // A hidden child drops out together with its descendants.
    if (record != nullptr && (record->style & WS_VISIBLE) != 0)
      CollectLayers(*record, rootOrigin, clip, layers);
  }
}

// The first window of the queue, parents before children, that needs a WM_PAINT.
// parentShown is null for the top-level windows.
HWND FindWindowToPaint(std::vector<HWND> const& windows, bool const* parentShown, CThreadQueue const& queue,
                       HWND filterWindow, UINT filterMin, UINT filterMax)
{
  for (HWND handle : windows)
  {
    CWindow* const window = FindRecord(handle);
    if (window == nullptr || window->state != EWindowState::alive || (window->style & WS_VISIBLE) == 0)
      continue;
    bool const shown = parentShown != nullptr ? *parentShown : IsVisibleLocked(window);
    // A window of another queue or outside the filter is not reported, yet its children are
    // searched, as they may belong to this queue.
    if (window->queue.get() == &queue && PassesFilter(handle, WM_PAINT, filterWindow, filterMin, filterMax))
    {
      // Refresh can itself make the window pending, after a resize or when it has just become
      // visible, so pending is read from its result.
      if (Refresh(*window, shown).pending)
        return handle;
    }
    HWND const found = FindWindowToPaint(window->children, &shown, queue, filterWindow, filterMin, filterMax);
    if (found != nullptr)
      return found;
  }
  return nullptr;
}

} // namespace

// The update region is the request, and reporting it changes nothing. A handler that neither calls
// BeginPaint nor validates therefore gets WM_PAINT again at the next search. No lock is taken here
// although the window tree is walked, so the caller has to hold UserLock.
bool TakePaintMessage(CThreadQueue& queue, HWND filterWindow, UINT filterMin, UINT filterMax, MSG* message)
{
  HWND const handle = FindWindowToPaint(State().topLevel, nullptr, queue, filterWindow, filterMin, filterMax);
  if (handle == nullptr)
    return false;
  *message = MSG{handle, WM_PAINT, 0, 0, TickCount(), {}};
  return true;
}

namespace {

// The layers of a top-level window (null when it is not one).
CWindow* CollectTopLayers(HWND handle, std::vector<CLayer>& layers, SIZE& size)
{
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return nullptr;
  size = ClientSize(*window);
  // Measured from its own origin, the window's client area starts at 0, 0, and this first clip
  // keeps its descendants inside it.
  CollectLayers(*window, ClientOriginOnScreen(*window), RECT{0, 0, size.cx, size.cy}, layers);
  return window;
}

void ClearDamage(CWindow& window)
{
  if (window.paint && window.paint->damaged)
  {
    // A region minus itself is empty, while its handle stays the same for the comparison of
    // layers.
    CombineRgn(window.paint->damage, window.paint->damage, window.paint->damage, RGN_DIFF);
    CombineRgn(window.paint->frameDamage, window.paint->frameDamage, window.paint->frameDamage, RGN_DIFF);
    window.paint->damaged = false;
  }
  // Hidden children are cleared as well. Nothing is lost by it: showing one later changes the
  // layers, which returns the whole window.
  for (HWND child : window.children)
    if (CWindow* const record = FindRecord(child))
      ClearDamage(*record);
}

void AppendRects(HRGN region, std::vector<RECT>& rects)
{
  // The first call asks for the size in bytes, the second fills the buffer; the rectangles follow
  // the header.
  DWORD const size = GetRegionData(region, 0, nullptr);
  if (size == 0)
    return;
  std::vector<unsigned char> buffer(size);
  auto* const data = reinterpret_cast<RGNDATA*>(buffer.data());
  if (GetRegionData(region, size, data) == 0)
    return;
  auto const* const first = reinterpret_cast<RECT const*>(buffer.data() + sizeof(RGNDATAHEADER));
  rects.insert(rects.end(), first, first + data->rdh.nCount);
}

} // namespace

// window.rect is in the parent's client coordinates, so it serves as the parent's region
// unchanged. To be called while the window still counts as visible: once WS_VISIBLE is gone, this
// returns without invalidating.
void InvalidateUncovered(CWindow const& window)
{
  CWindow* const parent = FindRecord(window.parent);
  if (parent == nullptr || !IsVisibleLocked(&window))
    return;
  HRGN const area = CreateRectRgnIndirect(&window.rect);
  AddToUpdate(*parent, area, true);
  DeleteObject(area);
}

// Returns rectangles in the window's client coordinates, and what they cover counts as taken by
// the screen from then on. An empty result means nothing to copy.
std::vector<RECT> TakeWindowDamage(HWND handle)
{
  std::vector<RECT> rects;
  TUserLock lock(UserLock());
  std::vector<CLayer> layers;
  SIZE size{};
  CWindow* const window = CollectTopLayers(handle, layers, size);
  // Returns before ClearDamage, so what was drawn stays marked.
  if (window == nullptr || size.cx <= 0 || size.cy <= 0)
    return rects;
  // paint exists by now, because CollectLayers refreshed this window.
  std::vector<CLayer>& shown = window->paint->shownLayers;
  if (layers != shown)
  {
    // A window moved, came, went or changed its surface: everything may look different.
    shown = std::move(layers);
    rects.push_back(RECT{0, 0, size.cx, size.cy});
  }
  else
  {
    HRGN const all = CreateRectRgn(0, 0, 0, 0);
    HRGN const part = CreateRectRgn(0, 0, 0, 0);
    for (CLayer const& layer : layers)
    {
      if (!layer.state->damaged)
        continue;
      // A copy, as the move and the cut must not touch the window's own region. Damage from 0, 0
      // to 50, 20 in a child at 30, 40 becomes 30, 40 to 80, 60 before it is cut to the layer's
      // clip.
      CombineRgn(part, layer.damage, nullptr, RGN_COPY);
      OffsetRgn(part, layer.origin.x, layer.origin.y);
      HRGN const clip = CreateRectRgnIndirect(&layer.clip);
      CombineRgn(part, part, clip, RGN_AND);
      DeleteObject(clip);
      CombineRgn(all, all, part, RGN_OR);
    }
    AppendRects(all, rects);
    DeleteObject(part);
    DeleteObject(all);
  }
  // Still under the lock held while collecting, so damage added by another thread cannot slip in
  // between and be wiped unseen.
  ClearDamage(*window);
  return rects;
}

// Marks part of a surface as changed without a window DC being released. The rect is in client
// coordinates, and null means the whole client area.
void MarkWindowDamaged(HWND handle, RECT const* rect)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return;
  CPaintState& state = Refresh(*window);
  HRGN const area = RegionOf(state, rect);
  AddDamage(state, area);
  DeleteObject(area);
}

// target points at the pixel for area's top left corner, and stride counts pixels, not bytes.
// Later layers overwrite earlier ones; pixels that no layer reaches keep what target held.
bool ComposeWindowArea(HWND handle, RECT const& area, uint32_t* target, std::size_t stride)
{
  std::vector<CLayer> layers;
  {
    // UserLock is let go once the layers are listed, so copying pixels does not keep it. A surface
    // whose handle then finds no bitmap is skipped below.
    TUserLock lock(UserLock());
    SIZE size{};
    if (CollectTopLayers(handle, layers, size) == nullptr)
      return false;
  }
  std::lock_guard<CGdiLock> guard(GdiLock());
  for (std::size_t i = 0; i < layers.size(); ++i)
  {
    CLayer const& layer = layers[i];
    RECT const part = Intersect(layer.clip, area);
    if (part.right <= part.left || part.bottom <= part.top)
      continue;
    // A child above that covers the whole part hides it.
    bool const hidden = std::any_of(layers.begin() + std::ptrdiff_t(i) + 1, layers.end(), [&](CLayer const& above) {
      return above.clip.left <= part.left && above.clip.top <= part.top && above.clip.right >= part.right &&
             above.clip.bottom >= part.bottom;
    });
    CBitmapObject* const bitmap = FindHeldAs<CBitmapObject>(layer.surface, OBJ_BITMAP);
    if (hidden || bitmap == nullptr || bitmap->bitsPixel != 32)
      continue;
    std::size_t const bytes = std::size_t(part.right - part.left) * sizeof(uint32_t);
    // With area starting at 10, 20, a layer at 5, 5 and a part from 12, 21, the first row goes to
    // target + stride + 2 and comes from row 16, column 7 of the bitmap.
    for (LONG y = part.top; y < part.bottom; ++y)
      std::memcpy(target + std::size_t(y - area.top) * stride + std::size_t(part.left - area.left),
                  reinterpret_cast<uint32_t const*>(bitmap->Row(y - layer.origin.y)) + (part.left - layer.origin.x),
                  bytes);
  }
  return true;
}

// An image without pixels means failure, which is what SaveWindowPng tests for. Width and height
// are set last, once composing has worked.
CWindowImage CaptureWindow(HWND handle)
{
  CWindowImage image;
  RECT client{};
  if (!GetClientRect(handle, &client) || client.right <= 0 || client.bottom <= 0)
    return image;
  // Filled with zeros because composing may leave pixels untouched.
  image.pixels.assign(std::size_t(client.right) * std::size_t(client.bottom), 0);
  if (!ComposeWindowArea(handle, client, image.pixels.data(), std::size_t(client.right)))
  {
    image.pixels.clear();
    return image;
  }
  // A window shows no alpha.
  for (uint32_t& pixel : image.pixels)
    pixel &= 0xFFFFFFu;
  image.width = client.right;
  image.height = client.bottom;
  return image;
}

bool SaveWindowPng(HWND window, std::string const& path)
{
  CWindowImage const image = CaptureWindow(window);
  if (image.pixels.empty())
    return false;
  // Three bytes a pixel, red first: 0x112233 becomes 0x11, 0x22, 0x33.
  std::vector<png_byte> rgb(image.pixels.size() * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
  {
    rgb[3 * i] = png_byte(image.pixels[i] >> 16);
    rgb[3 * i + 1] = png_byte(image.pixels[i] >> 8);
    rgb[3 * i + 2] = png_byte(image.pixels[i]);
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  // Encoded in memory first: libpng's own file writer removes the file when a write fails, and
  // the path may name a device or a FIFO that is not the writer's to remove.
  png_alloc_size_t size = 0;
  // Without a buffer this call reports the size needed; the next one encodes into it.
  if (png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr) == 0)
    return false;
  std::vector<unsigned char> bytes(size);
  if (png_image_write_to_memory(&png, bytes.data(), &size, 0, rgb.data(), 0, nullptr) == 0)
    return false;
  // Opened after encoding has worked, so a failed capture leaves an existing file as it was.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  // Kept aside, so that fclose also runs after a short write.
  const bool written = std::fwrite(bytes.data(), 1, size, file) == size;
  // The reason of a failed close stays in errno for the caller.
  return std::fclose(file) == 0 && written;
}

} // namespace Win32StandIn

using namespace Win32StandIn;

namespace Win32StandIn {
namespace {

// Windows records an invalidation without failing, and code that takes its widgets down
// invalidates as it goes: one the stand-in lacks the memory for (a surface of the new size, a
// region) repaints the whole window at the next refresh instead.
template <class TRecord>
BOOL RecordInvalidation(CWindow& window, TRecord record)
{
  try
  {
    record();
    return TRUE;
  }
  catch (std::bad_alloc const&)
  {
    // This sends the next Refresh through its resize branch, which makes a surface and invalidates
    // everything. Without paint there is nothing to reset, as a new state starts out with sized
    // false.
    if (window.paint)
      window.paint->sized = false;
    return FALSE;
  }
}

} // namespace
} // namespace Win32StandIn

BOOL InvalidateRgn(HWND handle, HRGN region, BOOL erase)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  return RecordInvalidation(*window, [&] {
    // The caller keeps its region, so a copy is used. The null case goes through Refresh to learn
    // the current size first.
    HRGN const area = region != nullptr ? CreateRectRgn(0, 0, 0, 0) : RegionOf(Refresh(*window), nullptr);
    if (region != nullptr)
      CombineRgn(area, region, nullptr, RGN_COPY);
    AddToUpdate(*window, area, erase != FALSE);
    DeleteObject(area);
  });
}

// A null rect invalidates the whole client area. The erase wish adds up: a later call with FALSE
// does not take back an earlier TRUE.
BOOL InvalidateRect(HWND handle, RECT const* rect, BOOL erase)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  return RecordInvalidation(*window, [&] {
    HRGN const area = RegionOf(Refresh(*window), rect);
    AddToUpdate(*window, area, erase != FALSE);
    DeleteObject(area);
  });
}

BOOL ValidateRect(HWND handle, RECT const* rect)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  CPaintState& state = Refresh(*window);
  HRGN const area = RegionOf(state, rect);
  // A waiting erase is dropped once nothing is left to paint; a remaining part keeps it.
  if (Track(state, CombineRgn(state.update, state.update, area, RGN_DIFF)) == NULLREGION)
    state.erase = false;
  DeleteObject(area);
  return TRUE;
}

// Copies the region out and leaves the window's own as it is, so asking validates nothing.
int GetUpdateRgn(HWND handle, HRGN region, BOOL)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return ERROR;
  return CombineRgn(region, Refresh(*window).update, nullptr, RGN_COPY);
}

BOOL GetUpdateRect(HWND handle, RECT* rect, BOOL)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  RECT box{};
  int const kind = GetRgnBox(Refresh(*window).update, &box);
  if (rect != nullptr)
    *rect = box;
  return kind != NULLREGION && kind != ERROR ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND handle)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  RECT box{};
  // Sent straight to the window instead of being left to the message search. A hidden window or an
  // empty region gets no message, and the call still returns TRUE.
  if (IsVisibleLocked(window) && GetRgnBox(Refresh(*window).update, &box) != NULLREGION)
    SendLocked(lock, handle, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
  if (paint == nullptr)
    return nullptr;
  *paint = PAINTSTRUCT{};
  HRGN const clip = CreateRectRgn(0, 0, 0, 0);
  HBITMAP surface = nullptr;
  bool erase = false;
  {
    TUserLock lock(UserLock());
    CWindow* const window = FindRecord(handle);
    if (window == nullptr)
    {
      DeleteObject(clip);
      return nullptr;
    }
    CPaintState& state = Refresh(*window);
    // Region and erase flag are taken and reset under one lock, before any drawing, so an
    // invalidation made while painting survives and leads to another WM_PAINT.
    CombineRgn(clip, state.update, nullptr, RGN_COPY);
    Track(state, CombineRgn(state.update, state.update, state.update, RGN_DIFF));
    erase = state.erase;
    state.erase = false;
    surface = state.surface;
  }
  GetRgnBox(clip, &paint->rcPaint);
  HDC const dc = MakeWindowDC(handle, surface, clip);
  DeleteObject(clip);
  paint->hdc = dc;
  // Sent with the lock released and the DC ready, because the handler draws into it and may call
  // back into these functions. An answer of 0 means it did not erase, and fErase passes that on to
  // the painter.
  if (erase)
    paint->fErase = SendMessageA(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

// ReleaseDC marks the clip that BeginPaint took as damage, which is how the painting reaches the
// screen.
BOOL EndPaint(HWND handle, PAINTSTRUCT const* paint)
{
  if (paint != nullptr)
    ReleaseDC(handle, paint->hdc);
  return TRUE;
}

HDC GetDC(HWND handle)
{
  if (handle == nullptr)
  {
    // Shared and never deleted, so deleting the DC leaves nothing behind.
    static HBITMAP const screen = CreateCompatibleBitmap(nullptr, 1, 1);
    HDC const dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, screen);
    return dc;
  }
  HBITMAP surface = nullptr;
  HRGN clip = nullptr;
  {
    TUserLock lock(UserLock());
    CWindow* const window = FindRecord(handle);
    if (window == nullptr)
      return nullptr;
    CPaintState& state = Refresh(*window);
    surface = state.surface;
    // The clip is the whole client area whatever is invalid, and ReleaseDC later marks all of it
    // as damaged, however little was drawn.
    clip = CreateRectRgn(0, 0, state.width, state.height);
  }
  HDC const dc = MakeWindowDC(handle, surface, clip);
  DeleteObject(clip);
  return dc;
}

// Null for a memory DC, for the one GetDC(nullptr) gives and for a DC already released, as none of
// them is in the map.
HWND WindowFromDC(HDC dc)
{
  std::lock_guard<std::mutex> guard(WindowDCLock());
  auto const found = WindowDCs().find(dc);
  return found != WindowDCs().end() ? found->second.window : nullptr;
}

// The window is the one recorded with the DC; the argument is ignored. A DC that is not in the map
// returns 0 and is left alone.
int ReleaseDC(HWND, HDC dc)
{
  CWindowDC released{};
  {
    std::lock_guard<std::mutex> guard(WindowDCLock());
    auto const found = WindowDCs().find(dc);
    if (found == WindowDCs().end())
      return 0;
    released = found->second;
    // Out of the map before DeleteDC frees the handle: another thread could be given the same
    // value at once, and its new entry would be the one erased.
    WindowDCs().erase(found);
  }
  DeleteDC(dc);
  {
    TUserLock lock(UserLock());
    // The window may have gone while the DC was out. Its damage is then dropped, but the clip is
    // still deleted below.
    if (CWindow* const window = FindRecord(released.window))
      AddDamage(Refresh(*window), released.clip);
  }
  DeleteObject(released.clip);
  return 1;
}

// Scrolling an area 100 high by a dy of -10 moves rows 10 to 99 up to rows 0 to 89 and invalidates
// rows 90 to 99. The whole area counts as damage, since its pixels changed place.
BOOL ScrollWindow(HWND handle, int dx, int dy, RECT const* rect, RECT const* clipRect)
{
  RECT area{};
  std::vector<HWND> children;
  {
    TUserLock lock(UserLock());
    CWindow* const window = FindRecord(handle);
    if (window == nullptr)
      return FALSE;
    CPaintState& state = Refresh(*window);
    area = rect != nullptr ? Intersect(*rect, RECT{0, 0, state.width, state.height})
                           : RECT{0, 0, state.width, state.height};
    if (clipRect != nullptr)
      area = Intersect(area, *clipRect);
    HDC const dc = CreateCompatibleDC(nullptr);
    HGDIOBJ const previous = SelectObject(dc, state.surface);
    // Keeps the copy inside area, so that pixels beside it stay as they are.
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    BitBlt(dc, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top, dc, area.left, area.top,
           SRCCOPY);
    SelectObject(dc, previous);
    DeleteDC(dc);
    HRGN const scrolled = CreateRectRgnIndirect(&area);
    AddDamage(state, scrolled);
    DeleteObject(scrolled);
    // What was already invalid moves with the pixels; what the move uncovered is invalid.
    HRGN const inside = CreateRectRgnIndirect(&area);
    HRGN const moved = CreateRectRgnIndirect(&area);
    // Moved before the uncovered strip is added, which would otherwise be shifted along with it.
    Track(state, OffsetRgn(state.update, dx, dy));
    OffsetRgn(moved, dx, dy);
    HRGN const uncovered = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(uncovered, inside, moved, RGN_DIFF);
    AddToUpdate(*window, uncovered, true);
    DeleteObject(uncovered);
    DeleteObject(moved);
    DeleteObject(inside);
    // Children move along when no rect was given. Their list is copied because the moves below run
    // without the lock and may change it.
    if (rect == nullptr)
      children = window->children;
  }
  for (HWND child : children)
  {
    RECT frame{};
    POINT corner{};
    if (!GetWindowRect(child, &frame))
      continue;
    corner = POINT{frame.left, frame.top};
    // SetWindowPos takes a child's position in its parent's client coordinates, while
    // GetWindowRect gives screen coordinates. SWP_NOSIZE makes the two zeros for the size
    // meaningless.
    ScreenToClient(handle, &corner);
    SetWindowPos(child, nullptr, corner.x + dx, corner.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND handle, COLORREF key, BYTE alpha, DWORD flags)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr || (window->exStyle & WS_EX_LAYERED) == 0)
    return FALSE;
  CPaintState& state = Refresh(*window);
  state.key = key;
  state.alpha = alpha;
  state.layeredFlags = flags;
  return TRUE;
}

// Fails like the setter on a window without WS_EX_LAYERED. A null pointer skips a value the caller
// does not want.
BOOL GetLayeredWindowAttributes(HWND handle, COLORREF* key, BYTE* alpha, DWORD* flags)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr || (window->exStyle & WS_EX_LAYERED) == 0)
    return FALSE;
  CPaintState const& state = Refresh(*window);
  if (key != nullptr)
    *key = state.key;
  if (alpha != nullptr)
    *alpha = state.alpha;
  if (flags != nullptr)
    *flags = state.layeredFlags;
  return TRUE;
}

namespace {

// Indexed by the COLOR_ constants, so an entry's place is its meaning, and inserting or reordering
// entries would change other colours. COLORREF keeps red in its lowest byte.
COLORREF const kSystemColors[] = {
    0x00C8C8C8, 0x00000000, 0x00D1B499, 0x00DBCDBF, 0x00F0F0F0, 0x00FFFFFF, 0x00646464, 0x00000000, 0x00000000,
    0x00000000, 0x00B4B4B4, 0x00FCF7F4, 0x00ABABAB, 0x00D77800, 0x00FFFFFF, 0x00F0F0F0, 0x00A0A0A0, 0x006D6D6D,
    0x00000000, 0x00000000, 0x00FFFFFF, 0x00696969, 0x00E3E3E3, 0x00000000, 0x00E1FFFF,
};
constexpr int kSystemColorCount = int(sizeof(kSystemColors) / sizeof(kSystemColors[0]));

} // namespace

// An index out of range gives 0, which is also black; GetSysColorBrush tells the two apart by
// returning null.
DWORD GetSysColor(int index)
{
  return index >= 0 && index < kSystemColorCount ? kSystemColors[index] : 0;
}

// A brush is made on first use and shared by later callers, so they must not delete it. The lock
// keeps two threads from making the same one twice.
HBRUSH GetSysColorBrush(int index)
{
  if (index < 0 || index >= kSystemColorCount)
    return nullptr;
  static std::mutex lock;
  static HBRUSH brushes[kSystemColorCount] = {};
  std::lock_guard<std::mutex> guard(lock);
  // Someone may have deleted one against the rules: make it again.
  if (brushes[index] == nullptr || GetObjectType(brushes[index]) != OBJ_BRUSH)
    brushes[index] = CreateSolidBrush(kSystemColors[index]);
  return brushes[index];
}
