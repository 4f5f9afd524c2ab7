/*
 * Checks how windows behave through the Win32 calls: classes, creation and destruction,
 * subclassing, stored values, stacking order, frames, placement, visibility and default message
 * handling, and beside these system metrics, global memory blocks and the program's base address.
 * The tests that look at messages share one log: the window procedures write to it, a test empties
 * it with Take() once its windows are set up, acts, and then compares what arrived. That emptying
 * must come right before the action, or messages of the preparation would be counted too. Tests
 * with a procedure of their own exchange results with it through variables of static lifetime, as
 * a window procedure has no other link to the test.
 */
#include "WindowTestSupport.h"

#include "Platform/Win32/Kernel32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

using namespace WindowTest;

namespace {

using TSequence = std::vector<std::pair<HWND, UINT>>;

// The log outlives a single test, so SetUp throws away what earlier windows left in it.
class WindowTest : public ::testing::Test
{
protected:
  void SetUp() override { Log().Take(); }
  CTestClass m_class;
};

TEST(WindowClassTest, RegistersEachNameOnceAndUnregistersOnlyWithoutWindows)
{
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "WindowClassTest::Dummy";
  ATOM const atom = RegisterClassA(&windowClass);
  ASSERT_NE(atom, 0);
  // The structure is reused with just the name changed, so the refusal is due to the name, which
  // differs from the first in case alone.
  windowClass.lpszClassName = "windowclasstest::DUMMY";
  EXPECT_EQ(RegisterClassA(&windowClass), 0) << "names compare without case";

  // The class is named by its atom here, the other way to refer to it beside its name.
  HWND const window =
      CreateWindowExA(0, MAKEINTATOM(atom), "Dummy", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // A class stays registered as long as a window of it exists. Once the window is gone it can be
  // removed, but only once, and its name no longer creates windows.
  EXPECT_FALSE(UnregisterClassA("WindowClassTest::Dummy", nullptr));
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_TRUE(UnregisterClassA("WindowClassTest::Dummy", nullptr));
  EXPECT_FALSE(UnregisterClassA("WindowClassTest::Dummy", nullptr));
  EXPECT_EQ(CreateWindowExA(0, "WindowClassTest::Dummy", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);

  // The only thing wrong with this class is the missing procedure; its name is new.
  WNDCLASSA noProcedure{};
  noProcedure.lpszClassName = "WindowClassTest::NoProc";
  EXPECT_EQ(RegisterClassA(&noProcedure), 0);
}

TEST_F(WindowTest, CreationSendsCreateWithItsParametersThenSizeAndMove)
{
  int parameter = 0;
  CREATESTRUCTA seen{};
  HWND const parent = CreateTopLevel(m_class);
  ASSERT_NE(parent, nullptr);
  // Drops the parent's own creation messages, so that the count of three below is the child's
  // alone.
  Log().Take();

  HWND const child = CreateWindowExA(0, m_class.Name(), "child", WS_CHILD | WS_VISIBLE, 7, 8, 30, 40, parent, nullptr,
                                     nullptr, &parameter);
  ASSERT_NE(child, nullptr);
  std::vector<CLoggedMessage> const log = Log().Take();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].message, WM_CREATE);
  EXPECT_EQ(log[1].message, WM_SIZE);
  // The low word holds the width and the high word the height. The child has no frame, so its
  // client size is the full 30 x 40.
  EXPECT_EQ(log[1].lParam, MAKELPARAM(30, 40));
  EXPECT_EQ(log[2].message, WM_MOVE);
  EXPECT_EQ(log[2].lParam, MAKELPARAM(7, 8));

  // The creation structure is only valid during WM_CREATE: check it through a subclass-free
  // window whose procedure copies it.
  static CREATESTRUCTA* copy = nullptr;
  // A lambda converts to a plain window procedure only if it captures nothing. The pointer is
  // static so that the lambda can reach it, and it must be set before the window is created, as
  // WM_CREATE arrives during that call.
  copy = &seen;
  CTestClass copying([](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_CREATE)
      *copy = *reinterpret_cast<CREATESTRUCTA const*>(lp);
    return DefWindowProcA(w, m, wp, lp);
  });
  HWND const second =
      CreateWindowExA(0, copying.Name(), "x", WS_CHILD, 1, 2, 3, 4, parent, nullptr, nullptr, &parameter);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(seen.lpCreateParams, &parameter);
  EXPECT_EQ(seen.x, 1);
  EXPECT_EQ(seen.y, 2);
  EXPECT_EQ(seen.cx, 3);
  EXPECT_EQ(seen.cy, 4);
  // The style is signed in the structure, so it is cast before it is compared with the unsigned
  // constant.
  EXPECT_EQ(static_cast<DWORD>(seen.style), WS_CHILD);
  EXPECT_EQ(seen.hwndParent, parent);
  EXPECT_TRUE(DestroyWindow(parent));
  EXPECT_FALSE(IsWindow(second));
}

