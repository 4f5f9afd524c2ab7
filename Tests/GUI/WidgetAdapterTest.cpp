// Foreign windows as widgets.

#include "GUITestSupport.h"

#include <gtest/gtest.h>

using namespace GUITest;

namespace {

// Destroys its own window while handling WM_USER.
LRESULT CALLBACK SelfDestroyingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_USER)
  {
    // DestroyWindow sends its destroy messages before it returns, nested inside this one. The
    // adapter's own procedure is still on the call stack below and needs its object until WM_USER
    // has been handled.
    DestroyWindow(window);
    // The adapter is still there while this message is handled.
    EXPECT_EQ(WidgetAdapters::Count(), 1u);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND Foreign(WNDPROC procedure)
{
  // A class name can be registered once, so reusing it would leave a later window with the first
  // caller's procedure. The names run WidgetAdapterTest0, WidgetAdapterTest1 and so on.
  static int counter = 0;
  std::string const name = "WidgetAdapterTest" + std::to_string(counter++);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = name.c_str();
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, name.c_str(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST(WidgetAdapterTest, OneAdapterPerForeignWindowAndNoneForFrameworkWidgets)
{
  // The count covers the whole process, so adapters left from elsewhere are cleared before it is
  // compared.
  WidgetAdapters::DeleteAll();
  HWND const window = Foreign(DefWindowProcA);
  IWidget* const adapter = WidgetFromHandle(window);
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(WidgetFromHandle(window), adapter);
  EXPECT_EQ(WidgetAdapters::Count(), 1u);
  EXPECT_EQ(WidgetFromHandle(nullptr), nullptr);

  CColorWidget widget(Graphics::CRGBColor(0, 0, 0));
  CreateIn(widget, *adapter, 0, 0, 5, 5);
  EXPECT_EQ(WidgetFromHandle(widget.GetHandle()), static_cast<IWidget*>(&widget));
  EXPECT_EQ(widget.GetParentWidget(), adapter);
  widget.Destroy();

  DestroyWindow(window);
  EXPECT_EQ(WidgetAdapters::Count(), 0u);
  // A dead handle gives null, not a fresh adapter.
  EXPECT_EQ(WidgetFromHandle(window), nullptr);
}

TEST(WidgetAdapterTest, AWindowDestroyedInItsOwnHandlerLosesItsAdapterAfterwards)
{
  WidgetAdapters::DeleteAll();
  HWND const window = Foreign(SelfDestroyingProc);
  // Asking for the widget puts the adapter in front of the window's procedure, so WM_USER passes
  // through it first.
  ASSERT_NE(WidgetFromHandle(window), nullptr);
  SendMessageA(window, WM_USER, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(WidgetAdapters::Count(), 0u);
}

TEST(WidgetAdapterTest, DeleteAllGivesEveryWindowItsProcedureBack)
{
  WidgetAdapters::DeleteAll();
  HWND const window = Foreign(DefWindowProcA);
  WNDPROC const original = reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC));
  ASSERT_NE(WidgetFromHandle(window), nullptr);
  // The adapter works by replacing the window's procedure, so the original has to be read before
  // the adapter exists.
  EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC)), original);
  WidgetAdapters::DeleteAll();
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC)), original);
  EXPECT_EQ(GetPropA(window, "_CWidgetBase::Ptr_"), nullptr);
  DestroyWindow(window);
}

} // namespace
