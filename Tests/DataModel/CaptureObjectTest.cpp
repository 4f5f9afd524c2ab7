// Observable function values and the plain capture objects: defaults, clamping, change and
// gesture events.

#include "CaptureTestSupport.h"

#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionAdapters.h"
#include "Zentu/Math/FunctionsLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zentu;
using namespace Zentu::DataModel::Objects;
using CaptureTest::CCaptureEventLog;
using Strings = std::vector<std::string>;

namespace {

// NaN compares unequal to everything, itself included, which makes it the edge case for both
// clamping and change detection.
float const kNaN = std::numeric_limits<float>::quiet_NaN();

// A surface that can be told from the default average: for 1 and 2 it gives 3, not 1.5.
class CSum : public Math::TBinaryFunction<&Math::FunctionsLibrary::Sum>
{
};

} // namespace

TEST(FunctionValue, StartsFromTheIdentityOrTheAverageAndOwnsItsDefault)
{
  Core::TValue<Math::IFunction const&> curve;
  Core::TValue<Math::IBinaryFunction const&> surface;
  ASSERT_TRUE(curve.HasValue());
  ASSERT_TRUE(surface.HasValue());
  EXPECT_EQ(curve.GetValue().Evaluate(0.25f), 0.25f);
  // The average of 1 and 3.
  EXPECT_EQ(surface.GetValue().Evaluate(1.0f, 3.0f), 2.0f);
  // Each value holds its own clone, so replacing or destroying it never touches the function
  // shared by the library.
  EXPECT_NE(&curve.GetValue(), Math::FunctionsLibrary::GetIdentityFunction());
  EXPECT_NE(&surface.GetValue(), Math::FunctionsLibrary::GetAverageFunction());
}

TEST(FunctionValue, SetToItsOwnFunctionKeepsAValidCloneAndNotifies)
{
  Core::TValue<Math::IFunction const&> curve;
  Strings log;
  CaptureTest::CTagRecorder recorder(curve.GetValueChangedEvents(), log, "value");
  // The argument is a temporary that dies with this statement, so the value has to clone it.
  curve.SetValue(Math::CConstantFunction(3.0f));
  // The argument is the very function being replaced. It must be cloned before the old one is
  // deleted, and the set is still announced.
  curve.SetValue(curve.GetValue());
  EXPECT_EQ(curve.GetValue().Evaluate(-7.0f), 3.0f);
  EXPECT_EQ(log, (Strings{"value", "value"}));
}

TEST(CaptureParam, ClampsToTheInfosRangeReadAtEveryCall)
{
  CCaptureParam param;
  param.GetInfo().SetMin(-1.0f);
  param.GetInfo().SetMax(1.0f);
  struct Case
  {
    float in;
    float stored;
  } const cases[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {-3.0f, -1.0f}, {-1.0f, -1.0f}};
  for (Case const& c : cases)
  {
    param.SetValue(c.in);
    EXPECT_EQ(param.GetValue(), c.stored) << c.in;
  }
  // The outcome is that of applying the upper bound last: 5 against the minimum of -1 stays 5,
  // then the maximum of -2 brings it to -2.
  param.GetInfo().SetMax(-2.0f); // min above max: the maximum wins
  param.SetValue(5.0f);
  EXPECT_EQ(param.GetValue(), -2.0f);
  // NaN is neither below the minimum nor above the maximum, so it passes through unclamped.
  param.SetValue(kNaN);
  EXPECT_TRUE(std::isnan(param.GetValue()));
}

TEST(CaptureParam, SetEventsFireOnEveryCallValueEventsOnlyOnAChange)
{
  CCaptureParam param;
  param.GetInfo().SetMax(10.0f);
  Strings log;
  CaptureTest::CTagRecorder value(param.GetValueChangedEvents(), log, "value");
  CaptureTest::CTagRecorder set(param.GetSetEvents(), log, "set");
  param.SetValue(2.0f);
  param.SetValue(2.0f);
  param.SetValue(kNaN);
  param.SetValue(kNaN);
  // Four calls give four "set" events. The value event comes before the set event and is missing
  // only for the repeated 2. The second NaN counts as a change because NaN never equals the stored
  // NaN.
  EXPECT_EQ(log, (Strings{"value", "set", "set", "value", "set", "value", "set"}));
}

