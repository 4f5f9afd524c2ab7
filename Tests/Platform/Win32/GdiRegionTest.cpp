/*
 * Combines regions and compares the results with answers worked out in other ways: hand-drawn
 * masks, a pixel array updated step by step, a longer chain of combines, and rectangles rebuilt
 * from a mask. Mask turns a region into text by asking PtInRegion for each pixel, so areas can be
 * compared whatever rectangles make them up, while the rects lambdas read the stored rectangles
 * and their order. The random tests use fixed seeds, and their messages name the round that
 * failed. The last test selects regions into a device context and checks which pixels fills, blits
 * and lines may reach.
 */
#include "GdiTestSupport.h"

#include "Platform/Win32/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using GdiTest::CDibSurface;

// Compares the four edges exactly, so two empty rectangles at different places count as different.
bool SameRect(RECT const& a, RECT const& b)
{
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Every pixel of a w x h area inside the region, as a string of '#' and '.'.
std::string Mask(HRGN region, int w, int h)
{
  // A row takes w + 1 characters because of its newline. The banded lambda further down depends on
  // this when it looks up pixel (x, y) at y * (kSize + 1) + x.
  std::string out;
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
      out += PtInRegion(region, x, y) ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST(GdiRegion, CombineModesGiveTheExpectedAreaAndBox)
{
  // The kind is expected twice, as the result of CombineRgn and again from GetRgnBox. The box
  // bounds what is left, not the sources: RGN_DIFF keeps the full box of a, since row 0 of a lies
  // above b and stays four pixels wide. In rows 1 and 2, RGN_XOR drops columns 2 and 3, which both
  // rectangles cover.
  struct CCase
  {
    int mode;
    int kind;
    RECT box;
    char const* mask;
  };
  // a = (0, 0)-(4, 3), b = (2, 1)-(6, 4)
  CCase const cases[] = {
      {RGN_AND, SIMPLEREGION, {2, 1, 4, 3}, "......\n..##..\n..##..\n......\n"},
      {RGN_OR, COMPLEXREGION, {0, 0, 6, 4}, "####..\n######\n######\n..####\n"},
      {RGN_XOR, COMPLEXREGION, {0, 0, 6, 4}, "####..\n##..##\n##..##\n..####\n"},
      {RGN_DIFF, COMPLEXREGION, {0, 0, 4, 3}, "####..\n##....\n##....\n......\n"},
      {RGN_COPY, SIMPLEREGION, {0, 0, 4, 3}, "####..\n####..\n####..\n......\n"},
  };
  for (CCase const& c : cases)
  {
    HRGN a = CreateRectRgn(0, 0, 4, 3);
    HRGN b = CreateRectRgn(2, 1, 6, 4);
    // CombineRgn writes into a region that already exists, so the destination has to be created
    // first, here as an empty one.
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(result, a, b, c.mode), c.kind) << c.mode;
    RECT box{};
    EXPECT_EQ(GetRgnBox(result, &box), c.kind);
    EXPECT_TRUE(SameRect(box, c.box)) << c.mode;
    EXPECT_EQ(Mask(result, 6, 4), c.mask) << c.mode;
    for (HRGN r : {a, b, result})
      DeleteObject(r);
  }
}

TEST(GdiRegion, ChainedCombinesMatchAPixelModel)
{
  // Regions built from several rectangles in a row, compared pixel by pixel with sets.
  std::mt19937 random(7);
  // Edges go up to 12 and right and bottom edges are exclusive, so columns and rows 12 and 13 of
  // the 14 x 14 model must stay empty. A combine that spilled over by a pixel would show there.
  std::uniform_int_distribution<int> coordinate(0, 12);
  constexpr int kSize = 14;
  for (int round = 0; round < 40; ++round)
  {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // One char per pixel rather than a vector<bool>, because the loop below binds a char& to an
    // element.
    std::vector<char> model(kSize * kSize, 0);
    for (int step = 0; step < 6; ++step)
    {
      // The corners come in any order and may coincide, so reversed and empty rectangles are part
      // of the test.
      int const l = coordinate(random), t = coordinate(random);
      int const r = coordinate(random), b = coordinate(random);
      // The four modes from RGN_AND to RGN_DIFF have consecutive values, so adding 0 to 3 picks
      // one of them. RGN_COPY follows them and is not drawn.
      int const mode = RGN_AND + int(random() % 4);
      HRGN rect = CreateRectRgn(l, t, r, b);
      // The region is both source and destination. The first step is forced to RGN_OR, since
      // RGN_AND or RGN_DIFF on an empty region would leave it empty; the model below has to make
      // the same choice.
      CombineRgn(region, region, rect, step == 0 ? RGN_OR : mode);
      DeleteObject(rect);
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
          // Puts the corners in order and leaves out the right and bottom edges: l = 7 and r = 3
          // cover x = 3 to 6.
          bool const inRect = std::min(l, r) <= x && x < std::max(l, r) && std::min(t, b) <= y && y < std::max(t, b);
          char& in = model[std::size_t(y * kSize + x)];
          switch (step == 0 ? RGN_OR : mode)
          {
          case RGN_AND:
            in = in && inRect;
            break;
          case RGN_OR:
            in = in || inRect;
            break;
          case RGN_XOR:
            in = bool(in) != inRect;
            break;
          default:
            in = in && !inRect;
            break;
          }
        }
      RECT box{};
      int const kind = GetRgnBox(region, &box);
      // An inside-out box: the first pixel found sets all four edges through min and max. With
      // pixel (5, 2) alone it becomes (5, 2)-(6, 3).
      RECT expected{kSize, kSize, 0, 0};
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
          bool const in = model[std::size_t(y * kSize + x)] != 0;
          ASSERT_EQ(PtInRegion(region, x, y) != FALSE, in)
              << "round " << round << " step " << step << " at " << x << "," << y;
          if (in)
            expected = RECT{std::min<LONG>(expected.left, x), std::min<LONG>(expected.top, y),
                            std::max<LONG>(expected.right, x + 1), std::max<LONG>(expected.bottom, y + 1)};
        }
      // Any pixel in the region makes the right edge at least 1, so a right edge still at 0 means
      // the region is empty. GetRgnBox then reports zeros, not the inside-out box.
      if (expected.right == 0)
      {
        EXPECT_EQ(kind, NULLREGION);
        expected = RECT{0, 0, 0, 0};
      }
      EXPECT_TRUE(SameRect(box, expected)) << "round " << round << " step " << step;
    }
    DeleteObject(region);
  }
}

