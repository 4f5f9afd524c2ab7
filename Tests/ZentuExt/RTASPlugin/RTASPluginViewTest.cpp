// The editor's view in the host: sized in a hidden window first, then attached to the host's
// window at the port's origin, followed by the host when it resizes, closed without a window.

#include "ZentuExt/RTASPlugin/RTASPluginView.h"
#include "Platform/RTAS/HostServices.h"
#include "Zentu/Core/EventProvider.h"

#include "Support/EditorStub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ZentuExt::RTASPlugin;

// An editor over a real child window, recording what the glue asks of it.
class CTestEditor : public ZentuTest::CEditorStub
{
public:
  CTestEditor()
  {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "RTASPluginViewTest::Editor";
    RegisterClassA(&windowClass); // once per program
  }
  ~CTestEditor() override { Close(); }

  bool Open(void* parent) override
  {
    calls.push_back("Open");
    // A second Open moves the existing window to the new parent instead of making another, which
    // is how the editor gets from the hidden window to the host's.
    if (window != nullptr)
    {
      SetParent(window, static_cast<HWND>(parent));
      return true;
    }
    window = CreateWindowExA(0, "RTASPluginViewTest::Editor", "", WS_CHILD, 0, 0, width, height,
                             static_cast<HWND>(parent), nullptr, nullptr, nullptr);
    return true;
  }
  void Close() override
  {
    calls.push_back("Close");
    if (window != nullptr)
      DestroyWindow(window);
    window = nullptr;
  }
  void Show(bool show) override
  {
    calls.push_back(show ? "Show" : "Hide");
    ShowWindow(window, show ? SW_SHOWNORMAL : SW_HIDE);
  }
  void SetBounds(int left, int top, int right, int bottom) override
  {
    calls.push_back("SetBounds " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) +
                    " " + std::to_string(bottom));
    // The bounds are edges but MoveWindow wants a size: 30, 20, 270, 150 becomes a window of 240
    // by 130 at 30, 20.
    MoveWindow(window, left, top, right - left, bottom - top, TRUE);
  }
  void GetSize(int& w, int& h) override
  {
    w = width;
    h = height;
  }

  // Stands for the editor changing its own size. The fields are set before the event is raised, so
  // that a listener calling GetSize reads the new size and not the old one.
  void Resize(int w, int h)
  {
    width = w;
    height = h;
    MoveWindow(window, 0, 0, w, h, TRUE);
    sizeChangedEvent.Notify();
  }

  std::vector<std::string> calls;
  HWND window = nullptr;
  int width = 240;
  int height = 130;
};

class CTestProcess : public CEffectProcess
{
public:
  explicit CTestProcess(Zentu::Audio::Plugin::IPluginGUI& editor) : m_editor(editor) {}
  // Gives OpenView a view over the test's editor. Until a test calls OpenView, the process has no
  // view for the host.
  CCustomView* CreateView() override { return new CRTASPluginView(m_editor); }

private:
  Zentu::Audio::Plugin::IPluginGUI& m_editor;
};

class RTASPluginViewTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The token is copied because the test compares it later, after the call has ended. The lambda
    // holds this, so TearDown takes the dispatcher away before the fixture is gone.
    SetTokenDispatcher(
        [this](const unsigned char* token, std::size_t size) { m_tokens.emplace_back(token, token + size); });
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "RTASPluginViewTest::Host";
    // From the second test on this fails because the class name is taken; the result is ignored,
    // as the first registration still serves.
    RegisterClassA(&windowClass);
    m_hostWindow = CreateWindowExA(0, "RTASPluginViewTest::Host", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640,
                                   480, nullptr, nullptr, nullptr, nullptr);
    m_port.window = m_hostWindow;
  }
  void TearDown() override
  {
    SetTokenDispatcher(nullptr);
    DestroyWindow(m_hostWindow);
  }

  // Where the editor's window lies in the host window's client area.
  POINT EditorPlace() const
  {
    RECT bounds{};
    GetWindowRect(m_editor.window, &bounds);
    POINT corner{bounds.left, bounds.top};
    // GetWindowRect answers in screen coordinates, and the host window has a position, a frame and
    // a title bar of its own, so the corner is converted before it is compared with a port's
    // origin.
    ScreenToClient(m_hostWindow, &corner);
    return corner;
  }

  CTestEditor m_editor;
  // Takes a reference to m_editor, which therefore has to be declared above it.
  CTestProcess m_process{m_editor};
  HWND m_hostWindow = nullptr;
  GrafPort m_port;
  std::vector<std::vector<unsigned char>> m_tokens;
};

