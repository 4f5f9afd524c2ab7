// Update regions, WM_PAINT and the backing store of the user32 stand-in.

#include "WindowTestSupport.h"

#include "Platform/Win32/User32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

using namespace WindowTest;
using namespace Win32StandIn;

namespace {

// Each window paints its whole paint DC in the colour kept in its user data, and counts paints.
std::map<HWND, int>& Paints()
{
  // Looking up a window that was never painted adds it with a count of 0, so tests can compare
  // without checking for it first.
  static std::map<HWND, int> paints;
  return paints;
}

LRESULT CALLBACK FillingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_PAINT)
  {
    // Counted before any drawing, so a paint that has nowhere to draw is counted too.
    ++Paints()[window];
    PAINTSTRUCT paint{};
    // BeginPaint clips the DC to the update region and validates it; without that, the same
    // WM_PAINT would keep coming.
    HDC const dc = BeginPaint(window, &paint);
    HBRUSH const brush = CreateSolidBrush(COLORREF(GetWindowLongA(window, GWL_USERDATA)));
    // Far larger than the test windows that are captured, so the clip alone decides which pixels
    // change. A repaint outside the invalid area would show up as a wrong colour.
    RECT all{-1000, -1000, 1000, 1000};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
  }
  return LoggingProc(window, message, wParam, lParam);
}

// COLORREF holds blue in the high byte and red in the low one, while captured pixels hold red
// high. So red is 0x0000FF here and 0xFF0000 as a pixel, and green is the same in both.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;
constexpr uint32_t kRedPixel = 0xFF0000;
constexpr uint32_t kGreenPixel = 0x00FF00;
constexpr uint32_t kBluePixel = 0x0000FF;

class PaintTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Paints().clear();
    m_top = CreateWindowExA(0, m_class.Name(), "", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80, nullptr, nullptr, nullptr,
                            nullptr);
    // Set after creation but in time for the first paint, which waits until the queue is pumped. A
    // WS_POPUP window without a border has no frame, so client and captured coordinates agree.
    SetWindowLongA(m_top, GWL_USERDATA, kRed);
  }
  // Runs before the fixture's members are destroyed, so the window is gone before its class
  // object.
  void TearDown() override { DestroyWindow(m_top); }

  CTestClass m_class{FillingProc};
  HWND m_top = nullptr;
};

TEST_F(PaintTest, ANewVisibleWindowIsPaintedOnceWhenTheQueueIsIdle)
{
  Pump();
  EXPECT_EQ(Paints()[m_top], 1);
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(m_top, &update, FALSE));
  CWindowImage const image = CaptureWindow(m_top);
  ASSERT_EQ(image.width, 100);
  ASSERT_EQ(image.height, 80);
  EXPECT_EQ(image.At(0, 0), kRedPixel);
  // The last pixel of a 100 by 80 window, so the fill must reach the far corner.
  EXPECT_EQ(image.At(99, 79), kRedPixel);
}

TEST_F(PaintTest, OnlyTheInvalidatedRegionIsRepainted)
{
  Pump();
  // Old pixels stay red and repainted ones turn blue, which makes the repainted area visible.
  SetWindowLongA(m_top, GWL_USERDATA, kBlue);
  RECT const a{10, 10, 20, 20};
  RECT const b{50, 40, 60, 45};
  InvalidateRect(m_top, &a, TRUE);
  InvalidateRect(m_top, &b, FALSE);
  HRGN const region = CreateRectRgn(0, 0, 0, 0);
  // Two separate rectangles must be kept as such and not merged into one bounding box.
  // GetUpdateRgn fills an existing region, hence the empty one made first.
  EXPECT_EQ(GetUpdateRgn(m_top, region, FALSE), COMPLEXREGION);
  DeleteObject(region);
  Pump();
  EXPECT_EQ(Paints()[m_top], 2); // one WM_PAINT for both rectangles
  CWindowImage const image = CaptureWindow(m_top);
  EXPECT_EQ(image.At(10, 10), kBluePixel);
  // Right and bottom edges are exclusive: the rectangle from 10 to 20 covers pixel 19 but not 20.
  EXPECT_EQ(image.At(19, 19), kBluePixel);
  EXPECT_EQ(image.At(55, 42), kBluePixel);
  EXPECT_EQ(image.At(20, 20), kRedPixel);
  EXPECT_EQ(image.At(9, 10), kRedPixel);
  // This pixel lies inside the bounding box of both rectangles, 10,10 to 60,45, so painting the
  // box would turn it blue.
  EXPECT_EQ(image.At(30, 42), kRedPixel); // between the two rectangles
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceAndOnlyWhenSomethingIsInvalid)
{
  Pump();
  // Nothing is invalid after the pump, so the count must stay at 1.
  UpdateWindow(m_top);
  EXPECT_EQ(Paints()[m_top], 1);
  InvalidateRect(m_top, nullptr, FALSE);
  UpdateWindow(m_top);
  EXPECT_EQ(Paints()[m_top], 2);
}

