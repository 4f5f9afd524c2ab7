// Grid lines counted from the axis origin, the surface colour map's samples and colours, and the
// caps that keep skin values from turning a paint into endless work.

#include "ControlsTestSupport.h"

#include "Support/CountingDrawSurface.h"

#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveGridViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveRulers.h"
#include "Zentu/DataModel/GUIWidgets/GUIGrid.h"
#include "Zentu/DataModel/GUIWidgets/GUISurfaceColorMap.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/GDIDrawSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ControlsTest;
using Core::C2DPoint;
using Graphics::CRGBColor;
using Zentu::DataModel::GUIWidgets::CGridGraphics;
using Zentu::DataModel::GUIWidgets::CGUICurveGridViewer;
using Zentu::DataModel::GUIWidgets::CGUIGrid;
using Zentu::DataModel::GUIWidgets::CGUISurfaceColorMap;
using Zentu::DataModel::GUIWidgets::CGUISurfaceColorMapDrawer;

namespace {

// The four colours differ from each other, so a pixel's colour tells which kind of line painted
// it; white is kept for pixels that no line has touched.
CRGBColor const kWhite(255, 255, 255);
CRGBColor const kMain(200, 0, 0);
CRGBColor const kSub(0, 200, 0);
CRGBColor const kOrigin(0, 0, 200);

// A white bitmap that a drawer paints into; pixels are read top-down.
class CCanvas
{
public:
  // The depth of 32 bits lets At read each pixel as one uint32_t. The surface paints into
  // m_bitmap, so it is created after the bitmap and, as the later member, destroyed before it.
  CCanvas(int width, int height) : m_bitmap(32, C2DPoint(width, height)), m_width(width), m_height(height)
  {
    m_surface.reset(m_bitmap.CreateDrawSurface(nullptr));
    // FillRectangle takes the background colour, so this has to come first.
    m_surface->SetBackgroundColor(kWhite);
    m_surface->FillRectangle(Core::C2DRectangle(0, 0, width, height));
  }

  Graphics::IDrawSurface& Surface() { return *m_surface; }

  CRGBColor At(int x, int y) const
  {
    // Rows are stored bottom-up while y counts from the top, so y is flipped. On a canvas 20 high,
    // row 10 is the stored row 9. There is no range check: x and y must lie inside the canvas.
    uint32_t const pixel = static_cast<uint32_t const*>(m_bitmap.GetConstBits())[(m_height - 1 - y) * m_width + x];
    // Red sits in bits 16 to 23 and blue in the lowest byte; the fourth byte is ignored.
    return CRGBColor(uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel));
  }

private:
  Graphics::CDIBBitmap m_bitmap;
  std::unique_ptr<Graphics::IDrawSurface> m_surface;
  int m_width;
  int m_height;
};

void UseTestColors(CGridGraphics& grid)
{
  grid.SetColor(kMain);
  grid.SetSubdivisionColor(kSub);
  grid.SetOriginColor(kOrigin);
}

// The columns painted in each colour along one row.
std::map<int, std::vector<int>> ColumnsByColor(CCanvas const& canvas, int width, int row)
{
  // Keys are 0 for main, 1 for subdivision, 2 for origin and 3 for a colour that no line should
  // have. White columns are left out, and scanning x upwards keeps each list sorted for comparison
  // with the expected ones.
  std::map<int, std::vector<int>> columns;
  for (int x = 0; x < width; ++x)
  {
    CRGBColor const c = canvas.At(x, row);
    if (!(c == kWhite))
      columns[c == kMain ? 0 : (c == kSub ? 1 : (c == kOrigin ? 2 : 3))].push_back(x);
  }
  return columns;
}

// One grid layout along x, with the columns expected in each colour in ascending order.
struct XGridCase
{
  const char* name;
  int positions;
  // The axis runs from -1 to 1 and counts its lines from this value, so 0 puts the origin in the
  // middle and 1 at the right edge.
  float defaultValue;
  int subdivisions;
  std::vector<int> main;
  std::vector<int> sub;
  std::vector<int> origin;
};

