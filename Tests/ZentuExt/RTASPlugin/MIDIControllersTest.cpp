// MIDI controllers: control changes into parameters, output parameters out as control changes.

#include "ProcessFixture.h"

#include "Platform/RTAS/ControlValue.h"

#include <gtest/gtest.h>

namespace {

using ZentuTest::ProcessFixture;

class MIDITest : public ProcessFixture
{
protected:
  // Goes first in a test that calls it: the setting helpers and SendOutputs all work on the
  // process that Create makes. The single output parameter is what gives the process a MIDI output
  // node.
  void SetUpInputs()
  {
    Create(2, 0, 2, 2, /*outputParams*/ 1);
    process->GetMIDIInputNode()->SetPorts(1, 0);
  }

  // The index is that of the input parameter the setting drives, so InputSetting(1) moves
  // Input(1).
  Zentu::Audio::Plugin::IMIDICCSetting& InputSetting(int index)
  {
    return *process->GetInternals().GetMIDIController().GetInputCCSettings().Get(index);
  }
  Zentu::Audio::Plugin::IMIDICCSetting& OutputSetting(int index)
  {
    return *process->GetInternals().GetMIDIController().GetOutputCCSettings().Get(index);
  }
  // Channels count from 1 here. On an input setting channel 0 matches any channel, while on an
  // output setting it sends nothing.
  static void Map(Zentu::Audio::Plugin::IMIDICCSetting& setting, int channel, int number, float min, float max)
  {
    setting.SetChannel(channel);
    setting.SetNumber(number);
    setting.SetMin(min);
    setting.SetMax(max);
    setting.Enable(true);
  }
  // Draining right after the send means a call returns just the packets of its own period.
  std::vector<std::array<unsigned char, 13>> SendOutputs()
  {
    process->SendOutputValues();
    return process->GetMIDIOutputNode()->Drain();
  }
};

TEST_F(MIDITest, AControlChangeDrivesEveryMatchingSetting)
{
  SetUpInputs();
  Map(InputSetting(1), 0, 7, 0.0f, 1.0f); // any channel
  Map(InputSetting(2), 5, 7, 0.0f, 3.0f); // channel 5
  Map(InputSetting(0), 6, 7, 0.0f, 1.0f); // another channel: untouched
  // After a first block, which takes the values as they stand, a change is ramped.
  RenderSilence(32);
  // The low four bits of the status byte count channels from 0, so 0xB4 is a control change on
  // channel 5 of the settings.
  process->GetMIDIInputNode()->DeliverEvent(0, 0xB4, 7, 127);
  RenderSilence(32);

  EXPECT_EQ(Input(1).GetValue(), 1.0f);
  EXPECT_EQ(Input(2).GetValue(), 3.0f);
  EXPECT_EQ(Input(0).GetValue(), 0.0f);
  // The change went to the host and reached the filter in the same block.
  EXPECT_EQ(process->GetControl(3)->GetValue(), INT32_MAX);
  // The parameter goes from 0.5 to 1.0 over the 32 samples of the block, a step of 0.015625 a
  // sample.
  EXPECT_FLOAT_EQ(probe->blocks.back().sets[1][0], 0.5f / 32);
  auto& last = process->GetInternals().GetMIDIController().GetLastMessage();
  EXPECT_EQ(last.GetChannel(), 5);
  EXPECT_EQ(last.GetController(), 7);
  EXPECT_EQ(last.GetValue(), 127);
}

TEST_F(MIDITest, OtherMessagesAreIgnored)
{
  SetUpInputs();
  Map(InputSetting(1), 0, 7, 0.0f, 1.0f);
  Map(InputSetting(2), 0, 8, 0.0f, 3.0f);
  InputSetting(2).Enable(false);
  process->GetMIDIInputNode()->DeliverEvent(0, 0x90, 7, 100); // note on
  process->GetMIDIInputNode()->DeliverEvent(0, 0xB0, 8, 100); // disabled mapping
  RenderSilence(16);
  EXPECT_EQ(Input(1).GetValue(), 0.5f);
  EXPECT_EQ(Input(2).GetValue(), 1.0f);
  // A control change is noted as the last message even when its mapping is disabled; the note on
  // before it is not what remains here.
  EXPECT_EQ(process->GetInternals().GetMIDIController().GetLastMessage().GetController(), 8);

  // Data bytes are read as 7-bit values.
  process->GetMIDIInputNode()->DeliverEvent(0, 0xB0, 7 | 0x80, 0 | 0x80);
  RenderSilence(16);
  // 0x87 is read as controller 7 and 0x80 as value 0, so the mapping moves the parameter from 0.5
  // to the bottom of its range.
  EXPECT_EQ(Input(1).GetValue(), 0.0f);
}

TEST_F(MIDITest, OutputParametersAreSentAsControlChanges)
{
  SetUpInputs();
  Map(OutputSetting(0), 3, 20, 0.0f, 1.0f);
  struct Case
  {
    float value;
    unsigned char sent;
  };
  // The position is scaled by 127 and rounded by adding a half: 0.5 gives 63.5 + 0.5 = 64. Values
  // outside the range stop at 0 or 127.
  const Case cases[] = {{0.0f, 0}, {1.0f, 127}, {0.5f, 64}, {2.0f, 127}, {-1.0f, 0}};
  for (const Case& c : cases)
  {
    probe->SetOutputValue(0, c.value);
    const auto packets = SendOutputs();
    ASSERT_EQ(packets.size(), 1u) << c.value;
    // The message itself lies in bytes 8 to 10: status 0xB2 for channel 3, then the controller and
    // the value.
    const std::array<unsigned char, 13> expected = {0, 0, 0, 0, 3, 0, 0, 0, 0xB2, 20, c.sent, 0, 0};
    EXPECT_EQ(packets[0], expected) << c.value;
  }
  // A value is sent at every period, changed or not.
  EXPECT_EQ(SendOutputs().size(), 1u);
}

TEST_F(MIDITest, AnEmptyRangeSendsTheClampedDifference)
{
  SetUpInputs();
  // With equal ends there is no width to divide by, so the distance from the minimum is taken as
  // the position.
  Map(OutputSetting(0), 1, 1, 0.25f, 0.25f);
  probe->SetOutputValue(0, 0.75f);
  EXPECT_EQ(SendOutputs().at(0)[10], 64); // 0.5 * 127 + 0.5
  probe->SetOutputValue(0, 0.0f);
  // 0.0 lies 0.25 below the minimum, and the negative difference is clamped to 0.
  EXPECT_EQ(SendOutputs().at(0)[10], 0);
}

TEST_F(MIDITest, NothingIsSentOutsideTheChannelsAndControllersAByteCarries)
{
  SetUpInputs();
  // Channels 1 to 16 fit the four channel bits of the status byte, and controllers 0 to 127 fit a
  // data byte.
  const int bad[][2] = {{0, 1}, {17, 1}, {-3, 1}, {1, 128}, {1, -1}};
  for (const auto& setting : bad)
  {
    Map(OutputSetting(0), setting[0], setting[1], 0.0f, 1.0f);
    EXPECT_TRUE(SendOutputs().empty()) << setting[0] << "/" << setting[1];
  }
  // The channel and number become valid here, so the disabled flag alone keeps the value from
  // being sent.
  OutputSetting(0).Enable(false);
  OutputSetting(0).SetChannel(1);
  OutputSetting(0).SetNumber(1);
  EXPECT_TRUE(SendOutputs().empty());
}

TEST_F(MIDITest, NodesFollowTheOutputsAndTheLibrary)
{
  Create(2, 0, 2, 2);
  ASSERT_NE(process->GetMIDIInputNode(), nullptr);
  EXPECT_EQ(process->GetMIDIInputNode()->GetName(), "Probe");
  EXPECT_EQ(process->GetMIDIOutputNode(), nullptr);

  Create(2, 0, 2, 2, 1);
  ASSERT_NE(process->GetMIDIOutputNode(), nullptr);
  EXPECT_EQ(process->GetMIDIOutputNode()->GetName(), "Probe Out");
  EXPECT_EQ(process->GetMIDIOutputNode()->GetCapacity(), 8192);

  // Built by hand because the failure has to be set between construction and Initialize.
  probe = new ZentuTest::CProbeFilter(2, 0, 1);
  process = std::make_unique<CProcess>(probe, nullptr, nullptr, 50.0);
  process->SetMIDIFailure(-1, 0, false);
  EXPECT_EQ(process->Initialize(), -1);
  EXPECT_EQ(process->GetMIDIInputNode(), nullptr);
  // The failed node leaves the controls in place.
  EXPECT_EQ(process->GetNumControls(), 4);
}

} // namespace
