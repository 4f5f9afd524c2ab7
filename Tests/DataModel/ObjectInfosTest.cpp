/*
 * Checks the info objects that describe parameters, curves, surfaces, strings and products: the
 * texts and fields they give back, what each way of copying carries over, and how often a change
 * is announced. Two small helpers build axis infos and sample a curve's default function.
 * Notification counters are attached to an info's event provider only after it is set up, so each
 * expected count covers just the steps that follow, and counts add up within a test. The last test
 * covers the plain dirty flag.
 */
#include "InfoTestSupport.h"

#include "Zentu/CoreUtilities/Collection.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/Dirty.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ParamValueToText.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"
#include "Zentu/DataModel/Objects/StringInfo.h"
#include "Zentu/DataModel/Objects/SurfaceInfo.h"
#include "Zentu/Math/ConstantFunction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zentu::DataModel::Objects;
using InfoTest::CNotificationCounter;
using InfoTest::OrNull;
using InfoTest::Text;

namespace {

// Passes no value converter, so the texts read from these axes come from the info's own fallback.
// The comment is left empty.
CParamInfo Axis(const char* name, float min, float max, float defaultValue = 0.0f, const char* unit = "")
{
  return CParamInfo(name, ParamTypeContinuous, min, max, defaultValue, unit, "");
}

// The default functions are expected to give the same value at each x, so one sample is enough;
// 123 lies outside all the axis ranges used here.
float DefaultValue(const IConstCurveInfo& info)
{
  return info.GetDefaultFunction().Evaluate(123.0f);
}

// The product's own parameter rows, with "Bypass" and "Stereo Mode" in front as the host
// sees them, and the texts their converters give.
TEST(ProductParameterTexts, ConvertersGiveTheHostTexts)
{
  // The cases below pick a row by its position, so inserting or moving a row means renumbering
  // them.
  const std::vector<CParamInfo> params = {
      CParamInfo("Bypass", 0, 0.0f, 1.0f, 0.0f, "", "", new CEnumToText("Off;On", 0)),
      CParamInfo("Stereo Mode", 0, 0.0f, 1.0f, 0.0f, "", "Left-Right or Mid-Side",
                 new CEnumToText("Stereo;Mid-Side", 0)),
      CParamInfo("View Mode", 1, 0.0f, 2.0f, 0.0f, "", "", new CEnumToText("Flow;Loop;Trigger", 0)),
      CParamInfo("Sync", 3, 0.0f, 1.0f, 0.0f, "", "", new CParamValueToText("%.0f", "{value}")),
      CParamInfo("Delay", 2, 0.0f, 300.0f, 0.0f, "ms", "", new CParamValueToText("%.1f", "{value}")),
      CParamInfo("Trigger Value", 2, -1.0f, 1.0f, 0.0f, "", "", new CParamValueToText("%.2f", "{value}")),
      CParamInfo("Trigger Direction", 2, 0.0f, 1.0f, 0.0f, "", "", new CEnumToText("Up;Down", 0))};
  // Each case names a row, a raw value and the expected text. An enum value between two entries
  // still gives an entry, as 0.4 gives "Up", while 3 on the three-entry "Flow;Loop;Trigger" lies
  // past the last index 2 and gives the out of bounds text.
  const struct
  {
    int index;
    float value;
    const char* expected;
  } cases[] = {{0, 0.0f, "Off"},  {0, 1.0f, "On"},      {1, 0.0f, "Stereo"},  {1, 1.0f, "Mid-Side"},
               {2, 0.0f, "Flow"}, {2, 1.0f, "Loop"},    {2, 2.0f, "Trigger"}, {3, 1.0f, "1"},
               {3, 0.0f, "0"},    {4, 150.0f, "150.0"}, {4, 0.0f, "0.0"},     {5, -0.5f, "-0.50"},
               {6, 0.0f, "Up"},   {6, 1.0f, "Down"},    {6, 0.4f, "Up"},      {2, 3.0f, "Out Of Bounds"}};
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, Text(params[c.index].GetValueToText(), c.value)) << params[c.index].GetName();
  EXPECT_EQ("ms", OrNull(params[4].GetUnit())) << "the unit is held apart from the text";
  EXPECT_EQ("Left-Right or Mid-Side", OrNull(params[1].GetComment()));
}