TEST_F(RTASPluginViewTest, RectBeforeAnyPortOpensTheEditorInTheHiddenWindow)
{
  CRTASPluginViewHelper helper(m_editor, m_process);
  HWND const dummy = helper.GetDummyWindow();
  ASSERT_NE(dummy, nullptr);
  RECT bounds{};
  GetWindowRect(dummy, &bounds);
  EXPECT_EQ(bounds.right - bounds.left, 10);
  EXPECT_EQ(bounds.bottom - bounds.top, 10);
  EXPECT_FALSE(IsWindowVisible(dummy));
  const std::string className = CRTASPluginViewHelper::GetDummyWindowClassName();
  // rfind with position 0 can match only at the start, so this checks that the name begins with
  // "0x".
  EXPECT_EQ(className.rfind("0x", 0), 0u) << className;
  EXPECT_NE(className.find("::_DummyRTASPluginViewHelperWindowClass64_"), std::string::npos);

  SRect16 rect;
  helper.GetViewRect(rect);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.left, 0);
  // Height goes to bottom and width to right. The hidden window is only 10 by 10, so 130 and 240
  // can come only from the editor.
  EXPECT_EQ(rect.bottom, 130);
  EXPECT_EQ(rect.right, 240);
  // The editor's window already exists here, as a child of the hidden window, yet the helper is
  // not attached: only a port with a host window counts.
  EXPECT_EQ(GetParent(m_editor.window), dummy);
  EXPECT_FALSE(helper.IsAttached());

  // A second helper shares the class.
  CRTASPluginViewHelper second(m_editor, m_process);
  EXPECT_NE(second.GetDummyWindow(), nullptr);
}

struct COriginCase
{
  const char* name;
  std::int16_t v;
  std::int16_t h;
  LONG x;
  LONG y;
};

class RTASPluginViewOriginTest : public RTASPluginViewTest, public ::testing::WithParamInterface<COriginCase>
{
};

TEST_P(RTASPluginViewOriginTest, PortOriginPlacesTheEditorInTheHostWindow)
{
  const COriginCase& origin = GetParam();
  CRTASPluginViewHelper helper(m_editor, m_process);
  SRect16 rect;
  helper.GetViewRect(rect);
  m_port.originV = origin.v;
  m_port.originH = origin.h;
  // Forgets the calls made while the rect was measured, so the list below holds the attachment
  // alone.
  m_editor.calls.clear();
  helper.SetViewPort(&m_port);

  EXPECT_TRUE(helper.IsAttached());
  const std::string bounds = "SetBounds " + std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
                             std::to_string(origin.x + 240) + " " + std::to_string(origin.y + 130);
  // The order matters: a child's bounds are relative to its parent, so Open has to set the host
  // window as parent before SetBounds places the editor, and Show comes last.
  EXPECT_EQ(m_editor.calls, (std::vector<std::string>{"Open", bounds, "Show"}));
  EXPECT_EQ(GetParent(m_editor.window), m_hostWindow);
  EXPECT_TRUE(IsWindowVisible(m_editor.window));
  EXPECT_EQ(EditorPlace().x, origin.x);
  EXPECT_EQ(EditorPlace().y, origin.y);
}

