// Value wrappers: conversions, notification rules, gesture handling, disconnection and the
// creation functions.

#include "CaptureTestSupport.h"

#include "Zentu/Core/Enable.h"
#include "Zentu/CoreUtilities/DestroyAdapter.h"
#include "Zentu/DataModel/CaptureValueWrapper.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/System/MTEventProvider.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

using namespace Zentu;
using namespace Zentu::DataModel;
using namespace Zentu::DataModel::Objects;
using CaptureTest::CCaptureEventLog;
using Strings = std::vector<std::string>;

namespace {

float const kNaN = std::numeric_limits<float>::quiet_NaN();
float const kInf = std::numeric_limits<float>::infinity();

// The values 0, 1 and 2 double as the item indices of the list "left;center;right" used below.
enum EAlign
{
  AlignLeft,
  AlignCenter,
  AlignRight
};

// Owner properties are reached through an interface (a virtual base), as widgets expose them.
class IWidget
{
public:
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual ~IWidget() = default;
};

// The owner whose properties the wrappers publish. Only zoom announces its changes; the other
// setters are silent, which lets the tests tell a wrapper's own notifications from the owner's.
// C++ does not convert a member pointer of a virtual base to one of the derived class, so the
// wrappers have to accept &IWidget::IsVisible as it is.
class CWidget : public virtual IWidget
{
public:
  bool IsVisible() const override { return visible; }
  void SetVisible(bool value) override { visible = value; }

  int GetSpacing() const { return spacing; }
  void SetSpacing(int value) { spacing = value; }
  EAlign GetAlign() const { return align; }
  // Takes an int while the getter returns EAlign, which is why CAlignWrapper names two different
  // value types.
  bool SetAlign(int value) // the result is dropped by the wrapper
  {
    align = static_cast<EAlign>(value);
    return true;
  }
  double GetZoom() const { return zoom; }
  void SetZoom(double value)
  {
    // Keeps an unchanged value silent. The tests that pass zoomEvents to a wrapper count on this.
    if (value == zoom)
      return;
    zoom = value;
    zoomEvents.Notify();
  }
  float GetOpacity() const { return opacity; }
  void SetOpacity(float value) { opacity = value; }
  char const* GetTitle() const { return title; }

  void BeginGesture()
  {
    ++gestures;
    gestureEvents.Notify();
  }
  void EndGesture()
  {
    --gestures;
    endEvents.Notify();
  }

  bool visible = false;
  int spacing = 0;
  EAlign align = AlignLeft;
  double zoom = 1.0;
  float opacity = 1.0f;
  char const* title = "scope";
  // Begins minus ends. It has no floor, so an end without a begin takes it to -1.
  int gestures = 0;
  // Wrappers hook into these providers, so the tests declare the widget before the wrapper and the
  // wrapper is destroyed first.
  Core::CEventProvider zoomEvents;
  Core::CEventProvider gestureEvents;
  Core::CEventProvider endEvents;
};

using CBoolWrapper = TCaptureValueWrapper<CWidget, IConstParamInfo, CParamInfo, bool, bool>;
using CIntWrapper = TCaptureValueWrapper<CWidget, IConstParamInfo, CParamInfo, int, int>;
using CAlignWrapper = TCaptureValueWrapper<CWidget, IConstParamInfo, CParamInfo, EAlign, int>;
using CZoomWrapper = TCaptureValueWrapper<CWidget, IConstParamInfo, CParamInfo, double, double>;
using COpacityWrapper =
    TCaptureValueWrapper<CWidget, IConstParamInfo, CParamInfo, float, float, System::CMTEventProvider>;

} // namespace

// Whatever differs from zero is true, including NaN and negative values, while -0.0 equals zero
// and is false. Reading gives back exactly 1 or 0, not the number that was set.
TEST(ValueWrapper, BoolPropertyConvertsBothWays)
{
  CWidget widget;
  CBoolWrapper wrapper(&widget, &IWidget::IsVisible, &IWidget::SetVisible);
  struct Case
  {
    float in;
    bool stored;
  } const cases[] = {{0.5f, true}, {-0.0f, false}, {kNaN, true}, {0.0f, false}, {-2.0f, true}};
  // The expected states alternate, starting from a widget that is not visible, so a set that did
  // nothing would fail in each round.
  for (Case const& c : cases)
  {
    wrapper.SetValue(c.in);
    EXPECT_EQ(widget.visible, c.stored) << c.in;
    EXPECT_EQ(wrapper.GetValue(), c.stored ? 1.0f : 0.0f);
  }
}

