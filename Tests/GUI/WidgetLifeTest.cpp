// A native widget before, during and after its window.

#include "GUITestSupport.h"

#include "Zentu/GUI/WindowInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace GUITest;

namespace {

// Visibility and enabled state are set while there is no handle, so the widget has to keep them
// and apply them to the window that CreateIn makes.
TEST(WidgetLifeTest, ValuesSetBeforeTheWindowAreAppliedWhenItIsMade)
{
  CHostWindow host;
  CColorWidget widget(Graphics::CRGBColor(1, 2, 3));
  widget.SetVisible(false);
  widget.SetEnabled(false);
  CreateIn(widget, host.Widget(), 7, 9, 30, 20);
  ASSERT_TRUE(widget.IsCreated());
  EXPECT_FALSE(IsWindowVisible(widget.GetHandle()));
  EXPECT_FALSE(IsWindowEnabled(widget.GetHandle()));
  EXPECT_EQ(widget.GetPosition(), Core::C2DPoint(7, 9));
  EXPECT_EQ(widget.GetSize(), Core::C2DPoint(30, 20));
  EXPECT_EQ(widget.GetOwnerWindowHandle(), host.Handle());

  // Showing goes through the widget's thread queue.
  widget.SetVisible(true);
  EXPECT_TRUE(widget.IsVisible());
  // IsVisible already answers true from the request. IsShown is checked after the queued work has
  // run.
  Pump();
  EXPECT_TRUE(widget.IsShown());

  // The object outlives its window and can make another.
  widget.Destroy();
  EXPECT_FALSE(widget.IsCreated());
  EXPECT_TRUE(widget.Create(host.Widget()));
  EXPECT_TRUE(widget.IsCreated());
}

TEST(WidgetLifeTest, ARefusedCreationMakesNoWindow)
{
  // Answers the creation event with false, which makes Create fail and leaves the widget without a
  // window.
  struct CRefusing : CNativeWidgetEventsHandler
  {
    using CNativeWidgetEventsHandler::CNativeWidgetEventsHandler;
    bool OnCreate(IWindowCreateEvent const&) override { return false; }
  };
  // Routes the widget's events to its own CRefusing member instead of the default target. The
  // handler is built from *this after the CColorWidget base, so the reference it receives names a
  // constructed base.
  struct CRefusedWidget : CColorWidget
  {
    CRefusedWidget() : CColorWidget(Graphics::CRGBColor()), refusing(*this) {}
    IWidgetEventsTarget& GetWidgetEventsTarget() override { return refusing; }
    CRefusing refusing;
  } widget;
  CHostWindow host;
  EXPECT_FALSE(widget.Create(host.Widget()));
  EXPECT_FALSE(widget.IsCreated());
}

TEST(WidgetLifeTest, CreatedInAWindowTheWidgetBecomesItsContent)
{
  // A minimal IWindow over a borrowed handle. It records the content widget, and its other setters
  // do nothing. Reaching the default button manager would abort the test run.
  struct CFakeWindow : IWindow
  {
    explicit CFakeWindow(HWND h) : handle(h) {}
    HWND GetHandle() const override { return handle; }
    void SetTopMost(bool) override {}
    void SetTitle(char const*) override {}
    Core::CCharString GetTitle() const override { return Core::CCharString(); }
    IWidget* GetContentWidget() const override { return content; }
    void SetContentWidget(IWidget* widget) override { content = widget; }
    IDefaultButtonManager& GetDefaultButtonManager() override { std::abort(); } // not used here
    void SetCloseOnEscape(bool) override {}
    HWND handle;
    IWidget* content = nullptr;
  };
  CHostWindow host;
  CFakeWindow window(host.Handle());
  CColorWidget widget{Graphics::CRGBColor()};
  EXPECT_TRUE(widget.Create(window));
  EXPECT_EQ(window.content, static_cast<IWidget*>(&widget));
  // The host's handle becomes the native parent, since the fake window hands out that handle.
  EXPECT_EQ(GetParent(widget.GetHandle()), host.Handle());

  // A window without a handle still gets its content, and nothing is made.
  CFakeWindow empty(nullptr);
  CColorWidget other{Graphics::CRGBColor()};
  EXPECT_FALSE(other.Create(empty));
  EXPECT_EQ(empty.content, static_cast<IWidget*>(&other));
}

TEST(WidgetLifeTest, ABurstOfInvalidationsQueuesOneUpdateThatPaintsAtOnce)
{
  CHostWindow host;
  CColorWidget widget(Graphics::CRGBColor(255, 0, 0));
  CreateIn(widget, host.Widget(), 0, 0, 20, 20);
  // Drains the painting caused by creation, so the counter read below is a stable starting point.
  Pump();
  widget.SetUpdateAfterInvalidate(true);
  int const paints = widget.Paints();
  // Three overlapping rectangles, at (0, 0), (1, 1) and (2, 2), stand for the burst.
  for (int i = 0; i < 3; ++i)
    widget.Invalidate(Core::C2DRectangle(i, i, 5, 5));
  int updates = 0;
  MSG message{};
  // The equal lower and upper bounds take this one message and leave others, such as WM_PAINT, in
  // the queue. The extra paint counted below therefore comes from dispatching the update itself.
  while (PeekMessageA(&message, widget.GetHandle(), 0x8001, 0x8001, PM_REMOVE))
  {
    ++updates;
    DispatchMessageA(&message);
  }
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(widget.Paints(), paints + 1);
}

} // namespace