class XGridTest : public ::testing::TestWithParam<XGridCase>
{
};

// Draws only vertical lines and reads a single row, which is enough because each line crosses the
// full height.
TEST_P(XGridTest, LinesCountFromTheOrigin)
{
  XGridCase const& c = GetParam();
  CParamInfo x("x", ParamTypeContinuous, -1.0f, 1.0f, c.defaultValue);
  CParamInfo y("y", ParamTypeContinuous, 0.0f, 1.0f, 0.0f);
  CGUIGrid grid(x, y);
  grid.GetXConfig().SetPositionsCount(c.positions);
  CGridGraphics& graphics = grid.GetGridGraphics();
  UseTestColors(graphics);
  // A horizontal line through the sampled row would paint over all its columns and hide the
  // vertical ones.
  graphics.DisableYLines();
  graphics.SetXSubdivisionCount(c.subdivisions);
  // A width of 101 leaves 100 pixels between the first and last column, so five positions fall
  // exactly on 0, 25, 50, 75 and 100.
  graphics.SetSize(C2DPoint(101, 20));
  CCanvas canvas(101, 20);
  graphics.Draw(canvas.Surface(), nullptr);

  // Not const, because operator[] inserts an empty list for a colour that never occurred; that is
  // what the cases with no lines of a kind compare against.
  auto columns = ColumnsByColor(canvas, 101, 10);
  EXPECT_EQ(columns[0], c.main);
  EXPECT_EQ(columns[1], c.sub);
  EXPECT_EQ(columns[2], c.origin);
  EXPECT_TRUE(columns[3].empty());
}

// In the first case the midpoints 12.5 and 87.5 become 13 and 87, both rounded towards the origin
// at 50. In the second, value 0 lies halfway between the positions at 33.3 and 66.7 and the origin
// takes the upper one, column 67. A single position leaves no interval to divide, so only the
// origin line remains.
INSTANTIATE_TEST_SUITE_P(
    Grid, XGridTest,
    ::testing::Values(
        XGridCase{"FivePositionsOneSubdivision", 5, 0.0f, 1, {0, 25, 75, 100}, {13, 38, 62, 87}, {50}},
        // A discrete axis puts its origin on the nearest position.
        XGridCase{
            "FourPositionsThreeSubdivisions", 4, 0.0f, 3, {0, 33, 100}, {8, 17, 25, 41, 50, 58, 75, 83, 92}, {67}},
        XGridCase{"OriginAtTheRightEdge", 4, 1.0f, 0, {0, 33, 67}, {}, {100}},
        XGridCase{"SinglePositionStillDrawsTheOrigin", 1, 0.0f, 2, {}, {}, {0}}),
    [](auto const& info) { return std::string(info.param.name); });

// No positions count is set, so the axis stays continuous. Its default is the minimum, which puts
// the origin on column 0 and leaves the other 39 of the 40 columns to main lines.
TEST(Grid, ContinuousAxisDrawsALineOnEveryColumn)
{
  CParamInfo x("x", ParamTypeContinuous, 0.0f, 1.0f, 0.0f);
  CGUIGrid grid(x, x);
  CGridGraphics& graphics = grid.GetGridGraphics();
  UseTestColors(graphics);
  graphics.DisableYLines();
  graphics.SetSize(C2DPoint(40, 10));
  CCanvas canvas(40, 10);
  graphics.Draw(canvas.Surface(), nullptr);
  auto columns = ColumnsByColor(canvas, 40, 5);
  EXPECT_EQ(columns[2], std::vector<int>{0});
  EXPECT_EQ(columns[0].size(), 39u);
}

