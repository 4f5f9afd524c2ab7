// Window utility functions over handles and widgets.

#include "GUITestSupport.h"

#include "Zentu/GUI/WindowUtilities.h"

#include <gtest/gtest.h>

using namespace GUITest;

namespace {

// A window that no widget adapts.
class CForeignWindow
{
public:
  CForeignWindow()
  {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "WindowUtilitiesForeign";
    RegisterClassA(&windowClass);
    handle = CreateWindowExA(0, "WindowUtilitiesForeign", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                             nullptr, nullptr);
  }
  // The window goes first, since Windows refuses to unregister a class that still has windows.
  // Unregistering lets the next instance register the same name.
  ~CForeignWindow()
  {
    DestroyWindow(handle);
    UnregisterClassA("WindowUtilitiesForeign", nullptr);
  }
  HWND handle;
};

// In the host, lower covers 10 to 109 on both axes and upper covers x 50 to 149 and y 50 to 129.
// Upper is created second and so lies above lower where they overlap.
class WindowUtilitiesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CreateIn(m_lower, m_host.Widget(), 10, 10, 100, 100);
    CreateIn(m_upper, m_host.Widget(), 50, 50, 100, 80);
    Pump();
  }

  // The update rectangle of a window after the painting so far.
  Core::C2DRectangle Pending(IWidget& widget)
  {
    // GetUpdateRect reads the pending area without validating it. With nothing pending the result
    // is the empty rectangle that the cases below expect.
    RECT rect{};
    GetUpdateRect(widget.GetHandle(), &rect, FALSE);
    return Core::C2DRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  }

  CHostWindow m_host;
  CColorWidget m_lower{Graphics::CRGBColor(255, 0, 0)};
  CColorWidget m_upper{Graphics::CRGBColor(0, 0, 255)};
};

} // namespace

TEST_F(WindowUtilitiesTest, TopLevelWindowsAndPoints)
{
  EXPECT_EQ(GetTopLevelWindow(m_lower), m_host.Handle());
  EXPECT_EQ(GetTopLevelWindow(m_host.Widget()), m_host.Handle());
  // The sums run through the host, whose client area starts at (100, 100) on the screen: 100 + 10
  // + 1 = 111 and 100 + 10 + 2 = 112. For upper, 100 + 50 gives 150.
  EXPECT_EQ(ClientToScreenPoint(m_lower, Core::C2DPoint(1, 2)), Core::C2DPoint(111, 112));
  EXPECT_EQ(ScreenToClientPoint(m_lower, Core::C2DPoint(111, 112)), Core::C2DPoint(1, 2));
  EXPECT_EQ(GetWindowScreenPosition(m_upper.GetHandle()), Core::C2DPoint(150, 150));
  EXPECT_EQ(GetWindowOuterSize(m_upper.GetHandle()), Core::C2DPoint(100, 80));
  EXPECT_TRUE(IsFrameworkWidget(m_lower.GetHandle()));
  CForeignWindow foreign;
  EXPECT_FALSE(IsFrameworkWidget(foreign.handle));
  EXPECT_EQ(LoadCursorFile(nullptr), nullptr);
}

TEST_F(WindowUtilitiesTest, OnlyTransparentShownFrameworkSiblingsAboveAreInvalidated)
{
  // Rectangles are converted between siblings through the host. (40, 40) in lower is (50, 50) in
  // the host and (0, 0) in upper. The "apart" rectangle ends at 19 in the host, well before upper
  // begins at 50.
  struct Case
  {
    char const* name;
    float opacity;
    bool visible;
    Core::C2DRectangle rect;     // in the lower widget
    Core::C2DRectangle expected; // in the upper one
  } const cases[] = {
      {"transparent", 0.5f, true, {40, 40, 20, 20}, {0, 0, 20, 20}},
      {"opaque", 1.0f, true, {40, 40, 20, 20}, {0, 0, 0, 0}},
      {"hidden", 0.5f, false, {40, 40, 20, 20}, {0, 0, 0, 0}},
      {"apart", 0.5f, true, {0, 0, 10, 10}, {0, 0, 0, 0}},
  };
  for (Case const& c : cases)
  {
    m_upper.SetOpacity(c.opacity);
    m_upper.SetVisible(c.visible);
    Pump();
    // Changing opacity or visibility can itself leave an update area. Clearing it makes sure that
    // Pending reports the effect of the call under test.
    ValidateRect(m_upper.GetHandle(), nullptr);
    InvalidateTransparentSiblingsAbove(c.rect, m_lower);
    EXPECT_EQ(Pending(m_upper), c.expected) << c.name;
  }
}

TEST_F(WindowUtilitiesTest, ReparentingAndOpacity)
{
  // The null child has no expectation of its own; the call just has to return before the real
  // reparenting.
  SetParentWindow(nullptr, m_lower.GetHandle());
  SetParentWindow(m_upper.GetHandle(), m_lower.GetHandle());
  EXPECT_EQ(GetParent(m_upper.GetHandle()), m_lower.GetHandle());

  EXPECT_TRUE(IsWindowOpaque(m_lower.GetHandle()));
  SetWindowOpacity(m_lower.GetHandle(), 0.5f);
  EXPECT_FALSE(IsWindowOpaque(m_lower.GetHandle()));
  // Opacity is checked again on a window without a widget behind it, where the functions have
  // nothing but the handle to work with. It starts out opaque.
  CForeignWindow foreign;
  EXPECT_TRUE(IsWindowOpaque(foreign.handle));
  SetWindowOpacity(foreign.handle, 0.5f);
  EXPECT_FALSE(IsWindowOpaque(foreign.handle));
}