TEST(ValueWrapper, IntAndEnumPropertiesTruncateClampAndTakeTheDefaultForNaN)
{
  CWidget widget;
  CIntWrapper spacing(&widget, &CWidget::GetSpacing, &CWidget::SetSpacing);
  // A default other than 0 shows that NaN really takes the default and is not just converted to
  // zero.
  spacing.GetInfo().SetDefault(4.0f);
  // Fractions are cut toward zero, and values beyond int stop at its limits. 2147483520 is the
  // largest float below 2 to the power 31, so it must pass through without being clamped.
  struct Case
  {
    float in;
    int stored;
  } const cases[] = {{2.9f, 2},       {-2.9f, -2},      {1e10f, INT_MAX}, {-1e10f, INT_MIN},
                     {kInf, INT_MAX}, {-kInf, INT_MIN}, {kNaN, 4},        {2147483520.0f, 2147483520}};
  for (Case const& c : cases)
  {
    spacing.SetValue(c.in);
    EXPECT_EQ(widget.spacing, c.stored) << c.in;
  }
  widget.spacing = 7;
  EXPECT_EQ(spacing.GetValue(), 7.0f);
  spacing.SetValue(100.0f); // outside the info's range [0, 0]: reaches the owner unchanged
  EXPECT_EQ(widget.spacing, 100);

  CAlignWrapper align(&widget, &CWidget::GetAlign, &CWidget::SetAlign);
  align.SetValue(1.7f);
  EXPECT_EQ(widget.align, AlignCenter);
  EXPECT_EQ(align.GetValue(), 1.0f);
}

TEST(ValueWrapper, DoubleAndFloatPropertiesPassThrough)
{
  CWidget widget;
  CZoomWrapper zoom(&widget, &CWidget::GetZoom, &CWidget::SetZoom);
  zoom.SetValue(0.1f);
  // The float nearest to 0.1 widens to a double that is not 0.1, so the expected value has to
  // start from the float as well.
  EXPECT_EQ(widget.zoom, static_cast<double>(0.1f));
  widget.zoom = 1.0 / 3.0;
  EXPECT_EQ(zoom.GetValue(), static_cast<float>(1.0 / 3.0));
  COpacityWrapper opacity(&widget, &CWidget::GetOpacity, &CWidget::SetOpacity);
  opacity.SetValue(0.25f);
  EXPECT_EQ(widget.opacity, 0.25f);
}

// Without an owner event the wrapper announces each set itself, even when the value stays the
// same. Given one, it leaves this to the owner; if it did both, one set would be heard twice.
TEST(ValueWrapper, WithoutAnOwnerEventEverySetNotifiesWithOneOnlyTheOwnerDoes)
{
  CWidget widget;
  CIntWrapper silent(&widget, &CWidget::GetSpacing, &CWidget::SetSpacing);
  CCaptureEventLog silentLog(silent);
  silent.SetValue(3.0f);
  silent.SetValue(3.0f);
  EXPECT_EQ(silentLog.Take(), (Strings{"value", "value"}));

  // The optional arguments are the members for capture and release, then the owner's events for
  // value, capture and release. Null leaves one out.
  CZoomWrapper zoom(&widget, &CWidget::GetZoom, &CWidget::SetZoom, nullptr, nullptr, &widget.zoomEvents);
  CCaptureEventLog zoomLog(zoom);
  zoom.SetValue(2.0f);
  zoom.SetValue(2.0f); // the owner stays silent on an unchanged value
  widget.SetZoom(5.0); // a change made elsewhere is announced through the owner's event
  EXPECT_EQ(zoomLog.Take(), (Strings{"value", "value"}));
}