TEST_F(WindowTest, RefusedCreationDestroysTheWindowAndAnswersNull)
{
  // The tag travels as the creation parameter and makes WM_CREATE fail. Size and move messages are
  // then left out, and the window gets its two destruction messages instead.
  HWND const refused = CreateWindowExA(0, m_class.Name(), "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, RefuseTag());
  EXPECT_EQ(refused, nullptr);
  std::vector<CLoggedMessage> const log = Log().Take();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].message, WM_CREATE);
  EXPECT_EQ(log[1].message, WM_DESTROY);
  EXPECT_EQ(log[2].message, WM_NCDESTROY);
  // The caller never received the handle, so the log is the only place to find it.
  EXPECT_FALSE(IsWindow(log[0].window));

  EXPECT_EQ(CreateWindowExA(0, m_class.Name(), "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr)
      << "a child needs a parent";
  // The missing parent is noticed before any procedure runs, so not even WM_CREATE was sent.
  EXPECT_TRUE(Log().Take().empty());
}

TEST_F(WindowTest, DestructionTakesOwnedWindowsThenTheTreeWithNcDestroyLast)
{
  HWND const owner = CreateTopLevel(m_class);
  HWND const first = CreateChild(m_class, owner);
  HWND const grandChild = CreateChild(m_class, first);
  HWND const second = CreateChild(m_class, owner); // now the top child
  // The owner is given as a child window. Owners are top-level windows, so the one recorded is the
  // ancestor at the top of the tree.
  HWND const owned = CreateTopLevel(m_class, WS_POPUP, second);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner) << "the owner is the top-level ancestor";
  Log().Take();

  EXPECT_TRUE(DestroyWindow(owner));
  // The owned popup goes completely before its owner hears anything. Then each window gets
  // WM_DESTROY before its children and WM_NCDESTROY after them, and siblings go from the top down:
  // second was created last, so it goes before first.
  TSequence const expected{{owned, WM_DESTROY},      {owned, WM_NCDESTROY},      {owner, WM_DESTROY},
                           {second, WM_DESTROY},     {second, WM_NCDESTROY},     {first, WM_DESTROY},
                           {grandChild, WM_DESTROY}, {grandChild, WM_NCDESTROY}, {first, WM_NCDESTROY},
                           {owner, WM_NCDESTROY}};
  EXPECT_EQ(Log().Sequence({WM_DESTROY, WM_NCDESTROY}), expected);
  for (HWND window : {owner, first, grandChild, second, owned})
    EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(DestroyWindow(owner));
}

// A window whose procedure destroys itself again on WM_DESTROY and reads its long on
// WM_NCDESTROY.
LONG_PTR g_readOnNcDestroy = 0;
// Starts as TRUE, so that FALSE can come only from the refused inner call.
BOOL g_nestedDestroy = TRUE;
LRESULT CALLBACK SelfDestroyingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_DESTROY)
    g_nestedDestroy = DestroyWindow(window);
  // Reads the value while WM_NCDESTROY is being handled, the last moment at which the window still
  // answers.
  if (message == WM_NCDESTROY)
    g_readOnNcDestroy = GetWindowLongA(window, GWL_USERDATA);
  // Both messages are also passed on, so the log can show that the inner call did not send them a
  // second time.
  return LoggingProc(window, message, wParam, lParam);
}

