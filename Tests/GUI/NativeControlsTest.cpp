// Native controls driven by injected input, with their notifications.

#include "GUITestSupport.h"

#include "Zentu/GUI/Button.h"
#include "Zentu/GUI/DropDownList.h"
#include "Zentu/GUI/IsolationWidget.h"
#include "Zentu/GUI/ScrollablePane.h"
#include "Zentu/GUI/TabWidget.h"
#include "Zentu/GUI/TextEditBox.h"
#include "Zentu/GUI/Win32Utilities.h"

#include "Platform/Win32/Screen.h"

#include <gtest/gtest.h>

#include <memory>

using namespace GUITest;
using namespace Zentu::GUI::Widgets;
using namespace Win32StandIn;
using Strings = std::vector<std::string>;

namespace {

// Puts real native controls into a panel on a host window, feeds them mouse and keyboard input and
// checks their state, their window styles and the order of their notifications. The fixture's
// helpers turn widget coordinates into screen input and pump the message queue, since posted
// events reach their listeners only then. Counting commands and string logs collect what arrives.
// Where a listener or a page is declared after its widget, it is destroyed first, so the tests
// detach it before they end.
class CCountingCommand : public Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

// The log takes the check state at the moment of the call, which shows that the box has toggled
// before its handler hears of it.
class CCheckBox : public CCheckBoxBase, public IButtonEventsHandler
{
public:
  IButtonEventsHandler& GetEventsHandler() override { return *this; }
  void OnClick() override { log.push_back(IsChecked() ? "OnClick:checked" : "OnClick:unchecked"); }
  Strings log;
};

// All three notifications share one log, so a test can check their order as well as their number.
class CDropDownList : public CDropDownListWidgetBase, public IDropDownListEventsHandler
{
public:
  IDropDownListEventsHandler& GetEventsHandler() override { return *this; }
  void OnSelectionAccepted() override { log.push_back("Accepted"); }
  void OnSelectionChanged(int index) override { log.push_back("Changed:" + std::to_string(index)); }
  void OnSelectionCancelled() override { log.push_back("Cancelled"); }
  Strings log;
};

class NativeControlsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Held keys, buttons or the pointer position from earlier input must not leak into this test.
    ResetInput();
    CreateIn(m_panel, m_host.Widget(), 0, 0, 200, 150);
    Pump();
  }
  void TearDown() override { ResetInput(); }

  // Coordinates are relative to the widget. The click carries no position, so the pointer has to
  // be moved first. The widget is not used after the position is read, because a listener run by
  // Pump may delete it.
  void ClickAt(IWidget& widget, int x, int y)
  {
    Core::C2DPoint const at = widget.GetScreenPosition();
    InjectMouseMove(at.x + x, at.y + y);
    InjectClick(Win32StandIn::EMouseButton::left);
    Pump();
  }

  void Key(int key)
  {
    InjectKey(key, true);
    InjectKey(key, false);
    Pump();
  }

  // The position is set before the window is created. A failed ASSERT leaves only this helper, and
  // the calling test goes on.
  void Place(CWidget& widget, int x, int y)
  {
    widget.SetPosition(Core::C2DPoint(x, y));
    ASSERT_TRUE(widget.Create(static_cast<IWidget&>(m_panel)));
  }

  CHostWindow m_host;
  CColorWidget m_panel{Graphics::CRGBColor(255, 255, 255)};
};

} // namespace

