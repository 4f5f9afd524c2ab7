/*
 * Turns the layout attributes of skin elements into group cells, table cells, table rows and
 * alignment options. Pixel values go through ReadPixels, which clamps them, and percentages
 * through ReadPercent, which accepts nothing else. The two Create functions build a cell, apply
 * and publish its group settings, then fix its size; a group also publishes its layout type, a
 * table does not. No state is kept between calls: everything goes into the cell, the options or
 * the model passed in.
 */
#include "Zentu/SkinEngine/SkinUILayoutAttributes.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Layout/GroupLayoutCell.h"
#include "Zentu/Layout/TableLayoutCell.h"
#include "Zentu/SkinEngine/SkinUILimits.h"
#include "Zentu/SkinEngine/SkinUIPublishedProperties.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Zentu {
namespace SkinEngine {

namespace {

using Attributes = Containers::IConstNamedAttributes;

// Null counts as no match, so results of GetValue can be passed in directly. The comparison is
// case-sensitive: "Left" is not "left".
bool IsWord(const char* text, const char* word)
{
  return text != nullptr && std::strcmp(text, word) == 0;
}

// strtol base 10 kept within the pixel bounds; fallback when absent or not a number.
int ReadPixels(const Attributes& attributes, const char* name, int fallback)
{
  const char* text = attributes.GetValue(name);
  if (text == nullptr)
    return fallback;
  char* end = nullptr;
  // strtol stops at the first character that is not part of the number, so "30px" gives 30 and
  // "50%" gives 50. "100000" is clamped to 32768. The fallback is returned as it stands, without
  // clamping.
  const long value = std::strtol(text, &end, 10);
  if (end == text)
    return fallback;
  return static_cast<int>(std::clamp<long>(value, -Limits::kMaxPixelExtent, Limits::kMaxPixelExtent));
}

// "50%": 0.5; false for any other form.
bool ReadPercent(const char* text, float& fraction)
{
  // The test for empty text has to come before the last character is looked at, since a length of
  // 0 would index before the start.
  if (text == nullptr || text[0] == '\0' || text[std::strlen(text) - 1] != '%')
    return false;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // Rejects a lone "%", where no number was read, as well as "nan%" and "inf%". The caller's
  // fraction is left untouched on each failure.
  if (end == text || !std::isfinite(value))
    return false;
  fraction = static_cast<float>(std::clamp(value * 0.01, -100.0, 100.0));
  return true;
}

// Automatic size in each dimension the element does not give; the given ones are fixed.
void ApplyFixedSize(Layout::CBaseGroupLayoutCell& cell, const Attributes& attributes)
{
  // Automatic size is switched on first and then off per dimension; the other way round it would
  // cancel the fixed ones. With width="200" and no height, the width is fixed at 200, the height
  // stays automatic and the fixed size is (200, -1).
  cell.SetAutoSize(true);
  const int width = ReadPixels(attributes, "width", -1);
  const int height = ReadPixels(attributes, "height", -1);
  if (width != -1)
    cell.SetAutoWidth(false);
  if (height != -1)
    cell.SetAutoHeight(false);
  cell.SetFixedSize(Core::C2DPoint(width, height));
}

// Absent or unknown words give 1, so a group's internal alignment always gets a definite code.
int HAlignCode(const char* text)
{
  return IsWord(text, "left") ? 0 : (IsWord(text, "right") ? 2 : 1);
}
int VAlignCode(const char* text)
{
  return IsWord(text, "top") ? 0 : (IsWord(text, "bottom") ? 2 : 1);
}

// Limits handed to the publishing calls, not applied to the skin's own values: margin="300" still
// reaches the cell's constructor as 300.
CLayoutPropertyRanges ReadRanges(const Attributes& attributes)
{
  CLayoutPropertyRanges ranges;
  ranges.minHMargin = ReadPixels(attributes, "min_h_margin", -100);
  ranges.maxHMargin = ReadPixels(attributes, "max_h_margin", 100);
  ranges.minVMargin = ReadPixels(attributes, "min_v_margin", -100);
  ranges.maxVMargin = ReadPixels(attributes, "max_v_margin", 100);
  ranges.minSpacing = ReadPixels(attributes, "min_spacing", -100);
  ranges.maxSpacing = ReadPixels(attributes, "max_spacing", 100);
  return ranges;
}

} // namespace

Layout::ELayoutType ReadCellLayoutType(const Attributes& attributes)
{
  const char* type = attributes.GetValue("layout_type");
  if (IsWord(type, "row"))
    return Layout::kHorizontal;
  if (IsWord(type, "layer_stack"))
    return Layout::kStack;
  return Layout::kVertical;
}

Layout::CGroupLayoutCell* CreateLayoutGroup(ISkinModel& model, const Attributes& attributes, Layout::ELayoutType type,
                                            bool& ok)
{
  // margin is the fallback for both directions: margin="8" with h_margin="2" gives 2 horizontally
  // and 8 vertically.
  const int margin = ReadPixels(attributes, "margin", 0);
  auto* group = new Layout::CGroupLayoutCell(
      std::max(0, ReadPixels(attributes, "width", 0)), std::max(0, ReadPixels(attributes, "height", 0)),
      ReadPixels(attributes, "h_margin", margin), ReadPixels(attributes, "v_margin", margin),
      ReadPixels(attributes, "spacing", 0), type);
  // The group is returned even when this fails, so the caller has to take it over whatever ok
  // says.
  ok = ApplyLayoutTypeAttributes(model, *group, attributes);
  ApplyFixedSize(*group, attributes);
  return group;
}

Layout::CTableLayoutCell* CreateLayoutTable(ISkinModel& model, const Attributes& attributes)
{
  const int margin = ReadPixels(attributes, "margin", 0);
  const int spacing = ReadPixels(attributes, "spacing", 0);
  // Here -1 means "not given" and lets spacing step in: spacing="4" with v_spacing="0" gives 4
  // between columns and 0 between rows.
  int hSpacing = ReadPixels(attributes, "h_spacing", -1);
  int vSpacing = ReadPixels(attributes, "v_spacing", -1);
  auto* table = new Layout::CTableLayoutCell(ReadPixels(attributes, "h_margin", margin),
                                             ReadPixels(attributes, "v_margin", margin),
                                             hSpacing == -1 ? spacing : hSpacing, vSpacing == -1 ? spacing : vSpacing);
  ApplyGroupAttributes(model, *table, attributes); // its result does not fail a table
  ApplyFixedSize(*table, attributes);
  return table;
}

void AddTableRow(Layout::CTableLayoutCell& table, const Attributes& attributes)
{
  const char* text = attributes.GetValue("height");
  float relative = -1.0f;
  int fixed = -1;
  // The percent form must be tried first, because ReadPixels would take "30%" as 30 pixels. "30%"
  // adds the row (0.3, -1), "30" adds (-1, 30), and no height adds (-1, -1).
  if (!ReadPercent(text, relative))
  {
    relative = -1.0f;
    fixed = ReadPixels(attributes, "height", -1);
  }
  table.AddRow(relative, fixed);
}

bool ApplyAlignmentAttributes(ISkinModel& model, Layout::ILayoutOptions& options, const Attributes& attributes)
{
  // Only the two outer words are applied; with anything else the options keep the alignment they
  // already have.
  const char* hAlign = attributes.GetValue("h_align");
  if (IsWord(hAlign, "left") || IsWord(hAlign, "right"))
    options.SetHAlign(HAlignCode(hAlign));
  const char* vAlign = attributes.GetValue("v_align");
  if (IsWord(vAlign, "top") || IsWord(vAlign, "bottom"))
    options.SetVAlign(VAlignCode(vAlign));
  // Presence alone decides here, so a position that is not a number is set to 0 rather than
  // skipped.
  if (attributes.GetValue("h_position") != nullptr)
    options.SetHPosition(ReadPixels(attributes, "h_position", 0));
  if (attributes.GetValue("v_position") != nullptr)
    options.SetVPosition(ReadPixels(attributes, "v_position", 0));
  // Plain pixel sizes fail ReadPercent and leave the relative size alone; ApplyFixedSize deals
  // with those.
  float fraction = 0.0f;
  if (ReadPercent(attributes.GetValue("width"), fraction))
    options.SetRelativeWidth(fraction);
  if (ReadPercent(attributes.GetValue("height"), fraction))
    options.SetRelativeHeight(fraction);
  double flex = 0.0;
  if (const char* text = attributes.GetValue("flex"))
    flex = std::strtod(text, nullptr);
  // Flex is set even when absent, as 0. Text without a number also gives 0, an infinite or NaN
  // value gives 0, and large finite values stop at one million.
  options.SetFlex(std::isfinite(flex) ? static_cast<float>(std::clamp(flex, -1e6, 1e6)) : 0.0f);
  return PublishAlignmentProperties(model, attributes.GetValue("id"), options);
}

bool ApplyGroupAttributes(ISkinModel& model, Layout::IGroupLayoutCell& group, const Attributes& attributes)
{
  group.SetInternalAlignment(HAlignCode(attributes.GetValue("internal_h_align")),
                             VAlignCode(attributes.GetValue("internal_v_align")));
  // Only the exact word "false" hides the group; a missing or different value shows it.
  group.SetVisible(!IsWord(attributes.GetValue("display"), "false"));
  return PublishGroupProperties(model, attributes.GetValue("id"), group, ReadRanges(attributes));
}

bool ApplyLayoutTypeAttributes(ISkinModel& model, Layout::CGroupLayoutCell& group, const Attributes& attributes)
{
  // The group's own properties come first; if publishing them fails, the layout type and spacing
  // are not published at all.
  if (!ApplyGroupAttributes(model, group, attributes))
    return false;
  return PublishLayoutTypeProperties(model, attributes.GetValue("id"), group, ReadRanges(attributes));
}

} // namespace SkinEngine
} // namespace Zentu
