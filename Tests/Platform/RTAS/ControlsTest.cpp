// Control values, the controls' texts, and what a process does with its controls.

#include "Platform/RTAS/ControlValue.h"
#include "Platform/RTAS/EffectProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(ControlValueTest, SpreadsTheRangeOverAllValues)
{
  struct Case
  {
    float value, min, max;
    std::int32_t expected;
  };
  // The range is spread over the whole of int32: halfway through 0..1 lies -2147483648 + 0.5 *
  // 4294967295 = -0.5, which rounds up to 0. Values outside are clamped to the nearer end. NaN and
  // an empty range have no position to compute and give the lowest value.
  const Case cases[] = {
      {0.0f, 0.0f, 1.0f, INT32_MIN},
      {1.0f, 0.0f, 1.0f, INT32_MAX},
      {0.5f, 0.0f, 1.0f, 0},          // floor(-0.5 + 0.5)
      {-3.0f, 0.0f, 1.0f, INT32_MIN}, // clamped
      {7.0f, 0.0f, 1.0f, INT32_MAX},
      {-10.0f, -10.0f, 10.0f, INT32_MIN},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, INT32_MIN},
      {1.0f, 1.0f, 1.0f, INT32_MIN}, // empty range
  };
  for (const Case& c : cases)
    EXPECT_EQ(FloatToControlValue(c.value, c.min, c.max), c.expected) << c.value << " in " << c.min << ".." << c.max;
}

TEST(ControlValueTest, RoundTrips)
{
  const float values[] = {0.0f, 0.2f, 0.6f, 1.0f, 2.5f, 3.0f};
  for (float v : values)
  {
    const std::int32_t c = FloatToControlValue(v, 0.0f, 3.0f);
    EXPECT_FLOAT_EQ(ControlValueToFloat(c, 0.0f, 3.0f), v);
    // Converting back and forth must settle: a control value that has been through float once
    // returns as exactly the same integer, so repeated conversions do not make a control drift.
    EXPECT_EQ(FloatToControlValue(ControlValueToFloat(c, 0.0f, 3.0f), 0.0f, 3.0f), c);
  }
  // With a range that does not begin at zero, the two ends of int32 must still land exactly on the
  // minimum and the maximum.
  EXPECT_FLOAT_EQ(ControlValueToFloat(INT32_MIN, -2.0f, 2.0f), -2.0f);
  EXPECT_FLOAT_EQ(ControlValueToFloat(INT32_MAX, -2.0f, 2.0f), 2.0f);
}

// Reads a control's name through a buffer filled with 'x', so that a terminator left out shows up
// as trailing x's in the result. The length must not exceed the 64 bytes of the buffer.
std::string Name(const CPluginControl& control, std::int32_t length)
{
  char buffer[64];
  std::memset(buffer, 'x', sizeof(buffer));
  control.GetNameOfLength(buffer, length);
  return buffer;
}

TEST(PluginControlTest, TextsAreCutToTheBuffer)
{
  // Eight bytes hold seven characters and the terminator, so "OUT:Waveform" is cut after
  // "OUT:Wav". A null text still leaves an empty string behind.
  char buffer[8];
  CPluginControl::CopyText("OUT:Waveform", buffer, 8);
  EXPECT_STREQ(buffer, "OUT:Wav");
  CPluginControl::CopyText("Short", buffer, 8);
  EXPECT_STREQ(buffer, "Short");
  CPluginControl::CopyText(nullptr, buffer, 8);
  EXPECT_STREQ(buffer, "");
  CPluginControl::CopyText("abc", nullptr, 8); // nothing happens
  // A marker for the size of 0: there is no room even for a terminator, so the byte must stay as
  // it is.
  buffer[0] = 'z';
  CPluginControl::CopyText("abc", buffer, 0);
  EXPECT_EQ(buffer[0], 'z');
}

