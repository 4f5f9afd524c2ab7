/*
 * Checks how a group cell measures its children and places them in a row, a column or a stack, in
 * whole pixels. The tests fill a group with leaves of known natural size, adjust options through
 * the pointer AddCell returned, then call SetLayoutEnabled(true), which runs the first layout.
 * Update gives the group its origin, and the children's origins are expected in those same
 * coordinates, not relative to the group. Later changes to options, visibility or membership are
 * expected to take effect without another Update. The leaves' arranged counter shows whether a
 * pass reached them.
 */
#include "Zentu/Layout/GroupLayoutCell.h"
#include "Layout/LeafCell.h"

#include <gtest/gtest.h>

#include <vector>

using Zentu::Core::C2DPoint;
using namespace Zentu::Layout;
using Testing::CLeafCell;

namespace {

// Adds a leaf (owned by the group) with the given alignments; returns it.
CLeafCell* AddLeaf(IGroupLayoutCell& group, int width, int height, int hAlign = kAlignCenter, int vAlign = kAlignCenter,
                   ILayoutOptions** options = nullptr)
{
  auto* leaf = new CLeafCell(width, height);
  // Lives only until this function returns, so later option changes must go through the pointer
  // handed out in options.
  CLayoutOptions wanted;
  wanted.SetHAlign(hAlign);
  wanted.SetVAlign(vAlign);
  // With true the group takes ownership; the returned leaf pointer must not be deleted by the test
  // or used after the group is gone.
  ILayoutOptions* added = group.AddCell(leaf, &wanted, true);
  if (options != nullptr)
    *options = added;
  return leaf;
}

} // namespace

TEST(GroupLayoutCell, RowPlacesChildrenWithMarginsSpacingAndVerticalAlignment)
{
  // The arguments are width, height, horizontal margin, vertical margin, spacing and type. Width
  // and height 0 do not limit the row, since it sizes itself to its content.
  CGroupLayoutCell row(0, 0, 5, 3, 2, kHorizontal);
  CLeafCell* top = AddLeaf(row, 10, 4, kAlignCenter, kAlignStart);
  CLeafCell* middle = AddLeaf(row, 20, 6, kAlignCenter, kAlignCenter);
  CLeafCell* bottom = AddLeaf(row, 5, 2, kAlignCenter, kAlignEnd);
  row.SetLayoutEnabled(true);
  row.Update(C2DPoint(100, 50));

  EXPECT_EQ(row.GetSize(), C2DPoint(5 + 10 + 2 + 20 + 2 + 5 + 5, 6 + 2 * 3));
  // Inner area starts at (105, 53) and is 6 high, the height of the tallest child. The middle leaf
  // fills that height, so centring leaves it at 53; the bottom one, 2 high, drops by 6 - 2 = 4 to
  // 57.
  EXPECT_EQ(top->GetOrigin(), C2DPoint(105, 53));
  EXPECT_EQ(middle->GetOrigin(), C2DPoint(117, 53));
  EXPECT_EQ(bottom->GetOrigin(), C2DPoint(139, 57));
}

TEST(GroupLayoutCell, ColumnWithFixedSizeAlignsItsBlockAndChildren)
{
  CGroupLayoutCell column(60, 100, 4, 2, 3, kVertical);
  column.SetAutoSize(false);
  // Moves the children as one block; the alignments passed to AddLeaf below act across the column,
  // within its inner width.
  column.SetInternalVAlign(kAlignCenter);
  CLeafCell* left = AddLeaf(column, 10, 20, kAlignStart);
  CLeafCell* centre = AddLeaf(column, 20, 10, kAlignCenter);
  CLeafCell* right = AddLeaf(column, 30, 10, kAlignEnd);
  column.SetLayoutEnabled(true);

  // Content: 2 + 20 + 3 + 10 + 3 + 10 + 2 = 50 high, centred in 100.
  EXPECT_EQ(column.GetSize(), C2DPoint(60, 100));
  EXPECT_EQ(column.GetContentSize(), C2DPoint(30 + 2 * 4, 50));
  // The block starts at (100 - 50) / 2 = 25, plus margin 2 gives y 27; the next ones follow at 27
  // + 20 + 3 = 50 and 50 + 10 + 3 = 63. Across, the inner width is 60 - 2 * 4 = 52, so the centred
  // leaf sits at 4 + (52 - 20) / 2 = 20.
  EXPECT_EQ(left->GetOrigin(), C2DPoint(4, 27));
  EXPECT_EQ(centre->GetOrigin(), C2DPoint(20, 50));
  EXPECT_EQ(right->GetOrigin(), C2DPoint(60 - 4 - 30, 63));
}