TEST_F(WindowTest, DestroyInsideDestroyIsRefusedAndTheWindowStaysReadableUntilNcDestroy)
{
  CTestClass selfDestroying(SelfDestroyingProc);
  HWND const window = CreateTopLevel(selfDestroying);
  SetWindowLongA(window, GWL_USERDATA, 4711);
  Log().Take();
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(g_nestedDestroy);
  EXPECT_EQ(g_readOnNcDestroy, 4711);
  // One message of each kind: the refused inner call neither repeats nor cuts short the
  // destruction under way.
  EXPECT_EQ(Log().Sequence({WM_DESTROY, WM_NCDESTROY}), (TSequence{{window, WM_DESTROY}, {window, WM_NCDESTROY}}));
}

// A window whose procedure runs short of memory as its window goes.
LRESULT CALLBACK ThrowingOnDestroyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // The message is logged before the exception leaves, so the sequence still shows that it
  // arrived.
  LRESULT const result = LoggingProc(window, message, wParam, lParam);
  if (message == WM_DESTROY)
    throw std::bad_alloc();
  return result;
}

TEST_F(WindowTest, AProcedureThrowingOnDestroyStillLetsItsWindowGoWithNcDestroy)
{
  CTestClass throwing(ThrowingOnDestroyProc);
  // With the parent throwing, the exception comes before its child has been visited; with the
  // child throwing, it comes in the middle of the parent's destruction. Both runs must give the
  // same four messages in the same order, and nothing may escape from DestroyWindow.
  for (bool const childThrows : {false, true})
  {
    SCOPED_TRACE(childThrows ? "the child's procedure throws" : "the parent's procedure throws");
    HWND const parent = CreateTopLevel(childThrows ? m_class : throwing);
    HWND const child = CreateChild(childThrows ? throwing : m_class, parent);
    ASSERT_NE(child, nullptr);
    Log().Take();
    BOOL destroyed = FALSE;
    EXPECT_NO_THROW(destroyed = DestroyWindow(parent));
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    TSequence const expected{{parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(Log().Sequence({WM_DESTROY, WM_NCDESTROY}), expected);
  }
  // The windows' state is still whole: a window is made and destroyed as before.
  HWND const after = CreateTopLevel(m_class);
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(DestroyWindow(after));
  EXPECT_FALSE(IsWindow(after));
}

// Subclassing: the replacement answers WM_USER itself and passes the rest on.
WNDPROC g_previous = nullptr;
// Relies on g_previous for the messages it does not answer, so that has to hold the old procedure
// before another message reaches the window.
LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_USER)
    return 42;
  return CallWindowProcA(g_previous, window, message, wParam, lParam);
}

TEST_F(WindowTest, SubclassingChainsToThePreviousProcedureAndRestores)
{
  HWND const window = CreateTopLevel(m_class);
  // SetWindowLongA answers the value it replaced, here the procedure that the chain goes on to.
  // LONG_PTR is wide enough to carry a function pointer there and back.
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  EXPECT_EQ(g_previous, LoggingProc);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC)), SubclassProc);
  Log().Take();

  EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 42);
  EXPECT_EQ(SendMessageA(window, WM_USER + 1, 0, 0), 0);
  // WM_USER is missing from the log because the replacement answered it with 42 and did not pass
  // it on; the next message went through to the logging procedure.
  EXPECT_EQ(Log().Sequence({WM_USER, WM_USER + 1}), (TSequence{{window, WM_USER + 1}}));

  // With the old procedure back in place WM_USER is logged again and gets 0 instead of 42.
  SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
  EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
  EXPECT_EQ(Log().Sequence({WM_USER}), (TSequence{{window, WM_USER}}));
  DestroyWindow(window);
}

