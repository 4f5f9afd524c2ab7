// Rows, columns, layer stacks and tables made from skin attributes: the exact rectangles of their
// children, the attribute forms, bounds, and the published layout properties.

#include "Zentu/SkinEngine/SkinUILayoutAttributes.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/Layout/TableLayoutCell.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinUILimits.h"

#include "Layout/LeafCell.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
using Core::C2DPoint;
using Layout::Testing::CLeafCell;

// Builds the attribute set that an element with these name and value pairs would hand over, so the
// readers can be tested without parsing a skin.
Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
  Containers::CNamedAttributes attributes;
  for (const auto& value : values)
    attributes.SetValue(value.first, value.second);
  return attributes;
}

class CLayoutAttributesTest : public ::testing::Test
{
protected:
  // The model keeps using the log, so log is declared before model: it is built first and
  // destroyed last.
  CLayoutAttributesTest() : model(nullptr, nullptr, &log) {}
  ~CLayoutAttributesTest() override { model.Clear(); }

  // Starts with ok false, so the call has to set it itself to pass. A test that expects a failure
  // calls CreateLayoutGroup directly.
  std::unique_ptr<Layout::CGroupLayoutCell> Group(Layout::ELayoutType type,
                                                  std::initializer_list<std::pair<const char*, const char*>> values)
  {
    bool ok = false;
    std::unique_ptr<Layout::CGroupLayoutCell> group(CreateLayoutGroup(model, Attributes(values), type, ok));
    EXPECT_TRUE(ok);
    return group;
  }
  // The alignment goes to the options that AddCell returns, not to the leaf: it belongs to the
  // leaf's place in this group. In a table the leaf joins the current row, so AddTableRow has to
  // come first.
  CLeafCell* Leaf(Layout::IGroupLayoutCell& group, int width, int height,
                  std::initializer_list<std::pair<const char*, const char*>> values)
  {
    auto* leaf = new CLeafCell(width, height);
    Layout::ILayoutOptions* options = group.AddCell(leaf, nullptr, true);
    EXPECT_TRUE(ApplyAlignmentAttributes(model, *options, Attributes(values)));
    return leaf;
  }

  CoreUtilities::CMemMessageLog log;
  CSkinModel model;
};

TEST_F(CLayoutAttributesTest, RowColumnAndStackPlaceTheirChildrenExactly)
{
  auto row = Group(Layout::kHorizontal, {{"margin", "5"}, {"spacing", "10"}});
  CLeafCell* low = Leaf(*row, 20, 10, {{"v_align", "bottom"}});
  CLeafCell* high = Leaf(*row, 30, 20, {{"v_align", "top"}});
  // Layout is enabled once all children and their options are in place, and Update then works out
  // the rectangles from the origin 0, 0.
  row->SetLayoutEnabled(true);
  row->Update(C2DPoint(0, 0));
  // Width is 5 + 20 + 10 + 30 + 5 = 70, height is the highest child plus both margins, 20 + 10 =
  // 30. The low leaf ends at the bottom margin, so it starts at 5 + 20 - 10 = 15.
  EXPECT_EQ(C2DPoint(70, 30), row->GetSize());
  EXPECT_EQ(C2DPoint(5, 15), low->GetOrigin());
  EXPECT_EQ(C2DPoint(35, 5), high->GetOrigin());

  auto column = Group(Layout::kVertical, {{"width", "100"}});
  CLeafCell* right = Leaf(*column, 40, 10, {{"h_align", "right"}});
  CLeafCell* centre = Leaf(*column, 20, 10, {{"h_align", "center"}});
  column->SetLayoutEnabled(true);
  column->Update(C2DPoint(0, 0));
  // The fixed width of 100 gives the leaves room to move: right is 100 - 40 = 60, centre is (100 -
  // 20) / 2 = 40. The height is not given and follows from the content, 10 + 10.
  EXPECT_EQ(C2DPoint(100, 20), column->GetSize());
  EXPECT_EQ(C2DPoint(60, 0), right->GetOrigin());
  EXPECT_EQ(C2DPoint(40, 10), centre->GetOrigin());

  auto stack = Group(Layout::kStack, {});
  CLeafCell* corner = Leaf(*stack, 10, 10, {{"h_align", "right"}, {"v_align", "bottom"}});
  CLeafCell* whole = Leaf(*stack, 30, 30, {{"h_align", "left"}, {"v_align", "top"}});
  stack->SetLayoutEnabled(true);
  stack->Update(C2DPoint(0, 0));
  // The stack is as large as its largest leaf, 30 x 30, so the corner leaf starts at 30 - 10 = 20
  // both ways.
  EXPECT_EQ(C2DPoint(20, 20), corner->GetOrigin());
  EXPECT_EQ(C2DPoint(0, 0), whole->GetOrigin());
}