TEST(ProductParameterTexts, CurveAxesUseTwoDecimals)
{
  const CCurveInfo waveform("Waveform", Axis("Time", -1.0f, 0.0f, 0.0f, "s"), Axis("Value", -1.0f, 1.0f));
  const CCurveInfo histogram("Histogram", Axis("Values", -1.0f, 1.0f), Axis("Normalized", 0.0f, 1.0f));
  EXPECT_EQ("-0.25", Text(waveform.GetXInfo().GetValueToText(), -0.25f));
  EXPECT_EQ("s", OrNull(waveform.GetXInfo().GetUnit()));
  EXPECT_EQ("Value", OrNull(waveform.GetYInfo().GetName()));
  EXPECT_EQ("0.50", Text(histogram.GetYInfo().GetValueToText(), 0.5f));
  EXPECT_EQ("Histogram", OrNull(histogram.GetName()));
  // No comment was passed to the constructor; it reads back as an empty text and not as null.
  EXPECT_EQ("", OrNull(histogram.GetComment()));
  EXPECT_EQ(0.0f, DefaultValue(waveform));
}

TEST(CurveInfo, DefaultFunctionFollowsTheYDefault)
{
  CCurveInfo info("c", Axis("x", 0.0f, 1.0f), Axis("y", 0.0f, 1.0f, 0.5f));
  EXPECT_EQ(0.5f, DefaultValue(info));
  EXPECT_NE(nullptr, dynamic_cast<const Zentu::Math::CConstantFunction*>(&info.GetDefaultFunction()));
  EXPECT_EQ(&info.GetDefaultFunction(), &info.GetDefaultFunction()) << "made once and kept";
  CNotificationCounter counter(info.GetEventProvider());
  // The curve info listens to its y axis: the change is passed on as one notification, and the
  // kept default function must be replaced, or 0.5 would still be read instead of 0.25.
  info.GetYInfo().SetDefault(0.25f);
  EXPECT_EQ(1, counter.count);
  EXPECT_EQ(0.25f, DefaultValue(info));
  info.GetXInfo().SetName("time");
  EXPECT_EQ(2, counter.count);
}

TEST(CurveInfo, CopyFromNotifiesOnceAndKeepsTheSourceDefault)
{
  const CCurveInfo source("Source", Axis("x", -1.0f, 0.0f), Axis("y", 0.0f, 1.0f, 0.75f));
  CCurveInfo copy;
  CNotificationCounter counter(copy.GetEventProvider());
  CNotificationCounter yCounter(copy.GetYInfo().GetEventProvider());
  // The copy changes the name and both axes, yet the curve info announces it once. Its inner axis
  // still notifies separately, which the second counter shows.
  copy.CopyFrom(source);
  EXPECT_EQ(1, counter.count);
  EXPECT_EQ(1, yCounter.count) << "the axis info still tells its other listeners";
  EXPECT_EQ("Source", OrNull(copy.GetName()));
  EXPECT_EQ(-1.0f, copy.GetXInfo().GetMin());
  EXPECT_EQ(0.75f, DefaultValue(copy));
  // The axis change is announced, bringing the count to 2, but the default function taken over by
  // the copy wins over the new axis default: 0.75 stays and 0.1 is not used.
  copy.GetYInfo().SetDefault(0.1f);
  EXPECT_EQ(2, counter.count);
  EXPECT_EQ(0.75f, DefaultValue(copy)) << "a copied info keeps the source's default function";
}

TEST(CurveInfo, ConstructorsCopyAxesNamesAndDefaults)
{
  CCurveInfo source("Source", Axis("x", -1.0f, 0.0f, 0.0f, "s"), Axis("y", 0.0f, 1.0f, 0.5f));
  source.StoreComment("about");
  // The cast selects the constructor that takes the interface; without it the copy constructor
  // would run, which treats the default function differently.
  const CCurveInfo fromInterface(static_cast<const IConstCurveInfo&>(source));
  CCurveInfo copied(source);
  // The source changes after both copies were made. The value 0.5 read from the first copy and the
  // 0.2 read from the source at the end show that they no longer share a default.
  source.GetYInfo().SetDefault(0.2f);
  EXPECT_EQ(0.5f, DefaultValue(fromInterface)) << "built from an interface: explicit default";
  EXPECT_EQ("about", OrNull(fromInterface.GetComment()));
  EXPECT_EQ("s", OrNull(copied.GetXInfo().GetUnit()));
  copied.GetYInfo().SetDefault(0.3f);
  EXPECT_EQ(0.3f, DefaultValue(copied)) << "a plain copy has no explicit default to keep";
  EXPECT_EQ(0.2f, DefaultValue(source));

  // A null name stays null, whereas an info built without arguments has an empty name. Callers
  // that read names must handle both.
  CCurveInfo nameless(nullptr, Axis("x", 0.0f, 1.0f), Axis("y", 0.0f, 1.0f));
  EXPECT_EQ(nullptr, nameless.GetName());
  const CCurveInfo empty;
  EXPECT_EQ("", OrNull(empty.GetName()));
  EXPECT_EQ(2, empty.GetXInfo().GetType());
}