TEST_F(WindowTest, LongsAndPropertiesHoldWholePointers)
{
  HWND const window = CreateTopLevel(m_class, 0x02CF0000 | WS_VISIBLE, nullptr, WS_EX_TOOLWINDOW);
  // A value that does not fit in 32 bits, as a heap pointer on this platform.
  auto const wide = static_cast<LONG_PTR>(0x7F12345678ABLL);
  // The answer is the former value, and a new window starts with 0.
  EXPECT_EQ(SetWindowLongA(window, GWL_USERDATA, wide), 0);
  EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA), wide);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), 0x02CF0000u | WS_VISIBLE);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)), WS_EX_TOOLWINDOW);
  SetWindowLongA(window, GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_LAYERED);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)), WS_EX_TOOLWINDOW | WS_EX_LAYERED);

  // The block serves only as a handle to store: the window keeps the value and the test still has
  // to free the block itself.
  HGLOBAL const block = GlobalAlloc(GMEM_ZEROINIT, 4);
  EXPECT_TRUE(SetPropA(window, "_CWidgetBase::Ptr_", block));
  EXPECT_EQ(GetPropA(window, "_cwidgetbase::ptr_"), block) << "names compare without case";
  EXPECT_EQ(GetPropA(window, "_CWindowBase::Ptr_"), nullptr);
  // Another case of the same name replaces its data; other names keep theirs.
  auto const other = reinterpret_cast<HANDLE>(wide);
  // Two names are in play and easily confused. After these two calls both hold the wide value;
  // then the one with "Widget" gets the block back. Removing the one with "Window" answers the
  // wide value and leaves the other alone.
  EXPECT_TRUE(SetPropA(window, "_CWindowBase::Ptr_", other));
  EXPECT_TRUE(SetPropA(window, "_CWIDGETBASE::PTR_", other));
  EXPECT_EQ(GetPropA(window, "_CWidgetBase::Ptr_"), other);
  EXPECT_TRUE(SetPropA(window, "_cWidgetBase::ptr_", block));
  EXPECT_EQ(RemovePropA(window, "_CWindowBase::Ptr_"), other);
  EXPECT_EQ(GetPropA(window, "_CWidgetBase::Ptr_"), block);
  EXPECT_EQ(RemovePropA(window, "_CWidgetBase::Ptr_"), block);
  EXPECT_EQ(GetPropA(window, "_CWidgetBase::Ptr_"), nullptr);
  EXPECT_EQ(RemovePropA(window, "_CWidgetBase::Ptr_"), nullptr);
  GlobalFree(block);

  // This property is left in place on purpose, to show that it goes with the window, as does the
  // stored long. Asking a destroyed window gives null and 0.
  SetPropA(window, "left", reinterpret_cast<HANDLE>(wide));
  DestroyWindow(window);
  EXPECT_EQ(GetPropA(window, "left"), nullptr);
  EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA), 0);
}

TEST_F(WindowTest, NewChildrenGoOnTopAndSetWindowPosReorders)
{
  HWND const parent = CreateTopLevel(m_class);
  HWND const a = CreateChild(m_class, parent);
  HWND const b = CreateChild(m_class, parent);
  HWND const c = CreateChild(m_class, parent);
  // Walks the children from the top down and again from the bottom up, putting each window of the
  // second walk in front. Both lists must agree, so each call also checks that the links in the
  // two directions match.
  auto order = [parent]() {
    std::vector<HWND> children;
    for (HWND w = GetWindow(parent, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
      children.push_back(w);
    std::vector<HWND> upwards;
    for (HWND w = GetWindow(GetWindow(parent, GW_CHILD), GW_HWNDLAST); w != nullptr; w = GetWindow(w, GW_HWNDPREV))
      upwards.insert(upwards.begin(), w);
    EXPECT_EQ(children, upwards);
    return children;
  };
  EXPECT_EQ(order(), (std::vector<HWND>{c, b, a}));
  EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), c);

  // Position and size are kept, so the zeros passed below have no effect and the calls change the
  // order alone.
  UINT const keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  // From c, b, a the window a goes to the top, then to the bottom, then right after c. The second
  // argument names the window that will lie directly above the moved one.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, keep);
  EXPECT_EQ(order(), (std::vector<HWND>{a, c, b}));
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, keep);
  EXPECT_EQ(order(), (std::vector<HWND>{c, b, a}));
  SetWindowPos(a, c, 0, 0, 0, 0, keep); // directly below c
  EXPECT_EQ(order(), (std::vector<HWND>{c, a, b}));
  // With SWP_NOZORDER the window given as the one above is ignored, so the order stays.
  SetWindowPos(b, a, 0, 0, 0, 0, keep | SWP_NOZORDER);
  EXPECT_EQ(order(), (std::vector<HWND>{c, a, b}));

  // SetParent answers the former parent. Without a new one b becomes a top-level window, which is
  // why the next call finds no former parent and answers null.
  EXPECT_EQ(SetParent(b, nullptr), parent);
  EXPECT_EQ(order(), (std::vector<HWND>{c, a}));
  EXPECT_EQ(SetParent(b, a), nullptr);
  EXPECT_EQ(GetParent(b), a);
  // At this point a holds b, so putting a below b would close a circle.
  EXPECT_EQ(SetParent(a, b), nullptr) << "a window cannot move below its own descendant";
  // By now b hangs below a, and a below the parent, so one call takes all of them.
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(b));
}

