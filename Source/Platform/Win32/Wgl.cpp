/*
 * Emulates Win32 OpenGL contexts by rendering with OSMesa into memory and copying the image to a
 * window on SwapBuffers. A window gets a pixel format first, stored as a window property;
 * wglCreateContext needs that format, and wglMakeCurrent then ties context, window, image buffer
 * and thread together. A process-wide map under ContextLock turns handles into contexts, while
 * thread-local variables remember what is current on each thread. The owner field of a context
 * mirrors those variables, so the two have to change together.
 */
#include "Platform/Win32/Wgl.h"

#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/User32.h"
#include "Platform/Win32/User32Paint.h"
#include "Platform/Win32/WglRenderer.h"

#include <GL/osmesa.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The window property that holds a window's pixel format: it goes with the window.
constexpr char const* kFormatProperty = "Win32StandIn.PixelFormat";
constexpr int kFormatCount = 1;

// Has no destructor for the OSMesa context, so whoever deletes this must call OSMesaDestroyContext
// too, as wglDeleteContext does.
struct CGLContext
{
  OSMesaContext context = nullptr;
  int format = 0;
  // OSMesa draws straight into this memory, so after a reallocation the new address must be bound
  // again with OSMesaMakeCurrent.
  std::vector<unsigned char> image; // RGBA rows, bottom row first
  int width = 0;
  int height = 0;
  HWND window = nullptr;
  std::thread::id owner; // the thread it is current on, or none
};

// Guards the context map, the extension map and the owner fields. wglCreateContext takes it while
// holding CreationLock, so never take the two in the opposite order.
std::mutex& ContextLock()
{
  static std::mutex lock;
  return lock;
}

std::map<HGLRC, CGLContext*>& Contexts()
{
  // Allocated with new and never freed, so the map stays usable by code that runs during static
  // destruction.
  static std::map<HGLRC, CGLContext*>& contexts = *new std::map<HGLRC, CGLContext*>;
  return contexts;
}

std::map<std::string, PROC>& Extensions()
{
  static std::map<std::string, PROC>& extensions = *new std::map<std::string, PROC>;
  return extensions;
}

// Contexts are made one at a time: the room of each is probed with what those before took.
std::mutex& CreationLock()
{
  static std::mutex lock;
  return lock;
}

// Whether the renderer made a context in this process: its threads run from then on.
bool g_contextMade = false;

thread_local HGLRC t_current = nullptr;
thread_local HDC t_currentDC = nullptr;

// Call with ContextLock held. The handle is only compared as a key, so an unknown or null one
// gives nullptr without being dereferenced.
CGLContext* FindContext(HGLRC handle)
{
  auto const found = Contexts().find(handle);
  return found != Contexts().end() ? found->second : nullptr;
}

// The shifts describe a 32-bit value with alpha on top and blue lowest, which in little-endian
// memory is the B, G, R, A byte order that PresentImage writes.
PIXELFORMATDESCRIPTOR OfferedFormat()
{
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cRedBits = 8;
  format.cRedShift = 16;
  format.cGreenBits = 8;
  format.cGreenShift = 8;
  format.cBlueBits = 8;
  format.cBlueShift = 0;
  format.cAlphaBits = 8;
  format.cAlphaShift = 24;
  format.cDepthBits = 24;
  format.cStencilBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  return format;
}

// The property holds the format number itself, cast to a handle, not a pointer to anything. A
// missing property reads as null and so as 0, which is why valid formats start at 1.
int WindowFormat(HWND window)
{
  return int(reinterpret_cast<intptr_t>(GetPropA(window, kFormatProperty)));
}

// Needs ContextLock held by the caller, since the mutex is not recursive. Clearing owner lets
// another thread make the context current or delete it.
void ReleaseCurrentLocked()
{
  if (CGLContext* const current = FindContext(t_current))
    current->owner = std::thread::id();
  OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
  t_current = nullptr;
  t_currentDC = nullptr;
}

