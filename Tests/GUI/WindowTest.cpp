// Top-level windows: modal loops, content fitting, placement, default buttons and Escape.

#include "GUITestSupport.h"

#include "Zentu/GUI/Button.h"
#include "Zentu/GUI/Win32Utilities.h"
#include "Zentu/GUI/Window.h"

#include <gtest/gtest.h>

#include <functional>

using namespace GUITest;
using namespace Zentu::GUI::Widgets;
using namespace Win32StandIn;

namespace {

// Adapts a callable to ICommand so that a lambda can be a listener. Listeners are added by
// reference, so the object must live as long as its registration.
class CCall : public Core::ICommand
{
public:
  explicit CCall(std::function<void()> call) : m_call(std::move(call)) {}
  void Execute() override { m_call(); }

private:
  std::function<void()> m_call;
};

// A dialog with a panel as content and an OK button on it that closes the dialog.
class CTestDialog : public CFrameWindow
{
public:
  CTestDialog()
    : m_close([this] {
        accepted = true;
        Destroy();
      })
  {
  }
  // Runs while panel and ok still exist. Both are destroyed before the CFrameWindow base, so the
  // base must drop its references to them here.
  ~CTestDialog() override
  {
    Buttons().Clear();
    SetContentWidget(nullptr);
  }

  // Created hidden, then filled and shown, as the settings dialog does.
  void Open(HWND owner)
  {
    // Visibility and position are set before there is a window and take effect on creation. The
    // dialog is shown at the end, once its content is in place.
    SetVisible(false);
    SetPosition(Core::C2DPoint(300, 200));
    // A failing ASSERT_TRUE leaves Open but not the calling test, which would go on with a
    // half-built dialog.
    ASSERT_TRUE(CreateNativeWindow(owner));
    // The casts here and for the button choose between the Create overloads for a window and for a
    // widget.
    ASSERT_TRUE(panel.Create(static_cast<IWindow&>(*this)));
    SetContentWidget(&panel);
    // Sized after it became the content, so the window adapts its client area to 160 x 90.
    panel.SetSize(Core::C2DPoint(160, 90));
    ok.SetText("OK");
    ok.SetPosition(Core::C2DPoint(40, 50));
    ASSERT_TRUE(ok.Create(static_cast<IWidget&>(panel)));
    // Clicking OK runs m_close, which sets accepted and destroys the window. This is what ends
    // RunModal in the tests that press the button.
    ok.GetClickEvent().AddListener(m_close);
    GetDefaultButtonManager().SetDefaultButton(&ok);
    SetTitle("Settings");
    SetVisible(true);
    Pump();
  }

  CColorWidget panel{Graphics::CRGBColor(200, 200, 200)};
  CButton ok;
  bool accepted = false;

private:
  CCall m_close;
};

class WindowTest : public ::testing::Test
{
protected:
  // Injected mouse and keyboard state outlives a test, so it is reset on both sides.
  void SetUp() override { ResetInput(); }
  void TearDown() override { ResetInput(); }

  CHostWindow m_host;
};

} // namespace

TEST_F(WindowTest, ModalLoopRunsUntilTheOkButtonClosesTheDialog)
{
  CTestDialog dialog;
  dialog.Open(m_host.Handle());
  EXPECT_STREQ(dialog.GetTitle().GetString(), "Settings");
  EXPECT_EQ(dialog.GetOwnerWindowHandle(), m_host.Handle());
  EXPECT_EQ(dialog.GetClientSize(), Core::C2DPoint(160, 90)) << "the window fits its content";

  // RunModal blocks until the dialog closes, so the input has to be queued beforehand. The offset
  // of 10 pixels puts the pointer inside the button.
  Core::C2DPoint const at = dialog.ok.GetScreenPosition();
  InjectMouseMove(at.x + 10, at.y + 10);
  InjectClick(Win32StandIn::EMouseButton::left);
  dialog.RunModal();

  EXPECT_TRUE(dialog.accepted);
  EXPECT_FALSE(dialog.IsCreated());
  // The end of the loop leaves the owner usable again and holding the focus.
  EXPECT_TRUE(IsWindowEnabled(m_host.Handle()));
  EXPECT_EQ(GetFocus(), m_host.Handle());
}