// A window too large for any surface is painted once, into nothing, not again and again.
TEST_F(PaintTest, AWindowWithoutASurfaceIsPaintedOnce)
{
  HWND const huge = CreateWindowExA(0, m_class.Name(), "", WS_POPUP | WS_VISIBLE, 0, 0, 8200, 8200, nullptr, nullptr,
                                    nullptr, nullptr);
  ASSERT_NE(huge, nullptr);
  SetWindowLongA(huge, GWL_USERDATA, kRed);
  MSG message{};
  // Bounded, so a WM_PAINT that keeps coming back shows up as a wrong count instead of an endless
  // loop.
  for (int i = 0; i < 100 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i)
    DispatchMessageA(&message);
  EXPECT_EQ(Paints()[huge], 1);
  EXPECT_FALSE(GetUpdateRect(huge, nullptr, FALSE));
  // Back to a size that has a surface, it paints again.
  SetWindowPos(huge, nullptr, 0, 0, 50, 40, SWP_NOZORDER | SWP_NOMOVE);
  Pump();
  EXPECT_EQ(Paints()[huge], 2);
  EXPECT_EQ(CaptureWindow(huge).At(49, 39), kRedPixel);
  DestroyWindow(huge);
}

TEST_F(PaintTest, BeginPaintErasesThroughTheClassBackgroundOnlyWhenAsked)
{
  Pump();
  // Drops the erase messages of the first paint, which would spoil the counts below.
  Log().Take();
  RECT const r{0, 0, 5, 5};
  InvalidateRect(m_top, &r, FALSE);
  Pump();
  EXPECT_TRUE(Log().Sequence({WM_ERASEBKGND}).empty());
  // The erase flag is remembered with the update region until BeginPaint turns it into
  // WM_ERASEBKGND.
  InvalidateRect(m_top, &r, TRUE);
  Pump();
  EXPECT_EQ(Log().Sequence({WM_ERASEBKGND}).size(), 1u);
}

TEST_F(PaintTest, ChildrenAreLaidOverTheirParentAndClippedToIt)
{
  // The child would reach to 120,100, but the parent ends at 100,80, so only its upper left 20 by
  // 20 pixels can show.
  HWND const child =
      CreateWindowExA(0, m_class.Name(), "", WS_CHILD | WS_VISIBLE, 80, 60, 40, 40, m_top, nullptr, nullptr, nullptr);
  SetWindowLongA(child, GWL_USERDATA, kGreen);
  Pump();
  CWindowImage const image = CaptureWindow(m_top);
  EXPECT_EQ(image.At(79, 59), kRedPixel);
  EXPECT_EQ(image.At(80, 60), kGreenPixel);
  EXPECT_EQ(image.At(99, 79), kGreenPixel);

  ShowWindow(child, SW_HIDE);
  // Captured before pumping: the parent's own red must already show where the child was.
  EXPECT_EQ(CaptureWindow(m_top).At(90, 70), kRedPixel);
  // Hiding left the area beneath the child to paint; painted, only the scroll's strip follows.
  Pump();

  // Scrolling moves the pixels and invalidates what was uncovered.
  SetWindowLongA(m_top, GWL_USERDATA, kBlue);
  // Draws outside WM_PAINT and so leaves the update region alone; what the scroll invalidates can
  // then be checked by itself.
  HDC const dc = GetDC(m_top);
  EXPECT_EQ(WindowFromDC(dc), m_top);
  RECT const spot{0, 0, 10, 10};
  HBRUSH const green = CreateSolidBrush(kGreen);
  FillRect(dc, &spot, green);
  DeleteObject(green);
  EXPECT_EQ(ReleaseDC(m_top, dc), 1);
  // Moves the content 20 pixels right: the green spot goes from 0..10 to 20..30, and the strip
  // 0..20 is uncovered and becomes invalid.
  ScrollWindow(m_top, 20, 0, nullptr, nullptr);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(m_top, &update, FALSE));
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.right, 20);
  Pump();
  CWindowImage const scrolled = CaptureWindow(m_top);
  // Green here proves that the pixels were moved, since a repaint of the window would have left
  // blue.
  EXPECT_EQ(scrolled.At(25, 5), kGreenPixel);
  EXPECT_EQ(scrolled.At(5, 5), kBluePixel);
}