TEST(ValueWrapper, DisconnectFallsBackToTheDefaultAndLeavesTheOwnerAlone)
{
  CWidget widget;
  CZoomWrapper zoom(&widget, &CWidget::GetZoom, &CWidget::SetZoom, &CWidget::BeginGesture, nullptr, &widget.zoomEvents,
                    &widget.gestureEvents);
  zoom.GetInfo().SetDefault(0.5f);
  CCaptureEventLog log(zoom);
  // Notifies directly instead of calling BeginGesture, so the gesture count stays 0 and can later
  // show that Capture no longer reaches the widget.
  widget.gestureEvents.Notify();
  EXPECT_TRUE(zoom.IsCaptured());
  zoom.Disconnect();
  EXPECT_FALSE(zoom.IsCaptured()); // cleared without a release event
  EXPECT_EQ(zoom.GetValue(), 0.5f);
  zoom.SetValue(9.0f);
  EXPECT_EQ(widget.zoom, 1.0);
  widget.SetZoom(3.0); // no longer heard
  zoom.Capture();      // works locally now
  EXPECT_EQ(widget.gestures, 0);
  // The single "value" covers Disconnect and SetValue(9) together. The second "capture" is a real
  // change of state, because Disconnect had cleared the first.
  EXPECT_EQ(log.Take(), (Strings{"capture", "value", "capture"}));
}

TEST(ValueWrapper, LocalGesturesNotifyOncePerChangeOfState)
{
  CWidget widget;
  // No gesture events are passed, so the wrapper keeps the captured state itself and the second
  // Capture in a row gives no event.
  CBoolWrapper wrapper(&widget, &IWidget::IsVisible, &IWidget::SetVisible, &CWidget::BeginGesture,
                       &CWidget::EndGesture);
  CCaptureEventLog log(wrapper);
  wrapper.Release(); // not captured: the member runs, no event
  wrapper.Capture();
  wrapper.Capture();
  EXPECT_TRUE(wrapper.IsCaptured());
  wrapper.Release();
  EXPECT_EQ(widget.gestures, 0); // the members run on every call: -1 +1 +1 -1
  EXPECT_EQ(log.Take(), (Strings{"capture", "release"}));
}

TEST(ValueWrapper, OwnerDrivenGesturesFollowTheOwnersEvents)
{
  CWidget widget;
  widget.BeginGesture(); // a gesture shown before the wrapper existed is not seen
  CBoolWrapper wrapper(&widget, &IWidget::IsVisible, &IWidget::SetVisible, &CWidget::BeginGesture, &CWidget::EndGesture,
                       nullptr, &widget.gestureEvents, &widget.endEvents);
  // The widget's gesture count is already 1 here; the wrapper learns of gestures through events
  // alone and does not ask the owner.
  EXPECT_FALSE(wrapper.IsCaptured());
  CCaptureEventLog log(wrapper);
  wrapper.Capture(); // the owner announces it
  widget.gestureEvents.Notify();
  wrapper.Release();
  EXPECT_FALSE(wrapper.IsCaptured());
  // Owner events are passed on one for one: the first "capture" comes from BeginGesture, the
  // second from the bare Notify, although the wrapper was captured already.
  EXPECT_EQ(log.Take(), (Strings{"capture", "capture", "release"}));
}

TEST(ValueWrapper, DestructionUnhooksFromTheOwnersSources)
{
  CWidget widget;
  {
    CZoomWrapper zoom(&widget, &CWidget::GetZoom, &CWidget::SetZoom, nullptr, nullptr, &widget.zoomEvents,
                      &widget.gestureEvents, &widget.endEvents);
  }
  // 2.0 differs from the initial zoom of 1.0, so the event really fires; setting 1.0 again would
  // return early and test nothing.
  widget.SetZoom(2.0); // would reach a dead wrapper
  widget.gestureEvents.Notify();
  widget.endEvents.Notify();
  // There is no value to check: a hook left behind would call into the destroyed wrapper, and
  // passing means getting this far.
  SUCCEED();
}