TEST(GroupLayoutCell, StackPlacesEveryChildInTheSameArea)
{
  // The spacing of 7 must not show up in any result: stacked children have no gaps between them.
  CGroupLayoutCell stack(0, 0, 2, 1, 7, kStack);
  CLeafCell* big = AddLeaf(stack, 40, 30, kAlignStart, kAlignStart);
  CLeafCell* centred = AddLeaf(stack, 10, 10);
  ILayoutOptions* options = nullptr;
  CLeafCell* fixed = AddLeaf(stack, 5, 5, kAlignEnd, kAlignEnd, &options);
  options->SetHPosition(50);
  stack.SetLayoutEnabled(true);
  stack.Update(C2DPoint(10, 20));

  // Fixed x 50 + margin 2 + width 5 outgrows the big child's 40 + 2 * 2.
  EXPECT_EQ(stack.GetSize(), C2DPoint(57, 32));
  EXPECT_EQ(big->GetOrigin(), C2DPoint(12, 21));
  EXPECT_EQ(centred->GetOrigin(), C2DPoint((57 - 10) / 2 + 10, (32 - 10) / 2 + 20));
  // A fixed position counts from the group's origin, without the margin: 10 + 50 = 60. It
  // overrides the end alignment horizontally, while vertically the leaf still ends one margin
  // above the bottom edge.
  EXPECT_EQ(fixed->GetOrigin(), C2DPoint(60, 20 + 32 - 1 - 5));
}

// With no children a row keeps 2 * 3 in width and a column 2 * 4 in height, with 0 across; a stack
// has no axis and measures 0 both ways. The spacing of 9 never counts.
TEST(GroupLayoutCell, EmptyGroupsMeasureTheirMarginsAlongTheirAxis)
{
  struct Case
  {
    ELayoutType type;
    C2DPoint size;
  } const cases[] = {{kHorizontal, {6, 0}}, {kVertical, {0, 8}}, {kStack, {0, 0}}};
  for (Case const& c : cases)
  {
    CGroupLayoutCell group(0, 0, 3, 4, 9, c.type);
    group.SetLayoutEnabled(true);
    EXPECT_EQ(group.GetSize(), c.size) << "type " << c.type;
  }
}

TEST(GroupLayoutCell, FlexSharesTheFreeSpaceWithTheRemainderCarried)
{
  CGroupLayoutCell row(10, 5, 0, 0, 0, kHorizontal);
  // Without this the row would shrink to its content and there would be no free space to share.
  row.SetAutoWidth(false);
  std::vector<CLeafCell*> leaves;
  for (int i = 0; i < 3; ++i)
  {
    ILayoutOptions* options = nullptr;
    leaves.push_back(AddLeaf(row, 0, 5, kAlignCenter, kAlignCenter, &options));
    options->SetFlex(1.0f);
  }
  row.SetLayoutEnabled(true);

  // Each share is 10 / 3, so the ideal edges 3.33, 6.67 and 10 round to 3, 7 and 10. Rounding each
  // width on its own would give 3 + 3 + 3 and lose a pixel.
  EXPECT_EQ(leaves[0]->GetSize().x, 3);
  EXPECT_EQ(leaves[1]->GetSize().x, 4);
  EXPECT_EQ(leaves[2]->GetSize().x, 3);
  EXPECT_EQ(leaves[1]->GetOrigin().x, 3);
  EXPECT_EQ(leaves[2]->GetOrigin().x, 7);
}

TEST(GroupLayoutCell, FlexShrinksChildrenWhenTheGroupIsSmaller)
{
  CGroupLayoutCell row(20, 5, 0, 0, 0, kHorizontal);
  row.SetAutoWidth(false);
  ILayoutOptions* options = nullptr;
  CLeafCell* fixed = AddLeaf(row, 10, 5);
  CLeafCell* flexible = AddLeaf(row, 30, 5, kAlignCenter, kAlignCenter, &options);
  options->SetFlex(2.0f);
  row.SetLayoutEnabled(true);

  EXPECT_EQ(fixed->GetSize().x, 10);
  // The natural widths add up to 40 in a row of 20. The missing 20 comes entirely out of the only
  // flexible child, 30 - 20 = 10, whatever its flex factor.
  EXPECT_EQ(flexible->GetSize().x, 10);
}

TEST(GroupLayoutCell, RelativeWidthIsAFractionOfTheInnerWidthAndIsNotMeasured)
{
  CGroupLayoutCell row(110, 0, 5, 0, 0, kHorizontal);
  row.SetAutoWidth(false);
  ILayoutOptions* options = nullptr;
  CLeafCell* half = AddLeaf(row, 500, 7, kAlignCenter, kAlignCenter, &options);
  options->SetRelativeWidth(0.5f);
  row.SetLayoutEnabled(true);

  // Half of the inner width, 110 - 2 * 5 = 100; the natural width of 500 is ignored, but the
  // natural height of 7 stays.
  EXPECT_EQ(half->GetSize(), C2DPoint(50, 7));
  EXPECT_EQ(row.GetSize(), C2DPoint(110, 7));

  // With auto width the relative child counts as 0: the group does not grow to 500.
  row.SetAutoWidth(true);
  EXPECT_EQ(row.GetSize().x, 10);
}

