/*
 * Draws through device contexts and reads the results straight from the bitmap memory, so most
 * drawing checks do not depend on GetPixel. The MemoryDC fixture selects a 32-bit bitmap before
 * each of its tests and takes it out again afterwards; Memory maps picture coordinates to that
 * bitmap, and Painted and At share one text form for pixels. The plain tests set up their own
 * objects and cover defaults, refused bitmaps, the life of handles and drawing from several
 * threads. Objects held by a context follow special deletion rules, which is why many tests select
 * the old object back first.
 */
#include "Platform/Win32/Gdi.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A positive height makes the bitmap bottom-up, with the last picture row first in memory. Fields
// not set here stay zero.
BITMAPINFO Info32(LONG width, LONG height)
{
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A memory DC over a 32-bit DIB of 20 x 10 pixels, cleared to 0.
class MemoryDC : public ::testing::Test
{
protected:
  static constexpr int kWidth = 20;
  static constexpr int kHeight = 10;

  void SetUp() override
  {
    m_dc = CreateCompatibleDC(nullptr);
    BITMAPINFO const info = Info32(kWidth, kHeight);
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Stops the set-up before a missing bitmap is selected or its memory is used.
    ASSERT_NE(m_bitmap, nullptr);
    m_bits = static_cast<uint32_t*>(bits);
    // Keeps the bitmap the DC was created with, which TearDown needs to free ours from the DC.
    m_default = SelectObject(m_dc, m_bitmap);
  }

  void TearDown() override
  {
    // Has to come first: a bitmap that is still selected is not deleted, as DeletingHeldObjects
    // shows.
    SelectObject(m_dc, m_default);
    EXPECT_TRUE(DeleteDC(m_dc));
    EXPECT_TRUE(DeleteObject(m_bitmap));
  }

  // Rows are stored bottom-up: picture row 0 is memory row 9, so (0, 0) is element 180. Nothing
  // checks the range, so x must be 0 to 19 and y 0 to 9.
  uint32_t& Memory(int x, int y) { return m_bits[(kHeight - 1 - y) * kWidth + x]; }

  // Pixels whose colour is not black, as "x,y" strings for readable failures.
  std::set<std::string> Painted()
  {
    // The top byte is masked off below because drawing sets it to 0xFF even for black. Pixels
    // painted black are therefore not listed.
    std::set<std::string> painted;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (Memory(x, y) & 0xFFFFFF)
          painted.insert(std::to_string(x) + "," + std::to_string(y));
    return painted;
  }

  // Creates a pen one unit wide and selects it. Each call overwrites m_previousPen, so a test that
  // calls it twice in a row can no longer find the pen from before the first call there. The new
  // pen belongs to the caller.
  HPEN SelectNewPen(UINT style, COLORREF color)
  {
    LOGPEN const log{style, POINT{1, 1}, color};
    HPEN pen = CreatePenIndirect(&log);
    m_previousPen = SelectObject(m_dc, pen);
    return pen;
  }

  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_default = nullptr;
  HGDIOBJ m_previousPen = nullptr;
  uint32_t* m_bits = nullptr;
};

std::string At(int x, int y)
{
  return std::to_string(x) + "," + std::to_string(y);
}

} // namespace

