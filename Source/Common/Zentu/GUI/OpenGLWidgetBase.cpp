/*
 * Creates a child window with a pixel format and a GL context, and ties the context's life to the
 * window's messages. CreateNativeWindow first builds a window with a plain format, because the
 * multisample chooser can be looked up only while a context is current. If the chooser finds a
 * format, that window and context are dropped and a second window is made, since a window's pixel
 * format can be set just once. WM_CREATE makes the context and WM_DESTROY deletes it. WM_SIZE and
 * WM_PAINT run their GL calls between BeginGL and EndGL, which share m_dc.
 */
#include "Zentu/GUI/OpenGLWidgetBase.h"

#include "Platform/Win32/User32Paint.h"

#include <GL/gl.h>

#include <cstring>

namespace Zentu {
namespace GUI {
namespace OpenGL {

namespace {

constexpr UINT kOwnDC = 0x20; // CS_OWNDC
constexpr int kSampleCounts[] = {4, 2};

// glGetString gives null when no context is current; that becomes an empty string.
std::string GLText(GLenum name)
{
  auto const* const text = reinterpret_cast<char const*>(glGetString(name));
  return text != nullptr ? std::string(text) : std::string();
}

} // namespace

COpenGLWidgetBase::COpenGLWidgetBase() = default;

COpenGLWidgetBase::~COpenGLWidgetBase()
{
  // The window goes first, so that WM_DESTROY deletes the context while the object is whole.
  if (m_handle != nullptr)
    Destroy();
  // WM_DESTROY sets m_context to null when it is handled, so the context is not deleted twice.
  if (m_context != nullptr)
    wglDeleteContext(m_context);
}

bool COpenGLWidgetBase::CreateNativeWindow(IWidget& parent)
{
  m_descriptor = PIXELFORMATDESCRIPTOR{};
  m_descriptor.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  m_descriptor.nVersion = 1;
  m_descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  m_descriptor.iPixelType = PFD_TYPE_RGBA;
  m_descriptor.cColorBits = 32;
  m_descriptor.cDepthBits = 32;
  // -1 makes OnCreate choose a format from the descriptor; TryMultisampleFormat may put another in
  // its place before the second creation.
  m_pixelFormat = -1;
  if (!CreateWithPixelFormat(parent))
    return false;
  if (TryMultisampleFormat())
    return CreateWithPixelFormat(parent);
  return true;
}

bool COpenGLWidgetBase::CreateWithPixelFormat(IWidget& parent)
{
  if (!CreateChildWindow(parent, false, kOwnDC))
    return false;
  // A window without a usable context still counts as created; its texts stay as they were.
  if (!BeginGL())
    return true;
  ReadRendererStrings();
  return true;
}

void COpenGLWidgetBase::ReadRendererStrings()
{
  m_vendor = GLText(GL_VENDOR);
  m_renderer = GLText(GL_RENDERER);
  m_version = GLText(GL_VERSION);
}

// Called with the context current after the first creation. On success the window is gone and
// m_pixelFormat holds the multisample format for the next creation.
bool COpenGLWidgetBase::TryMultisampleFormat()
{
  std::string const extensions = GLText(GL_EXTENSIONS);
  auto const choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(
      extensions.find("GL_ARB_multisample") != std::string::npos ? wglGetProcAddress("wglChoosePixelFormatARB")
                                                                 : nullptr);
  // 4 samples are tried before 2, and the first format found wins.
  if (choose != nullptr && m_dc != nullptr)
    for (int const samples : kSampleCounts)
    {
      int const attributes[] = {WGL_DRAW_TO_WINDOW_ARB,
                                1,
                                WGL_SUPPORT_OPENGL_ARB,
                                1,
                                WGL_ACCELERATION_ARB,
                                WGL_FULL_ACCELERATION_ARB,
                                WGL_COLOR_BITS_ARB,
                                24,
                                WGL_ALPHA_BITS_ARB,
                                8,
                                WGL_DEPTH_BITS_ARB,
                                16,
                                WGL_STENCIL_BITS_ARB,
                                0,
                                WGL_DOUBLE_BUFFER_ARB,
                                1,
                                WGL_SAMPLE_BUFFERS_ARB,
                                1,
                                WGL_SAMPLES_ARB,
                                samples,
                                0,
                                0};
      float const noFloatAttributes[] = {0.0f, 0.0f};
      int format = -1;
      UINT count = 0;
      // The call can succeed without a match, so the count is checked too.
      if (choose(m_dc, attributes, noFloatAttributes, 1, &format, &count) && count >= 1)
      {
        m_pixelFormat = format;
        // The order matters: EndGL needs m_handle to release the DC, and m_context must be null
        // before Destroy so that WM_DESTROY does not delete it again.
        EndGL();
        wglDeleteContext(m_context);
        m_context = nullptr;
        Destroy();
        return true;
      }
    }
  EndGL();
  return false;
}

bool COpenGLWidgetBase::BeginGL()
{
  if (m_handle == nullptr || m_context == nullptr)
    return false;
  m_dc = GetDC(m_handle);
  if (m_dc != nullptr && wglMakeCurrent(m_dc, m_context))
    return true;
  EndGL();
  return false;
}

void COpenGLWidgetBase::EndGL()
{
  // A context of another widget that is current on this thread is left alone.
  if (wglGetCurrentContext() == m_context)
    wglMakeCurrent(nullptr, nullptr);
  if (m_dc != nullptr)
    ReleaseDC(m_handle, m_dc);
  m_dc = nullptr;
}

void COpenGLWidgetBase::DispatchNativeEvent(INativeEvent& event)
{
  switch (event.GetMessage())
  {
  case WM_CREATE:
    OnCreate(event);
    return;
  case WM_DESTROY:
    EndGL();
    if (m_context != nullptr)
      wglDeleteContext(m_context);
    m_context = nullptr;
    CWidget::DispatchNativeEvent(event);
    return;
  case WM_SIZE:
    CWidget::DispatchNativeEvent(event);
    if (BeginGL())
    {
      SetupViewport();
      EndGL();
    }
    return;
  case WM_PAINT:
    OnPaint();
    event.SetResult(0);
    return;
  default:
    CWidget::DispatchNativeEvent(event);
    return;
  }
}

void COpenGLWidgetBase::OnCreate(INativeEvent& event)
{
  CWidget::DispatchNativeEvent(event);
  if (event.GetResult() == -1)
    return;
  // The handle comes from the event, so this step does not rely on m_handle.
  HWND const window = event.GetWindowHandle();
  HDC const dc = GetDC(window);
  if (m_pixelFormat == -1)
    m_pixelFormat = ChoosePixelFormat(dc, &m_descriptor);
  SetPixelFormat(dc, m_pixelFormat, &m_descriptor);
  // Null if no pixel format could be set; BeginGL then returns false and nothing is drawn.
  m_context = wglCreateContext(dc);
  ReleaseDC(window, dc);
  event.SetResult(0);
}

void COpenGLWidgetBase::OnPaint()
{
  // Validated at once: the whole client area is drawn again below.
  PAINTSTRUCT paint{};
  BeginPaint(m_handle, &paint);
  EndPaint(m_handle, &paint);
  // The paint region is already validated, so giving up here does not bring WM_PAINT straight
  // back.
  if (!BeginGL())
    return;
  Render();
  SwapBuffers(m_dc);
  EndGL();
}

} // namespace OpenGL
} // namespace GUI
} // namespace Zentu
