/*
 * Gives the GUI tests a real top-level window to put widgets in, drains the calling thread's
 * messages and reads painted pixels back from a capture of the window.
 */
#include "GUITestSupport.h"

#include <atomic>

namespace GUITest {

namespace {

// The static's initializer registers the window class once, on the first call. The name is static
// too, so the returned pointer stays valid for later windows.
char const* HostClass()
{
  static std::string const name = [] {
    std::string className = "GUITestHost";
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = className.c_str();
    RegisterClassA(&windowClass);
    return className;
  }();
  return name.c_str();
}

} // namespace

void Pump()
{
  MSG message{};
  // The null window takes messages for all windows of this thread, and PeekMessageA returns zero
  // instead of waiting once none is left.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
  {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

CHostWindow::CHostWindow()
  : m_window(CreateWindowExA(0, HostClass(), "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 200, 150, nullptr,
                             nullptr, nullptr, nullptr))
{
}

CHostWindow::~CHostWindow()
{
  DestroyWindow(m_window);
}

CColorWidget::CColorWidget(Graphics::CRGBColor const& color, bool doubleClicks)
  : m_doubleClicks(doubleClicks), m_graphics(color)
{
}

void CreateIn(CWidget& widget, IWidget& parent, int x, int y, int width, int height)
{
  widget.SetPosition(Core::C2DPoint(x, y));
  widget.SetSize(Core::C2DPoint(width, height));
  widget.Create(parent);
}

uint32_t PixelAt(HWND topLevel, int x, int y)
{
  return Win32StandIn::CaptureWindow(topLevel).At(x, y);
}

} // namespace GUITest