// The vertical counterpart of XGridTest: value 0 is at the bottom, so the origin is the last row,
// 20, and the lines are counted up towards row 0.
TEST(Grid, HorizontalLinesCountUpwardsFromTheBottomOrigin)
{
  CParamInfo x("x", ParamTypeContinuous, 0.0f, 1.0f, 0.0f);
  CParamInfo y("y", ParamTypeContinuous, 0.0f, 1.0f, 0.0f);
  CGUIGrid grid(x, y);
  grid.GetYConfig().SetPositionsCount(3);
  CGridGraphics& graphics = grid.GetGridGraphics();
  UseTestColors(graphics);
  // The x axis is continuous and would paint a line on every column, including column 5, which is
  // read below.
  graphics.DisableXLines();
  graphics.SetYSubdivisionCount(1);
  // A height of 21 gives a span of 20: three positions land on rows 20, 10 and 0, and one
  // subdivision halves each interval at 15 and 5.
  graphics.SetSize(C2DPoint(10, 21));
  CCanvas canvas(10, 21);
  graphics.Draw(canvas.Surface(), nullptr);
  // Same keys as in ColumnsByColor, except that any colour other than main and subdivision is
  // filed under 2. Rows are collected from the top down, so the lists ascend.
  std::map<int, std::vector<int>> rows;
  for (int r = 0; r < 21; ++r)
    if (!(canvas.At(5, r) == kWhite))
      rows[canvas.At(5, r) == kMain ? 0 : (canvas.At(5, r) == kSub ? 1 : 2)].push_back(r);
  EXPECT_EQ(rows[2], std::vector<int>{20});
  EXPECT_EQ(rows[0], (std::vector<int>{0, 10}));
  EXPECT_EQ(rows[1], (std::vector<int>{5, 15}));
}