TEST_F(NativeControlsTest, ButtonClickEventIsPostedAndTheFocusMakesItDefault)
{
  CButton button;
  button.SetText("OK");
  Place(button, 10, 10);
  // No size was set, so this is the button's own default.
  EXPECT_EQ(button.GetSize(), Core::C2DPoint(75, 23));
  EXPECT_STREQ(GetWin32WindowText(button.GetHandle()).GetString(), "OK");
  CCountingCommand clicked;
  button.GetClickEvent().AddListener(clicked);

  ClickAt(button, 30, 10);
  EXPECT_EQ(clicked.count, 1);
  EXPECT_TRUE(HasWin32Style(button.GetHandle(), BS_DEFPUSHBUTTON)) << "the focus makes it the default";

  // Return on the focused button clicks it.
  Key(VK_RETURN);
  EXPECT_EQ(clicked.count, 2);

  // Nothing runs inside the click's own message: the event waits for the queue.
  SendMessageA(button.GetHandle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicked.count, 2);
  Pump();
  EXPECT_EQ(clicked.count, 3);
  button.SetDefault(false);
  EXPECT_FALSE(HasWin32Style(button.GetHandle(), BS_DEFPUSHBUTTON));
  button.GetClickEvent().RemoveListener(&clicked);
}

TEST_F(NativeControlsTest, AClickListenerMayDeleteTheButton)
{
  auto* button = new CButton();
  Place(*button, 10, 10);
  // Deletes the button from inside its own click event. Clearing the pointer lets the test see
  // that the listener ran.
  struct CDeleter : Core::ICommand
  {
    CButton* button;
    void Execute() override
    {
      delete button;
      button = nullptr;
    }
  } deleter;
  deleter.button = button;
  button->GetClickEvent().AddListener(deleter);
  ClickAt(*button, 30, 10);
  EXPECT_EQ(deleter.button, nullptr);

  // A click still queued when its button goes runs nothing.
  CCountingCommand clicked;
  auto* gone = new CButton();
  Place(*gone, 10, 10);
  gone->GetClickEvent().AddListener(clicked);
  // Leaves a click event in the queue without pumping, so that the button can be deleted before
  // the event is delivered.
  SendMessageA(gone->GetHandle(), BM_CLICK, 0, 0);
  delete gone;
  Pump();
  EXPECT_EQ(clicked.count, 0);
}

TEST_F(NativeControlsTest, CheckBoxTogglesThenTellsItsHandlerAndListeners)
{
  CCheckBox box;
  box.SetText("Sync");
  box.SetSize(Core::C2DPoint(80, 13));
  box.SetPushLike(true);
  Place(box, 10, 40);
  EXPECT_TRUE(HasWin32Style(box.GetHandle(), BS_PUSHLIKE));
  CCountingCommand clicked;
  box.GetClickEvent().AddListener(clicked);

  ClickAt(box, 5, 5);
  EXPECT_TRUE(box.IsChecked());
  EXPECT_EQ(box.log, Strings{"OnClick:checked"});
  EXPECT_EQ(clicked.count, 1);

  // Return on the focused check box toggles it.
  Key(VK_RETURN);
  EXPECT_FALSE(box.IsChecked());
  EXPECT_EQ(box.log.back(), "OnClick:unchecked");

  // The count stays at 2, one from the mouse and one from Return: a change made by code is no
  // click.
  box.SetChecked(true);
  EXPECT_TRUE(box.IsChecked());
  EXPECT_EQ(clicked.count, 2) << "setting the check notifies nothing";
  box.GetClickEvent().RemoveListener(&clicked);
}

TEST_F(NativeControlsTest, DropDownListTellsItsHandlerOfChangesAndTheOutcome)
{
  CDropDownList list;
  list.SetSize(Core::C2DPoint(100, 20));
  Place(list, 10, 70);
  for (char const* text : {"Flow", "Loop", "Trigger"})
    list.AddString(text);
  // Reserving storage after the strings were added must not lose them, so the count is still 3.
  list.InitStorage(64);
  list.SetSelection(0);
  EXPECT_EQ(list.GetCount(), 3);
  // Selecting from code logs nothing; only the user's choices reach the handler.
  EXPECT_TRUE(list.log.empty());

  ClickAt(list, 50, 10);
  // The first click dropped the list. The offset passes the 20 pixels of the box and one item
  // height, then goes 2 pixels into the second row, which is "Loop" at index 1.
  ClickAt(list, 50, 20 + kComboItemHeight + 2);
  EXPECT_EQ(list.GetSelection(), 1);
  EXPECT_EQ(list.log, (Strings{"Changed:1", "Accepted"}));
  list.log.clear();

  ClickAt(list, 50, 10);
  Key(VK_DOWN);
  Key(VK_ESCAPE);
  EXPECT_EQ(list.GetSelection(), 1);
  // Down moves the selection from 1 to 2. Escape puts it back to 1, and that is reported as a
  // change of its own before the cancellation.
  EXPECT_EQ(list.log, (Strings{"Changed:2", "Changed:1", "Cancelled"}));
}