TEST(ValueWrapper, CreationFunctionsPublishAPropertyWithItsInfo)
{
  CWidget widget;
  CParamInfo info("Alignment", ParamTypeStepped, 0.0f, 2.0f, 1.0f, nullptr, nullptr,
                  new CEnumToText("left;center;right"));
  // The creation functions return an object the caller owns, hence the unique_ptr around each
  // result.
  std::unique_ptr<IParamWrapper> align(CreateParamWrapper(&widget, info, &CWidget::GetAlign, &CWidget::SetAlign));
  EXPECT_STREQ(align->GetInfo().GetName(), "Alignment");
  EXPECT_EQ(align->GetInfo().GetMax(), 2.0f);
  EXPECT_NE(&align->GetInfo(), static_cast<IConstParamInfo*>(&info));
  align->SetValue(2.0f);
  EXPECT_EQ(widget.align, AlignRight);
  char* text = nullptr;
  // The list converter came along with the copied info, so the stored 2 reads as the third item.
  align->GetInfo().GetValueToText().ToText(align->GetValue(), text);
  EXPECT_STREQ(text, "right");
  delete[] text;
  info.SetName("Renamed"); // the wrapper keeps its own copy
  EXPECT_STREQ(align->GetInfo().GetName(), "Alignment");

  CStringInfo titleInfo;
  titleInfo.SetName("Title");
  titleInfo.SetDefaultText("none");
  std::unique_ptr<IConstStringWrapper> title(CreateConstStringWrapper(&widget, titleInfo, &CWidget::GetTitle));
  EXPECT_STREQ(title->GetValue(), "scope");
  EXPECT_STREQ(title->GetInfo().GetName(), "Title");
  // Once disconnected, the wrapper no longer calls GetTitle and answers with the default text of
  // its info.
  title->Disconnect();
  EXPECT_STREQ(title->GetValue(), "none");

  // Collections own wrappers through destroy adapters.
  CoreUtilities::TDestroyAdapter<IConstParamWrapper> owned(
      CreateConstParamWrapper(&widget, info, &CWidget::GetSpacing));
  // Set after the wrapper was created, so the check shows that the value is read from the widget
  // at each call and not stored.
  widget.spacing = 3;
  EXPECT_EQ(owned.Get()->GetValue(), 3.0f);
}

// The parameter supplies all three events, so everything the mirror's log receives comes from the
// parameter itself. The first 20 is clamped to 10 and announced; the second clamps to the same 10
// and stays silent.
TEST(ValueWrapper, MirrorsAParameterWithItsGestureAndValueEvents)
{
  CCaptureParam param;
  param.GetInfo().SetMax(10.0f);
  std::unique_ptr<IParamWrapper> mirror(CreateParamWrapper(
      &param, param.GetInfo(), &CCaptureParam::GetValue, &CCaptureParam::SetValue, &CCaptureParam::Capture,
      &CCaptureParam::Release, &param.GetValueChangedEvents(), &param.GetCaptureEvents(), &param.GetReleaseEvents()));
  CCaptureEventLog log(*mirror);
  mirror->Capture();
  mirror->SetValue(20.0f); // the parameter clamps and announces
  mirror->SetValue(20.0f); // unchanged: nothing
  mirror->Release();
  EXPECT_EQ(mirror->GetValue(), 10.0f);
  EXPECT_FALSE(param.IsCaptured());
  EXPECT_EQ(log.Take(), (Strings{"capture", "value", "release"}));
}

TEST(ValueWrapper, WrapsObservableValuesAndEnableStates)
{
  Core::TValue<bool> flag(false);
  // The getter and the setter come from two different interfaces of the value, and the wrapper has
  // to accept such a pair.
  std::unique_ptr<IParamWrapper> wrapper(
      CreateParamWrapper(&flag, CParamInfo("Use global", ParamTypeSwitch, 0.0f, 1.0f, 0.0f),
                         &Core::TIConstValue<bool>::GetValue, &Core::TIValue<bool>::SetValue));
  // 0.4 would round to 0, but a bool property takes any nonzero value as true and then reads back
  // as 1.
  wrapper->SetValue(0.4f);
  EXPECT_TRUE(flag.GetValue());
  EXPECT_EQ(wrapper->GetValue(), 1.0f);
}