// The origin is negated to get the place: v -20 and h -30 put the editor at x 30, y 20. One
// positive coordinate sends both to 0, so v -20 with h 5 expects 0, 0 and not 0, 20.
INSTANTIATE_TEST_SUITE_P(
    Origins, RTASPluginViewOriginTest,
    ::testing::Values(COriginCase{"InsideWindow", -20, -30, 30, 20}, COriginCase{"AtCorner", 0, 0, 0, 0},
                      COriginCase{"OnlyVertical", -20, 0, 0, 20}, COriginCase{"PositiveHorizontal", -20, 5, 0, 0},
                      COriginCase{"PositiveVertical", 7, -30, 0, 0}),
    [](const ::testing::TestParamInfo<COriginCase>& info) { return std::string(info.param.name); });

TEST_F(RTASPluginViewTest, AttachResizeDetachSendsExactTokensOnlyWhileAttached)
{
  CRTASPluginViewHelper helper(m_editor, m_process);
  ASSERT_NE(m_process.OpenView(), nullptr);
  m_editor.Resize(200, 100);
  EXPECT_TRUE(m_tokens.empty()) << "not attached yet";

  helper.SetViewPort(&m_port);
  m_editor.Resize(300, 150);
  const auto id = static_cast<std::uint32_t>(m_process.GetProcessID());
  // The process ID is split low byte first: 0x01020304 would give 4, 3, 2, 1.
  const unsigned char i0 = id & 0xFF, i1 = (id >> 8) & 0xFF, i2 = (id >> 16) & 0xFF, i3 = id >> 24;
  const std::vector<unsigned char> expected{i0,   i1,   i2,   i3, // process
                                            0x56, 0x54, 0x45, 0x53, 0x53, 0x52, 0x4E, 0x57, 0x4E, 0x44,
                                            0x47, 0x44, 0x63, 0x6F, 0x72, 0x50, i0,   i1,   i2,   i3, // process again
                                            0,    0,    0,    0,    0,    0,    0,    0,              // two zero fields
                                            0,    0,    0,    0, // unused, but never left undefined
                                            38,   0};
  // Exactly one token: the resize to 200 by 100 came before the port was set and sent none. The
  // vectors are compared whole, so a wrong length fails as well as a wrong byte.
  ASSERT_EQ(m_tokens.size(), 1u);
  EXPECT_EQ(m_tokens[0], expected);
  const SRect16& viewRect = m_process.GetCurrentView()->GetViewRect();
  EXPECT_EQ(viewRect.top, 0);
  EXPECT_EQ(viewRect.left, 0);
  EXPECT_EQ(viewRect.bottom, 150);
  EXPECT_EQ(viewRect.right, 300);

  // A port left at its defaults has no window, and setting it detaches the editor.
  GrafPort detached;
  m_editor.calls.clear();
  helper.SetViewPort(&detached);
  EXPECT_FALSE(helper.IsAttached());
  EXPECT_EQ(m_editor.calls, (std::vector<std::string>{"Close"}));
  // Close has cleared the window, so this changes only the size fields and raises the event, which
  // must no longer lead to a token.
  m_editor.Resize(320, 160);
  EXPECT_EQ(m_tokens.size(), 1u) << "a detached editor resizes alone";
}

TEST_F(RTASPluginViewTest, NoTokenWithoutALibraryViewNorAfterTheHelperIsGone)
{
  HWND dummy = nullptr;
  {
    CRTASPluginViewHelper helper(m_editor, m_process);
    // Kept outside the block, because the helper that could be asked for it is gone when the
    // window is checked.
    dummy = helper.GetDummyWindow();
    helper.SetViewPort(&m_port);
    m_editor.Resize(300, 150);
    EXPECT_TRUE(m_tokens.empty()) << "the host has no view of the process";
  }
  EXPECT_FALSE(IsWindow(dummy));
  // Now the process has a view, so the reason for silence inside the block no longer holds; what
  // keeps the list empty here is that the attached helper has gone.
  m_process.OpenView();
  m_editor.Resize(310, 150);
  EXPECT_TRUE(m_tokens.empty());
}

} // namespace
