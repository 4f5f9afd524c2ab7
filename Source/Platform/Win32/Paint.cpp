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

namespace Win32StandIn {

// One surface of what a top-level window shows.
struct CLayer
{
  HBITMAP surface;
  POINT origin; // in the captured window's client coordinates
  RECT clip;
  CPaintState* state;

  bool operator==(CLayer const& other) const
  {
    return surface == other.surface && origin.x == other.origin.x && origin.y == other.origin.y &&
           clip.left == other.clip.left && clip.top == other.clip.top &&
           clip.right == other.clip.right && clip.bottom == other.clip.bottom && state == other.state;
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
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  // What was drawn into the surface since the screen last took it.
  HRGN damage = CreateRectRgn(0, 0, 0, 0);
  bool erase = false;
  bool shown = false;
  COLORREF key = 0;
  BYTE alpha = 255;
  DWORD layeredFlags = 0;
  std::vector<CLayer> shownLayers; // of a top-level window, as the screen last took its damage

  CPaintState() = default;
  CPaintState(CPaintState const&) = delete;
  CPaintState& operator=(CPaintState const&) = delete;
  ~CPaintState()
  {
    if (surface != nullptr)
      DeleteObject(surface);
    DeleteObject(update);
    DeleteObject(damage);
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
  HRGN clip;
};

std::map<HDC, CWindowDC>& WindowDCs()
{
  static std::map<HDC, CWindowDC> dcs;
  return dcs;
}

SIZE ClientSize(CWindow const& window)
{
  RECT const insets = WindowInsets(window);
  return SIZE{std::max<LONG>(0, window.rect.right - window.rect.left - insets.left - insets.right),
              std::max<LONG>(0, window.rect.bottom - window.rect.top - insets.top - insets.bottom)};
}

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

void InvalidateAllOf(CPaintState& state)
{
  HRGN const all = CreateRectRgn(0, 0, state.width, state.height);
  CombineRgn(state.update, all, nullptr, RGN_COPY);
  DeleteObject(all);
  state.erase = true;
}

// Copies the old surface's top-left pixels into a surface of the new size.
HBITMAP Resized(HBITMAP old, SIZE size)
{
  HBITMAP const surface = CreateCompatibleBitmap(nullptr, std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1));
  if (old == nullptr)
    return surface;
  HDC const from = CreateCompatibleDC(nullptr);
  HDC const to = CreateCompatibleDC(nullptr);
  HGDIOBJ const fromPrevious = SelectObject(from, old);
  HGDIOBJ const toPrevious = SelectObject(to, surface);
  BitBlt(to, 0, 0, size.cx, size.cy, from, 0, 0, SRCCOPY);
  SelectObject(from, fromPrevious);
  SelectObject(to, toPrevious);
  DeleteDC(from);
  DeleteDC(to);
  DeleteObject(old);
  return surface;
}

// The window's paint state brought up to date with its size and visibility.
CPaintState& Refresh(CWindow& window)
{
  if (!window.paint)
    window.paint = std::make_shared<CPaintState>();
  CPaintState& state = *window.paint;
  SIZE const size = ClientSize(window);
  if (!state.sized || size.cx != state.width || size.cy != state.height)
  {
    state.sized = true;
    state.surface = Resized(state.surface, size);
    state.width = size.cx;
    state.height = size.cy;
    InvalidateAllOf(state);
  }
  bool const shown = IsVisibleLocked(&window);
  if (shown && !state.shown)
    InvalidateAllOf(state);
  state.shown = shown;
  return state;
}

void AddDamage(CPaintState& state, HRGN region)
{
  HRGN const client = CreateRectRgn(0, 0, state.width, state.height);
  CombineRgn(client, client, region, RGN_AND);
  CombineRgn(state.damage, state.damage, client, RGN_OR);
  DeleteObject(client);
}

void AddToUpdate(CWindow& window, HRGN region, bool erase)
{
  CPaintState& state = Refresh(window);
  HRGN const client = CreateRectRgn(0, 0, state.width, state.height);
  CombineRgn(client, client, region, RGN_AND);
  if (CombineRgn(state.update, state.update, client, RGN_OR) != NULLREGION)
  {
    state.erase = state.erase || erase;
    window.queue->Notify();
  }
  DeleteObject(client);
}

HRGN RegionOf(CPaintState const& state, RECT const* rect)
{
  return rect != nullptr ? CreateRectRgnIndirect(rect) : CreateRectRgn(0, 0, state.width, state.height);
}

HDC MakeWindowDC(HWND handle, HBITMAP surface, HRGN systemClip)
{
  HDC const dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, surface);
  SetSystemClip(dc, systemClip);
  HRGN const clip = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(clip, systemClip, nullptr, RGN_COPY);
  std::lock_guard<std::mutex> guard(WindowDCLock());
  WindowDCs()[dc] = CWindowDC{handle, clip};
  return dc;
}


RECT Intersect(RECT const& a, RECT const& b)
{
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left)
    r.right = r.left;
  if (r.bottom < r.top)
    r.bottom = r.top;
  return r;
}