// Clipping a region to one rectangle takes a short way; it must give the very rectangles, in
// the same order, that the long way does: a minus everything outside the rectangle.
TEST(GdiRegion, ClippingToOneRectangleGivesTheSameRectanglesAsTheLongWay)
{
  // The first GetRegionData call has no buffer and returns the size needed, the second fills a
  // buffer of that size. The rectangles are written out in stored order, so comparing two strings
  // also compares the order.
  auto rects = [](HRGN region) {
    std::vector<char> data(GetRegionData(region, 0, nullptr));
    GetRegionData(region, DWORD(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
    RGNDATA const* header = reinterpret_cast<RGNDATA const*>(data.data());
    std::string out;
    for (DWORD i = 0; i < header->rdh.nCount; ++i)
    {
      RECT r{};
      // Buffer is an array of char holding the rectangles one after another, so each is copied out
      // into a real RECT.
      std::memcpy(&r, header->Buffer + i * sizeof(RECT), sizeof(RECT));
      out += std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
             std::to_string(r.bottom) + " ";
    }
    return out;
  };
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coordinate(0, 12);
  for (int round = 0; round < 60; ++round)
  {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (int step = 0, steps = 1 + round % 4; step < steps; ++step)
    {
      HRGN piece = CreateRectRgn(coordinate(random), coordinate(random), coordinate(random), coordinate(random));
      CombineRgn(region, region, piece, RGN_OR);
      DeleteObject(piece);
    }
    int const l = coordinate(random), t = coordinate(random), r = coordinate(random), b = coordinate(random);
    HRGN clip = CreateRectRgn(l, t, r, b);
    // The frame from -1 to 14 holds every coordinate that can be drawn, 0 to 12. It has to enclose
    // the whole region, or parts beyond the frame would survive the subtraction below. A pixel in
    // the region but not in clip lies in outside and is taken away; one in both stays.
    HRGN outside = CreateRectRgn(-1, -1, 14, 14);
    CombineRgn(outside, outside, clip, RGN_DIFF);
    HRGN shortWay = CreateRectRgn(0, 0, 0, 0);
    HRGN longWay = CreateRectRgn(0, 0, 0, 0);
    int const kind = CombineRgn(shortWay, region, clip, RGN_AND);
    EXPECT_EQ(CombineRgn(longWay, region, outside, RGN_DIFF), kind) << "round " << round;
    EXPECT_EQ(rects(shortWay), rects(longWay)) << "round " << round;
    // The same intersection with the operands swapped, so the single rectangle comes first. The
    // destination still holds the earlier result, which must be replaced and not added to.
    EXPECT_EQ(CombineRgn(shortWay, clip, region, RGN_AND), kind) << "round " << round;
    EXPECT_EQ(rects(shortWay), rects(longWay)) << "round " << round << ", the rectangle first";
    for (HRGN h : {region, clip, outside, shortWay, longWay})
      DeleteObject(h);
  }
}

// A region with itself, with an empty one in every mode, or joined with a rectangle around it:
// the rectangles are those of the area's banded form, built here from the pixels (runs per
// row, equal touching rows joined).
TEST(GdiRegion, CombiningWithItselfNothingOrACoverGivesTheBandedRectanglesOfTheArea)
{
  constexpr int kSize = 14;
  auto rects = [](HRGN region) {
    std::vector<char> data(GetRegionData(region, 0, nullptr));
    GetRegionData(region, DWORD(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
    RGNDATA const* header = reinterpret_cast<RGNDATA const*>(data.data());
    std::vector<std::vector<LONG>> out;
    for (DWORD i = 0; i < header->rdh.nCount; ++i)
    {
      RECT r{};
      std::memcpy(&r, header->Buffer + i * sizeof(RECT), sizeof(RECT));
      out.push_back({r.left, r.top, r.right, r.bottom});
    }
    return out;
  };
  // Scans the mask row by row and collects runs of '#' as pairs of start and exclusive end. A row
  // with the same runs as the row above lengthens those rectangles, any other row starts a new
  // band. Two rows "##.#" give (0, 0)-(2, 2) and (3, 0)-(4, 2), in that order: top to bottom, then
  // left to right.
  auto banded = [](std::string const& mask) {
    std::vector<std::vector<LONG>> out;
    std::vector<std::pair<LONG, LONG>> previous;
    std::size_t previousStart = 0;
    for (LONG y = 0; y < kSize; ++y)
    {
      std::vector<std::pair<LONG, LONG>> runs;
      for (LONG x = 0; x < kSize; ++x)
        if (mask[std::size_t(y * (kSize + 1) + x)] == '#')
        {
          if (!runs.empty() && runs.back().second == x)
            ++runs.back().second;
          else
            runs.emplace_back(x, x + 1);
        }
      // The order of the tests matters. After a blank row previousStart equals out.size(), so
      // out[previousStart] may be read only once the runs are known to be non-empty and equal to
      // the previous ones.
      if (!runs.empty() && runs == previous && out[previousStart][3] == y)
      {
        for (std::size_t k = previousStart; k < out.size(); ++k)
          out[k][3] = y + 1;
        // Leaves previous and previousStart alone, so a third equal row lengthens the same band.
        continue;
      }
      previousStart = out.size();
      for (auto const& run : runs)
        out.push_back({run.first, y, run.second, y + 1});
      previous = runs;
    }
    return out;
  };
  std::mt19937 random(3);
  std::uniform_int_distribution<int> coordinate(0, 12);
  for (int round = 0; round < 30; ++round)
  {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (int step = 0; step < 1 + round % 4; ++step)
    {
      HRGN piece = CreateRectRgn(coordinate(random), coordinate(random), coordinate(random), coordinate(random));
      // Rounds with three or four steps subtract their third piece, which can cut notches and
      // holes, or leave nothing at all.
      CombineRgn(region, region, piece, step == 2 ? RGN_DIFF : RGN_OR);
      DeleteObject(piece);
    }
    std::string const area = Mask(region, kSize, kSize);
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    std::string const none = Mask(empty, kSize, kSize);
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    struct CCase
    {
      HRGN a;
      HRGN b;
      int mode;
      // In each listed case the result is either the whole area of the region or nothing, and this
      // says which. For example, RGN_DIFF keeps the area when the empty region is subtracted from
      // it, but not the other way round.
      bool kept;
    } const cases[] = {
        {region, region, RGN_AND, true},   {region, region, RGN_OR, true},  {region, region, RGN_XOR, false},
        {region, region, RGN_DIFF, false}, {region, empty, RGN_AND, false}, {region, empty, RGN_OR, true},
        {region, empty, RGN_XOR, true},    {region, empty, RGN_DIFF, true}, {empty, region, RGN_AND, false},
        {empty, region, RGN_OR, true},     {empty, region, RGN_XOR, true},  {empty, region, RGN_DIFF, false},
    };
    for (CCase const& c : cases)
    {
      SCOPED_TRACE("round " + std::to_string(round) + " mode " + std::to_string(c.mode) +
                   (c.b == empty   ? " with nothing"
                    : c.a == empty ? " nothing with it"
                                   : " with itself"));
      CombineRgn(result, c.a, c.b, c.mode);
      EXPECT_EQ(Mask(result, kSize, kSize), c.kept ? area : none);
      EXPECT_EQ(rects(result), banded(c.kept ? area : none));
    }
    // Pieces reach at most 12, so this rectangle contains whatever the region holds, and the union
    // must come out as the cover itself, in one rectangle.
    HRGN cover = CreateRectRgn(0, 0, 13, 13);
    std::string const covered = Mask(cover, kSize, kSize);
    for (bool const coverFirst : {true, false})
    {
      SCOPED_TRACE("round " + std::to_string(round) + (coverFirst ? " a cover with it" : " with a cover"));
      CombineRgn(result, coverFirst ? cover : region, coverFirst ? region : cover, RGN_OR);
      EXPECT_EQ(Mask(result, kSize, kSize), covered);
      EXPECT_EQ(rects(result), banded(covered));
    }
    for (HRGN h : {region, empty, result, cover})
      DeleteObject(h);
  }
}

TEST(GdiRegion, EmptyRegionsErrorsAndInPlaceCombines)
{
  HRGN empty = CreateRectRgn(10, 10, 10, 15);
  // Filled with ones so that the zeros expected below can only come from the call. An empty region
  // reports zeros, not the (10, 10)-(10, 15) it was made from.
  RECT box{1, 1, 1, 1};
  EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
  EXPECT_TRUE(SameRect(box, RECT{0, 0, 0, 0}));
  EXPECT_EQ(GetObjectType(empty), OBJ_REGION);

  HRGN swapped = CreateRectRgn(5, 6, 1, 2); // corners in any order
  EXPECT_EQ(GetRgnBox(swapped, &box), SIMPLEREGION);
  EXPECT_TRUE(SameRect(box, RECT{1, 2, 5, 6}));
  // In place: the destination is one of the sources.
  HRGN other = CreateRectRgn(3, 0, 10, 4);
  // (1, 2)-(5, 6) and (3, 0)-(10, 4) share (3, 2)-(5, 4).
  EXPECT_EQ(CombineRgn(swapped, swapped, other, RGN_AND), SIMPLEREGION);
  GetRgnBox(swapped, &box);
  EXPECT_TRUE(SameRect(box, RECT{3, 2, 5, 4}));
  EXPECT_EQ(OffsetRgn(swapped, -3, 10), SIMPLEREGION);
  GetRgnBox(swapped, &box);
  EXPECT_TRUE(SameRect(box, RECT{0, 12, 2, 14}));
  // After the move the region starts at row 12, while the other one ends at row 4, so nothing is
  // shared.
  EXPECT_EQ(CombineRgn(swapped, swapped, other, RGN_AND), NULLREGION);

  // No combine mode has the value 9. ERROR is distinct from NULLREGION, so a failed call can be
  // told from an empty result.
  EXPECT_EQ(CombineRgn(swapped, other, empty, 9), ERROR);
  EXPECT_EQ(CombineRgn(nullptr, other, empty, RGN_OR), ERROR);
  EXPECT_EQ(GetRgnBox(nullptr, &box), ERROR);
  EXPECT_FALSE(PtInRegion(nullptr, 0, 0));

  // Two halves of one rectangle make the same region as the whole.
  HRGN left = CreateRectRgn(0, 0, 2, 4);
  HRGN right = CreateRectRgn(2, 0, 4, 4);
  HRGN whole = CreateRectRgn(0, 0, 4, 4);
  // The halves meet at x = 2 and must be stored as one rectangle, or the kind would be
  // COMPLEXREGION.
  EXPECT_EQ(CombineRgn(left, left, right, RGN_OR), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(left, whole));
  for (HRGN r : {empty, swapped, other, left, right, whole})
    EXPECT_TRUE(DeleteObject(r));
}

TEST(GdiRegion, ClipRegionLimitsFillsLinesAndBlits)
{
  CDibSurface canvas(8, 4);
  HRGN a = CreateRectRgn(0, 0, 3, 2);
  HRGN b = CreateRectRgn(5, 2, 8, 4);
  CombineRgn(a, a, b, RGN_OR);
  EXPECT_EQ(SelectClipRgn(canvas.dc, a), COMPLEXREGION);
  DeleteObject(a); // the DC keeps its own copy

  RECT box{};
  EXPECT_EQ(GetClipBox(canvas.dc, &box), COMPLEXREGION);
  EXPECT_TRUE(SameRect(box, RECT{0, 0, 8, 4}));
  // A rectangle around the clip leaves the region as it is.
  EXPECT_EQ(IntersectClipRect(canvas.dc, -5, -5, 20, 20), SIMPLEREGION);
  // The call above answered SIMPLEREGION although the clip still has two parts, so the shape of
  // the clip is read from GetClipBox and not from that result.
  EXPECT_EQ(GetClipBox(canvas.dc, &box), COMPLEXREGION);
  EXPECT_TRUE(SameRect(box, RECT{0, 0, 8, 4}));

  // A COLORREF has red in its low byte, while Rgb gives red in the high one, so 0x0000FF here is
  // read back as 0xFF0000.
  HBRUSH red = CreateSolidBrush(0x0000FF);
  RECT all{0, 0, 8, 4};
  FillRect(canvas.dc, &all, red);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
    {
      bool const inside = (x < 3 && y < 2) || (x >= 5 && y >= 2);
      EXPECT_EQ(canvas.Rgb(x, y), inside ? 0xFF0000u : 0u) << x << "," << y;
    }

  // Blits honour it, and IntersectClipRect narrows the region further.
  CDibSurface source(8, 4);
  HBRUSH blue = CreateSolidBrush(0xFF0000);
  FillRect(source.dc, &all, blue);
  // What is left of the clip is x = 1 to 2 in rows 0 and 1, and x = 5 to 7 in rows 2 and 3. Pixel
  // (0, 0) therefore keeps its red, and (4, 1) has never been painted.
  EXPECT_EQ(IntersectClipRect(canvas.dc, 1, 0, 8, 4), SIMPLEREGION);
  EXPECT_TRUE(BitBlt(canvas.dc, 0, 0, 8, 4, source.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(canvas.Rgb(0, 0), 0xFF0000u); // left outside the narrowed region
  EXPECT_EQ(canvas.Rgb(1, 0), 0x0000FFu);
  EXPECT_EQ(canvas.Rgb(4, 1), 0u);
  EXPECT_EQ(canvas.Rgb(6, 3), 0x0000FFu);

  // Pen pixels too; GetPixel outside the clip reports CLR_INVALID.
  EXPECT_EQ(SetPixel(canvas.dc, 4, 0, 0x00FF00), CLR_INVALID);
  EXPECT_EQ(canvas.Rgb(4, 0), 0u);
  EXPECT_EQ(GetPixel(canvas.dc, 4, 0), CLR_INVALID);
  MoveToEx(canvas.dc, 0, 1, nullptr);
  LineTo(canvas.dc, 8, 1);
  EXPECT_EQ(canvas.Rgb(3, 1), 0u);
  EXPECT_EQ(canvas.Rgb(2, 1), 0u); // black pen over blue: the pen draws black

  // Save / restore brings back the region; a null region removes the clip.
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  int const level = SaveDC(canvas.dc);
  HRGN small = CreateRectRgn(6, 3, 7, 4);
  EXPECT_EQ(ExtSelectClipRgn(canvas.dc, small, RGN_AND), SIMPLEREGION);
  // GetClipRgn answers 1 when a clip region is set and copies it into probe, and 0 when there is
  // none, as checked after the clip is removed.
  EXPECT_EQ(GetClipRgn(canvas.dc, probe), 1);
  GetRgnBox(probe, &box);
  EXPECT_TRUE(SameRect(box, RECT{6, 3, 7, 4}));
  RestoreDC(canvas.dc, level);
  EXPECT_EQ(GetClipBox(canvas.dc, &box), COMPLEXREGION);
  EXPECT_EQ(SelectClipRgn(canvas.dc, nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(canvas.dc, probe), 0);
  FillRect(canvas.dc, &all, red);
  EXPECT_EQ(canvas.Rgb(4, 1), 0xFF0000u);
  // A null region stands for "no clip" in SelectClipRgn, but it gives RGN_AND nothing to combine
  // with, so the call fails.
  EXPECT_EQ(ExtSelectClipRgn(canvas.dc, nullptr, RGN_AND), ERROR);

  // The DC's whole bitmap is the clip to combine with when none is selected.
  EXPECT_EQ(ExtSelectClipRgn(canvas.dc, small, RGN_DIFF), COMPLEXREGION);
  // Taking out pixel (6, 3) does not shrink the box, because (7, 3) and the rest of the last row
  // remain.
  GetClipBox(canvas.dc, &box);
  EXPECT_TRUE(SameRect(box, RECT{0, 0, 8, 4}));
  for (HGDIOBJ object : {HGDIOBJ(red), HGDIOBJ(blue), HGDIOBJ(probe), HGDIOBJ(small)})
    DeleteObject(object);
}

} // namespace