// The product is far beyond the range of int, where a plain float conversion is undefined
// behaviour, so the result has to be clamped first.
TEST(GroupLayoutCell, OutOfRangeRelativeSizesStayWithinPixels)
{
  CGroupLayoutCell row(110, 0, 5, 0, 0, kHorizontal);
  row.SetAutoWidth(false);
  ILayoutOptions* options = nullptr;
  CLeafCell* leaf = AddLeaf(row, 5, 5, kAlignCenter, kAlignCenter, &options);
  options->SetRelativeWidth(1e30f);
  row.SetLayoutEnabled(true);
  EXPECT_EQ(leaf->GetSize().x, kMaxComputedPixels);
}

TEST(GroupLayoutCell, FixedPositionRestartsTheRunningPosition)
{
  CGroupLayoutCell row(0, 0, 0, 0, 5, kHorizontal);
  CLeafCell* first = AddLeaf(row, 10, 10);
  ILayoutOptions* options = nullptr;
  CLeafCell* fixed = AddLeaf(row, 10, 10, kAlignCenter, kAlignCenter, &options);
  options->SetHPosition(100);
  CLeafCell* after = AddLeaf(row, 10, 10);
  row.SetLayoutEnabled(true);

  EXPECT_EQ(first->GetOrigin().x, 0);
  EXPECT_EQ(fixed->GetOrigin().x, 100);
  // Counts on from the fixed child, 100 + 10 + 5, not from the 15 the fixed child would have had
  // in the flow. The row's width then reaches to the end of this last child.
  EXPECT_EQ(after->GetOrigin().x, 115);
  EXPECT_EQ(row.GetSize().x, 125);
}

TEST(GroupLayoutCell, AutoSizeOffKeepsTheFixedSize)
{
  CGroupLayoutCell row(0, 0, 0, 0, 0, kHorizontal);
  row.SetFixedSize(C2DPoint(33, 44));
  row.SetAutoSize(false);
  AddLeaf(row, 100, 100);
  row.SetLayoutEnabled(true);
  EXPECT_EQ(row.GetSize(), C2DPoint(33, 44));
  // The content is still measured in full, so callers can tell that it overflows the fixed size.
  EXPECT_EQ(row.GetContentSize(), C2DPoint(100, 100));
}

TEST(GroupLayoutCell, HidingAChildRearrangesTheGroupAndParksTheChild)
{
  CGroupLayoutCell row(0, 0, 0, 0, 0, kHorizontal);
  CLeafCell* first = AddLeaf(row, 10, 10);
  CLeafCell* second = AddLeaf(row, 10, 10);
  row.SetLayoutEnabled(true);
  row.Update(C2DPoint(50, 0));
  ASSERT_EQ(second->GetOrigin().x, 60);

  first->SetVisible(false);
  // A hidden child goes to (0, 0) itself, not to the group's origin at x 50, and its width no
  // longer counts.
  EXPECT_EQ(first->GetOrigin(), C2DPoint(0, 0));
  EXPECT_EQ(second->GetOrigin().x, 50);
  EXPECT_EQ(row.GetSize().x, 10);
  EXPECT_FALSE(first->IsShown());

  row.SetVisible(false);
  // IsShown also depends on the parents, whereas IsVisible is the child's own flag and survives
  // hiding the group.
  EXPECT_FALSE(second->IsShown());
  EXPECT_TRUE(second->IsVisible());
}

TEST(GroupLayoutCell, RelayoutStopsAtTheFirstCellWhoseSizeDidNotChange)
{
  CGroupLayoutCell outer(0, 0, 0, 0, 0, kVertical);
  auto* inner = new CGroupLayoutCell(0, 0, 0, 0, 0, kHorizontal);
  outer.AddCell(inner, nullptr, true);
  CLeafCell* sibling = AddLeaf(outer, 10, 10);
  CLeafCell* leaf = AddLeaf(*inner, 10, 10);
  outer.SetLayoutEnabled(true);
  outer.Update(C2DPoint(0, 0));
  // Compared against a snapshot, because enabling and Update have already arranged the sibling.
  int const siblingArranged = sibling->arranged;

  // Same size: the leaf re-arranges in place, the outer group is not disturbed.
  leaf->Relayout();
  EXPECT_EQ(sibling->arranged, siblingArranged);

  // A larger leaf grows the inner row, which moves the sibling below it.
  leaf->SetNaturalSize(C2DPoint(10, 30));
  // The row's height goes from 10 to 30, so the change passes on to the outer column and pushes
  // the sibling from y 10 to 30.
  leaf->Relayout();
  EXPECT_GT(sibling->arranged, siblingArranged);
  EXPECT_EQ(sibling->GetOrigin().y, 30);
}