void CollectLayers(CWindow& window, POINT rootOrigin, RECT clip, std::vector<CLayer>& layers)
{
  CPaintState& state = Refresh(window);
  POINT const origin = ClientOriginOnScreen(window);
  POINT const at{origin.x - rootOrigin.x, origin.y - rootOrigin.y};
  clip = Intersect(clip, RECT{at.x, at.y, at.x + state.width, at.y + state.height});
  layers.push_back(CLayer{state.surface, at, clip, &state});
  for (auto child = window.children.rbegin(); child != window.children.rend(); ++child)
  {
    CWindow* const record = FindRecord(*child);
    if (record != nullptr && (record->style & WS_VISIBLE) != 0)
      CollectLayers(*record, rootOrigin, clip, layers);
  }
}

// The first window of the queue, parents before children, that needs a WM_PAINT.
HWND FindWindowToPaint(std::vector<HWND> const& windows, CThreadQueue const& queue, HWND filterWindow, UINT filterMin,
                       UINT filterMax)
{
  for (HWND handle : windows)
  {
    CWindow* const window = FindRecord(handle);
    if (window == nullptr || window->state != EWindowState::alive || (window->style & WS_VISIBLE) == 0)
      continue;
    if (window->queue.get() == &queue && PassesFilter(handle, WM_PAINT, filterWindow, filterMin, filterMax))
    {
      CPaintState& state = Refresh(*window);
      RECT box{};
      if (GetRgnBox(state.update, &box) != NULLREGION)
        return handle;
    }
    HWND const found = FindWindowToPaint(window->children, queue, filterWindow, filterMin, filterMax);
    if (found != nullptr)
      return found;
  }
  return nullptr;
}

} // namespace

bool TakePaintMessage(CThreadQueue& queue, HWND filterWindow, UINT filterMin, UINT filterMax, MSG* message)
{
  HWND const handle = FindWindowToPaint(State().topLevel, queue, filterWindow, filterMin, filterMax);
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
  CollectLayers(*window, ClientOriginOnScreen(*window), RECT{0, 0, size.cx, size.cy}, layers);
  return window;
}

void ClearDamage(CWindow& window)
{
  if (window.paint)
    CombineRgn(window.paint->damage, window.paint->damage, window.paint->damage, RGN_DIFF);
  for (HWND child : window.children)
    if (CWindow* const record = FindRecord(child))
      ClearDamage(*record);
}

void AppendRects(HRGN region, std::vector<RECT>& rects)
{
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

std::vector<RECT> TakeWindowDamage(HWND handle)
{
  std::vector<RECT> rects;
  TUserLock lock(UserLock());
  std::vector<CLayer> layers;
  SIZE size{};
  CWindow* const window = CollectTopLayers(handle, layers, size);
  if (window == nullptr || size.cx <= 0 || size.cy <= 0)
    return rects;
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
      CombineRgn(part, layer.state->damage, nullptr, RGN_COPY);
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
  ClearDamage(*window);
  return rects;
}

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

bool ComposeWindowArea(HWND handle, RECT const& area, uint32_t* target, std::size_t stride)
{
  std::vector<CLayer> layers;
  {
    TUserLock lock(UserLock());
    SIZE size{};
    if (CollectTopLayers(handle, layers, size) == nullptr)
      return false;
  }
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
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
    for (LONG y = part.top; y < part.bottom; ++y)
      std::memcpy(target + std::size_t(y - area.top) * stride + std::size_t(part.left - area.left),
                  reinterpret_cast<uint32_t const*>(bitmap->Row(y - layer.origin.y)) + (part.left - layer.origin.x),
                  bytes);
  }
  return true;
}