TEST(CurveInfo, StoreSettersRenameWithoutNotice)
{
  CCurveInfo info("Waveform", Axis("x", 0.0f, 1.0f), Axis("y", 0.0f, 1.0f));
  CNotificationCounter counter(info.GetEventProvider());
  info.StoreName("Waveform (L)");
  // Null is stored as null and not turned into an empty text.
  info.StoreComment(nullptr);
  EXPECT_EQ(0, counter.count);
  EXPECT_EQ("Waveform (L)", OrNull(info.GetName()));
  EXPECT_EQ(nullptr, info.GetComment());
}

// Collections copy infos, assign them from interfaces and move them when they grow: each
// element keeps listening to its own axes.
TEST(CurveInfo, CollectionsCopyAssignAndRelocateElements)
{
  using Zentu::CoreUtilities::TCollection;
  using Zentu::CoreUtilities::TDynamicCollection;
  const CCurveInfo table[] = {
      CCurveInfo("Waveform", Axis("Time", -1.0f, 0.0f), Axis("Value", -1.0f, 1.0f)),
      CCurveInfo("Histogram", Axis("Values", -1.0f, 1.0f), Axis("Normalized", 0.0f, 1.0f, 0.5f))};
  const TCollection<CCurveInfo, IConstCurveInfo> statics(2, table);
  TDynamicCollection<CCurveInfo, IConstCurveInfo> own;
  own = statics;
  // Growing from two to eight elements must keep the first two intact, including the histogram's
  // default of 0.5.
  own.SetCount(8, true);
  ASSERT_EQ(8, own.GetCount());
  IConstCurveInfo& histogram = *own.Get(1);
  EXPECT_EQ("Histogram", OrNull(histogram.GetName()));
  EXPECT_EQ(0.5f, DefaultValue(histogram));
  // The axis reached through the interface must be the very object inside the stored element, not
  // one left behind in an earlier copy. Both sides are compared as pointers to the same base type.
  EXPECT_EQ(static_cast<const IConstParamInfo*>(&own.GetElements()[1].GetYInfo()), &histogram.GetYInfo());

  auto& element = own.GetElements()[0];
  CNotificationCounter counter(element.GetEventProvider());
  // Renaming the axis of a copied and grown element must reach that element's own provider. If the
  // listener had stayed tied to the old object, the count would remain 0.
  element.GetYInfo().SetName("Amplitude");
  EXPECT_EQ(1, counter.count);

  const CParamInfo rows[] = {CParamInfo("Sync", 3, 0.0f, 1.0f, 0.0f, "", ""),
                             CParamInfo("Trigger Direction", 2, 0.0f, 1.0f, 0.0f, "", "", new CEnumToText("Up;Down"))};
  const TCollection<CParamInfo, IConstParamInfo> paramTable(2, rows);
  TDynamicCollection<CParamInfo, IConstParamInfo> params;
  params = paramTable;
  ASSERT_EQ(2, params.GetCount());
  EXPECT_EQ("Down", Text(params.Get(1)->GetValueToText(), 1.0f));
  // The copied row gives the same text but through its own converter object, so the two rows do
  // not share one.
  EXPECT_NE(&rows[1].GetValueToText(), &params.Get(1)->GetValueToText());
}