TEST(GroupLayoutCell, NothingIsComputedUntilLayoutIsEnabled)
{
  CGroupLayoutCell row(0, 0, 0, 0, 0, kHorizontal);
  CLeafCell* leaf = AddLeaf(row, 10, 10);
  EXPECT_EQ(row.GetSize(), C2DPoint(0, 0));
  EXPECT_EQ(leaf->arranged, 0);
  row.SetLayoutEnabled(true);
  // Enabling the group reaches its children too.
  EXPECT_TRUE(leaf->IsLayoutEnabled());
  EXPECT_EQ(row.GetSize(), C2DPoint(10, 10));
  EXPECT_FALSE(row.IsDirty());
}

TEST(GroupLayoutCell, OptionChangesRelayoutAndUnchangedValuesDoNot)
{
  CGroupLayoutCell row(0, 0, 0, 0, 0, kHorizontal);
  ILayoutOptions* options = nullptr;
  CLeafCell* leaf = AddLeaf(row, 10, 10, kAlignCenter, kAlignCenter, &options);
  row.SetLayoutEnabled(true);
  int const arranged = leaf->arranged;

  options->SetHAlign(kAlignCenter);
  EXPECT_EQ(leaf->arranged, arranged);
  // The leaf already sits at x 0, but having a fixed position of 0 differs from having none, so
  // this must lay out once; repeating it must not.
  options->SetHPosition(0);
  EXPECT_EQ(leaf->arranged, arranged + 1) << "a first fixed position counts as a change";
  options->SetHPosition(0);
  EXPECT_EQ(leaf->arranged, arranged + 1);
  options->SetVPosition(4);
  EXPECT_EQ(leaf->GetOrigin(), C2DPoint(0, 4));
}

TEST(GroupLayoutCell, InsertionCursorAndRemoval)
{
  CGroupLayoutCell row(0, 0, 0, 0, 0, kHorizontal);
  bool destroyed = false;
  auto* a = new CLeafCell(1, 1, &destroyed);
  CLeafCell b(2, 1);
  CLeafCell c(4, 1);
  row.AddCell(a, nullptr, true);
  row.AddCell(&c, nullptr, false);
  EXPECT_EQ(row.AddCell(nullptr, nullptr, true), nullptr);

  // Insert b between a and c.
  EXPECT_EQ(row.FindNextCell(a), &c);
  row.AddCell(&b, nullptr, false);
  EXPECT_EQ(row.GetCurrentCell(), &c);
  // Null means "before the first cell", so the cursor returns to the start.
  EXPECT_EQ(row.FindNextCell(nullptr), a);
  row.SetLayoutEnabled(true);
  EXPECT_EQ(b.GetOrigin().x, 1 + 10 * 0);
  EXPECT_EQ(c.GetOrigin().x, 3);

  // Not a child: the cursor goes to the end.
  CLeafCell stranger(1, 1);
  EXPECT_EQ(row.FindNextCell(&stranger), nullptr);
  // Nothing may be destroyed here despite the true: the stranger is not a child, and it lives on
  // the stack.
  EXPECT_FALSE(row.RemoveCell(&stranger, true));

  c.DetachFromParent();
  EXPECT_FALSE(c.HasParent());
  EXPECT_EQ(row.GetCellCount(), 2);
  EXPECT_EQ(row.GetSize().x, 3);

  EXPECT_TRUE(row.RemoveCell(a, true));
  EXPECT_TRUE(destroyed);
  // Takes b out while it still exists: declared after the row, it is destroyed before it.
  row.Clear();
  EXPECT_EQ(row.GetCellCount(), 0);
}

TEST(GroupLayoutCell, SecondConstructorMakesARowSpacedByTen)
{
  CGroupLayoutCell row(C2DPoint(7, 8));
  EXPECT_EQ(row.GetLayoutType(), kHorizontal);
  EXPECT_EQ(row.GetSpacing(), 10);
  EXPECT_EQ(row.GetFixedSize(), C2DPoint(7, 8));
  AddLeaf(row, 1, 1);
  AddLeaf(row, 1, 1);
  row.SetLayoutEnabled(true);
  // 1 + 10 + 1 wide: the size given to the constructor is stored as the fixed size but not used
  // while the row sizes itself.
  EXPECT_EQ(row.GetSize(), C2DPoint(12, 1));
}
