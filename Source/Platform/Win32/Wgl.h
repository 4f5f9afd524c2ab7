#pragma once
// WGL and the pixel-format calls of gdi32, over Mesa's offscreen renderer. Names, structures
// and numeric values are Win32's; OpenGL and GLU themselves are Mesa's own headers. The renderer
// is loaded by the first context (see WglRenderer.h); when it cannot be, or the room a context
// may take is not there, wglCreateContext fails and notes why (TakeGlFault).
//
// One rendering context (HGLRC) is one offscreen context with an image buffer of its own. The
// window of the DC given to wglMakeCurrent is the target: the buffer takes the window's client
// size, and SwapBuffers copies the finished image into the window's surface (so into the
// backing store of its top-level window). Contexts are current per thread, as on Windows.
//
// One pixel format is offered: RGBA, 32 colour bits with 8 alpha, 24 depth and 8 stencil bits,
// double buffered, drawing to windows with OpenGL. A window's format is set once.
// wglGetProcAddress knows no extension of its own (the offscreen framebuffer has no
// multisampling); tests may install functions under extension names.

#include "Platform/Win32/Types.h"

ZENTU_WIN32_HANDLE(HGLRC);

typedef void (*PROC)();

struct PIXELFORMATDESCRIPTOR
{
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the descriptor has Win32's layout");

// Pixel format flags and types
constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_STEREO = 0x00000002;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_TYPE_COLORINDEX = 1;
constexpr BYTE PFD_MAIN_PLANE = 0;

// WGL_ARB_pixel_format and WGL_ARB_multisample attributes
constexpr int WGL_DRAW_TO_WINDOW_ARB = 0x2001;
constexpr int WGL_ACCELERATION_ARB = 0x2003;
constexpr int WGL_SUPPORT_OPENGL_ARB = 0x2010;
constexpr int WGL_DOUBLE_BUFFER_ARB = 0x2011;
constexpr int WGL_COLOR_BITS_ARB = 0x2014;
constexpr int WGL_ALPHA_BITS_ARB = 0x201B;
constexpr int WGL_DEPTH_BITS_ARB = 0x2022;
constexpr int WGL_STENCIL_BITS_ARB = 0x2023;
constexpr int WGL_FULL_ACCELERATION_ARB = 0x2027;
constexpr int WGL_SAMPLE_BUFFERS_ARB = 0x2041;
constexpr int WGL_SAMPLES_ARB = 0x2042;

typedef BOOL (*PFNWGLCHOOSEPIXELFORMATARBPROC)(HDC dc, int const* intAttributes, float const* floatAttributes,
                                               UINT maxFormats, int* formats, UINT* formatCount);

// gdi32: the index of the offered format that best matches (0 when none can).
int ChoosePixelFormat(HDC dc, PIXELFORMATDESCRIPTOR const* descriptor);
// Sets the format of the DC's window; fails for an unknown index, a DC without a window or a
// window whose format is already a different one.
BOOL SetPixelFormat(HDC dc, int format, PIXELFORMATDESCRIPTOR const* descriptor);
int GetPixelFormat(HDC dc); // 0 when not set
// Fills the descriptor of a format (when given and large enough); answers the number of formats,
// 0 for an unknown index.
int DescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR* descriptor);
// Copies the calling thread's current image into the DC's window, when the context current on
// this thread draws for that window.
BOOL SwapBuffers(HDC dc);

// A context for windows of the DC's pixel format (null when the DC's window has none, or the
// renderer cannot make one: see TakeGlFault).
HGLRC wglCreateContext(HDC dc);
// Releases the context first when it is current on the calling thread; fails while another
// thread has it current.
BOOL wglDeleteContext(HGLRC context);
// (null, null) releases the calling thread's context. Fails for a DC without a window, a window
// whose pixel format is not the context's, or a context current on another thread.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
PROC wglGetProcAddress(char const* name);

namespace Win32StandIn {

// Makes wglGetProcAddress answer the function under that name (null removes it).
void SetWglExtension(char const* name, PROC function);

} // namespace Win32StandIn