TEST(PluginControlTest, OnOffControl)
{
  CPluginControl_OnOff bypass(MakeOSType('b', 'y', 'p', 'a'), "Bypass\nByp", false, 1);
  // The four characters are packed with the first in the highest byte: 'b' 0x62, 'y' 0x79, 'p'
  // 0x70, 'a' 0x61.
  EXPECT_EQ(bypass.GetCode(), 0x62797061u);
  EXPECT_EQ(bypass.GetDefaultValue(), CPluginControl_OnOff::kOff);
  EXPECT_EQ(bypass.GetValue(), CPluginControl_OnOff::kOff);
  EXPECT_EQ(bypass.GetNumSteps(), 2);
  EXPECT_FALSE(bypass.IsContinuous());
  EXPECT_EQ(Name(bypass, 32), "Bypass");
  // The name lists a long and a short form, parted by a line break, and the length includes the
  // terminator. "Bypass" needs 7 bytes and does not fit into 5, so "Byp" with its 4 is taken. With
  // 3 bytes even that is cut, to "By".
  EXPECT_EQ(Name(bypass, 5), "Byp");
  EXPECT_EQ(Name(bypass, 3), "By");

  char text[8];
  bypass.GetValueText(text, sizeof(text), CPluginControl_OnOff::kOn);
  EXPECT_STREQ(text, "On");
  // Values between the two states have a text too: 0 still reads as off, 1 already as on.
  bypass.GetValueText(text, sizeof(text), 0);
  EXPECT_STREQ(text, "Off");
  bypass.GetValueText(text, sizeof(text), 1);
  EXPECT_STREQ(text, "On");
  EXPECT_EQ(bypass.TextToValue("On"), CPluginControl_OnOff::kOn);
  EXPECT_EQ(bypass.TextToValue("Off"), CPluginControl_OnOff::kOff);
  // Both states survive the float conversion of a 0..1 control.
  EXPECT_EQ(ControlValueToFloat(CPluginControl_OnOff::kOn, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(ControlValueToFloat(CPluginControl_OnOff::kOff, 0.0f, 1.0f), 0.0f);

  // The fifth argument replaces the texts, the one for on first and the one for off after the line
  // break.
  CPluginControl_OnOff custom(1, "Mode", true, 0, "Yes\nNo");
  EXPECT_EQ(custom.GetValue(), CPluginControl_OnOff::kOn);
  custom.GetValueText(text, sizeof(text), CPluginControl_OnOff::kOff);
  EXPECT_STREQ(text, "No");
}

// Writes the notifications down as text in the order they arrive, so a test can compare their
// order, indexes and values in one go.
struct CRecordingHost : IControlHost
{
  std::vector<std::string> calls;
  void OnControlValueSet(std::int32_t index, std::int32_t value) override
  {
    calls.push_back("set " + std::to_string(index) + " " + std::to_string(value));
  }
  void OnControlTouched(std::int32_t index) override { calls.push_back("touch " + std::to_string(index)); }
  void OnControlReleased(std::int32_t index) override { calls.push_back("release " + std::to_string(index)); }
};

// A process whose CreateControls counts its calls and returns a result set by the test, so that
// both can be checked from the outside.
class CTestProcess : public CEffectProcessMIDI, public CEffectProcessRTAS
{
public:
  int createCalls = 0;
  std::int32_t createResult = 0;

  std::int32_t CreateControls() override
  {
    ++createCalls;
    AddControl(new CPluginControl_OnOff(MakeOSType('b', 'y', 'p', 'a'), "Bypass\nByp", false, 1));
    // Controls are numbered from 1 in the order they are added, so 1 is the bypass control added
    // just before.
    DefineMasterBypassControlIndex(1);
    AddControl(new CPluginControl());
    // A null control is passed over and takes no number: the tests still count two controls.
    AddControl(nullptr);
    return createResult;
  }
};

TEST(EffectProcessTest, ControlsAreNumberedAndReachTheHost)
{
  CTestProcess process;
  CRecordingHost host;
  process.SetControlHost(&host);
  EXPECT_EQ(process.Initialize(), 0);
  // A second Initialize succeeds without calling CreateControls again, which would otherwise add
  // the controls twice.
  EXPECT_EQ(process.Initialize(), 0);
  EXPECT_EQ(process.createCalls, 1);
  ASSERT_EQ(process.GetNumControls(), 2);
  EXPECT_EQ(process.GetControl(1)->GetControlIndex(), 1);
  EXPECT_EQ(process.GetControl(2)->GetControlIndex(), 2);
  EXPECT_EQ(process.GetControl(0), nullptr);
  EXPECT_EQ(process.GetControl(3), nullptr);
  EXPECT_EQ(process.GetMasterBypassControlIndex(), 1);

  process.TouchControl(2);
  EXPECT_TRUE(process.GetControl(2)->IsTouched());
  process.SetControlValue(2, 77);
  process.ReleaseControl(2);
  process.SetControlValue(9, 1); // no such control
  EXPECT_EQ(process.GetControl(2)->GetValue(), 77);
  EXPECT_FALSE(process.GetControl(2)->IsTouched());
  // The call for control 9 has left no trace here. The others are reported in the order they were
  // made.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"touch 2", "set 2 77", "release 2"}));

  // The host's own changes are stored without echo.
  process.OnControlValueChanged(2, -5);
  EXPECT_EQ(process.GetControl(2)->GetValue(), -5);
  // Still the three calls from before: reporting the host's own change back to it could go round
  // in circles.
  EXPECT_EQ(host.calls.size(), 3u);
}

TEST(EffectProcessTest, LibraryDefaultsOfTheHooks)
{
  CTestProcess process;
  process.createResult = -42;
  // Whatever CreateControls returns comes out of Initialize unchanged.
  EXPECT_EQ(process.Initialize(), -42);
  EXPECT_NE(process.GetProcessID(), CTestProcess().GetProcessID());

  process.OnSampleRateChanged(48000);
  EXPECT_EQ(process.GetSampleRate(), 48000);
  process.SetHostChannelCounts(1, 2);
  EXPECT_EQ(process.GetNumInputs(), 1);
  EXPECT_EQ(process.GetNumOutputs(), 2);

  const OSType own = MakeOSType('v', 'y', 'r', 'n');
  process.AddChunk(own, "State");
  // Adding the same chunk type a second time does no harm; the type stays registered.
  process.AddChunk(own, "Again");
  EXPECT_TRUE(process.IsChunkTypeRegistered(own));
  EXPECT_FALSE(process.IsChunkTypeRegistered(1));
  // A chunk of nothing but its header, the same size that the default GetChunkSize reports below.
  SFicPlugInChunk chunk{};
  chunk.fSize = kPlugInChunkHeaderSize;
  chunk.fChunkID = own;
  // Starts as false, so the true expected below has to come from CompareChunk. The latency and the
  // rectangle further down are preset to wrong values for the same reason.
  bool equal = false;
  EXPECT_EQ(process.CompareChunk(&chunk, &equal), 0);
  EXPECT_TRUE(equal);
  EXPECT_EQ(process.SetChunk(own, &chunk), 0);
  std::int32_t size = 0;
  EXPECT_EQ(process.GetChunkSize(own, &size), 0);
  EXPECT_EQ(size, kPlugInChunkHeaderSize);

  std::int32_t latency = -1;
  EXPECT_EQ(process.ReportLatency(&latency), 0);
  EXPECT_EQ(latency, 0);

  SRect16 rect;
  rect.bottom = 9;
  process.GetViewRect(&rect);
  EXPECT_EQ(rect.bottom, 0);
  // Without an override of CreateView there is no view to open, which is also why the rectangle
  // above is empty.
  EXPECT_EQ(process.OpenView(), nullptr);
  GrafPort port;
  process.SetViewPort(&port);
  EXPECT_EQ(process.GetViewPort(), &port);

  EXPECT_FALSE(process.IsBypassed());
  process.SetBypassed(true);
  EXPECT_TRUE(process.IsBypassed());
  EXPECT_FALSE(process.IsBufferLengthFixed());
  process.SetFixedBufferLength(true);
  EXPECT_TRUE(process.IsBufferLengthFixed());
}

class CViewProcess : public CEffectProcessRTAS
{
public:
  CCustomView* CreateView() override { return new CCustomView(); }
};

TEST(EffectProcessTest, KeepsTheViewItCreated)
{
  CViewProcess process;
  CCustomView* view = process.OpenView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(process.GetCurrentView(), view);
  // The arguments run top, left, bottom, right, so 200 is the bottom and 300 the right edge. The
  // process answers GetViewRect with the rectangle of the view it holds.
  view->SetViewRect(0, 0, 200, 300);
  SRect16 rect;
  process.GetViewRect(&rect);
  EXPECT_EQ(rect.bottom, 200);
  EXPECT_EQ(rect.right, 300);
  EXPECT_EQ(view->GetRectChangeCount(), 1);
}

} // namespace
