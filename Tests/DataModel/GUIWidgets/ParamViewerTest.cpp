/*
 * Exercises controls and viewers that share one test parameter. A control writes the parameter,
 * the parameter settles on a value it can take, and the control and the viewers then show that
 * value, as they do for changes made from elsewhere. Capture and release travel the same way,
 * through the parameter. The text versions add a converter between number and text. Counting
 * listeners check that a change is reported the right number of times.
 */
#include "ControlsTestSupport.h"

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/Controls/ParamTextViewer.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ControlsTest;
using Zentu::DataModel::Controls::CParamControl;
using Zentu::DataModel::Controls::CParamTextControl;
using Zentu::DataModel::Controls::CParamTextViewer;
using Zentu::DataModel::Controls::CParamViewer;

namespace {

// Counts the notifications of one provider.
struct CCounter
{
  int count = 0;
  void Count() { ++count; }
};

// Listens for as long as it lives, so it has to be declared after the object that owns the
// provider, to be destroyed before it.
class CCounted
{
public:
  explicit CCounted(Zentu::Core::IEventProvider& provider)
    : m_provider(provider), m_command(&m_counter, &CCounter::Count)
  {
    m_provider.AddListener(m_command);
  }
  // Without this the provider would keep a pointer to a destroyed command.
  ~CCounted() { m_provider.RemoveListener(&m_command); }
  int Count() const { return m_counter.count; }

private:
  Zentu::Core::IEventProvider& m_provider;
  CCounter m_counter;
  Zentu::Core::TCommand<CCounter> m_command;
};

TEST(ParamControl, SetsTheParameterAndShowsWhatItTook)
{
  CTestParam list(ParamTypeStepped, 0, 4);
  CParamControl control(list);
  CParamViewer viewer(list);
  CCounted moved(viewer.GetPositionEvent());

  control.SetPosition(0.49f);
  // 0.49 x 4 = 1.96 rounds to step 2, and both sides then show 2 / 4 = 0.5 instead of the
  // requested 0.49.
  EXPECT_EQ(list.GetValue(), 2.0f);
  EXPECT_EQ(control.GetPosition(), 0.5f);
  EXPECT_EQ(viewer.GetPosition(), 0.5f);
  control.SetPosition(0.51f); // the same step: nothing moves
  EXPECT_EQ(moved.Count(), 1);

  control.SetPosition(1.7f);
  EXPECT_EQ(list.GetValue(), 4.0f);
  control.SetPosition(-3.0f);
  EXPECT_EQ(list.GetValue(), 0.0f);
  // The value was 0 before, so ending at 4 shows that NaN lands on the maximum and is not ignored.
  control.SetPosition(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(list.GetValue(), 4.0f);

  list.SetValue(1.0f); // from elsewhere (automation, links)
  EXPECT_EQ(viewer.GetPosition(), 0.25f);
  // One move for each real change: 0.49, 1.7, -3, NaN and the outside SetValue; 0.51 added none.
  EXPECT_EQ(moved.Count(), 5);
}

TEST(ParamControl, DisabledIgnoresValuesButNotGestures)
{
  CTestParam param(ParamTypeContinuous, 0, 10, 3);
  CParamControl control(param);
  CParamViewer viewer(param);
  control.Enable(false);
  control.SetPosition(1.0f);
  param.SetValue(7.0f);
  control.ResetToDefault();
  // The 7 was written to the parameter directly; the control's own position and its reset to 3
  // were both ignored.
  EXPECT_EQ(param.GetValue(), 7.0f);

  control.Capture();
  // Captures are not counted: the single Release below ends the gesture in spite of two calls
  // here.
  control.Capture();
  EXPECT_TRUE(param.IsCaptured());
  EXPECT_TRUE(control.IsCaptured());
  // Everybody sees the gesture through the mirror; the viewer's own state stays released.
  EXPECT_TRUE(viewer.GetParamCapture().IsCaptured());
  EXPECT_FALSE(viewer.IsCaptured());
  control.Release();
  EXPECT_FALSE(param.IsCaptured());
  EXPECT_FALSE(viewer.GetParamCapture().IsCaptured());

  control.Enable(true);
  control.ResetToDefault();
  EXPECT_EQ(param.GetValue(), 3.0f);
}

TEST(ParamControl, FineModeAddsPositionsWhereTheParameterAllows)
{
  CTestParam continuous(ParamTypeContinuous, 0, 1);
  CParamControl control(continuous);
  control.SetPositionsCount(11);
  CCounted changed(control.GetChangedEvents());
  control.SetFineMode(true);
  // Each of the ten intervals is split into ten: 10 x 10 + 1 = 101.
  EXPECT_EQ(control.GetPositionsCount(), 101);
  control.SetFineMode(false);
  EXPECT_EQ(control.GetPositionsCount(), 11);
  EXPECT_EQ(changed.Count(), 1); // going back is silent

  CTestParam list(ParamTypeStepped, 0, 10);
  CParamControl stepped(list);
  stepped.SetFineMode(true);
  // A stepped parameter has nothing between its steps, so the mode is refused and the 11 positions
  // of 0..10 remain.
  EXPECT_FALSE(stepped.IsFineMode());
  EXPECT_EQ(stepped.GetPositionsCount(), 11);

  CParamControl free(continuous);
  free.SetFineMode(true);
  EXPECT_TRUE(free.IsFineMode());
  // Without fixed positions there is nothing to multiply: the mode is on, but the count stays -1.
  EXPECT_EQ(free.GetPositionsCount(), -1);
  free.SetFineRatio(0);
  EXPECT_EQ(free.GetFineRatio(), 1);
}

TEST(ParamControl, ConnectMovesToAnotherParameter)
{
  CTestParam first(ParamTypeContinuous, 0, 10, 5);
  CTestParam second(ParamTypeContinuous, 0, 100, 25);
  CParamControl control(first);
  control.Connect(second);
  // Connecting takes over the second parameter's state at once: 25 of 100 is 0.25.
  EXPECT_EQ(control.GetPosition(), 0.25f);
  first.SetValue(10.0f);
  EXPECT_EQ(control.GetPosition(), 0.25f);
  control.SetPosition(1.0f);
  EXPECT_EQ(second.GetValue(), 100.0f);
  EXPECT_EQ(first.GetValue(), 10.0f);
}

TEST(ParamTextViewer, FormatsByTypeAndFollowsValueAndInfo)
{
  CTestParam gain(ParamTypeContinuous, 0, 10, 2.5f, "dB");
  CParamTextViewer text(gain);
  EXPECT_STREQ(text.GetValue(), "2.50 dB"); // the info's own value text, then the unit
  text.GetConverter().SetTemplate("{value}");
  // Notifying through the converter's provider makes the viewer format its text again with the new
  // template.
  text.GetConverter().GetEventProvider().Notify();
  EXPECT_STREQ(text.GetValue(), "2.5");

  CTestParam list(ParamTypeStepped, 0, 4, 2);
  CParamTextViewer steps(list);
  steps.GetConverter().SetTemplate("{value}");
  steps.GetConverter().GetEventProvider().Notify();
  EXPECT_STREQ(steps.GetValue(), "2");

  CCounted changed(text.GetValueChangedEvents());
  gain.SetValue(3.0f);
  EXPECT_STREQ(text.GetValue(), "3.0");
  gain.GetInfo().SetUnit("Hz");
  text.GetConverter().SetTemplate("{value} {unit}");
  text.GetConverter().GetEventProvider().Notify();
  EXPECT_STREQ(text.GetValue(), "3.0 Hz");
  // One event for the new value and one for the unit, template and Notify together.
  EXPECT_EQ(changed.Count(), 2);
}

TEST(ParamTextControl, TypedTextSetsTheNumberAndShowsTheValueAgain)
{
  struct Case
  {
    const char* typed;
    float value;
    // Text that differs from what is shown costs two events even if the number stays at 5, as for
    // "loud", because the proper text has to come back.
    int events;
  };
  Case const cases[] = {
      {"7.25 volts", 7.25f, 2},                       // the unit typed is dropped
      {"1e9", 10.0f, 2},                              // clamped to the maximum
      {"-4", 0.0f, 2},                                // and to the minimum
      {"loud", 5.0f, 2},                              // no number: unchanged
      {"nan", 5.0f, 2},                               // not a number either
      {nullptr, 5.0f, 2},       {"5.00 dB", 5.0f, 1}, // the current text: one event
  };
  for (Case const& c : cases)
  {
    CTestParam param(ParamTypeContinuous, 0, 10, 5, "dB");
    CParamTextControl control(param);
    CCounted changed(control.GetValueChangedEvents());
    control.SetValue(c.typed);
    EXPECT_EQ(param.GetValue(), c.value) << (c.typed ? c.typed : "null");
    EXPECT_EQ(changed.Count(), c.events) << (c.typed ? c.typed : "null");
    // ToText hands back an array that the caller must free with delete[].
    char* expected = nullptr;
    control.GetConverter().ToText(param.GetValue(), expected);
    EXPECT_STREQ(control.GetValue(), expected);
    delete[] expected;
  }
}

TEST(ParamTextControl, GestureIsTheParameters)
{
  CTestParam param(ParamTypeContinuous, 0, 10, 5);
  CParamTextControl control(param);
  CParamTextViewer viewer(param);
  control.Capture();
  // The text viewer reports the parameter's gesture as its own, whereas CParamViewer above does so
  // only through GetParamCapture.
  EXPECT_TRUE(viewer.IsCaptured());
  control.Release();
  EXPECT_FALSE(viewer.IsCaptured());
}

} // namespace