TEST(Gdi, NewMemoryDCHasTheDefaultObjects)
{
  // With no bitmap selected, the DC draws on a single monochrome pixel, and that is why the clip
  // box below is 1 x 1.
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  BITMAP bitmap{};
  ASSERT_EQ(GetObjectA(GetCurrentObject(dc, OBJ_BITMAP), sizeof(bitmap), &bitmap), int(sizeof(bitmap)));
  EXPECT_EQ(bitmap.bmWidth, 1);
  EXPECT_EQ(bitmap.bmHeight, 1);
  EXPECT_EQ(bitmap.bmBitsPixel, 1);
  EXPECT_EQ(bitmap.bmBits, nullptr) << "not a DIB section";
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetBkColor(dc), 0x00FFFFFFu);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 1);
  EXPECT_EQ(box.bottom, 1);
  // The monochrome pixel takes the nearer of black and white.
  EXPECT_EQ(SetPixel(dc, 0, 0, 0x00C0C0C0), 0x00FFFFFFu);
  EXPECT_EQ(SetPixel(dc, 0, 0, 0x00202020), 0u);
  EXPECT_TRUE(DeleteDC(dc));
  // The handle died with the first call, so a second deletion fails and the type is reported as 0.
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST(Gdi, DIBSectionMemoryIsZeroedAndBottomUp)
{
  BITMAPINFO info = Info32(3, 2);
  // Starts as a junk address, so the pixels can be read below only if the call has stored the real
  // one.
  void* bits = reinterpret_cast<void*>(1);
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(pixels[i], 0u);
  BITMAP record{};
  // Without a buffer GetObjectA returns the size needed. A buffer one byte too small gets 0, not a
  // partial record.
  EXPECT_EQ(GetObjectA(bitmap, 0, nullptr), int(sizeof(BITMAP)));
  EXPECT_EQ(GetObjectA(bitmap, sizeof(BITMAP) - 1, &record), 0);
  ASSERT_EQ(GetObjectA(bitmap, sizeof(record), &record), int(sizeof(BITMAP)));
  EXPECT_EQ(record.bmWidth, 3);
  EXPECT_EQ(record.bmHeight, 2);
  // 3 pixels of 4 bytes each; rows end on 4-byte boundaries, so there is no padding.
  EXPECT_EQ(record.bmWidthBytes, 12);
  EXPECT_EQ(record.bmBitsPixel, 32);
  EXPECT_EQ(record.bmBits, bits);

  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  pixels[3 + 1] = 0xFF000000u; // picture row 0 is the last memory row
  EXPECT_EQ(SetPixel(dc, 1, 0, 0x00112233), 0x00112233u);
  // 0x00112233 holds blue 0x11, green 0x22 and red 0x33. The pixel holds red above green above
  // blue, so the bytes come out reversed under an opaque top byte.
  EXPECT_EQ(pixels[3 + 1], 0xFF332211u) << "B, G, R bytes, opaque";
  EXPECT_EQ(GetPixel(dc, 1, 0), 0x00112233u);
  // Columns run from 0 to 2, so 3 is the first one outside.
  EXPECT_EQ(GetPixel(dc, 3, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(dc, -1, 0, 0), CLR_INVALID);

  info.bmiHeader.biHeight = -2; // top-down
  void* topDownBits = nullptr;
  HBITMAP topDown = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &topDownBits, nullptr, 0);
  ASSERT_NE(topDown, nullptr);
  SelectObject(dc, topDown);
  SetPixel(dc, 1, 0, 0x00FFFFFF);
  // Top-down memory begins with picture row 0, so pixel (1, 0) is element 1 and not 3 + 1 as
  // above.
  EXPECT_EQ(static_cast<uint32_t*>(topDownBits)[1], 0xFFFFFFFFu);

  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteObject(topDown));
}