// Copies the context's image into the window's surface through the DC, top row first.
BOOL PresentImage(CGLContext const& context, HDC dc)
{
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = context.width;
  info.bmiHeader.biHeight = context.height; // bottom-up, like the GL image
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP const bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr)
    return FALSE;
  auto* const target = static_cast<unsigned char*>(bits);
  std::size_t const pixels = std::size_t(context.width) * std::size_t(context.height);
  // A window shows no alpha: the image is stored opaque.
  for (std::size_t i = 0; i < pixels; ++i)
  {
    // Swaps red and blue: an RGBA pixel 10, 20, 30, 0 is stored as 30, 20, 10, 255.
    unsigned char const* const rgba = &context.image[i * 4];
    unsigned char* const bgra = &target[i * 4];
    bgra[0] = rgba[2];
    bgra[1] = rgba[1];
    bgra[2] = rgba[0];
    bgra[3] = 0xFF;
  }
  HDC const source = CreateCompatibleDC(nullptr);
  HGDIOBJ const previous = SelectObject(source, bitmap);
  BOOL const copied = BitBlt(dc, 0, 0, context.width, context.height, source, 0, 0, SRCCOPY);
  // The bitmap must be out of the DC before DeleteObject, as GDI does not delete a selected
  // bitmap.
  SelectObject(source, previous);
  DeleteDC(source);
  DeleteObject(bitmap);
  return copied;
}

} // namespace

// Colour, depth and stencil sizes are not compared: a request for 16 depth bits still gets format
// 1, with 24.
int ChoosePixelFormat(HDC dc, PIXELFORMATDESCRIPTOR const* descriptor)
{
  if (dc == nullptr || descriptor == nullptr || descriptor->nSize != sizeof(PIXELFORMATDESCRIPTOR))
    return 0;
  if (descriptor->iPixelType != PFD_TYPE_RGBA)
    return 0;
  DWORD const unsupported = PFD_STEREO | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI;
  return (descriptor->dwFlags & unsupported) == 0 ? 1 : 0;
}

BOOL SetPixelFormat(HDC dc, int format, PIXELFORMATDESCRIPTOR const*)
{
  HWND const window = WindowFromDC(dc);
  if (window == nullptr || format < 1 || format > kFormatCount)
    return FALSE;
  int const current = WindowFormat(window);
  // Setting the same format again succeeds and changes nothing.
  if (current != 0)
    return current == format ? TRUE : FALSE;
  return SetPropA(window, kFormatProperty, reinterpret_cast<HANDLE>(intptr_t(format)));
}

int GetPixelFormat(HDC dc)
{
  HWND const window = WindowFromDC(dc);
  return window != nullptr ? WindowFormat(window) : 0;
}

// A null or too small descriptor is left untouched and the count is still returned, so a caller
// can ask for the count alone.
int DescribePixelFormat(HDC, int format, UINT size, PIXELFORMATDESCRIPTOR* descriptor)
{
  if (format < 1 || format > kFormatCount)
    return 0;
  if (descriptor != nullptr && size >= sizeof(PIXELFORMATDESCRIPTOR))
    *descriptor = OfferedFormat();
  return kFormatCount;
}

HGLRC wglCreateContext(HDC dc)
{
  using Win32StandIn::EGlFault;
  HWND const window = WindowFromDC(dc);
  int const format = window != nullptr ? WindowFormat(window) : 0;
  if (format == 0)
    return nullptr;
  // The first context loads the renderer and starts its threads: the room is for all of it.
  std::lock_guard<std::mutex> creating(CreationLock());
  // A renderer that cannot load needs no room: its load fails before it maps anything.
  if (!Win32StandIn::GlRendererMayLoad())
  {
    Win32StandIn::NoteGlFault(EGlFault::kNoRenderer,
                              "cannot load the OpenGL renderer: " + Win32StandIn::GlRendererLoadError());
    return nullptr;
  }
  // The argument is true until a context has been made, so the first check also covers loading the
  // renderer and starting its threads.
  if (!Win32StandIn::HasGlContextRoom(!g_contextMade))
  {
    Win32StandIn::NoteGlFault(EGlFault::kNoMemory, "not enough memory for the OpenGL renderer");
    return nullptr;
  }
  if (!Win32StandIn::LoadGlRenderer())
  {
    Win32StandIn::NoteGlFault(EGlFault::kNoRenderer,
                              "cannot load the OpenGL renderer: " + Win32StandIn::GlRendererLoadError());
    return nullptr;
  }
  PIXELFORMATDESCRIPTOR const described = OfferedFormat();
  OSMesaContext const mesa =
      OSMesaCreateContextExt(OSMESA_RGBA, described.cDepthBits, described.cStencilBits, 0, nullptr);
  if (mesa == nullptr)
  {
    Win32StandIn::NoteGlFault(EGlFault::kNoRenderer, "the OpenGL renderer made no context");
    return nullptr;
  }
  // Read and written only under CreationLock, and set only once OSMesa has really returned a
  // context.
  g_contextMade = true;
  try
  {
    auto context = std::make_unique<CGLContext>();
    context->context = mesa;
    context->format = format;
    auto const handle = reinterpret_cast<HGLRC>(context.get());
    std::lock_guard<std::mutex> guard(ContextLock());
    // The map node is allocated before release() gives up ownership. If that allocation throws,
    // unique_ptr still frees the record and the handler below destroys the OSMesa context.
    CGLContext*& slot = Contexts()[handle];
    slot = context.release();
    return handle;
  }
  catch (std::bad_alloc const&)
  {
    OSMesaDestroyContext(mesa);
    Win32StandIn::NoteGlFault(EGlFault::kNoMemory, "not enough memory for the OpenGL renderer");
    return nullptr;
  }
}