// Grids whose lines meet (subdivisions on main lines, the origin on a position, more lines
// than pixels), drawn on a DIB and on a plain GDI bitmap with dotted subdivisions: the pictures
// must not change, whatever order the drawer finds for its lines.
TEST(Grid, PicturesStayAsTheyWere)
{
  // One grid with the hashes of its two pictures. The hashes differ between the surfaces, so each
  // surface is compared with its own value only.
  struct CCase
  {
    char const* name;
    int xPositions;
    int yPositions;
    int xSubdivisions;
    int ySubdivisions;
    // On a counted axis the origin moves to the nearest position, so 0.25 with two positions ends
    // on the upper end.
    float origin; // of both axes, in -1 .. 1
    int width;
    int height;
    uint64_t dibPicture;
    uint64_t gdiPicture;
  };
  // In "denser than pixels" the y axis has four intervals of ten steps, 41 lines for 17 rows, so
  // several lines share a row and the one drawn last decides its colour. An x count of -1 leaves
  // that axis continuous.
  CCase const cases[] = {
      {"factory", 11, 9, 1, 1, 0.0f, 230, 140, 0x3dfa512c83efc49au, 0x7b731a7ea3a834bau},
      {"thirds", 4, 4, 3, 3, 0.0f, 30, 30, 0x101fbf80a236ee5au, 0x62573ea8dbf48519u},
      {"denser than pixels", 3, 5, 7, 9, 0.0f, 20, 17, 0x67f12ffd47e4ea35u, 0x649fe91401882475u},
      {"many subdivisions", 2, 2, 40, 40, 0.25f, 30, 31, 0xfc4e1fb4a8f40c6du, 0xee28c871b01ec3abu},
      {"origin at the edge", 5, 3, 2, 1, 1.0f, 50, 50, 0x827054d147374c32u, 0xf71e540af1fda932u},
      {"continuous", -1, 6, 0, 2, -0.5f, 40, 12, 0xec153b790c69505du, 0x71f41529721d439du},
  };
  // FNV-1a over the pixels, row by row.
  auto picture = [](int width, int height, auto&& pixel) {
    // The hash takes a whole pixel per step instead of a byte, so the stored values hold only for
    // this loop and this pixel order.
    uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
      {
        // The mask keeps the three colour bytes, so whatever the top byte holds cannot change the
        // hash.
        hash ^= pixel(x, y) & 0xFFFFFFu;
        // The product is meant to wrap modulo 2^64, which unsigned arithmetic guarantees.
        hash *= 1099511628211ull;
      }
    return hash;
  };
  for (CCase const& c : cases)
  {
    // Names the case in a failure message, since all cases run in one test.
    SCOPED_TRACE(c.name);
    CParamInfo x("x", ParamTypeContinuous, -1.0f, 1.0f, c.origin);
    CParamInfo y("y", ParamTypeContinuous, -1.0f, 1.0f, c.origin);
    CGUIGrid grid(x, y);
    // Setting no count is what keeps the axis continuous for the case marked with -1.
    if (c.xPositions > 0)
      grid.GetXConfig().SetPositionsCount(c.xPositions);
    grid.GetYConfig().SetPositionsCount(c.yPositions);
    CGridGraphics& graphics = grid.GetGridGraphics();
    UseTestColors(graphics);
    graphics.SetSubdivisionPenStyle(2);
    graphics.SetXSubdivisionCount(c.xSubdivisions);
    graphics.SetYSubdivisionCount(c.ySubdivisions);
    graphics.SetSize(C2DPoint(c.width, c.height));

    CCanvas canvas(c.width, c.height);
    // The same graphics object draws twice, first here and then on the GDI surface, so the second
    // picture also shows that drawing leaves nothing behind that alters the next one.
    graphics.Draw(canvas.Surface(), nullptr);
    uint64_t const dib = picture(c.width, c.height, [&](int px, int py) { return canvas.At(px, py).ToGDIColor(); });
    // On a mismatch the hash actually found is printed in hex, in the form the table uses.
    EXPECT_EQ(dib, c.dibPicture) << std::hex << dib;

    // A memory DC starts with a one-pixel bitmap, so a bitmap of the grid's size has to be
    // selected before anything is drawn.
    HDC const dc = CreateCompatibleDC(nullptr);
    HBITMAP const bitmap = CreateCompatibleBitmap(nullptr, c.width, c.height);
    // The previous bitmap is kept to be selected back at the end, because GDI does not delete a
    // bitmap that is still selected into a DC.
    HGDIOBJ const previous = SelectObject(dc, bitmap);
    {
      Graphics::CDrawSurface gdi(dc);
      gdi.SetBackgroundColor(kWhite);
      gdi.FillRectangle(Core::C2DRectangle(0, 0, c.width, c.height));
      graphics.Draw(gdi, nullptr);
      // GetPixel returns a COLORREF with red in the lowest byte, the layout in which the DIB's
      // pixels are also hashed through ToGDIColor.
      uint64_t const plain = picture(c.width, c.height, [&](int px, int py) { return GetPixel(dc, px, py); });
      EXPECT_EQ(plain, c.gdiPicture) << std::hex << plain;
      // The DC was created by this test and is deleted below, so the surface gives it up before
      // its destructor runs.
      gdi.DetachDC();
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
}

// Whatever order the grid draws its lines in, it leaves the surface's pen as drawing in order
// does: the pen asked for last (the subdivisions' dots, without vertical lines) is what a later
// colour change keeps the style of.
TEST(Grid, LeavesTheSurfaceWithThePenAskedForLast)
{
  // The same parameter serves both axes, but only y gets a positions count; x stays continuous and
  // its lines are switched off.
  CParamInfo x("x", ParamTypeContinuous, -1.0f, 1.0f, 0.0f);
  CGUIGrid grid(x, x);
  grid.GetYConfig().SetPositionsCount(5);
  CGridGraphics& graphics = grid.GetGridGraphics();
  UseTestColors(graphics);
  graphics.SetSubdivisionPenStyle(2);
  graphics.SetYSubdivisionCount(1);
  // Without vertical lines the dotted horizontal subdivisions are the last pen the grid asks for.
  graphics.DisableXLines();
  graphics.SetSize(C2DPoint(24, 21));
  HDC const dc = CreateCompatibleDC(nullptr);
  HBITMAP const bitmap = CreateCompatibleBitmap(nullptr, 24, 21);
  HGDIOBJ const previous = SelectObject(dc, bitmap);
  {
    Graphics::CDrawSurface gdi(dc);
    gdi.SetBackgroundColor(kWhite);
    gdi.FillRectangle(Core::C2DRectangle(0, 0, 24, 21));
    graphics.Draw(gdi, nullptr);
    // Only the colour changes here; the style has to come from what Draw left on the surface.
    gdi.SetColor(CRGBColor(1, 2, 3));
    // Row 0 already carries a main line, since five positions over 21 rows fall on 0, 5, 10, 15
    // and 20. The loop below therefore looks for the new colour instead of for any painted pixel.
    gdi.DrawLine(C2DPoint(0, 0), C2DPoint(24, 0));
    std::string line;
    for (int px = 0; px < 12; ++px)
      line += GetPixel(dc, px, 0) == 0x030201u ? '#' : '.';
    // Twelve pixels cover two periods of three on and three off. A solid pen would have given
    // twelve marks in a row.
    EXPECT_EQ(line, "###...###...");
    gdi.DetachDC();
  }
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// Extra pixels are the part of the zoomed content that exceeds the view: 300 pixels at zoom 2 make
// 600, so 300 are extra. The y axis keeps its zoom and reports none.
TEST(Grid, ZoomReportsExtraPixels)
{
  CParamInfo x("x", ParamTypeContinuous, 0.0f, 1.0f, 0.0f);
  CGUIGrid grid(x, x);
  CGridGraphics& graphics = grid.GetGridGraphics();
  int notified = 0;
  // Counts into the test's local variable through a pointer, since a local struct cannot use the
  // enclosing function's variables directly.
  struct CCounter : Core::ICommand
  {
    int* count;
    explicit CCounter(int* c) : count(c) {}
    void Execute() override { ++*count; }
  } listener(&notified);
  graphics.GetExtraPixelsEvent().AddListener(listener);
  graphics.SetSize(C2DPoint(300, 50));
  grid.GetXConfig().SetZoom(2.0f);
  EXPECT_FLOAT_EQ(graphics.GetXExtraPixels(), 300.0f);
  EXPECT_FLOAT_EQ(graphics.GetYExtraPixels(), 0.0f);
  // The resize and the zoom must each be heard. The bound is a minimum because one change may
  // notify more than once.
  EXPECT_GE(notified, 2);
  // The listener is a local declared after the grid and so is destroyed first; it must be off the
  // event's list by then.
  graphics.GetExtraPixelsEvent().RemoveListener(&listener);
}

// Lines drawn for a 30 x 30 grid with the given counts, its origin at the given value of 0..1.
std::size_t GridLinesWithCounts(int positions, int subdivisions, float origin)
{
  // Both axes get the same range, origin and counts, so the total is split evenly between them and
  // the callers' bounds carry a factor of two.
  CParamInfo x("x", ParamTypeContinuous, 0.0f, 1.0f, origin);
  CParamInfo y("y", ParamTypeContinuous, 0.0f, 1.0f, origin);
  CGUIGrid grid(x, y);
  grid.GetXConfig().SetPositionsCount(positions);
  grid.GetYConfig().SetPositionsCount(positions);
  CGridGraphics& graphics = grid.GetGridGraphics();
  UseTestColors(graphics);
  graphics.SetXSubdivisionCount(subdivisions);
  graphics.SetYSubdivisionCount(subdivisions);
  graphics.SetSize(C2DPoint(30, 30));
  CCanvas canvas(30, 30);
  // Wraps the canvas surface and counts the lines drawn through it, including those that fall on
  // the same pixels.
  ZentuTest::CCountingDrawSurface counting(canvas.Surface());
  graphics.Draw(counting, nullptr);
  return counting.Lines();
}

// Counts above a cap must draw the same number of lines as the cap itself, for positions and for
// subdivisions.
TEST(Grid, SkinCountsAreCapped)
{
  constexpr int kPositions = CGridGraphics::kMaxPositions;
  constexpr int kSubdivisions = CGridGraphics::kMaxSubdivisions;
  // The origin in the middle of the view: each axis draws the positions that fall inside it,
  // a line each, from the origin outwards (so the walk does not end at its step limit).
  std::size_t const positions = GridLinesWithCounts(kPositions, 0, 0.5f);
  // The factor of two is for the two axes; the extra eighth leaves room for lines at the edges of
  // the view.
  std::size_t const most = 2u * (kPositions + kPositions / 8);
  EXPECT_GE(positions, 2u * kPositions);
  EXPECT_LE(positions, most);
  // Four times the cap must give exactly the cap's result.
  EXPECT_EQ(positions, GridLinesWithCounts(4 * kPositions, 0, 0.5f));
  // The origin snaps to the nearest position, so a huge count may move it by a line.
  EXPECT_LE(GridLinesWithCounts(1 << 30, 0, 0.5f), most);

  // Three positions (both ends and the middle) with every subdivision between them.
  std::size_t const subdivisions = GridLinesWithCounts(3, kSubdivisions, 0.5f);
  // Three positions make two intervals per axis, and each interval holds its subdivisions plus one
  // position line; the other factor of two is for the axes.
  EXPECT_GE(subdivisions, 2u * 2u * (kSubdivisions + 1));
  // The upper bound allows four intervals per axis, twice the visible ones, and one origin line
  // for each axis.
  EXPECT_LE(subdivisions, 2u * 4u * (kSubdivisions + 1) + 2u);
  EXPECT_EQ(subdivisions, GridLinesWithCounts(3, 4 * kSubdivisions, 0.5f));
}

// The axis runs from 0 to 1 and the origin stands at 10, far outside the view.
TEST(Grid, AFarOriginEndsInBoundedWork)
{
  // Ten widths off, the walk back to the view would take ten times the positions: each axis
  // stops at four times its positions each way, with the origin line.
  std::size_t const lines = GridLinesWithCounts(CGridGraphics::kMaxPositions, 0, 10.0f);
  // For each axis this is 4 * kMaxPositions + 1 lines in each of two directions, plus the origin
  // line. The cast does the sum in size_t, the type of the count it is compared with.
  EXPECT_LE(lines, 2 * (2 * (4 * std::size_t(CGridGraphics::kMaxPositions) + 1) + 1));
}

// Repeats the first XGridTest layout, but with the axis taken from a curve's x info instead of
// from a parameter.
TEST(CurveGrid, FollowsTheCurveAxesAndLetsClicksThrough)
{
  CCurveInfo info;
  // With the range -1 to 1 and default 0 the origin falls on column 50 of the 101.
  info.GetXInfo().CopyFrom(CParamInfo("x", ParamTypeContinuous, -1.0f, 1.0f, 0.0f));
  CTestCurve curve(info, [](float v) { return v; });
  CGUICurveGridViewer grid(curve);
  EXPECT_FALSE(grid.IsMouseSensitive());
  // The count is set on the grid's own curve viewer, and the drawn lines must follow it.
  grid.GetCurveViewer().GetXConfig().SetPositionsCount(5);
  CGridGraphics& graphics = grid.GetGridGraphics();
  UseTestColors(graphics);
  graphics.DisableYLines();
  graphics.SetSize(C2DPoint(101, 20));
  CCanvas canvas(101, 20);
  graphics.Draw(canvas.Surface(), nullptr);
  auto columns = ColumnsByColor(canvas, 101, 10);
  EXPECT_EQ(columns[0], (std::vector<int>{0, 25, 75, 100}));
  EXPECT_EQ(columns[2], std::vector<int>{50});
}

// Counts invalidations and ignores their rectangles; the tests ask only whether a repaint was
// requested.
struct CInvalidateCounter : Core::TIArgCommand<Core::C2DRectangle const&>
{
  int count = 0;
  void Execute(Core::C2DRectangle const&) override { ++count; }
};

// Each ruler holds a curve viewer with both axes, so each must react to its own axis and ignore
// the other.
TEST(CurveRulers, FollowTheirOwnAxisAndLetClicksThrough)
{
  CCurveInfo info;
  CTestCurve curve(info, [](float v) { return v; });
  Zentu::DataModel::GUIWidgets::CGUIXCurveRuler x(curve);
  Zentu::DataModel::GUIWidgets::CGUIYCurveRuler y(curve);
  EXPECT_FALSE(x.IsMouseSensitive());
  EXPECT_FALSE(y.IsMouseSensitive());
  CInvalidateCounter xRepaints;
  CInvalidateCounter yRepaints;
  x.GetRulerGraphics().GetInvalidateEvent().AddListener(xRepaints);
  y.GetRulerGraphics().GetInvalidateEvent().AddListener(yRepaints);
  x.GetCurveViewer().GetXConfig().SetZoom(2.0f);
  // This zooms the x axis of the y ruler's viewer, which must leave the y ruler alone; the y zoom
  // further down must repaint it.
  y.GetCurveViewer().GetXConfig().SetZoom(2.0f);
  EXPECT_GT(xRepaints.count, 0);
  EXPECT_EQ(yRepaints.count, 0);
  y.GetCurveViewer().GetYConfig().SetZoom(2.0f);
  EXPECT_GT(yRepaints.count, 0);
  // The counters were declared after the rulers and are destroyed before them, so they have to be
  // unregistered first.
  x.GetRulerGraphics().GetInvalidateEvent().RemoveListener(&xRepaints);
  y.GetRulerGraphics().GetInvalidateEvent().RemoveListener(&yRepaints);
}

// A surface over any callable; not saved.
class CTestBinaryFunction : public virtual Math::IBinaryFunction
{
public:
  // Taken by value and moved, so a caller can pass a lambda without a further copy of the
  // callable.
  explicit CTestBinaryFunction(std::function<float(float, float)> f) : m_function(std::move(f)) {}
  float Evaluate(float x, float y) const override { return m_function(x, y); }
  // Returns a new object with its own copy of the callable; the caller owns it.
  Math::IBinaryFunction* Clone() const override { return new CTestBinaryFunction(m_function); }
  char const* GetTypeId() const override { return "TestBinaryFunction"; }
  bool Serialize(Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerialize(Serialization::IReadDataStream const&) override { return false; }

private:
  std::function<float(float, float)> m_function;
};

// All three axes run from 0 to 1, so a value returned by the callable is directly the fraction of
// the way from the low to the high colour.
class CTestSurface : public CCaptureSurface
{
public:
  explicit CTestSurface(std::function<float(float, float)> f)
  {
    GetInfo().GetXInfo().CopyFrom(CParamInfo("x", ParamTypeContinuous, 0.0f, 1.0f, 0.0f));
    GetInfo().GetYInfo().CopyFrom(CParamInfo("y", ParamTypeContinuous, 0.0f, 1.0f, 0.0f));
    GetInfo().GetZInfo().CopyFrom(CParamInfo("z", ParamTypeContinuous, 0.0f, 1.0f, 0.0f));
    SetValue(CTestBinaryFunction(std::move(f)));
  }
};

// A surface and the grey it should give at each pixel, both as callables so that a case needs no
// table of 25 values.
struct ColorMapCase
{
  const char* name;
  std::function<float(float, float)> surface;
  // Grey level expected at column x, row y (row 0 at the top) of a 5 x 5 map.
  std::function<int(int, int)> grey;
};

class ColorMapTest : public ::testing::TestWithParam<ColorMapCase>
{
};

TEST_P(ColorMapTest, SamplesOnePointPerPixelWithYUpwards)
{
  ColorMapCase const& c = GetParam();
  CTestSurface surface(c.surface);
  CGUISurfaceColorMap map(surface);
  CGUISurfaceColorMapDrawer& drawer = map.GetDrawer();
  // Five pixels sample the range 0 to 1 at 0, 0.25, 0.5, 0.75 and 1, both ends included.
  drawer.SetSize(C2DPoint(5, 5));
  CCanvas canvas(5, 5);
  drawer.Draw(canvas.Surface(), nullptr);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
    {
      // The colours are left at their defaults, which run from black to white, so the three
      // channels must be equal.
      int const g = c.grey(x, y);
      EXPECT_EQ(canvas.At(x, y), CRGBColor(g, g, g)) << x << "," << y;
    }
}

// Grey level of step i of 0 to 4. The cast truncates: step 1 is 63.75 and gives 63, step 2 gives
// 127, step 3 gives 191 and step 4 gives 255.
int Ramp(int i)
{
  return static_cast<int>(255.0f * (static_cast<float>(i) * 0.25f));
}

// In YUp the top row has y = 1, hence Ramp(4 - y). In the clamped case columns 0 and 1 sample x
// below 0.5 and return -3, which must show as black, while column 2 samples exactly 0.5 and
// returns 9, which must show as white.
INSTANTIATE_TEST_SUITE_P(
    ColorMap, ColorMapTest,
    ::testing::Values(ColorMapCase{"XAcross", [](float x, float) { return x; }, [](int x, int) { return Ramp(x); }},
                      ColorMapCase{"YUp", [](float, float y) { return y; }, [](int, int y) { return Ramp(4 - y); }},
                      ColorMapCase{"OutOfRangeIsClamped", [](float x, float) { return x < 0.5f ? -3.0f : 9.0f; },
                                   [](int x, int) { return x >= 2 ? 255 : 0; }}),
    [](auto const& info) { return std::string(info.param.name); });

// Red has hue 0 and blue 240, so a value of 0.5 gives hue 120, pure green. Blending the channels
// directly would give a dark purple instead.
TEST(ColorMap, HueMovesThroughTheIntermediateHues)
{
  CTestSurface surface([](float, float) { return 0.5f; });
  CGUISurfaceColorMap map(surface);
  CGUISurfaceColorMapDrawer& drawer = map.GetDrawer();
  drawer.SetLowColor(CRGBColor(255, 0, 0));
  drawer.SetHighColor(CRGBColor(0, 0, 255));
  drawer.SetSize(C2DPoint(3, 3));
  CCanvas canvas(3, 3);
  drawer.Draw(canvas.Surface(), nullptr);
  EXPECT_EQ(canvas.At(1, 1), CRGBColor(0, 255, 0));
}

// Covers notification, the sample rate's limits, a huge positions count and an empty size on one
// drawer, so the colours and flags set early still apply to the later drawing.
TEST(ColorMap, SettersNotifyOnlyChangesAndCapSkinValues)
{
  CTestSurface surface([](float x, float) { return x; });
  CGUISurfaceColorMap map(surface);
  EXPECT_FALSE(map.IsMouseSensitive());
  CGUISurfaceColorMapDrawer& drawer = map.GetDrawer();
  int notified = 0;
  struct CCounter : Core::ICommand
  {
    int* count;
    explicit CCounter(int* c) : count(c) {}
    void Execute() override { ++*count; }
  } listener(&notified);
  drawer.GetChangeEvent().AddListener(listener);
  // These three calls set the values the drawer starts with, so none of them may notify.
  drawer.SetLowColor(CRGBColor(0, 0, 0));
  drawer.SetAntiAlias(false);
  drawer.SetSampleRate(1.0f);
  EXPECT_EQ(notified, 0);
  drawer.SetHighColor(CRGBColor(0, 0, 255));
  drawer.SetAntiAlias(true);
  drawer.SetSampleRate(1.0e9f);
  // One notification for each of the three setters above, the capped sample rate included.
  EXPECT_EQ(notified, 3);
  EXPECT_EQ(drawer.GetSampleRate(), CGUISurfaceColorMapDrawer::kMaxSampleRate);
  // NaN fails every ordered comparison, so it needs an outcome of its own: the rate goes back to
  // 1.
  drawer.SetSampleRate(NAN);
  EXPECT_EQ(drawer.GetSampleRate(), 1.0f);
  drawer.GetChangeEvent().RemoveListener(&listener);

  // A skin's huge positions count is sampled at the cap, not at a billion columns.
  map.GetSurfaceViewer().GetXConfig().SetPositionsCount(1 << 30);
  drawer.SetSize(C2DPoint(8, 8));
  CCanvas canvas(8, 8);
  drawer.Draw(canvas.Surface(), nullptr);
  // Column 7 samples the upper end of x, where the colour approaches the high blue. The margin
  // below 255 leaves room for smoothing, which is still on.
  EXPECT_GT(canvas.At(7, 0).blue, 200);

  // Nothing to sample: no crash, nothing drawn.
  drawer.SetSize(C2DPoint(0, 0));
  // The canvas is still 8 x 8; only the drawer's size is empty.
  drawer.Draw(canvas.Surface(), nullptr);
}

} // namespace