TEST(SurfaceInfo, AnyAxisChangeNotifiesOnce)
{
  CSurfaceInfo info;
  CNotificationCounter counter(info.GetEventProvider());
  info.GetXInfo().SetMax(10.0f);
  EXPECT_EQ(1, counter.count);
  info.GetYInfo().SetName("y");
  EXPECT_EQ(2, counter.count);
  info.GetZInfo().SetUnit("dB");
  EXPECT_EQ(3, counter.count);

  CSurfaceInfo source;
  source.GetZInfo().SetUnit("Hz");
  source.StoreName("Spectrum");
  // The name and the axes are copied under a single notification, taking the count from 3 to 4.
  info.CopyFrom(source);
  EXPECT_EQ(4, counter.count);
  EXPECT_EQ("Hz", OrNull(info.GetZInfo().GetUnit()));
  EXPECT_EQ("Spectrum", OrNull(info.GetName()));

  CSurfaceInfo copy(info);
  CNotificationCounter copyCounter(copy.GetEventProvider());
  // The copy is wired to its own axes: the change reaches the copy's counter only, and the
  // original's count stays at 4.
  copy.GetZInfo().SetMin(-1.0f);
  EXPECT_EQ(1, copyCounter.count);
  EXPECT_EQ(4, counter.count);
  EXPECT_EQ("Hz", OrNull(copy.GetZInfo().GetUnit()));
}

TEST(StringInfo, DefaultTextIsCopiedOnlyByCopyFrom)
{
  CStringInfo source;
  source.SetName("Title");
  source.SetComment("shown above");
  source.SetDefaultText("untitled");
  // Building from the interface takes the name and the comment but leaves the default text empty.
  // A caller that needs the default text has to use CopyFrom, as below.
  const CStringInfo built(static_cast<const IConstStringInfo&>(source));
  EXPECT_STREQ("Title", built.GetName());
  EXPECT_STREQ("shown above", built.GetComment());
  EXPECT_STREQ("", built.GetDefaultText());

  CStringInfo copy;
  CNotificationCounter counter(copy.GetEventProvider());
  copy.CopyFrom(static_cast<const IConstStringInfo&>(source));
  EXPECT_EQ(1, counter.count);
  EXPECT_STREQ("untitled", copy.GetDefaultText());
  EXPECT_STREQ("", CStringInfo().GetDefaultText());
}

TEST(ProductInfo, FieldsAndAssignmentNotifications)
{
  const CProductInfo product("Ostrel's Wavelorn", "1.7", "(c) Ostrel Audio", "https://example.invalid");
  EXPECT_EQ("Ostrel's Wavelorn", OrNull(product.GetName()));
  EXPECT_EQ("1.7", OrNull(product.GetVersion()));
  EXPECT_EQ("(c) Ostrel Audio", OrNull(product.GetCopyright()));
  EXPECT_EQ("(c) Ostrel Audio", OrNull(product.GetLegalNotice()));
  EXPECT_EQ("https://example.invalid", OrNull(product.GetComment()));

  const CProductInfo fromInterface(static_cast<const IConstProductInfo&>(product));
  EXPECT_EQ("1.7", OrNull(fromInterface.GetVersion()));
  const CProductInfo copied(product);
  EXPECT_EQ("https://example.invalid", OrNull(copied.GetComment()));

  CProductInfo target(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(nullptr, target.GetName());
  CNotificationCounter counter(target.GetEventProvider());
  target = product;
  // Assignment notifies five times here, unlike CopyFrom on a curve info, which gathers its
  // changes into one notification. Listeners can be called while the assignment is still under
  // way.
  EXPECT_EQ(5, counter.count);
  EXPECT_EQ("Ostrel's Wavelorn", OrNull(target.GetName()));
  // Assigning an object to itself must leave its texts readable, so they may not be freed before
  // they are read.
  target = target;
  EXPECT_EQ("1.7", OrNull(target.GetVersion()));
}

TEST(Dirty, FlagIsSetClearedAndCopied)
{
  Zentu::Core::CDirty flag;
  EXPECT_FALSE(flag.IsDirty());
  flag.SetDirty();
  // Setting twice and clearing once leaves the flag clear: it holds a state, not a count.
  flag.SetDirty();
  EXPECT_TRUE(flag.IsDirty());
  Zentu::Core::CDirty copy(flag);
  // The copy starts dirty like its origin and is independent from then on, so clearing it leaves
  // the origin dirty.
  copy.ClearDirty();
  EXPECT_FALSE(copy.IsDirty());
  EXPECT_TRUE(flag.IsDirty());
  flag.ClearDirty();
  EXPECT_FALSE(flag.IsDirty());
  copy.SetDirty();
  flag = copy;
  EXPECT_TRUE(flag.IsDirty());
}

} // namespace