CWindowImage CaptureWindow(HWND handle)
{
  CWindowImage image;
  RECT client{};
  if (!GetClientRect(handle, &client) || client.right <= 0 || client.bottom <= 0)
    return image;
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
  return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

} // namespace Win32StandIn

using namespace Win32StandIn;

BOOL InvalidateRgn(HWND handle, HRGN region, BOOL erase)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  HRGN const area = region != nullptr ? CreateRectRgn(0, 0, 0, 0) : RegionOf(Refresh(*window), nullptr);
  if (region != nullptr)
    CombineRgn(area, region, nullptr, RGN_COPY);
  AddToUpdate(*window, area, erase != FALSE);
  DeleteObject(area);
  return TRUE;
}

BOOL InvalidateRect(HWND handle, RECT const* rect, BOOL erase)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  HRGN const area = RegionOf(Refresh(*window), rect);
  AddToUpdate(*window, area, erase != FALSE);
  DeleteObject(area);
  return TRUE;
}

BOOL ValidateRect(HWND handle, RECT const* rect)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  CPaintState& state = Refresh(*window);
  HRGN const area = RegionOf(state, rect);
  if (CombineRgn(state.update, state.update, area, RGN_DIFF) == NULLREGION)
    state.erase = false;
  DeleteObject(area);
  return TRUE;
}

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
    CombineRgn(clip, state.update, nullptr, RGN_COPY);
    CombineRgn(state.update, state.update, state.update, RGN_DIFF);
    erase = state.erase;
    state.erase = false;
    surface = state.surface;
  }
  GetRgnBox(clip, &paint->rcPaint);
  HDC const dc = MakeWindowDC(handle, surface, clip);
  DeleteObject(clip);
  paint->hdc = dc;
  if (erase)
    paint->fErase = SendMessageA(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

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
    clip = CreateRectRgn(0, 0, state.width, state.height);
  }
  HDC const dc = MakeWindowDC(handle, surface, clip);
  DeleteObject(clip);
  return dc;
}

HWND WindowFromDC(HDC dc)
{
  std::lock_guard<std::mutex> guard(WindowDCLock());
  auto const found = WindowDCs().find(dc);
  return found != WindowDCs().end() ? found->second.window : nullptr;
}

int ReleaseDC(HWND, HDC dc)
{
  CWindowDC released{};
  {
    std::lock_guard<std::mutex> guard(WindowDCLock());
    auto const found = WindowDCs().find(dc);
    if (found == WindowDCs().end())
      return 0;
    released = found->second;
    WindowDCs().erase(found);
  }
  DeleteDC(dc);
  {
    TUserLock lock(UserLock());
    if (CWindow* const window = FindRecord(released.window))
      AddDamage(Refresh(*window), released.clip);
  }
  DeleteObject(released.clip);
  return 1;
}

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
    OffsetRgn(state.update, dx, dy);
    OffsetRgn(moved, dx, dy);
    HRGN const uncovered = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(uncovered, inside, moved, RGN_DIFF);
    AddToUpdate(*window, uncovered, true);
    DeleteObject(uncovered);
    DeleteObject(moved);
    DeleteObject(inside);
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

COLORREF const kSystemColors[] = {
    0x00C8C8C8, 0x00000000, 0x00D1B499, 0x00DBCDBF, 0x00F0F0F0, 0x00FFFFFF, 0x00646464, 0x00000000, 0x00000000,
    0x00000000, 0x00B4B4B4, 0x00FCF7F4, 0x00ABABAB, 0x00D77800, 0x00FFFFFF, 0x00F0F0F0, 0x00A0A0A0, 0x006D6D6D,
    0x00000000, 0x00000000, 0x00FFFFFF, 0x00696969, 0x00E3E3E3, 0x00000000, 0x00E1FFFF,
};
constexpr int kSystemColorCount = int(sizeof(kSystemColors) / sizeof(kSystemColors[0]));

} // namespace

DWORD GetSysColor(int index)
{
  return index >= 0 && index < kSystemColorCount ? kSystemColors[index] : 0;
}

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