TEST_F(PaintTest, LayeredAttributesNeedTheLayeredStyle)
{
  EXPECT_FALSE(SetLayeredWindowAttributes(m_top, 0, 128, LWA_ALPHA));
  SetWindowLongA(m_top, GWL_EXSTYLE, WS_EX_LAYERED);
  EXPECT_TRUE(SetLayeredWindowAttributes(m_top, 0, 128, LWA_ALPHA));
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(m_top, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(flags, LWA_ALPHA);
}

TEST_F(PaintTest, TheBackingStoreIsSavedAsPng)
{
  Pump();
  std::string const path = ::testing::TempDir() + "paint_test_snapshot.png";
  ASSERT_TRUE(SaveWindowPng(m_top, path));
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char signature[8] = {};
  EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
  std::fclose(file);
  // Removed before the content is checked; the signature is already in memory. Its second to
  // fourth bytes spell PNG.
  std::remove(path.c_str());
  EXPECT_EQ(signature[1], 'P');
  EXPECT_FALSE(SaveWindowPng(nullptr, path));
}

// The search for a window to paint trusts a flag kept with each update region: every way a
// window comes to need painting must still bring exactly one WM_PAINT, and a window whose
// update region was emptied must not be painted.
TEST_F(PaintTest, EveryWayOfNeedingPaintBringsOneWmPaint)
{
  // How the child starts: visible, hidden itself, or marked visible beneath a hidden parent. In
  // the last two cases it must not be painted until the case acts.
  enum class EStart
  {
    shown,
    hidden,
    underHidden
  };
  struct SCase
  {
    char const* name;
    std::function<void(HWND top, HWND child, HWND hidden)> act;
    int paints; // that the child receives
    EStart start = EStart::shown;
  };
  RECT const small{2, 2, 6, 6};
  SCase const cases[] = {
      {"InvalidateRect", [&](HWND, HWND child, HWND) { InvalidateRect(child, &small, FALSE); }, 1},
      {"InvalidateRect all", [](HWND, HWND child, HWND) { InvalidateRect(child, nullptr, TRUE); }, 1},
      {"InvalidateRgn",
       [](HWND, HWND child, HWND) {
         HRGN const region = CreateRectRgn(1, 1, 3, 3);
         InvalidateRgn(child, region, FALSE);
         DeleteObject(region);
       },
       1},
      {"resize", [](HWND, HWND child, HWND) { SetWindowPos(child, nullptr, 0, 0, 30, 25, SWP_NOZORDER | SWP_NOMOVE); },
       1},
      {"first shown", [](HWND, HWND child, HWND) { ShowWindow(child, SW_SHOW); }, 1, EStart::hidden},
      {"parent first shown", [](HWND, HWND, HWND hidden) { ShowWindow(hidden, SW_SHOW); }, 1, EStart::underHidden},
      {"reparented from a hidden parent", [](HWND top, HWND child, HWND) { SetParent(child, top); }, 1,
       EStart::underHidden},
      {"scrolled", [](HWND, HWND child, HWND) { ScrollWindow(child, 3, 0, nullptr, nullptr); }, 1},
      {"invalidated then validated",
       [&](HWND, HWND child, HWND) {
         // Validating the whole client area empties the update region again, so no WM_PAINT may
         // follow.
         InvalidateRect(child, &small, FALSE);
         ValidateRect(child, nullptr);
       },
       0},
      {"painted at once",
       [](HWND, HWND child, HWND) {
         InvalidateRect(child, nullptr, FALSE);
         UpdateWindow(child);
       },
       1},
  };
  HWND const hidden =
      CreateWindowExA(0, m_class.Name(), "", WS_POPUP, 200, 10, 100, 80, nullptr, nullptr, nullptr, nullptr);
  // Returns how many messages it dispatched. Reaching the limit means that the queue never ran
  // dry, as with a window that stays invalid after painting.
  auto const pumpAtMost = [](int limit) {
    MSG message{};
    int count = 0;
    for (; count < limit && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++count)
      DispatchMessageA(&message);
    return count;
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.name);
    HWND const child = CreateChild(m_class, c.start == EStart::underHidden ? hidden : m_top, 5, 5, 20, 15,
                                   c.start == EStart::hidden ? WS_CHILD : WS_CHILD | WS_VISIBLE);
    SetWindowLongA(child, GWL_USERDATA, kGreen);
    pumpAtMost(100);
    // A child shown from the start has had its first paint by now; the others must have had none.
    int const before = c.start == EStart::shown ? 1 : 0;
    ASSERT_EQ(Paints()[child], before);
    c.act(m_top, child, hidden);
    ASSERT_LT(pumpAtMost(100), 100);
    EXPECT_EQ(Paints()[child], before + c.paints);
    EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
    // Nothing may be left over, not even for another window, once the case has settled.
    EXPECT_EQ(pumpAtMost(100), 0);
    DestroyWindow(child);
    // One case shows this window, and a later one again needs a hidden parent.
    ShowWindow(hidden, SW_HIDE);
  }
  DestroyWindow(hidden);
}

