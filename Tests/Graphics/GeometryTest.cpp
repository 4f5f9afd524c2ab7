/*
 * Checks the integer point and rectangle arithmetic, mostly through tables of inputs and expected
 * results. A rectangle is a left-top position with a width and a height, and its right and bottom
 * edges are exclusive. Negative sizes are allowed and stay as they are until Normalize is called.
 * Several cases sit at the limits of int, where plain addition or negation would overflow, so the
 * code under test has to wrap, saturate or compare without leaving the range.
 */
#include "Zentu/Graphics/2DRectangle.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

using Zentu::Core::C2DFloatPoint;
using Zentu::Core::C2DPoint;
using Zentu::Core::C2DRectangle;

namespace Zentu {
namespace Core {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of C2DRectangle. Failed comparisons then show the four numbers instead of raw bytes.
void PrintTo(C2DRectangle const& r, std::ostream* os)
{
  *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
} // namespace Core
} // namespace Zentu

TEST(Point, ArithmeticAndComparison)
{
  C2DPoint p(3, -4);
  EXPECT_EQ(C2DPoint(), C2DPoint(0, 0));
  p += C2DPoint(10, 20);
  EXPECT_EQ(p, C2DPoint(13, 16));
  EXPECT_NE(p, C2DPoint(13, 17));
  p.Negate();
  EXPECT_EQ(p, C2DPoint(-13, -16));

  C2DPoint edge(INT_MAX, INT_MIN);
  edge += C2DPoint(1, -1); // wraps, no undefined behaviour
  EXPECT_EQ(edge, C2DPoint(INT_MIN, INT_MAX));
  // The positive counterpart of INT_MIN does not fit into an int, so negating it wraps back to the
  // same value.
  C2DPoint lowest(INT_MIN, 0);
  lowest.Negate();
  EXPECT_EQ(lowest, C2DPoint(INT_MIN, 0));

  C2DFloatPoint f(1.5f, -2.25f);
  EXPECT_EQ(f.x, 1.5f);
  EXPECT_EQ(f.y, -2.25f);
}

TEST(Rectangle, Constructions)
{
  EXPECT_EQ(C2DRectangle(C2DPoint(1, 2), C2DPoint(30, 40)), C2DRectangle(1, 2, 30, 40));
  // Both corners belong to the rectangle, so each size is the difference plus one: 5 - 2 + 1 = 4
  // and 9 - 3 + 1 = 7. Equal corners therefore give one pixel.
  EXPECT_EQ(C2DRectangle::FromCorners(C2DPoint(2, 3), C2DPoint(5, 9)), C2DRectangle(2, 3, 4, 7));
  EXPECT_EQ(C2DRectangle::FromCorners(C2DPoint(7, 7), C2DPoint(7, 7)), C2DRectangle(7, 7, 1, 1));
  // Corners in the wrong order are not swapped: 3 - 5 + 1 = -1 and 4 - 5 + 1 = 0.
  EXPECT_EQ(C2DRectangle::FromCorners(C2DPoint(5, 5), C2DPoint(3, 4)), C2DRectangle(5, 5, -1, 0));
  EXPECT_EQ(C2DRectangle(), C2DRectangle(0, 0, 0, 0));
}

TEST(Rectangle, ContainsIsInclusiveLeftTopExclusiveRightBottom)
{
  struct Case
  {
    C2DRectangle rect;
    C2DPoint point;
    bool inside;
  };
  // For the rectangle at (10, 20) with size 5 by 3 the pixels run from x 10 to 14 and from y 20 to
  // 22. In the last case x plus width does not fit into an int, and the point must still count as
  // inside.
  Case const cases[] = {
      {{10, 20, 5, 3}, {10, 20}, true},  // top-left corner
      {{10, 20, 5, 3}, {14, 22}, true},  // last pixel
      {{10, 20, 5, 3}, {15, 21}, false}, // right edge
      {{10, 20, 5, 3}, {12, 23}, false}, // bottom edge
      {{10, 20, 5, 3}, {9, 21}, false},
      {{10, 20, 5, 3}, {12, 19}, false},
      {{10, 20, 0, 3}, {10, 20}, false},             // empty width
      {{10, 20, 5, 0}, {10, 20}, false},             // empty height
      {{10, 20, -5, 3}, {8, 20}, false},             // negative width, not normalized
      {{INT_MAX - 1, 0, 10, 1}, {INT_MAX, 0}, true}, // right edge beyond INT_MAX
  };
  for (Case const& c : cases)
    EXPECT_EQ(c.rect.Contains(c.point), c.inside) << c.rect.x << "," << c.rect.y << "," << c.rect.width << ","
                                                  << c.rect.height << " point " << c.point.x << "," << c.point.y;
}

TEST(Rectangle, Normalize)
{
  C2DRectangle r(10, 20, -4, -6);
  EXPECT_EQ(&r.Normalize(), &r);
  // A negative size moves the origin and changes its sign: x becomes 10 - 4 = 6 and y becomes 20 -
  // 6 = 14, so the covered area stays the same.
  EXPECT_EQ(r, C2DRectangle(6, 14, 4, 6));
  C2DRectangle positive(1, 2, 3, 4);
  EXPECT_EQ(positive.Normalize(), C2DRectangle(1, 2, 3, 4));
  C2DRectangle extreme(0, 0, INT_MIN, 0);
  extreme.Normalize(); // -INT_MIN saturates instead of overflowing
  EXPECT_EQ(extreme, C2DRectangle(INT_MIN, 0, INT_MAX, 0));
}

TEST(Rectangle, Intersect)
{
  struct Case
  {
    C2DRectangle a, b, expected;
  };
  // The result starts at the larger left and top and ends at the smaller right and bottom; a
  // negative size becomes 0. In the last case the second right edge, 100 + INT_MAX, must not wrap,
  // so the width is INT_MAX - 100.
  Case const cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},     // inside
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},   // touching edge: empty
      {{0, 0, 10, 10}, {20, 30, 5, 5}, {20, 30, 0, 0}}, // disjoint keeps larger left/top
      {{20, 0, 5, 50}, {0, 10, 5, 5}, {20, 10, 0, 5}},
      {{0, 0, INT_MAX, INT_MAX}, {100, 100, INT_MAX, 10}, {100, 100, INT_MAX - 100, 10}},
  };
  for (Case const& c : cases)
  {
    EXPECT_EQ(C2DRectangle::Intersect(c.a, c.b), c.expected);
    // Swapping the operands must not change the result, also for empty ones.
    EXPECT_EQ(C2DRectangle::Intersect(c.b, c.a), c.expected);
  }
}