TEST(CaptureParam, GestureEventsFireOncePerChangeOfState)
{
  CCaptureParam param;
  CCaptureEventLog log(param);
  // Releasing a parameter that is not captured stays silent.
  param.Release();
  param.Capture();
  param.Capture();
  EXPECT_TRUE(param.IsCaptured());
  param.SetValue(0.0f); // the range is [0, 0]: unchanged
  param.Release();
  EXPECT_FALSE(param.IsCaptured());
  EXPECT_EQ(log.Take(), (Strings{"capture", "release"}));
  // The const and the non-const access reach the same info object.
  EXPECT_EQ(&static_cast<CCaptureParam const&>(param).GetInfo(), &param.GetInfo());
}

TEST(CaptureFunction, NewObjectsAreTheIdentityAndTheAverage)
{
  CCaptureCurve curve;
  CCaptureSurface surface;
  EXPECT_EQ(curve.GetValue().Evaluate(4.0f), 4.0f);
  EXPECT_EQ(surface.GetValue().Evaluate(4.0f, 6.0f), 5.0f);
  // With owned false the object keeps the given pointer itself, without a clone. The library keeps
  // ownership of its function, so passing true here would delete a shared object.
  CConstCaptureCurve unowned(Math::FunctionsLibrary::GetIdentityFunction(), /*owned*/ false);
  EXPECT_EQ(&unowned.GetValue(), Math::FunctionsLibrary::GetIdentityFunction());
}

TEST(CaptureFunction, EverySetNotifiesAlsoWithItsOwnFunction)
{
  CCaptureSurface surface;
  CCaptureEventLog log(surface);
  CSum sum;
  surface.SetValue(sum);
  // SetValue stores a clone, so the caller's function need not outlive the call.
  EXPECT_NE(&surface.GetValue(), &sum);
  // Setting the object's own function must neither lose it nor skip the event; the sum 1 + 2 = 3
  // below shows that it survived.
  surface.SetValue(surface.GetValue());
  EXPECT_EQ(surface.GetValue().Evaluate(1.0f, 2.0f), 3.0f);
  surface.Capture();
  surface.Capture();
  surface.Release();
  EXPECT_EQ(log.Take(), (Strings{"value", "value", "capture", "release"}));
}

TEST(CaptureString, EqualTextsAndNullVersusEmptyNotifyNothing)
{
  CCaptureString text;
  CCaptureEventLog log(text);
  EXPECT_STREQ(text.GetValue(), "");
  // A new string is already empty, and null counts as empty, so neither of these two calls is a
  // change.
  text.SetValue(nullptr);
  text.SetValue("");
  text.SetValue("abc");
  // The same text at another address: the comparison has to look at the characters, not the
  // pointers. Only "abc" and the later return to empty are announced.
  std::string const copy = "abc";
  text.SetValue(copy.c_str());
  text.SetValue(nullptr);
  EXPECT_STREQ(text.GetValue(), "");
  EXPECT_EQ(log.Take(), (Strings{"value", "value"}));
  CConstCaptureString fixed(nullptr);
  EXPECT_STREQ(fixed.GetValue(), "");
}

namespace {

// A derived string that stores its text in capitals.
class CUpperString : public CCaptureString
{
protected:
  // SetValue stores through this method. Null is turned into an empty text first, because a
  // std::string cannot be built from null.
  void AssignValue(char const* text) override
  {
    std::string upper = text ? text : "";
    for (char& c : upper)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Stores through the base class. Calling SetValue here would lead back into this override
    // without end.
    CCaptureString::AssignValue(upper.c_str());
  }
};

} // namespace

TEST(CaptureString, AssignValueIsTheOverridableStore)
{
  CUpperString text;
  text.SetValue("abc");
  EXPECT_STREQ(text.GetValue(), "ABC");
}