// Inside a widget the list still has the keys it uses beyond the arrows: F4 drops and closes it,
// End and Home choose.
TEST_F(NativeControlsTest, DropDownListTakesFFourHomeAndEnd)
{
  CDropDownList list;
  list.SetSize(Core::C2DPoint(100, 20));
  Place(list, 10, 70);
  for (char const* text : {"Flow", "Loop", "Trigger"})
    list.AddString(text);
  list.SetSelection(0);
  // Focus is given directly, since a click would already drop the list and F4 would then close it.
  SetFocus(list.GetHandle());
  Key(VK_F4);
  EXPECT_EQ(SendMessageA(list.GetHandle(), CB_GETDROPPEDSTATE, 0, 0), TRUE);
  Key(VK_F4);
  EXPECT_EQ(SendMessageA(list.GetHandle(), CB_GETDROPPEDSTATE, 0, 0), FALSE);
  Key(VK_END);
  EXPECT_EQ(list.GetSelection(), 2);
  Key(VK_HOME);
  EXPECT_EQ(list.GetSelection(), 0);
}

// The middle button reaches the edit box inside its widget: it pastes the primary selection.
TEST_F(NativeControlsTest, EditBoxPastesThePrimarySelectionWithTheMiddleButton)
{
  CTextEditBox edit;
  edit.GetTextObject().SetValue("ab");
  Place(edit, 10, 100);
  WritePrimaryText("cd");
  Core::C2DPoint const at = edit.GetScreenPosition();
  // Five pixels in from the right edge lies beyond the short text, so the paste lands after "ab".
  InjectMouseMove(at.x + edit.GetSize().x - 5, at.y + 10);
  InjectClick(Win32StandIn::EMouseButton::middle);
  Pump();
  EXPECT_STREQ(edit.GetTextObject().GetValue(), "abcd");
  // The middle click must not leave the mouse captured.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(NativeControlsTest, EditBoxWritesTheTextObjectAndCommitsOnReturn)
{
  CTextEditBox edit;
  edit.GetTextObject().SetValue("1.0");
  Place(edit, 10, 100);
  EXPECT_STREQ(edit.GetText(), "1.0");
  CCountingCommand captured;
  CCountingCommand released;
  CCountingCommand committed;
  edit.GetTextObject().GetCaptureEvents().AddListener(captured);
  edit.GetTextObject().GetReleaseEvents().AddListener(released);
  edit.GetCommitEvent().AddListener(committed);

  // The click brings the focus, which starts the first capture of the text object.
  ClickAt(edit, 60, 10);
  EXPECT_EQ(captured.count, 1);
  edit.SelectAll();
  // With everything selected, the typed character replaces "1.0" instead of adding to it.
  Key('2');
  EXPECT_STREQ(edit.GetTextObject().GetValue(), "2") << "update on change";

  // Return commits without typing; Tab types nothing.
  Key(VK_RETURN);
  // Return ends the running capture and starts a new one, as the focus stays in the box: one
  // release, two captures.
  EXPECT_EQ(committed.count, 1);
  EXPECT_EQ(released.count, 1);
  EXPECT_EQ(captured.count, 2);
  // The character is sent straight to the control, past any handling of the Tab key itself.
  SendMessageA(edit.GetHandle(), WM_CHAR, VK_TAB, 0);
  EXPECT_STREQ(edit.GetText(), "2");

  // A change of the object reaches the control.
  edit.GetTextObject().SetValue("3.5");
  EXPECT_STREQ(edit.GetText(), "3.5");

  // Without update on change the object waits for the focus to leave.
  edit.SetUpdateOnChange(false);
  // End puts the caret behind "3.5", so typing 9 makes the control's text "3.59" while the object
  // still holds "3.5".
  Key(VK_END);
  Key('9');
  EXPECT_STREQ(edit.GetTextObject().GetValue(), "3.5");
  // Moving the focus to the panel writes the pending text and ends the second capture.
  SetFocus(m_panel.GetHandle());
  EXPECT_STREQ(edit.GetTextObject().GetValue(), "3.59");
  EXPECT_EQ(released.count, 2);

  edit.GetTextObject().GetCaptureEvents().RemoveListener(&captured);
  edit.GetTextObject().GetReleaseEvents().RemoveListener(&released);
  edit.GetCommitEvent().RemoveListener(&committed);
}

TEST_F(NativeControlsTest, EditBoxAnswersOnlyItsOwnColourMessages)
{
  CTextEditBox edit;
  Place(edit, 10, 100);
  edit.SetBackgroundColour(0, 0, 255);
  edit.SetTextColour(255, 0, 0);
  HDC dc = GetDC(edit.GetHandle());
  // A control asks its parent for colours, so the message goes to the panel, which has to pass it
  // back to the edit box to get a brush.
  LRESULT const brush = SendMessageA(m_panel.GetHandle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(edit.GetHandle()));
  EXPECT_NE(brush, 0);
  // A COLORREF keeps red in its lowest byte, so the text colour (255, 0, 0) reads as 0x0000FF.
  EXPECT_EQ(GetTextColor(dc), 0x0000FFu);
  // The reflected message names the panel and not the edit box as its control, so the edit box
  // must answer 0.
  EXPECT_EQ(SendMessageA(edit.GetHandle(), kReflectedMessage + WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                         reinterpret_cast<LPARAM>(m_panel.GetHandle())),
            0);
  ReleaseDC(edit.GetHandle(), dc);
}

TEST_F(NativeControlsTest, TabWidgetCreatesAndShowsPagesOnSelection)
{
  CTabWidget tabs;
  tabs.SetSize(Core::C2DPoint(180, 120));
  Place(tabs, 5, 5);
  CColorWidget general{Graphics::CRGBColor(1, 2, 3)};
  CColorWidget midi{Graphics::CRGBColor(4, 5, 6)};
  general.SetPosition(Core::C2DPoint(2, 22));
  midi.SetPosition(Core::C2DPoint(2, 22));
  tabs.AddTab("General", general);
  tabs.AddTab("MIDI", midi);
  // The first page added becomes the selected one without any call to select it.
  EXPECT_EQ(tabs.GetSelectedTab(), 0);
  EXPECT_TRUE(general.IsCreated());
  EXPECT_TRUE(general.IsVisible());
  EXPECT_FALSE(midi.IsCreated()) << "a page waits for its first selection";
  EXPECT_FALSE(midi.IsVisible());

  // The header's rectangle comes from the control, so the click does not depend on how wide the
  // first label is.
  RECT const second = TabItemRect(tabs.GetHandle(), 1);
  ClickAt(tabs, second.left + 3, second.top + 3);
  EXPECT_EQ(tabs.GetSelectedTab(), 1);
  EXPECT_TRUE(midi.IsCreated());
  EXPECT_TRUE(midi.IsVisible());
  EXPECT_FALSE(general.IsVisible());

  tabs.SetCurrentTab(0);
  EXPECT_TRUE(general.IsVisible());
  EXPECT_FALSE(midi.IsVisible());
  // Takes out both pages while they still exist; they are declared after the tab widget and so are
  // destroyed before it.
  tabs.RemoveAllTabs();
  EXPECT_EQ(tabs.GetSelectedTab(), -1);
}

TEST_F(NativeControlsTest, IsolationAndCustomWidgetsCreateTheirChildWindows)
{
  CIsolationWidget isolation;
  // Hiding the widget before it has a window must carry over to the style the window is created
  // with.
  isolation.SetVisible(false);
  isolation.SetSize(Core::C2DPoint(50, 40));
  ASSERT_TRUE(isolation.CreateInHandle(m_host.Handle()));
  EXPECT_FALSE(HasWin32Style(isolation.GetHandle(), WS_VISIBLE));
  EXPECT_FALSE(HasWin32Style(isolation.GetHandle(), WS_CLIPCHILDREN));
  isolation.SetVisible(true);
  Pump();
  EXPECT_TRUE(HasWin32Style(isolation.GetHandle(), WS_VISIBLE));

  CCustomWidget custom;
  ASSERT_TRUE(custom.Create(static_cast<IWidget&>(m_panel)));
  EXPECT_TRUE(HasWin32Style(custom.GetHandle(), WS_CLIPCHILDREN));
}

TEST_F(NativeControlsTest, ScrollablePaneMovesItsContentWithinTheRange)
{
  CScrollablePane pane;
  pane.SetSize(Core::C2DPoint(100, 50));
  Place(pane, 0, 0);
  pane.ShowVerticalScrollBar();
  // SWP_FRAMECHANGED has the frame worked out again for the new scroll bar; the other flags keep
  // position, size and order as they are.
  SetWindowPos(pane.GetHandle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  CColorWidget content{Graphics::CRGBColor(0, 128, 0)};
  // The content starts as a child of the panel, and SetContent must move it into the pane, as the
  // parent check below confirms.
  CreateIn(content, m_panel, 0, 0, 80, 200);
  pane.SetContent(&content);
  auto contentY = [&] { return GetWin32WindowRectInParent(content.GetHandle()).y; };
  auto position = [&] {
    SCROLLINFO info{};
    info.fMask = SIF_POS;
    GetScrollInfo(pane.GetHandle(), SB_VERT, &info);
    return info.nPos;
  };
  ASSERT_EQ(GetParent(content.GetHandle()), pane.GetHandle());

  pane.ScrollVertical(0);
  EXPECT_EQ(position(), 0);
  pane.ScrollVertical(10);
  EXPECT_EQ(contentY(), -10);

  // Each row starts where the one before ended, the first at 10. A page is the pane's height, 50,
  // so 10 becomes 60, and a line is 1, giving 59. For a maximum of 200 and a page of 50, the Win32
  // limit is 200 - (50 - 1) = 151, where a further line down changes nothing.
  struct Case
  {
    WORD code;
    int track;
    int position;
  } const cases[] = {
      {SB_PAGEDOWN, 0, 60},    {SB_LINEUP, 0, 59}, {SB_BOTTOM, 0, 151},  {SB_LINEDOWN, 0, 151},
      {SB_THUMBTRACK, 30, 30}, {SB_TOP, 0, 0},     {SB_ENDSCROLL, 0, 0},
  };
  for (Case const& c : cases)
  {
    InjectScroll(pane.GetHandle(), SB_VERT, c.code, c.track);
    EXPECT_EQ(position(), c.position) << "code " << c.code;
    EXPECT_EQ(contentY(), -c.position);
  }

  // Keys and the wheel, with the focus on the pane.
  pane.SetLineSteps(1, 5);
  pane.SetFocus(true);
  Key(VK_DOWN);
  EXPECT_EQ(position(), 5);
  Key(VK_NEXT);
  EXPECT_EQ(position(), 55);
  Core::C2DPoint const at = pane.GetScreenPosition();
  InjectMouseMove(at.x + 10, at.y + 10);
  // One notch towards the user scrolls one line step, from 55 to 60.
  InjectMouseWheel(-120);
  Pump();
  EXPECT_EQ(position(), 60);
  EXPECT_EQ(contentY(), -60);
  // The content is destroyed before the pane, so the pane has to let go of it first.
  pane.SetContent(nullptr);
}
