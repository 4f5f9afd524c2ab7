/*
 * Checks a frame built from nine images and the image graphics of a pushable widget, by drawing
 * both into bitmaps and reading pixels back. Each canvas starts in a colour that no image uses, so
 * an untouched pixel can be told from a painted one. LoadFrame gives each part of the frame its
 * own colour, which lets one pixel show which part was drawn there. The layout tests compare
 * rectangles directly, and the last test follows a widget's state from the change, through the
 * invalidation, to the image drawn.
 */
#include "GUI/LightWidgetTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/ImageGroupBox.h"
#include "Zentu/DataModel/GUIWidgets/PushableImageGraphics.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/Simple2DRegion.h"

#include <gtest/gtest.h>

#include <memory>

using namespace GUITest;
using Zentu::Core::C2DPoint;
using Zentu::Core::C2DRectangle;
using Zentu::DataModel::GUIWidgets::CGUIImageGroupBox;
using Zentu::DataModel::GUIWidgets::CImageGroupBoxGraphics;
using Zentu::DataModel::GUIWidgets::CPushableImageWidgetGraphics;
using Zentu::DataModel::GUIWidgets::CPushableWidgetState;
namespace PushableWidget = Zentu::DataModel::GUIWidgets::PushableWidget;
using Zentu::Graphics::CDIBBitmap;
using Zentu::Graphics::IBitmap;
using Zentu::Graphics::IDrawSurface;
using Zentu::Graphics::ISharedImage;

namespace {

// Returns a reference, so it serves for writing and for reading. The rows are stored bottom-up and
// y counts from the top; the bitmap must have 32 bits per pixel, and x and y must lie inside it.
uint32_t& At(IBitmap& bitmap, int x, int y)
{
  C2DPoint const size = bitmap.GetSize();
  return static_cast<uint32_t*>(bitmap.GetBits())[(size.y - 1 - y) * size.x + x];
}

// The pixels are written before CreateImage so that the image is made from the filled bitmap. The
// caller owns the result.
std::unique_ptr<ISharedImage> Solid(C2DPoint const& size, uint32_t colour)
{
  CDIBBitmap bitmap(32, size);
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x)
      At(bitmap, x, y) = colour;
  return std::unique_ptr<ISharedImage>(dynamic_cast<ISharedImage*>(bitmap.CreateImage()));
}

// Differs from the part colours 1 to 9 and from the test images, so finding it again proves that
// nothing was drawn there.
constexpr uint32_t kUnpainted = 0x00ABCDEF;

// The surface is made from the bitmap in the initialiser list, so bitmap must stay declared before
// surface.
struct CCanvas
{
  explicit CCanvas(C2DPoint const& size) : bitmap(32, size), surface(bitmap.CreateDrawSurface(nullptr))
  {
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x)
        At(bitmap, x, y) = kUnpainted;
  }
  uint32_t Pixel(int x, int y) { return At(bitmap, x, y); }
  CDIBBitmap bitmap;
  std::unique_ptr<IDrawSurface> surface;
};

// 8-pixel corners and edges, each part its own colour (0xFF0000pp for part p).
void LoadFrame(CImageGroupBoxGraphics& box, bool withCenter = true)
{
  // Adding 1 keeps the first part from being plain black. The pixel checks below rely on it:
  // top-left reads 1, bottom-right 4, the top edge 5, the right edge 7 and the centre 9.
  for (int part = 0; part < CImageGroupBoxGraphics::kPartCount; ++part)
  {
    if (part == CImageGroupBoxGraphics::kCenter && !withCenter)
      continue;
    auto const image = Solid(C2DPoint(8, 8), 0xFF000000u | uint32_t(part + 1));
    box.GetPart(part).SetNormalImage(*image, nullptr);
  }
}

} // namespace

