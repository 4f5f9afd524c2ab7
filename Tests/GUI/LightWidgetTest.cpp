// Light widget trees: ownership, state, invalidation and painting through their host.

#include "LightWidgetTestSupport.h"

#include "Zentu/Core/Command.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/Simple2DRegion.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using namespace GUITest;
using Core::C2DPoint;
using Core::C2DRectangle;

namespace {

// Written as 0xRRGGBB to compare directly with what PixelAt returns; the CRGBColor constants below
// are the same colours for the widgets.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

Graphics::CRGBColor const kRedColor(255, 0, 0);
Graphics::CRGBColor const kBlueColor(0, 0, 255);
Graphics::CRGBColor const kGreenColor(0, 255, 0);

// Records the rectangles a widget invalidates.
class CInvalidations
{
public:
  // Listens from construction until destruction. The destructor has to take the command off the
  // event because m_command dies with this object, so the widget must outlive it.
  explicit CInvalidations(CLightWidget& widget) : m_widget(widget), m_command(this, &CInvalidations::Add)
  {
    m_widget.GetInvalidateEvent().AddListener(m_command);
  }
  ~CInvalidations() { m_widget.GetInvalidateEvent().RemoveListener(&m_command); }
  std::vector<C2DRectangle> rectangles;

private:
  void Add(C2DRectangle const& r) { rectangles.push_back(r); }
  CLightWidget& m_widget;
  Core::TArgCommand<CInvalidations, C2DRectangle const&> m_command;
};

// A root of 160 x 120 in an adapter at (10, 10) of the host window.
class LightTreeTest : public ::testing::Test
{
protected:
  LightTreeTest()
  {
    m_adapter.SetPosition(C2DPoint(10, 10));
    m_adapter.Create(m_host.Widget());
    Pump();
  }

  // The order of these members counts. The adapter is built from m_root and so comes after it, and
  // since members are destroyed in reverse, the adapter goes before the host window it lives in.
  CHostWindow m_host;
  CColorLight* m_root = new CColorLight(Graphics::CRGBColor(255, 255, 255), 160, 120);
  CLightWidgetAdapter m_adapter{m_root, true};
};

TEST_F(LightTreeTest, ChildrenPaintBottomToTopAndTranslucentOnesBlend)
{
  EXPECT_EQ(m_adapter.GetSize(), C2DPoint(160, 120)); // the adapter takes the root's size
  auto* lower = new CColorLight(kRedColor, 50, 50);
  auto* upper = new CColorLight(kBlueColor, 50, 50);
  upper->SetPosition(C2DPoint(25, 25));
  m_root->AddChild(lower, true);
  m_root->AddChild(upper, true);
  Pump();
  // Each coordinate is the adapter's offset of 10 plus a point in the root. The red child covers 0
  // to 50 and the blue one 25 to 75, so (10, 10) lies only in red, (40, 40) in both and (100, 100)
  // in neither.
  EXPECT_EQ(PixelAt(m_host.Handle(), 10 + 10, 10 + 10), kRed);
  EXPECT_EQ(PixelAt(m_host.Handle(), 10 + 40, 10 + 40), kBlue);
  EXPECT_EQ(PixelAt(m_host.Handle(), 10 + 100, 10 + 100), kWhite);

  upper->SetOpacity(0.5f); // alpha 128 over red
  Pump();
  uint32_t const blended = PixelAt(m_host.Handle(), 10 + 40, 10 + 40);
  // Alpha 128 leaves 127/255 of the red below, about 127, and adds 128 of blue. The tolerance of 1
  // allows for rounding in the blend.
  EXPECT_NEAR(static_cast<int>(blended >> 16), 127, 1);
  EXPECT_NEAR(static_cast<int>(blended & 0xFF), 128, 1);

  lower->BringToFront();
  Pump();
  EXPECT_EQ(PixelAt(m_host.Handle(), 10 + 40, 10 + 40), kRed);

  // A buffered widget paints its cached picture until it is invalidated.
  lower->SetBuffered(true);
  Pump();
  EXPECT_EQ(PixelAt(m_host.Handle(), 10 + 10, 10 + 10), kRed);
  RECT const all{0, 0, 160, 120};
  // Invalidates the window and not the widget, so the cached picture stays valid and must be what
  // gets painted.
  InvalidateRect(m_adapter.GetHandle(), &all, FALSE);
  Pump();
  EXPECT_EQ(PixelAt(m_host.Handle(), 10 + 10, 10 + 10), kRed);
}

// What a widget's graphics learn of the region it is asked to paint.
class CRegionProbe : public Graphics::C2DGraphicsBase
{
public:
  struct CVisit
  {
    C2DRectangle box;
    bool empty = true;
    C2DRectangle corner; // the region's part in (0, 0, 15, 15)
    C2DRectangle copyBox;
    C2DRectangle narrowedBox; // of a copy intersected with (0, 0, 12, 12)
  };