TEST_F(WindowTest, TopmostWindowsStayAboveOthers)
{
  HWND const plain = CreateTopLevel(m_class);
  HWND const topmost = CreateTopLevel(m_class);
  SetWindowPos(topmost, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // This window is created last and would otherwise go on top, yet it stops below the topmost one:
  // the order is topmost, later, plain.
  HWND const later = CreateTopLevel(m_class);
  EXPECT_EQ(GetWindow(later, GW_HWNDPREV), topmost);
  EXPECT_EQ(GetWindow(later, GW_HWNDNEXT), plain);
  // The extended style reflects the topmost state, set by HWND_TOPMOST and cleared by
  // HWND_NOTOPMOST.
  EXPECT_NE(GetWindowLongA(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindowLongA(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  for (HWND w : {plain, topmost, later})
    DestroyWindow(w);
}

// One frame style with the client rectangle it must leave in a window of 200 x 100, the size at
// which the test creates each window.
struct CFrameCase
{
  char const* name;
  DWORD style;
  DWORD exStyle;
  RECT clientInWindow; // client rectangle relative to the window's top-left corner
};

class FrameMetricsTest : public ::testing::TestWithParam<CFrameCase>
{
protected:
  CTestClass m_class;
};

TEST_P(FrameMetricsTest, RectanglesConversionsAndAdjustAgree)
{
  CFrameCase const& frame = GetParam();
  HWND const parent = CreateWindowExA(0, m_class.Name(), "", WS_OVERLAPPEDWINDOW, 100, 50, 400, 300, nullptr, nullptr,
                                      nullptr, nullptr);
  bool const child = (frame.style & WS_CHILD) != 0;
  HWND const window = CreateWindowExA(frame.exStyle, m_class.Name(), "", frame.style, 10, 20, 200, 100,
                                      child ? parent : nullptr, nullptr, nullptr, nullptr);
  // A child's position counts from its parent's client area, while GetWindowRect answers in screen
  // coordinates. The offset is the place of that client area on the screen; for a top-level window
  // it stays zero.
  POINT offset{0, 0};
  if (child)
    ClientToScreen(parent, &offset);

  RECT bounds{};
  ASSERT_TRUE(GetWindowRect(window, &bounds));
  EXPECT_EQ(bounds.left, 10 + offset.x);
  EXPECT_EQ(bounds.top, 20 + offset.y);
  EXPECT_EQ(bounds.right - bounds.left, 200);
  EXPECT_EQ(bounds.bottom - bounds.top, 100);

  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  RECT const& expected = frame.clientInWindow;
  // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
  EXPECT_EQ(client.right, expected.right - expected.left);
  EXPECT_EQ(client.bottom, expected.bottom - expected.top);

  POINT origin{0, 0};
  // The client's origin on the screen must lie inside the window's corner by the frame's left and
  // top, and converting it back must give zero again.
  ClientToScreen(window, &origin);
  EXPECT_EQ(origin.x, bounds.left + expected.left);
  EXPECT_EQ(origin.y, bounds.top + expected.top);
  ScreenToClient(window, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);

  // Goes the other way, from the client size to the window. For "Overlapped" the client is 194 x
  // 75 and becomes (-3, -22, 197, 78): 200 x 100 again, with the frame's left and top as negative
  // values.
  RECT adjusted = client;
  AdjustWindowRectEx(&adjusted, frame.style, FALSE, frame.exStyle);
  EXPECT_EQ(adjusted.right - adjusted.left, 200);
  EXPECT_EQ(adjusted.bottom - adjusted.top, 100);
  EXPECT_EQ(adjusted.left, -expected.left);
  EXPECT_EQ(adjusted.top, -expected.top);
  DestroyWindow(window);
  DestroyWindow(parent);
}

// The rows can be checked by sums. An overlapped frame is 3 wide with a caption of 19, so its
// client begins at 3 + 19 = 22; with the tool window's caption of 15 it begins at 18. Scroll bars
// take 17 at the right and the bottom, 200 - 17 = 183 and 100 - 17 = 83, and leave the top-left
// corner where it was.
INSTANTIATE_TEST_SUITE_P(
    Styles, FrameMetricsTest,
    ::testing::Values(CFrameCase{"Bare", 0, 0, {0, 0, 200, 100}},
                      CFrameCase{"Overlapped", 0x02CF0000, 0, {3, 22, 197, 97}},
                      CFrameCase{"ToolWindow", 0x02CF0000, WS_EX_TOOLWINDOW, {3, 18, 197, 97}},
                      CFrameCase{"BorderedChild", WS_CHILD | WS_BORDER, 0, {1, 1, 199, 99}},
                      CFrameCase{"ThickChild", WS_CHILD | WS_THICKFRAME, 0, {3, 3, 197, 97}},
                      CFrameCase{"ClientEdgeChild", WS_CHILD, WS_EX_CLIENTEDGE, {2, 2, 198, 98}},
                      CFrameCase{"ScrollingChild", WS_CHILD | WS_VSCROLL | WS_HSCROLL, 0, {0, 0, 183, 83}}),
    [](::testing::TestParamInfo<CFrameCase> const& info) { return std::string(info.param.name); });

TEST_F(WindowTest, PlacementSendsMoveAndSizeOnlyOnChange)
{
  HWND const parent = CreateTopLevel(m_class);
  HWND const child = CreateChild(m_class, parent, 5, 5, 20, 20);
  Log().Take();

  // Repeats the child's present place and size, so neither message may be sent.
  MoveWindow(child, 5, 5, 20, 20, TRUE);
  EXPECT_TRUE(Log().Sequence({WM_MOVE, WM_SIZE}).empty());
  // Only the position differs, so WM_MOVE comes alone, with x in the low word.
  MoveWindow(child, 6, 7, 20, 20, TRUE);
  std::vector<CLoggedMessage> log = Log().Take();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].message, WM_MOVE);
  EXPECT_EQ(log[0].lParam, MAKELPARAM(6, 7));
  // SWP_NOMOVE makes the two zeros meaningless. The check of the corner at the end shows that the
  // child is still at (6, 7).
  SetWindowPos(child, nullptr, 0, 0, 30, 25, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  log = Log().Take();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].message, WM_SIZE);
  EXPECT_EQ(log[0].lParam, MAKELPARAM(30, 25));
  RECT bounds{};
  GetWindowRect(child, &bounds);
  POINT corner{bounds.left, bounds.top};
  ScreenToClient(parent, &corner);
  EXPECT_EQ(corner.x, 6);
  EXPECT_EQ(corner.y, 7);
  DestroyWindow(parent);
}

TEST_F(WindowTest, VisibilityFollowsTheChainAndEnablingNotifiesOnChange)
{
  HWND const parent = CreateTopLevel(m_class);
  HWND const child = CreateChild(m_class, parent);
  EXPECT_FALSE(IsWindowVisible(child)) << "the parent is hidden";
  // ShowWindow answers whether the window was visible before, not whether the call worked: first
  // FALSE, then TRUE for the same call.
  EXPECT_FALSE(ShowWindow(parent, SW_SHOWNORMAL));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(parent, SW_SHOWNORMAL));
  EXPECT_TRUE(ShowWindow(child, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_TRUE(IsWindowVisible(parent));
  // Showing works through SetWindowPos as well; the other flags keep it from changing anything
  // else.
  SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  EXPECT_TRUE(IsWindowVisible(child));
  Log().Take();

  // EnableWindow answers whether the window was disabled before the call: no, then yes, then yes
  // again when it is enabled.
  EXPECT_FALSE(EnableWindow(child, FALSE));
  EXPECT_TRUE(EnableWindow(child, FALSE)) << "already disabled: no message";
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_NE(GetWindowLongA(child, GWL_STYLE) & WS_DISABLED, 0);
  EXPECT_TRUE(EnableWindow(child, TRUE));
  std::vector<CLoggedMessage> const log = Log().Take();
  // Three calls but two changes, so two messages are expected, with 0 for disabled and 1 for
  // enabled.
  std::vector<WPARAM> enables;
  for (CLoggedMessage const& entry : log)
    if (entry.message == WM_ENABLE)
      enables.push_back(entry.wParam);
  EXPECT_EQ(enables, (std::vector<WPARAM>{0, 1}));
  DestroyWindow(parent);
}

TEST_F(WindowTest, DefaultProcedureHandlesTextPrintCloseAndHitTest)
{
  HWND const window = CreateTopLevel(m_class, 0x02CF0000);
  EXPECT_TRUE(SetWindowTextA(window, "Wavelorn"));
  EXPECT_EQ(GetWindowTextLengthA(window), 8);
  // Five bytes hold four characters and the closing zero. The text is cut to fit, and the answer
  // counts the characters without the zero.
  char text[5];
  EXPECT_EQ(GetWindowTextA(window, text, sizeof(text)), 4);
  EXPECT_STREQ(text, "Wave");

  Log().Take();
  SendMessageA(window, WM_PRINT, 0x1234, PRF_CHECKVISIBLE | PRF_CLIENT | PRF_ERASEBKGND);
  EXPECT_TRUE(Log().Sequence({WM_ERASEBKGND, WM_PRINTCLIENT}).empty()) << "hidden";
  ShowWindow(window, SW_SHOWNORMAL);
  Log().Take();
  SendMessageA(window, WM_PRINT, 0x1234, PRF_CHECKVISIBLE | PRF_CLIENT | PRF_ERASEBKGND);
  std::vector<CLoggedMessage> const printed = Log().Take();
  // The first entry is WM_PRINT itself. The default procedure answers it by sending the erase and
  // then the client part, each with the same wParam, so the background is painted before the
  // content.
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed[1].message, WM_ERASEBKGND);
  EXPECT_EQ(printed[1].wParam, 0x1234u);
  EXPECT_EQ(printed[2].message, WM_PRINTCLIENT);
  EXPECT_EQ(printed[2].wParam, 0x1234u);

  // Window at (100, 50), 300 x 200, client from (103, 72).
  EXPECT_EQ(SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(150, 100)), HTCLIENT);
  EXPECT_EQ(SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(150, 60)), HTCAPTION);
  EXPECT_EQ(SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(101, 100)), HTBORDER);
  EXPECT_EQ(SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(10, 10)), HTNOWHERE);

  // The default answer to WM_CLOSE destroys the window, so the test needs no DestroyWindow of its
  // own.
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
}