// With 8-pixel corners in a 100 x 60 box, the far corners start at 92 and 52, and the parts
// between them are 100 - 16 = 84 wide and 60 - 16 = 44 high.
TEST(ImageGroupBox, LaysOutCornersEdgesAndCentre)
{
  CImageGroupBoxGraphics box;
  LoadFrame(box);
  box.SetSize(C2DPoint(100, 60));
  struct
  {
    int part;
    C2DRectangle rectangle;
  } const cases[] = {
      {CImageGroupBoxGraphics::kTopLeft, C2DRectangle(0, 0, 8, 8)},
      {CImageGroupBoxGraphics::kTopRight, C2DRectangle(92, 0, 8, 8)},
      {CImageGroupBoxGraphics::kBottomLeft, C2DRectangle(0, 52, 8, 8)},
      {CImageGroupBoxGraphics::kBottomRight, C2DRectangle(92, 52, 8, 8)},
      {CImageGroupBoxGraphics::kTop, C2DRectangle(8, 0, 84, 8)},
      {CImageGroupBoxGraphics::kLeft, C2DRectangle(0, 8, 8, 44)},
      {CImageGroupBoxGraphics::kRight, C2DRectangle(92, 8, 8, 44)},
      {CImageGroupBoxGraphics::kBottom, C2DRectangle(8, 52, 84, 8)},
      {CImageGroupBoxGraphics::kCenter, C2DRectangle(8, 8, 84, 44)},
  };
  for (auto const& c : cases)
    EXPECT_EQ(box.GetPartRectangle(c.part), c.rectangle) << "part " << c.part;
}

TEST(ImageGroupBox, TilesEdgesAndCentreAndDrawsNothingOutsideTheClip)
{
  CImageGroupBoxGraphics box;
  LoadFrame(box);
  // The middle parts are 24 wide and 14 high here, so the 8-pixel images must repeat across them,
  // and the last row of the centre is cut short.
  box.SetSize(C2DPoint(40, 30));
  CCanvas canvas(C2DPoint(40, 30));
  box.Draw(*canvas.surface, nullptr);
  // The mask drops the top byte, since only the colour identifies the part.
  EXPECT_EQ(canvas.Pixel(0, 0) & 0xFFFFFF, 1u);   // top-left
  EXPECT_EQ(canvas.Pixel(39, 29) & 0xFFFFFF, 4u); // bottom-right
  EXPECT_EQ(canvas.Pixel(30, 2) & 0xFFFFFF, 5u);  // top edge, tiled beyond its 8 pixels
  EXPECT_EQ(canvas.Pixel(25, 18) & 0xFFFFFF, 9u); // centre, tiled

  CCanvas clipped(C2DPoint(40, 30));
  // Lies wholly inside the centre, so no corner or edge may leave a pixel.
  Zentu::Graphics::CSimple2DRegion const region(C2DRectangle(10, 10, 5, 5));
  box.Draw(*clipped.surface, &region);
  EXPECT_EQ(clipped.Pixel(12, 12) & 0xFFFFFF, 9u);
  // Compared without the mask, because an untouched pixel keeps its full value.
  EXPECT_EQ(clipped.Pixel(0, 0), kUnpainted);
  EXPECT_EQ(clipped.Pixel(30, 2), kUnpainted);
}

// Two 8-pixel corners do not fit into a width of 10; the middle width of 10 - 16 = -6 must become
// 0, not stay negative.
TEST(ImageGroupBox, NarrowerThanTwoCornersGivesEmptyMiddleParts)
{
  CImageGroupBoxGraphics box;
  LoadFrame(box);
  box.SetSize(C2DPoint(10, 60));
  EXPECT_EQ(box.GetPartRectangle(CImageGroupBoxGraphics::kTop).width, 0);
  EXPECT_EQ(box.GetPartRectangle(CImageGroupBoxGraphics::kBottom).width, 0);
  EXPECT_EQ(box.GetPartRectangle(CImageGroupBoxGraphics::kCenter).width, 0);
  EXPECT_EQ(box.GetPartRectangle(CImageGroupBoxGraphics::kTopRight), C2DRectangle(2, 0, 8, 8)); // overlaps
  CCanvas canvas(C2DPoint(10, 60));
  box.Draw(*canvas.surface, nullptr);            // must not draw the zero-width parts anywhere
  // The left edge covers columns 0 to 7 and the right edge 2 to 9. Column 5 belongs to both, and
  // the one drawn later shows.
  EXPECT_EQ(canvas.Pixel(5, 30) & 0xFFFFFF, 7u); // the right edge covers the middle
}