BOOL wglDeleteContext(HGLRC handle)
{
  CGLContext* context = nullptr;
  {
    std::lock_guard<std::mutex> guard(ContextLock());
    context = FindContext(handle);
    if (context == nullptr)
      return FALSE;
    // A context current on another thread is refused, because that thread's t_current could not be
    // cleared from here.
    if (context->owner != std::thread::id() && context->owner != std::this_thread::get_id())
      return FALSE;
    if (t_current == handle)
      ReleaseCurrentLocked();
    Contexts().erase(handle);
  }
  // Once erased from the map, the context can no longer be found by other threads, so it is
  // destroyed without holding the lock.
  OSMesaDestroyContext(context->context);
  delete context;
  return TRUE;
}

BOOL wglMakeCurrent(HDC dc, HGLRC handle)
{
  std::lock_guard<std::mutex> guard(ContextLock());
  if (handle == nullptr)
  {
    ReleaseCurrentLocked();
    return TRUE;
  }
  CGLContext* const context = FindContext(handle);
  HWND const window = WindowFromDC(dc);
  if (context == nullptr || window == nullptr || WindowFormat(window) != context->format)
    return FALSE;
  if (context->owner != std::thread::id() && context->owner != std::this_thread::get_id())
    return FALSE;
  RECT client{};
  GetClientRect(window, &client);
  // A context needs a buffer of at least one pixel, even for an empty window.
  int const width = std::max<int>(1, client.right - client.left);
  int const height = std::max<int>(1, client.bottom - client.top);
  // A 640 x 480 client area takes 1,228,800 zeroed bytes. With an unchanged size the buffer and
  // its contents are kept.
  if (width != context->width || height != context->height)
  {
    context->image.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    context->width = width;
    context->height = height;
  }
  // Switching contexts frees the previous one for other threads, which the owner checks would
  // otherwise keep refusing.
  if (t_current != nullptr && t_current != handle)
    if (CGLContext* const previous = FindContext(t_current))
      previous->owner = std::thread::id();
  if (!OSMesaMakeCurrent(context->context, context->image.data(), GL_UNSIGNED_BYTE, width, height))
  {
    // The previous context may already have lost its owner, so the thread ends up with nothing
    // current rather than with a half-made switch.
    ReleaseCurrentLocked();
    return FALSE;
  }
  context->window = window;
  context->owner = std::this_thread::get_id();
  t_current = handle;
  t_currentDC = dc;
  return TRUE;
}

HGLRC wglGetCurrentContext()
{
  return t_current;
}

HDC wglGetCurrentDC()
{
  return t_currentDC;
}

// The copied size is the one taken at the last wglMakeCurrent; a resized window gets a matching
// buffer only when that is called again.
BOOL SwapBuffers(HDC dc)
{
  HWND const window = WindowFromDC(dc);
  BOOL presented = FALSE;
  {
    std::lock_guard<std::mutex> guard(ContextLock());
    CGLContext* const context = FindContext(t_current);
    if (window == nullptr || context == nullptr || context->window != window)
      return FALSE;
    // Drawing must be complete before the image memory is read.
    glFinish();
    presented = PresentImage(*context, dc);
  }
  // Runs after the block above has released ContextLock, so the damage call is made without it.
  if (presented)
    Win32StandIn::MarkWindowDamaged(window, nullptr);
  return presented;
}

PROC wglGetProcAddress(char const* name)
{
  if (name == nullptr)
    return nullptr;
  std::lock_guard<std::mutex> guard(ContextLock());
  auto const found = Extensions().find(name);
  return found != Extensions().end() ? found->second : nullptr;
}

namespace Win32StandIn {

void SetWglExtension(char const* name, PROC function)
{
  std::lock_guard<std::mutex> guard(ContextLock());
  if (function != nullptr)
    Extensions()[name] = function;
  else
    Extensions().erase(name);
}

} // namespace Win32StandIn