TEST_F(CLayoutAttributesTest, TableRowsAndColumns)
{
  std::unique_ptr<Layout::CTableLayoutCell> table(
      CreateLayoutTable(model, Attributes({{"spacing", "4"}, {"v_spacing", "-1"}})));
  // A v_spacing of -1 falls back to spacing, so both gaps are 4.
  EXPECT_EQ(4, table->GetRowSpacing());
  EXPECT_EQ(4, table->GetColumnSpacing());
  const auto topLeft =
      std::initializer_list<std::pair<const char*, const char*>>{{"h_align", "left"}, {"v_align", "top"}};
  AddTableRow(*table, Attributes({}));
  CLeafCell* a = Leaf(*table, 10, 10, topLeft);
  CLeafCell* b = Leaf(*table, 20, 5, topLeft);
  AddTableRow(*table, Attributes({}));
  CLeafCell* c = Leaf(*table, 15, 8, topLeft);
  CLeafCell* d = Leaf(*table, 5, 5, topLeft);
  table->SetLayoutEnabled(true);
  table->Update(C2DPoint(0, 0));
  // The columns are 15 and 20 wide and the rows 10 and 8 high. The second column starts at 15 + 4
  // = 19, the second row at 10 + 4 = 14, and the table measures 19 + 20 = 39 by 14 + 8 = 22.
  EXPECT_EQ(C2DPoint(0, 0), a->GetOrigin());
  EXPECT_EQ(C2DPoint(19, 0), b->GetOrigin());
  EXPECT_EQ(C2DPoint(0, 14), c->GetOrigin());
  EXPECT_EQ(C2DPoint(19, 14), d->GetOrigin());
  EXPECT_EQ(C2DPoint(39, 22), table->GetSize());

  // A height is either a share of the table or a number of pixels, and -1 marks the form that was
  // not given. An empty height leaves both at -1.
  struct
  {
    const char* height;
    float relative;
    int fixed;
  } const rows[] = {{"30%", 0.3f, -1}, {"30", -1.0f, 30}, {"", -1.0f, -1}};
  for (const auto& r : rows)
  {
    SCOPED_TRACE(r.height);
    AddTableRow(*table, Attributes({{"height", r.height}}));
    // AddTableRow makes the new row the current one. No layout runs after this, so only the stored
    // values are checked.
    auto* row = dynamic_cast<Layout::CTableLayoutCell::CRow*>(table->GetCurrentRow());
    ASSERT_NE(nullptr, row);
    EXPECT_FLOAT_EQ(r.relative, row->relativeHeight);
    EXPECT_EQ(r.fixed, row->fixedHeight);
  }
}