TEST_F(WindowTest, EscapeClosesOnlyWhenAskedAndADisabledOwnerStaysDisabled)
{
  CTestDialog dialog;
  dialog.Open(m_host.Handle());
  // Disabled before the modal loop starts, so the loop must restore that state and not simply
  // enable the owner when it ends.
  EnableWindow(m_host.Handle(), FALSE);
  dialog.SetFocus(true);

  // Escape is an ordinary key while close-on-Escape is off.
  SendMessageA(dialog.GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(dialog.IsCreated());

  dialog.SetCloseOnEscape(true);
  PostMessageA(dialog.GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  dialog.RunModal();
  EXPECT_FALSE(dialog.IsCreated());
  // Escape closes the dialog without going through the button, so m_close has not run.
  EXPECT_FALSE(dialog.accepted);
  EXPECT_FALSE(IsWindowEnabled(m_host.Handle()));
}

TEST_F(WindowTest, ReturnPressesTheDefaultButton)
{
  CTestDialog dialog;
  dialog.Open(m_host.Handle());
  EXPECT_TRUE(HasWin32Style(dialog.ok.GetHandle(), BS_DEFPUSHBUTTON));
  // The key goes to the dialog, not to the button, and still ends in the button's click event.
  // That is what sets accepted.
  PostMessageA(dialog.GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
  dialog.RunModal();
  EXPECT_TRUE(dialog.accepted);
}

TEST_F(WindowTest, TheWindowFollowsItsContentSize)
{
  CTestDialog dialog;
  dialog.Open(m_host.Handle());
  // The outer size includes the frame, so the test compares differences: 10 more pixels of content
  // give 10 more pixels of window.
  Core::C2DPoint const before = dialog.GetSize();
  dialog.panel.SetSize(Core::C2DPoint(170, 90));
  EXPECT_EQ(dialog.GetSize(), Core::C2DPoint(before.x + 10, before.y));

  // Resized by hand, it snaps back to its content.
  SetWindowPos(dialog.GetHandle(), nullptr, 0, 0, 400, 400, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(dialog.GetClientSize(), Core::C2DPoint(170, 90));
}

// Placement is tested first on stored values without a window, then against an owner, then at the
// screen edge. The last part follows opacity from request to stored value and event.
TEST_F(WindowTest, CentringOpacityAndStoredValuesWithoutAWindow)
{
  CTestDialog dialog;
  EXPECT_EQ(dialog.GetSize(), Core::C2DPoint(0, 0));
  dialog.SetSize(Core::C2DPoint(20000, 20000));
  dialog.SetPosition(Core::C2DPoint(50, 60));
  EXPECT_EQ(dialog.GetPosition(), Core::C2DPoint(50, 60));
  // Centring something larger than the screen would give negative coordinates. The position is
  // held at (0, 0) so that the top-left corner stays reachable.
  dialog.CenterOnParent();
  EXPECT_EQ(dialog.GetPosition(), Core::C2DPoint(0, 0)) << "larger than the screen";

  dialog.Open(m_host.Handle());
  dialog.CenterOnParent();
  Core::C2DRectangle const owner = GetWin32WindowScreenRect(m_host.Handle());
  Core::C2DPoint const size = dialog.GetSize();
  EXPECT_EQ(dialog.GetPosition(),
            Core::C2DPoint(owner.x + (owner.width - size.x) / 2, owner.y + (owner.height - size.y) / 2));

  // An owner at the screen's bottom-right corner: the dialog stays whole on the screen.
  int const screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int const screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // Moves the owner so that its centre lies on the screen's corner. Plain centring would leave
  // about half the dialog's width and height outside, so the position is pulled back by that much.
  SetWindowPos(m_host.Handle(), nullptr, screenWidth - owner.width / 2, screenHeight - owner.height / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  dialog.CenterOnParent();
  EXPECT_EQ(dialog.GetPosition(), Core::C2DPoint(screenWidth - size.x, screenHeight - size.y));

  int notified = 0;
  CCall count([&] { ++notified; });
  dialog.GetOpacityEvent().AddListener(count);
  // The rows build on each other, with notified as a running total. 1.5 is limited to 1, which is
  // already stored, so no event follows. -1 becomes 0 and counts once, the repeated 0 adds
  // nothing, and 0.5 makes two.
  struct Case
  {
    float requested;
    float stored;
    int notified;
  } const cases[] = {{1.5f, 1.0f, 0}, {-1.0f, 0.0f, 1}, {0.0f, 0.0f, 1}, {0.5f, 0.5f, 2}};
  for (Case const& c : cases)
  {
    dialog.SetOpacity(c.requested);
    EXPECT_EQ(dialog.GetOpacity(), c.stored);
    EXPECT_EQ(notified, c.notified);
  }
  EXPECT_TRUE(dialog.IsTransparent());
  // count is declared after dialog and would be destroyed first, so it must not stay registered.
  dialog.GetOpacityEvent().RemoveListener(&count);
  EXPECT_EQ(CWindowBase::FromHandle(dialog.GetHandle()), static_cast<IWindow*>(&dialog));
  // The host window is not a CWindowBase, so looking it up yields null and not a wrong object.
  EXPECT_EQ(CWindowBase::FromHandle(m_host.Handle()), nullptr);
}

TEST_F(WindowTest, TabFromTheWindowGoesToItsFirstTabStop)
{
  CTestDialog dialog;
  dialog.Open(m_host.Handle());
  dialog.panel.SetTabStop(true);
  dialog.SetFocus(true);
  // The focus starts on the dialog window itself. The key is sent synchronously, so the focus has
  // moved by the time it is checked.
  SendMessageA(dialog.GetHandle(), WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(GetFocus(), dialog.panel.GetHandle());
}
