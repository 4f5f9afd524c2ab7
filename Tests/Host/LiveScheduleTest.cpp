// The live window's own block, and the event files played lap after lap.

#include "EventScripts.h"
#include "Live/LiveWindow.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;

struct SBlockCase
{
  int rate;
  int block;
};

class LiveBlockTest : public ::testing::TestWithParam<SBlockCase>
{
};

// A display period ends with the block that reaches it: the chosen block ends one as close as it
// can to every 20 ms (a whole number of blocks where one fits), larger blocks winning ties.
TEST_P(LiveBlockTest, EndsADisplayPeriodAsCloseToEvery20MsAsItCan)
{
  EXPECT_EQ(ChooseLiveBlock(GetParam().rate), GetParam().block);
}

INSTANTIATE_TEST_SUITE_P(Rates, LiveBlockTest,
                         ::testing::Values(SBlockCase{44100, 147},  // 6 blocks: 882 samples, 50 a second
                                           SBlockCase{48000, 240},  // 4 blocks: 960
                                           SBlockCase{22050, 147},  // 3 blocks: 441
                                           SBlockCase{8000, 160},   // 1 block
                                           SBlockCase{384000, 256}, // 30 blocks: 7680
                                           SBlockCase{44150, 221}), // 883 is prime: 4 blocks reach 884
                         [](const ::testing::TestParamInfo<SBlockCase>& info) {
                           return std::to_string(info.param.rate);
                         });

// What reaches the instance, as text: "set C=V" and "cc OFFSET:CHANNEL/CONTROLLER=VALUE".
class CRecordingTarget
{
public:
  void SetControl(std::int32_t control, std::int32_t value)
  {
    m_log.push_back("set " + std::to_string(control) + "=" + std::to_string(value));
  }
  bool QueueMIDI(std::int32_t offset, unsigned char status, unsigned char data1, unsigned char data2)
  {
    if (m_queued == m_room)
      return false;
    ++m_queued;
    m_log.push_back("cc " + std::to_string(offset) + ":" + std::to_string((status & 0x0F) + 1) + "/" +
                    std::to_string(data1) + "=" + std::to_string(data2));
    return true;
  }
  // A block of the instance took the queued messages.
  void Block(const std::string& name)
  {
    m_queued = 0;
    m_log.push_back(name);
  }
  void SetRoom(int room) { m_room = room; }
  std::vector<std::string> Take() { return std::move(m_log); }

private:
  std::vector<std::string> m_log;
  int m_queued = 0;
  int m_room = 1000;
};

// Plays one lap of 300 frames (rate 1000) in blocks of 100.
std::vector<std::string> PlayLap(CEventPlayer& player, CRecordingTarget& target)
{
  for (int start = 0; start < 300; start += 100)
  {
    player.BeforeBlock(target, start, 100);
    target.Block("block " + std::to_string(start));
  }
  return target.Take();
}

TEST(EventPlayerTest, EveryLapSendsTheSameEventsAtTheSameOffsetsAndTheLateOnesNever)
{
  CEventPlayer player({{0, 4, 10}, {150, 4, 20}, {300, 4, 30}},
                      {{0.05, 5, 20, 64}, {0.150, 5, 20, 1}, {0.299, 16, 127, 0}, {0.5, 1, 1, 1}}, 1000);
  CRecordingTarget target;
  const std::vector<std::string> expected = {"set 4=10",     "cc 50:5/20=64", "block 0",        "set 4=20",
                                             "cc 50:5/20=1", "block 100",     "cc 99:16/127=0", "block 200"};
  EXPECT_EQ(PlayLap(player, target), expected);
  SLeftovers left = player.GetLeftovers(300);
  EXPECT_EQ(left.lateChanges, 1u);
  EXPECT_EQ(left.lateMIDI, 1u);
  EXPECT_EQ(left.unsentMIDI, 0u);
  std::ostringstream warnings;
  ReportLeftovers(left, warnings);
  EXPECT_EQ(warnings.str(), "wavelorn-host: warning: 1 MIDI event and 1 parameter change timed at or after the end "
                            "of the audio (0.30 s) not applied\n");

  player.Rewind();
  EXPECT_EQ(PlayLap(player, target), expected);

  // A queue that takes one message a block: the next one goes at the start of the next block,
  // and one still waiting when the lap ends is named as not sent.
  player.Rewind();
  target.SetRoom(1);
  player.BeforeBlock(target, 0, 200);
  target.Block("block 0");
  player.BeforeBlock(target, 200, 100);
  target.Block("block 200");
  EXPECT_EQ(target.Take(),
            (std::vector<std::string>{"set 4=10", "set 4=20", "cc 50:5/20=64", "block 0", "cc 0:5/20=1", "block 200"}));
  left = player.GetLeftovers(300);
  EXPECT_EQ(left.unsentMIDI, 1u);
  EXPECT_EQ(left.firstUnsentSeconds, 0.299);
}

} // namespace