TEST(SystemMetricsTest, ScreenAndFrameAgreeWithWindowRectangles)
{
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  RECT rect{0, 0, 100, 100};
  AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
  // Widening a rectangle that starts at 0 makes its left and top negative, hence the minus signs.
  // The top holds the frame and the caption together, the left the frame alone.
  EXPECT_EQ(-rect.left, GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(-rect.top, GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));
}

TEST(GlobalMemoryTest, BlocksHoldAPointerAndRefuseStaleHandles)
{
  HGLOBAL const block = GlobalAlloc(GMEM_ZEROINIT, 4);
  ASSERT_NE(block, nullptr);
  // The reported size is the 4 bytes asked for, yet the test stores a whole pointer in the block.
  // A block therefore has to have room for a pointer even when less was requested.
  EXPECT_EQ(GlobalSize(block), 4u);
  auto* const slot = static_cast<void**>(GlobalLock(block));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(*slot, nullptr);
  int object = 0;
  *slot = &object;
  GlobalUnlock(block);
  // Locking the block again must give the same content, so unlocking may not drop or clear it.
  EXPECT_EQ(*static_cast<void**>(GlobalLock(block)), &object);
  GlobalUnlock(block);
  // GlobalFree answers null when it succeeds and the handle itself when it fails, so getting the
  // block back from the second call is the refusal.
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalFree(block), block);
}

TEST(ModuleTest, AnAddressInTheProgramGivesTheProgramsBase)
{
  MEMORY_BASIC_INFORMATION info{};
  // Static, so that its address lies in the program's own image and not on a thread's stack.
  static int anchor;
  // VirtualQuery answers the number of bytes it filled in, which is the whole structure on success
  // and 0 when it has nothing to tell, as for the null address below.
  ASSERT_EQ(VirtualQuery(&anchor, &info, sizeof(info)), sizeof(info));
  EXPECT_EQ(info.AllocationBase, static_cast<void*>(GetModuleHandleA(nullptr)));
  EXPECT_EQ(VirtualQuery(nullptr, &info, sizeof(info)), 0u);
}

} // namespace