TEST(Gdi, UnsupportedDIBRequestsGiveNull)
{
  struct Case
  {
    char const* what;
    // Each function changes a description that is otherwise valid, so the refusal can be put down
    // to that change.
    void (*change)(BITMAPINFO&);
  };
  Case const cases[] = {
      {"12 bits", [](BITMAPINFO& i) { i.bmiHeader.biBitCount = 12; }},
      {"no width", [](BITMAPINFO& i) { i.bmiHeader.biWidth = 0; }},
      {"negative width", [](BITMAPINFO& i) { i.bmiHeader.biWidth = -4; }},
      {"no height", [](BITMAPINFO& i) { i.bmiHeader.biHeight = 0; }},
      {"two planes", [](BITMAPINFO& i) { i.bmiHeader.biPlanes = 2; }},
      {"bit fields", [](BITMAPINFO& i) { i.bmiHeader.biCompression = 3; }},
      {"short header", [](BITMAPINFO& i) { i.bmiHeader.biSize = 12; }},
      {"huge", [](BITMAPINFO& i) { i.bmiHeader.biWidth = i.bmiHeader.biHeight = 1 << 20; }},
  };
  for (Case const& c : cases)
  {
    // The "huge" case asks for 2^20 x 2^20 pixels of 4 bytes, 2^42 bytes in all, which a 32-bit
    // size computation could not hold.
    BITMAPINFO info = Info32(4, 4);
    c.change(info);
    // Not null at the start, so the check below proves that a refused call clears the pointer.
    void* bits = &info;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << c.what;
    EXPECT_EQ(bits, nullptr) << c.what;
  }
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

TEST_F(MemoryDC, SelectObjectReturnsThePreviousObjectOfThatKind)
{
  HPEN pen = SelectNewPen(PS_SOLID, 0x000000FF);
  EXPECT_EQ(m_previousPen, GetStockObject(BLACK_PEN));
  HBRUSH brush = CreateSolidBrush(0x00FF0000);
  EXPECT_EQ(SelectObject(m_dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(m_dc, GetStockObject(NULL_BRUSH)), brush);
  // The pen is already selected, so it is its own predecessor. The three calls after this one must
  // fail: a value that is no handle, a null DC, and a DC passed as the object.
  EXPECT_EQ(SelectObject(m_dc, pen), pen);
  EXPECT_EQ(SelectObject(m_dc, reinterpret_cast<HGDIOBJ>(0x1234)), nullptr);
  EXPECT_EQ(SelectObject(nullptr, pen), nullptr);
  EXPECT_EQ(SelectObject(m_dc, m_dc), nullptr);

  LOGPEN log{};
  EXPECT_EQ(GetObjectA(pen, sizeof(log), &log), int(sizeof(LOGPEN)));
  EXPECT_EQ(log.lopnColor, 0x000000FFu);
  LOGBRUSH brushLog{};
  EXPECT_EQ(GetObjectA(brush, sizeof(brushLog), &brushLog), int(sizeof(LOGBRUSH)));
  EXPECT_EQ(brushLog.lbStyle, BS_SOLID);
  EXPECT_EQ(brushLog.lbColor, 0x00FF0000u);
  EXPECT_TRUE(DeleteObject(brush));
  // Takes the pen out of the DC before it is deleted. The brush had already made way for
  // NULL_BRUSH.
  SelectObject(m_dc, m_previousPen);
  EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(MemoryDC, DeletingHeldObjects)
{
  HPEN pen = SelectNewPen(PS_SOLID, 0x00FFFFFF);
  EXPECT_TRUE(DeleteObject(pen)) << "deferred while selected";
  // The handle is dead at once, even though the pen lives on inside the DC; the line drawn below
  // proves the second part.
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_FALSE(DeleteObject(pen));
  MoveToEx(m_dc, 0, 0, nullptr);
  LineTo(m_dc, 3, 0);
  EXPECT_EQ(Painted(), (std::set<std::string>{At(0, 0), At(1, 0), At(2, 0)}))
      << "the DC keeps drawing with what it holds";
  SelectObject(m_dc, GetStockObject(BLACK_PEN));

  // TearDown deletes this bitmap and expects success, so this call must really leave it alone.
  EXPECT_FALSE(DeleteObject(m_bitmap)) << "a selected bitmap is not deleted";
  EXPECT_EQ(GetObjectType(m_bitmap), OBJ_BITMAP);
  // Deleting a stock object reports success but does nothing, so the brush is still there
  // afterwards.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
  // A DC is ended by DeleteDC, not by DeleteObject.
  EXPECT_FALSE(DeleteObject(m_dc));
  EXPECT_FALSE(DeleteObject(nullptr));
}

// Objects come and go by the thousand while others stay: every live handle keeps finding its
// own object, a deleted one finds nothing, and no handle is handed out twice.
TEST(Gdi, HandlesKeepTheirObjectsThroughManyCreationsAndDeletions)
{
  std::mt19937 random(5);
  std::map<HGDIOBJ, COLORREF> live;
  std::set<HGDIOBJ> handedOut;
  std::vector<HGDIOBJ> deleted;
  // An ASSERT inside the lambda leaves the lambda and not the test, so after a failure here the
  // outer loop goes on.
  auto check = [&](int step) {
    for (auto const& [handle, color] : live)
    {
      LOGBRUSH log{};
      ASSERT_EQ(GetObjectA(handle, sizeof(log), &log), int(sizeof(log))) << "step " << step;
      ASSERT_EQ(log.lbColor, color) << "step " << step;
    }
    for (HGDIOBJ handle : deleted)
      ASSERT_EQ(GetObjectType(handle), 0u) << "step " << step;
  };
  // In the first half three steps in four create a brush, a gain of about half an object per step,
  // or some 1500 by step 3000. In the second half the odds are reversed and the number falls
  // again.
  for (int step = 0; step < 6000; ++step)
  {
    // Grows to a few thousand live objects in the middle, then drains.
    bool const create = live.empty() || (step < 3000 ? random() % 4 != 0 : random() % 4 == 0);
    if (create)
    {
      // The step number serves as the colour. It stays below 6000, so the mask never makes two
      // brushes alike and a mixed-up handle shows as a wrong colour.
      COLORREF const color = COLORREF(step) & 0x00FFFFFF;
      HGDIOBJ const brush = CreateSolidBrush(color);
      ASSERT_NE(brush, nullptr);
      // The set also keeps deleted handles, so a reused value fails here even when its first owner
      // is long gone.
      ASSERT_TRUE(handedOut.insert(brush).second) << "handle given twice at step " << step;
      live[brush] = color;
    }
    else
    {
      auto victim = live.begin();
      std::advance(victim, long(random() % live.size()));
      // The map entry is erased last, since erasing it would invalidate the iterator that both
      // lines before it read.
      ASSERT_TRUE(DeleteObject(victim->first));
      deleted.push_back(victim->first);
      live.erase(victim);
    }
    // A check visits every live and every deleted handle, so it runs at intervals instead of after
    // each step.
    if (step % 500 == 0)
      check(step);
  }
  check(6000);
  for (auto const& entry : live)
    DeleteObject(entry.first);
}

TEST(Gdi, ThreadsDrawingAtOnceKeepTheirObjectsAndPixels)
{
  // Each thread grows and shrinks the shared handle table while it draws into its own DC; a
  // call that ran into another's would lose a handle or a pixel, or crash.
  constexpr int kThreads = 4;
  constexpr int kRounds = 400;
  // One slot per thread, created before any thread starts and read after all have been joined, so
  // the threads share no string and need no lock.
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &failures] {
      BITMAPINFO const info = Info32(8, 8);
      for (int round = 0; round < kRounds && failures[std::size_t(t)].empty(); ++round)
      {
        HDC const dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        HBITMAP const bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // Red tells the threads apart, green follows the round, and blue is always 7, so the
        // colour can never equal the zero of an unpainted pixel.
        COLORREF const color = COLORREF(t * 50) | COLORREF(round % 256) << 8 | COLORREF(7) << 16;
        HBRUSH const brush = CreateSolidBrush(color);
        HGDIOBJ const previous = SelectObject(dc, bitmap);
        RECT const all{0, 0, 8, 8};
        SaveDC(dc);
        IntersectClipRect(dc, 2, 2, 6, 6);
        FillRect(dc, &all, brush);
        // Must come before the pixels are read: with the clip still set, GetPixel at (1, 1) would
        // return CLR_INVALID instead of 0. The pixel (3, 3) lies inside the clip, from 2 up to but
        // not including 6, and was filled.
        RestoreDC(dc, -1);
        if (GetPixel(dc, 3, 3) != color || GetPixel(dc, 1, 1) != 0)
          failures[std::size_t(t)] = "pixels of round " + std::to_string(round);
        SelectObject(dc, previous);
        if (!DeleteObject(brush) || !DeleteObject(bitmap) || !DeleteDC(dc))
          failures[std::size_t(t)] = "deletion in round " + std::to_string(round);
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(failures[std::size_t(t)], "") << "thread " << t;
}

TEST_F(MemoryDC, SaveAndRestoreBringBackObjectsOriginClipAndBackground)
{
  HPEN red = SelectNewPen(PS_SOLID, 0x000000FF);
  EXPECT_EQ(SaveDC(m_dc), 1);
  HPEN green = SelectNewPen(PS_DOT, 0x0000FF00);
  OffsetViewportOrgEx(m_dc, 4, 5, nullptr);
  IntersectClipRect(m_dc, 0, 0, 2, 2);
  SetBkMode(m_dc, TRANSPARENT);
  EXPECT_EQ(SaveDC(m_dc), 2);
  // The only change made after the second save, so restoring one level undoes the background
  // colour but keeps TRANSPARENT, which was set before that save.
  SetBkColor(m_dc, 0x00123456);

  EXPECT_TRUE(RestoreDC(m_dc, -1));
  EXPECT_EQ(GetBkColor(m_dc), 0x00FFFFFFu);
  EXPECT_EQ(GetBkMode(m_dc), TRANSPARENT);
  EXPECT_FALSE(RestoreDC(m_dc, 2)) << "level 2 is gone";
  // Level 1 was saved with the red pen and before the origin, clip and background mode were
  // changed, so all of these return together.
  EXPECT_TRUE(RestoreDC(m_dc, 1));
  EXPECT_EQ(GetCurrentObject(m_dc, OBJ_PEN), red);
  EXPECT_EQ(GetBkMode(m_dc), OPAQUE);
  POINT origin{-1, -1};
  GetViewportOrgEx(m_dc, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  RECT box{};
  EXPECT_EQ(GetClipBox(m_dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, kWidth);
  EXPECT_EQ(box.bottom, kHeight);
  EXPECT_FALSE(RestoreDC(m_dc, -1)) << "nothing saved any more";
  // Levels count from 1 and negative values count back from the latest, so 0 names no level.
  EXPECT_FALSE(RestoreDC(m_dc, 0));

  EXPECT_TRUE(DeleteObject(green));
  SelectObject(m_dc, GetStockObject(BLACK_PEN));
  EXPECT_TRUE(DeleteObject(red));
}

TEST_F(MemoryDC, ClipBoxAndPixelsAreInLogicalCoordinates)
{
  POINT previous{};
  EXPECT_TRUE(OffsetViewportOrgEx(m_dc, 3, 4, &previous));
  // Offsets add up: the origin is now (6, 8), and previous receives the (3, 4) from before this
  // call.
  EXPECT_TRUE(OffsetViewportOrgEx(m_dc, 3, 4, &previous));
  EXPECT_EQ(previous.x, 3);
  RECT box{};
  GetClipBox(m_dc, &box);
  EXPECT_EQ(box.left, -6);
  EXPECT_EQ(box.top, -8);
  // Logical coordinates are device coordinates minus the origin: the device columns 0 to 20 become
  // -6 to 14.
  EXPECT_EQ(box.right, kWidth - 6);
  EXPECT_EQ(box.bottom, kHeight - 8);

  // In device coordinates this is (4, 6)-(11, 9), wholly inside the bitmap.
  EXPECT_EQ(IntersectClipRect(m_dc, -2, -2, 5, 1), SIMPLEREGION);
  GetClipBox(m_dc, &box);
  EXPECT_EQ(box.left, -2);
  EXPECT_EQ(box.top, -2);
  EXPECT_EQ(box.right, 5);
  EXPECT_EQ(box.bottom, 1);
  EXPECT_EQ(SetPixel(m_dc, 0, 0, 0x00FFFFFF), 0x00FFFFFFu);
  EXPECT_EQ(Memory(6, 8), 0xFFFFFFFFu);
  EXPECT_EQ(SetPixel(m_dc, 5, 0, 0x00FFFFFF), CLR_INVALID) << "outside the clip";
  // The clip ends at logical row 1, which is itself excluded.
  EXPECT_EQ(GetPixel(m_dc, 0, 1), CLR_INVALID);
  EXPECT_EQ(Painted().size(), 1u);

  // Logical (10, 10) is device (16, 18), outside both the current clip and the bitmap. The clip is
  // then empty, and every later pixel is refused.
  EXPECT_EQ(IntersectClipRect(m_dc, 10, 10, 12, 12), NULLREGION);
  EXPECT_EQ(GetClipBox(m_dc, &box), NULLREGION);
  EXPECT_EQ(SetPixel(m_dc, 0, 0, 0x00FFFFFF), CLR_INVALID);
}

TEST_F(MemoryDC, LineToLeavesOutTheEndAndMovesThePosition)
{
  SelectNewPen(PS_SOLID, 0x00FFFFFF);
  POINT previous{-1, -1};
  MoveToEx(m_dc, 0, 0, &previous);
  EXPECT_EQ(previous.x, 0);
  // The ideal row is x / 2. The halves at x = 1 and x = 3 go to the larger row, giving (1, 1) and
  // (3, 2). The end (4, 2) is left out here, but the position moves there, so the next line paints
  // it as its start.
  EXPECT_TRUE(LineTo(m_dc, 4, 2));
  EXPECT_TRUE(LineTo(m_dc, 4, 5));
  MoveToEx(m_dc, 10, 3, &previous);
  EXPECT_EQ(previous.x, 4);
  EXPECT_EQ(previous.y, 5);
  LineTo(m_dc, 10, 3); // empty
  LineTo(m_dc, 7, 3);
  // Each pixel is the one nearest to the ideal line; (4, 2) and (4, 5) and (7, 3) are ends.
  EXPECT_EQ(Painted(), (std::set<std::string>{At(0, 0), At(1, 1), At(2, 1), At(3, 2), At(4, 2), At(4, 3), At(4, 4),
                                              At(10, 3), At(9, 3), At(8, 3)}));
}

TEST_F(MemoryDC, PolylineLeavesOutOnlyTheLastPoint)
{
  SelectNewPen(PS_SOLID, 0x00FFFFFF);
  POINT const points[] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
  // A single point makes no segment and is refused. With four points each corner is painted as the
  // start of the next segment; the figure is not closed, so (1, 2) and the final (1, 3) stay
  // black.
  EXPECT_FALSE(Polyline(m_dc, points, 1));
  EXPECT_TRUE(Polyline(m_dc, points, 4));
  EXPECT_EQ(Painted(), (std::set<std::string>{At(1, 1), At(2, 1), At(3, 1), At(3, 2), At(3, 3), At(2, 3)}));
}

TEST_F(MemoryDC, StyledPensDrawTheirPatternAndFillGapsWhenOpaque)
{
  SelectNewPen(PS_DOT, 0x000000FF);
  SetBkMode(m_dc, TRANSPARENT);
  MoveToEx(m_dc, 0, 0, nullptr);
  LineTo(m_dc, 8, 0);
  LineTo(m_dc, 14, 0); // the pattern goes on where the last segment stopped
  std::string row;
  for (int x = 0; x < kWidth; ++x)
    row += Memory(x, 0) == 0xFFFF0000u ? 'x' : '.';
  // The pattern is three pixels on and three off. The second line starts at pixel 8, the third of
  // a dash, so one more x comes before the gap.
  EXPECT_EQ(row, "xxx...xxx...xx......");

  // From here the gaps are painted in the background colour. The last character below stays '.',
  // because the line ends before x = 8.
  SetBkMode(m_dc, OPAQUE);
  SetBkColor(m_dc, 0x0000FF00);
  MoveToEx(m_dc, 0, 1, nullptr); // restarts the pattern
  LineTo(m_dc, 8, 1);
  row.clear();
  for (int x = 0; x < 9; ++x)
    row += Memory(x, 1) == 0xFFFF0000u ? 'x' : Memory(x, 1) == 0xFF00FF00u ? 'o' : '.';
  EXPECT_EQ(row, "xxxoooxx.");

  struct Case
  {
    UINT style;
    char const* pattern;
  };
  Case const cases[] = {
      {PS_DASH, "xxxxxxxxxxxxxxxxxx......x."},
      {PS_DASHDOT, "xxxxxxxxx......xxx......x."},
      {PS_DASHDOTDOT, "xxxxxxxxx...xxx...xxx...x."},
      {PS_SOLID, "xxxxxxxxxxxxxxxxxxxxxxxxx."},
  };
  SetBkMode(m_dc, TRANSPARENT);
  for (Case const& c : cases)
  {
    // Puts the black pen back first, so that SelectNewPen stores it in m_previousPen again and not
    // the pen of the case before.
    SelectObject(m_dc, m_previousPen);
    SelectNewPen(c.style, 0x000000FF);
    // A path longer than one pattern, turning a corner; its last pixel (19, -1) lies
    // outside the picture.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        Memory(x, y) = 0;
    // 19 pixels along row 5 and 7 up column 19 make 26. The broken patterns repeat after 24, so
    // pixel 24, at (19, 0), starts a new dash and shows that the pattern runs on around the
    // corner.
    POINT const path[] = {{0, 5}, {19, 5}, {19, -2}};
    SetViewportOrgEx(m_dc, 0, 0, nullptr);
    Polyline(m_dc, path, 3);
    std::string drawn;
    for (int x = 0; x < 19; ++x)
      drawn += Memory(x, 5) == 0xFFFF0000u ? 'x' : '.';
    // The test y >= 0 must come before Memory: for y = -1 the index would be 219, past the 200
    // pixels of the bitmap.
    for (int y = 5; y > -2; --y)
      drawn += y >= 0 && Memory(19, y) == 0xFFFF0000u ? 'x' : '.';
    EXPECT_EQ(drawn, c.pattern) << c.style;
  }
}

TEST_F(MemoryDC, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
  SelectNewPen(PS_SOLID, 0x000000FF);
  HBRUSH brush = CreateSolidBrush(0x0000FF00);
  HGDIOBJ oldBrush = SelectObject(m_dc, brush);
  EXPECT_TRUE(Rectangle(m_dc, 6, 4, 1, 1)); // corners in any order
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
    {
      // In order, the corners are (1, 1)-(6, 4), with the right and bottom edges excluded. The
      // outline is thus columns 1 and 5 and rows 1 and 3, and the brush gets columns 2 to 4 of row
      // 2.
      uint32_t const expected = x > 5 || y > 3 || x < 1 || y < 1       ? 0u
                                : x == 1 || x == 5 || y == 1 || y == 3 ? 0xFFFF0000u
                                                                       : 0xFF00FF00u;
      EXPECT_EQ(Memory(x, y), expected) << At(x, y);
    }

  // Without a pen the filled area loses its right column and bottom row.
  SelectObject(m_dc, GetStockObject(NULL_PEN));
  // The brush covers columns 10 and 11 of rows 0 and 1. With a pen the shape would also take
  // column 12 and row 2.
  Rectangle(m_dc, 10, 0, 13, 3);
  EXPECT_EQ(Memory(10, 0), 0xFF00FF00u);
  EXPECT_EQ(Memory(11, 1), 0xFF00FF00u);
  EXPECT_EQ(Memory(12, 1), 0u);
  EXPECT_EQ(Memory(11, 2), 0u);

  // One pixel wide: a single column; empty: nothing.
  SelectObject(m_dc, GetStockObject(WHITE_PEN));
  SelectObject(m_dc, GetStockObject(NULL_BRUSH));
  Rectangle(m_dc, 15, 2, 16, 5);
  Rectangle(m_dc, 17, 2, 17, 5);
  EXPECT_EQ(Memory(15, 2), 0xFFFFFFFFu);
  EXPECT_EQ(Memory(15, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Memory(15, 5), 0u);
  EXPECT_EQ(Memory(17, 3), 0u);

  SelectObject(m_dc, oldBrush);
  DeleteObject(brush);
}

TEST_F(MemoryDC, FarCoordinatesAreClippedWithoutWalkingThem)
{
  SelectNewPen(PS_DASH, 0x00FFFFFF);
  // Both shapes span a hundred million pixels: only the visible part is visited.
  EXPECT_TRUE(Rectangle(m_dc, -100000000, 2, 100000000, 100000000));
  MoveToEx(m_dc, -100000000, 0, nullptr);
  EXPECT_TRUE(LineTo(m_dc, 100000000, 0));
  // The background mode is still OPAQUE with white, so the gaps of the dashed pen are white too,
  // and this pixel does not depend on where the pattern stands. Row 1 lies between the line and
  // the rectangle and stays black.
  EXPECT_EQ(Memory(0, 2), 0xFFFFFFFFu);
  EXPECT_EQ(Memory(0, 1), 0u);
  // Beyond the 28-bit device range drawing fails, as on Windows.
  MoveToEx(m_dc, 0, 0, nullptr);
  // 1 << 28 is 268,435,456, more than twice the 100,000,000 that was accepted above.
  EXPECT_FALSE(LineTo(m_dc, 1 << 28, 0));
}