  // Records what it is given and paints nothing. A null region leaves the visit at its defaults,
  // with empty still true. Draw is const, which is why visits is mutable.
  void Draw(Graphics::IDrawSurface&, Graphics::ISimple2DRegion const* region) const override
  {
    CVisit visit;
    if (region != nullptr)
    {
      visit.box = region->GetBoundingBox();
      visit.empty = region->IsEmpty();
      visit.corner = region->GetIntersectionBox(C2DRectangle(0, 0, 15, 15));
      // Clone hands over a new object that the caller deletes. Only this copy is narrowed, because
      // the region passed in is const and still belongs to the painter; copyBox is read before the
      // narrowing.
      std::unique_ptr<Graphics::ISimple2DRegion> copy(region->Clone());
      visit.copyBox = copy->GetBoundingBox();
      copy->IntersectRectangle(C2DRectangle(0, 0, 12, 12));
      visit.narrowedBox = copy->GetBoundingBox();
    }
    visits.push_back(visit);
  }
  bool HitTest(C2DPoint const&) const override { return false; }
  // Reports itself as transparent, so a probe gives no reason to cut away the areas of widgets
  // beneath it.
  bool IsTransparent() const override { return true; }

  mutable std::vector<CVisit> visits;
};

TEST_F(LightTreeTest, ChildrenAreAskedToPaintTheirPartOfTheRegionOnly)
{
  auto probe = [](CLightWidget*& widget, C2DRectangle const& where) {
    auto* graphics = new CRegionProbe;
    widget = new LightWidgets::CGraphicsLightWidget(graphics);
    widget->SetPosition(C2DPoint(where.x, where.y));
    widget->SetSize(C2DPoint(where.width, where.height));
    return graphics;
  };
  CLightWidget* a = nullptr;
  CLightWidget* inner = nullptr;
  CLightWidget* b = nullptr;
  CLightWidget* between = nullptr;
  CRegionProbe* const aProbe = probe(a, C2DRectangle(10, 10, 50, 50));
  CRegionProbe* const innerProbe = probe(inner, C2DRectangle(5, 5, 10, 10)); // inside a
  CRegionProbe* const bProbe = probe(b, C2DRectangle(100, 60, 40, 40));
  CRegionProbe* const betweenProbe = probe(between, C2DRectangle(60, 10, 30, 30));
  m_root->AddChild(a, true);
  a->AddChild(inner, true);
  m_root->AddChild(b, true);
  m_root->AddChild(between, true);
  Pump();
  // Drops the visits from the first full paint, so that the counts below cover only the two
  // invalidations.
  for (CRegionProbe* p : {aProbe, innerProbe, bProbe, betweenProbe})
    p->visits.clear();

  // Two small areas, one in a (and inner), one in b; their common box crosses "between",
  // which has no part of them.
  a->Invalidate(C2DRectangle(10, 10, 10, 10));
  // In root coordinates the two areas are (20, 20) to (30, 30) and (110, 70) to (120, 80). Their
  // common box runs from (20, 20) to (120, 80) and crosses "between" at (60, 10) to (90, 40), so
  // painting by bounding box alone would visit it.
  b->Invalidate(C2DRectangle(10, 10, 10, 10));
  Pump();

  EXPECT_TRUE(betweenProbe->visits.empty());
  struct Case
  {
    char const* name;
    CRegionProbe const* probe;
    C2DRectangle box;
    C2DRectangle corner;
    C2DRectangle narrowed;
  };
  // The boxes are in each widget's own coordinates. "inner" starts at (15, 15) in the root, so the
  // area from 20 to 30 covers its last 5 pixels: (5, 5, 5, 5). For a and b, the area from 10 to 20
  // cut at 15 leaves 5 pixels and cut at 12 leaves 2; inner's part ends at 10 and passes both cuts
  // unchanged.
  Case const cases[] = {
      {"a", aProbe, C2DRectangle(10, 10, 10, 10), C2DRectangle(10, 10, 5, 5), C2DRectangle(10, 10, 2, 2)},
      {"inner", innerProbe, C2DRectangle(5, 5, 5, 5), C2DRectangle(5, 5, 5, 5), C2DRectangle(5, 5, 5, 5)},
      {"b", bProbe, C2DRectangle(10, 10, 10, 10), C2DRectangle(10, 10, 5, 5), C2DRectangle(10, 10, 2, 2)},
  };
  for (Case const& c : cases)
  {
    // One visit each: both invalidations are served by a single paint, and no widget is drawn
    // twice in it.
    ASSERT_EQ(c.probe->visits.size(), 1u) << c.name;
    CRegionProbe::CVisit const& visit = c.probe->visits.front();
    EXPECT_EQ(visit.box, c.box) << c.name;
    EXPECT_FALSE(visit.empty) << c.name;
    EXPECT_EQ(visit.corner, c.corner) << c.name;
    EXPECT_EQ(visit.copyBox, c.box) << c.name;
    EXPECT_EQ(visit.narrowedBox, c.narrowed) << c.name;
  }
}

TEST_F(LightTreeTest, OpacityIsClampedAndDecidesTheAlpha)
{
  struct Case
  {
    float opacity;
    float stored;
    bool transparent;
  };
  // Values outside 0 to 1 are clamped, and NaN, which no comparison would catch, ends as 1.
  // Transparency follows the stored value: anything below 1 counts as transparent, even 254.5 /
  // 255.
  Case const cases[] = {{1.5f, 1.0f, false},
                        {-0.5f, 0.0f, true},
                        {std::numeric_limits<float>::quiet_NaN(), 1.0f, false},
                        {254.5f / 255.0f, 254.5f / 255.0f, true},
                        {0.5f, 0.5f, true}};
  for (Case const& c : cases)
  {
    CColorLight widget(kRedColor, 10, 10);
    widget.SetOpacity(c.opacity);
    EXPECT_EQ(widget.GetOpacity(), c.stored) << c.opacity;
    EXPECT_EQ(widget.IsTransparent(), c.transparent) << c.opacity;
  }

  // 254.5 / 255 still draws with alpha 255: straight, and opaque.
  auto* child = new CColorLight(kBlueColor, 20, 20);
  m_root->AddChild(child, true);
  // Scaled to 255 this is 254.5, which rounds up to 255 just as 0.5 gives 128. The widget calls
  // itself transparent, yet the pixel must be pure blue with no white mixed in.
  child->SetOpacity(254.5f / 255.0f);
  Pump();
  EXPECT_EQ(PixelAt(m_host.Handle(), 10 + 5, 10 + 5), kBlue);
}

TEST_F(LightTreeTest, InvalidationIsClippedAndTrimmedByOpaqueSiblingsAbove)
{
  auto* child = new CColorLight(kRedColor, 40, 40);
  auto* cover = new CColorLight(kBlueColor, 60, 60);
  child->SetPosition(C2DPoint(150, 10)); // runs past the root's right edge
  m_root->AddChild(child, true);
  m_root->AddChild(cover, true);
  CInvalidations root(*m_root);
  CInvalidations own(*child);

  child->Invalidate(C2DRectangle(0, 0, 40, 40));
  ASSERT_EQ(root.rectangles.size(), 1u);
  // The child spans 150 to 190 but the root ends at 160, so 10 of its 40 columns remain. The cover
  // ends at 60 and does not touch it.
  EXPECT_EQ(root.rectangles[0], C2DRectangle(150, 10, 10, 40));

  // Under the opaque cover: nothing of it reaches the root.
  root.rectangles.clear();
  child->SetPosition(C2DPoint(10, 10));
  // Cleared again after the move, so that only the explicit Invalidate is judged. The child at 10
  // to 50 now lies wholly under the cover at 0 to 60.
  root.rectangles.clear();
  child->Invalidate(C2DRectangle(0, 0, 40, 40));
  EXPECT_TRUE(root.rectangles.empty());

  // A translucent cover lets it through whole, a partial cover too.
  cover->SetOpacity(0.5f);
  root.rectangles.clear();
  child->Invalidate(C2DRectangle(0, 0, 40, 40));
  EXPECT_EQ(root.rectangles.back(), C2DRectangle(10, 10, 40, 40));
  cover->SetOpacity(1.0f);
  // The cover now takes only the child's lower right corner, from (30, 30). What stays visible is
  // L-shaped and no single rectangle, so the whole area is passed on.
  cover->SetPosition(C2DPoint(30, 30));
  root.rectangles.clear();
  child->Invalidate(C2DRectangle(0, 0, 40, 40));
  EXPECT_EQ(root.rectangles.back(), C2DRectangle(10, 10, 40, 40));
  // A cover spanning the full height cuts a strip.
  cover->SetSize(C2DPoint(60, 100));
  cover->SetPosition(C2DPoint(30, 0));
  root.rectangles.clear();
  child->Invalidate(C2DRectangle(0, 0, 40, 40));
  // The cover spans x from 30 to 90 over the child's full height, so what is left of 10 to 50 is
  // again a rectangle: 20 wide and 40 high.
  EXPECT_EQ(root.rectangles.back(), C2DRectangle(10, 10, 20, 40));

  // Empty rectangles and hidden widgets notify nothing.
  own.rectangles.clear();
  child->Invalidate(C2DRectangle(0, 0, 0, 10));
  child->SetVisible(false);
  own.rectangles.clear();
  child->Invalidate(C2DRectangle(0, 0, 10, 10));
  EXPECT_TRUE(own.rectangles.empty());
}

TEST(LightWidgetTree, OwnershipFollowsTheFlags)
{
  int deletions = 0;
  {
    CColorLight parent(kRedColor, 100, 100);
    CColorLight kept(kBlueColor, 10, 10, &deletions);
    auto* owned = new CColorLight(kBlueColor, 10, 10, &deletions);

    parent.AddChild(owned, false);
    parent.AddChild(owned, true); // one entry, the second flag
    parent.AddChild(&kept, false);
    int count = 0;
    std::unique_ptr<Containers::IIterator<ILightWidget>> it(parent.CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next())
      ++count;
    EXPECT_EQ(count, 2);

    owned->BringToFront();
    kept.BringToFront();
    // RemoveChild gives the child back without deleting it, whatever its flag. Until it is added
    // again, the test is responsible for it.
    EXPECT_TRUE(parent.RemoveChild(owned)); // still owned after moving; never deleted here
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(owned->GetParent(), nullptr);
    EXPECT_FALSE(parent.RemoveChild(owned));
    parent.AddChild(owned, true);
    parent.RemoveAllChildren(); // deletes exactly the owned one
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(kept.GetParent(), &parent); // not owned: keeps its parent pointer
    // RemoveAllChildren has dropped the child from the list but left its parent pointer set, so
    // the pointer is cleared by hand before both objects are destroyed.
    kept.SetParent(nullptr, false);
  }
  // The second deletion is kept leaving the block as a local variable. A higher count would mean
  // that the parent had deleted it, or the owned child, once more.
  EXPECT_EQ(deletions, 2);
}

// Bottom to top, the children of a widget.
std::vector<ILightWidget*> ChildrenOf(CLightWidget& parent)
{
  std::vector<ILightWidget*> children;
  std::unique_ptr<Containers::IIterator<ILightWidget>> it(parent.CreateChildIterator());
  // First positions the iterator before anything is read. The iterator is created for the caller,
  // hence the unique_ptr.
  for (it->First(); !it->IsDone(); it->Next())
    children.push_back(it->Get());
  return children;
}

TEST(LightWidgetTree, ChildOrderSurvivesRepeatedAddsAndRemovals)
{
  // Declared before the parent because the children's destructors count into it; it has to outlive
  // every one of them.
  int deletions = 0;
  CColorLight parent(kRedColor, 100, 100);
  std::vector<ILightWidget*> expected;
  for (int i = 0; i < 50; ++i)
  {
    auto* child = new CColorLight(kBlueColor, 10, 10, &deletions);
    parent.AddChild(child, true);
    expected.push_back(child);
  }
  // Adding a child again changes only its flag: it keeps its place and is not deleted twice.
  parent.AddChild(expected[10], false);
  parent.AddChild(expected[20], true);
  EXPECT_EQ(ChildrenOf(parent), expected);

  // Removed from the middle, the others keep their order; added back, it goes on top.
  ILightWidget* const moved = expected[30];
  EXPECT_TRUE(parent.RemoveChild(moved));
  EXPECT_FALSE(parent.RemoveChild(moved));
  expected.erase(expected.begin() + 30);
  EXPECT_EQ(ChildrenOf(parent), expected);
  // Added with ownership again, so the moved child is among those that RemoveAllChildren deletes.
  parent.AddChild(moved, true);
  expected.push_back(moved);
  EXPECT_EQ(ChildrenOf(parent), expected);

  // The one added again without ownership outlives its parent's children.
  ILightWidget* const notOwned = expected[10];
  parent.RemoveAllChildren();
  // All 50 children are in the parent at this point, and the one at index 10 was added again
  // without ownership: 49 are deleted. Erasing index 30 did not shift index 10.
  EXPECT_EQ(deletions, 49);
  EXPECT_TRUE(ChildrenOf(parent).empty());
  // The child still points to its former parent, so the pointer is cleared before the test deletes
  // the child itself.
  notOwned->SetParent(nullptr, false);
  delete notOwned;
}

TEST(LightWidgetTree, StateGivesMouseOverPrecedenceAndDisabledAboveAll)
{
  CHostWindow host;
  auto* root = new CColorLight(kRedColor, 100, 100);
  CLightWidgetAdapter adapter(root, true);
  adapter.Create(host.Widget());
  // A reference to the live value: each check below reads the state anew after a change to focus,
  // mouse or enabling.
  Core::TIConstValue<int>& state = root->GetStateValue();
  EXPECT_EQ(state.GetValue(), IWidgetBase::eNormal);
  root->SetFocus(true);
  EXPECT_TRUE(root->HasFocus());
  EXPECT_EQ(state.GetValue(), IWidgetBase::eFocus);
  Win32StandIn::ResetInput();
  // The host stands at (100, 100) on the screen and the adapter at its origin, so this is point
  // (20, 20) of the root. The root keeps its focus, but mouse-over now hides it in the state.
  Win32StandIn::InjectMouseMove(100 + 20, 100 + 20);
  Pump();
  EXPECT_TRUE(root->IsMouseOver());
  EXPECT_EQ(state.GetValue(), IWidgetBase::eMouseOver);
  root->Enable(false);
  EXPECT_EQ(state.GetValue(), IWidgetBase::eDisabled);
  EXPECT_FALSE(adapter.IsEnabled()); // the adapter follows its root
  root->Enable(true);
  // Enabling brings mouse-over back without a new mouse move.
  EXPECT_EQ(state.GetValue(), IWidgetBase::eMouseOver);
  // Leaves no pointer position behind for the tests that follow.
  Win32StandIn::ResetInput();
}

TEST(SimpleLightWidgets, TextWidgetFollowsItsText)
{
  LightWidgets::CTextLightWidget text(false);
  C2DPoint const empty = text.GetSize();
  // The widget takes its size from its drawer, even while the text is empty.
  EXPECT_EQ(empty, text.GetDrawer().GetSize());
  text.GetText().SetValue("A longer text");
  // The width must grow as soon as the value is set, with no message pumped. The exact width
  // depends on the font, so only the growth is checked.
  EXPECT_GT(text.GetSize().x, empty.x);
}

} // namespace