TEST(Rectangle, SubtractOnlyWhenOneRectangleRemains)
{
  struct Case
  {
    char const* what;
    C2DRectangle a, b, expected;
  };
  // Something is cut off only when b spans a completely in one direction and covers one of its
  // ends in the other. For the top band b ends at y -1 + 4 = 3, which leaves y 3 and height 7.
  // When b covers more than a, the same sum gives y 19 and height 10 - 19 = -9, so callers must
  // treat sizes of zero or less as empty.
  Case const cases[] = {
      {"top band", {0, 0, 10, 10}, {-1, -1, 12, 4}, {0, 3, 10, 7}},
      {"bottom band", {0, 0, 10, 10}, {0, 6, 10, 10}, {0, 0, 10, 6}},
      {"left band", {0, 0, 10, 10}, {-5, 0, 8, 10}, {3, 0, 7, 10}},
      {"right band", {0, 0, 10, 10}, {7, -2, 3, 20}, {0, 0, 7, 10}},
      {"covers exactly: height 0", {0, 0, 10, 10}, {0, 0, 10, 10}, {0, 10, 10, 0}},
      {"covers more: height below 0", {0, 0, 10, 10}, {-1, -1, 20, 20}, {0, 19, 10, -9}},
      {"middle band: two pieces", {0, 0, 10, 10}, {0, 4, 10, 2}, {0, 0, 10, 10}},
      {"inside: unchanged", {0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},
      {"corner: unchanged", {0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 10, 10}},
      {"disjoint above", {0, 10, 10, 10}, {0, 0, 10, 5}, {0, 10, 10, 10}},
      {"disjoint left", {10, 0, 10, 10}, {0, 0, 5, 10}, {10, 0, 10, 10}},
      {"vertical middle band", {0, 0, 10, 10}, {3, 0, 2, 10}, {0, 0, 10, 10}},
  };
  for (Case const& c : cases)
  {
    C2DRectangle r = c.a;
    r.Subtract(c.b);
    EXPECT_EQ(r, c.expected) << c.what;
  }
}