// A shown child that goes away leaves its parent's area beneath it invalid: the parent is
// painted once more there, and the screen shows the parent again; a child nobody saw leaves
// nothing to paint.
TEST_F(PaintTest, AChildThatGoesAwayHasItsParentPaintTheUncoveredAreaOnce)
{
  struct SCase
  {
    char const* name;
    std::function<void(HWND child)> act;
    DWORD style;
    bool uncovers;
  };
  SCase const cases[] = {
      {"hidden", [](HWND child) { ShowWindow(child, SW_HIDE); }, WS_CHILD | WS_VISIBLE, true},
      {"hidden by its place",
       [](HWND child) {
         SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
       },
       WS_CHILD | WS_VISIBLE, true},
      {"destroyed", [](HWND child) { DestroyWindow(child); }, WS_CHILD | WS_VISIBLE, true},
      {"never shown, destroyed", [](HWND child) { DestroyWindow(child); }, WS_CHILD, false},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.name);
    HWND const child = CreateChild(m_class, m_top, 5, 5, 20, 15, c.style);
    SetWindowLongA(child, GWL_USERDATA, kGreen);
    Pump();
    int const before = Paints()[m_top];
    // The parent has to start with nothing to paint, or the region found after the act could be
    // older than it.
    ASSERT_FALSE(GetUpdateRect(m_top, nullptr, FALSE));
    c.act(child);
    RECT update{};
    EXPECT_EQ(GetUpdateRect(m_top, &update, FALSE) != FALSE, c.uncovers);
    if (c.uncovers)
    {
      // The child sat at 5,5 and measured 20 by 15, so the uncovered area ends at 25 and 20.
      EXPECT_EQ(update.left, 5);
      EXPECT_EQ(update.top, 5);
      EXPECT_EQ(update.right, 25);
      EXPECT_EQ(update.bottom, 20);
    }
    Pump();
    EXPECT_EQ(Paints()[m_top], before + (c.uncovers ? 1 : 0));
    CWindowImage const image = CaptureWindow(m_top);
    ASSERT_EQ(image.width, 100);
    // Pixel 10,10 is entry 10 * 100 + 10 = 1010 in the row by row store, inside the area the child
    // covered.
    EXPECT_EQ(image.pixels[std::size_t(10 * image.width + 10)], kRedPixel);
    // Needed for the cases that only hide the child; where it is already destroyed, the call
    // simply fails.
    DestroyWindow(child);
    Pump();
  }
}

TEST(SystemColorTest, FixedPaletteAndSharedBrushes)
{
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00FFFFFFu);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), 0u);
  // An index outside the palette gives 0, which is also the black of the window text, so the value
  // alone does not reveal a bad index.
  EXPECT_EQ(GetSysColor(-1), 0u);
  HBRUSH const face = GetSysColorBrush(COLOR_BTNFACE);
  ASSERT_NE(face, nullptr);
  // The same handle comes back each time: the brush is shared and not the caller's to delete.
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
  EXPECT_EQ(GetSysColorBrush(99), nullptr);
}

} // namespace