TEST_F(CLayoutAttributesTest, AttributeFormsAndBounds)
{
  // One width read two ways: a relative width in the parent and a fixed width of 50.
  auto parent = Group(Layout::kHorizontal, {});
  bool ok = false;
  // The group reads "50%" as 50 pixels, while ApplyAlignmentAttributes reads the same text as the
  // share 0.5 for the parent's options. A change to one reader does not reach the other.
  auto* child = CreateLayoutGroup(model, Attributes({{"width", "50%"}}), Layout::kHorizontal, ok);
  Layout::ILayoutOptions* options = parent->AddCell(child, nullptr, true);
  ASSERT_TRUE(ApplyAlignmentAttributes(model, *options, Attributes({{"width", "50%"}, {"flex", "nan"}})));
  EXPECT_FLOAT_EQ(0.5f, options->GetRelativeWidth());
  // A flex that is not a number becomes 0.
  EXPECT_EQ(0.0f, options->GetFlex());
  EXPECT_EQ(50, child->GetFixedSize().x);
  EXPECT_FALSE(child->IsAutoWidth());
  EXPECT_TRUE(child->IsAutoHeight());

  // Without a layout_type, a widget's children are stacked in a column.
  EXPECT_EQ(Layout::kVertical, ReadCellLayoutType(Attributes({})));
  EXPECT_EQ(Layout::kHorizontal, ReadCellLayoutType(Attributes({{"layout_type", "row"}})));
  EXPECT_EQ(Layout::kStack, ReadCellLayoutType(Attributes({{"layout_type", "layer_stack"}})));

  auto display = Group(Layout::kVertical, {{"display", ""}});
  // An empty display value counts as not given and leaves the group visible.
  EXPECT_TRUE(display->IsVisible());
  auto hidden = Group(Layout::kVertical, {{"display", "false"}});
  EXPECT_FALSE(hidden->IsVisible());

  auto huge = Group(Layout::kHorizontal, {{"width", "99999999999"}, {"margin", "-99999999999"}, {"spacing", "1e9"}});
  // Numbers too large for the range end at the limit of their own sign instead of wrapping round.
  EXPECT_EQ(Limits::kMaxPixelExtent, huge->GetFixedSize().x);
  EXPECT_EQ(-Limits::kMaxPixelExtent, huge->GetHMargin());
  EXPECT_EQ(1, huge->GetSpacing()); // strtol reads the 1 of "1e9"
}

TEST_F(CLayoutAttributesTest, PublishesWithTheElementsLimitsAndFailsOnDuplicates)
{
  // Set before the group is made, because the group's properties are looked up right after it.
  model.GetExposure().AddUsedId("*");
  auto row = Group(Layout::kHorizontal, {{"id", "r"}, {"min_spacing", "0"}, {"max_spacing", "20"}, {"h_margin", "3"}});
  ICaptureParam* spacing = GetParam("r.spacing", model.GetObjects());
  ASSERT_NE(nullptr, spacing);
  // The limits come from min_spacing and max_spacing; h_margin has no such attributes and gets the
  // default minimum of -100. The ids are the element's id, a dot and the attribute's name.
  EXPECT_EQ(0.0f, spacing->GetInfo().GetMin());
  EXPECT_EQ(20.0f, spacing->GetInfo().GetMax());
  ICaptureParam* margin = GetParam("r.h_margin", model.GetObjects());
  ASSERT_NE(nullptr, margin);
  EXPECT_EQ(-100.0f, margin->GetInfo().GetMin());
  EXPECT_EQ(3.0f, margin->GetValue());
  ASSERT_NE(nullptr, GetParam("r.layout_type", model.GetObjects()));

  // Starts true, so the false can only come from the call: the id "r" is already taken by row. The
  // unique_ptr takes whatever the failed call returns.
  bool ok = true;
  std::unique_ptr<Layout::CGroupLayoutCell> twin(
      CreateLayoutGroup(model, Attributes({{"id", "r"}}), Layout::kVertical, ok));
  EXPECT_FALSE(ok);
  // Called while row and twin still exist; both are destroyed at the end of this body, before the
  // fixture clears the model.
  model.DisconnectAll();
}

} // namespace