// The box counts as opaque only when its images cover it whatever its size; each block builds one
// combination.
TEST(ImageGroupBox, TransparencyFollowsWhichPartsHaveImages)
{
  auto const opaque = Solid(C2DPoint(8, 8), 0xFF112233u);
  {
    CImageGroupBoxGraphics box;
    EXPECT_TRUE(box.IsTransparent()); // no image at all
  }
  {
    CImageGroupBoxGraphics box;
    // The centre alone is enough: with no corners or edges it fills the whole box.
    box.GetPart(CImageGroupBoxGraphics::kCenter).SetNormalImage(*opaque, nullptr);
    EXPECT_FALSE(box.IsTransparent());
  }
  {
    CImageGroupBoxGraphics box;
    // Relies on the four corners having consecutive values from kTopLeft to kBottomRight.
    for (int part = CImageGroupBoxGraphics::kTopLeft; part <= CImageGroupBoxGraphics::kBottomRight; ++part)
      box.GetPart(part).SetNormalImage(*opaque, nullptr);
    EXPECT_TRUE(box.IsTransparent()); // corners only: rows are mixed
  }
  {
    CImageGroupBoxGraphics box;
    LoadFrame(box, false);
    EXPECT_TRUE(box.IsTransparent()); // a hole in the middle
    // Loads the same box again, so the answer must be worked out anew once the centre has an
    // image.
    LoadFrame(box, true);
    EXPECT_FALSE(box.IsTransparent());
  }
}

TEST(ImageGroupBox, WidgetIsNotMouseSensitive)
{
  CGUIImageGroupBox widget;
  EXPECT_FALSE(widget.IsMouseSensitive());
  // The generic accessor and the typed one must return the same object.
  EXPECT_EQ(widget.GetGraphics(), &widget.GetBoxGraphics());
}

TEST(PushableImageGraphics, ShowsTheImageOfTheWidgetStateAndNothingForAMissingOne)
{
  CColorLight widget(Zentu::Graphics::CRGBColor(0, 0, 0), 10, 10);
  CPushableWidgetState state(widget);
  CPushableImageWidgetGraphics graphics(state);
  auto const normal = Solid(C2DPoint(6, 4), 0xFF000001u);
  auto const disabled = Solid(C2DPoint(3, 9), 0xFF000002u);
  graphics.SetNormalImage(PushableWidget::eNormal, *normal);
  graphics.SetNormalImage(PushableWidget::eDisabled, *disabled);
  graphics.FitSizeToImages();
  // Width and height are each the largest among the images: 6 from the normal one and 9 from the
  // disabled one.
  EXPECT_EQ(graphics.GetSize(), C2DPoint(6, 9));

  int invalidations = 0;
  // Holds a reference to the local count, which the test reads while the listener is still
  // registered.
  struct CCount : Zentu::Core::TIArgCommand<C2DRectangle const&>
  {
    explicit CCount(int& count) : count(count) {}
    void Execute(C2DRectangle const&) override { ++count; }
    int& count;
  } counter(invalidations);
  graphics.GetInvalidateEvent().AddListener(counter);

  CCanvas canvas(C2DPoint(6, 9));
  graphics.Draw(*canvas.surface, nullptr);
  EXPECT_EQ(canvas.Pixel(1, 1) & 0xFFFFFF, 1u);

  state.SetPushed(true); // no pushed image: nothing drawn
  // The state change itself has to request the repaint; nothing else touches the graphics here.
  EXPECT_GT(invalidations, 0);
  EXPECT_EQ(graphics.GetShownState(), PushableWidget::ePushed);
  CCanvas pushed(C2DPoint(6, 9));
  graphics.Draw(*pushed.surface, nullptr);
  EXPECT_EQ(pushed.Pixel(1, 1), kUnpainted);

  // The state is still pushed, but disabled takes precedence, so its image appears.
  widget.Enable(false);
  CCanvas off(C2DPoint(6, 9));
  graphics.Draw(*off.surface, nullptr);
  EXPECT_EQ(off.Pixel(1, 1) & 0xFFFFFF, 2u);
  // The counter is destroyed before the graphics, so it must leave the event first.
  graphics.GetInvalidateEvent().RemoveListener(&counter);
}
