// What a host with ui:touch is told of the editor's gestures, batch by batch as its idle calls take
// them, at times the test sets: a let-go only once the host has had the last value for the hold.

#include "Lv2UiTouches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using WavelornLV2::CUiTouches;
using namespace std::chrono_literals;

class UiTouchesTest : public ::testing::Test
{
protected:
  // The editor's entries of one idle call, at t ms: "grab", "value", "let go" of port 4.
  void Batch(int t, std::initializer_list<const char*> entries)
  {
    const CUiTouches::Clock::time_point now = At(t);
    for (const std::string entry : entries)
    {
      if (entry == "grab")
        touches.Grab(4, now);
      else if (entry == "let go")
        touches.LetGo(4);
      else
      {
        touches.BeforeValue(4, now);
        told.push_back("value");
      }
    }
    touches.Settle(now);
  }
  static CUiTouches::Clock::time_point At(int t)
  {
    return CUiTouches::Clock::time_point() + 1h + std::chrono::milliseconds(t);
  }

  static constexpr int kHold = static_cast<int>(CUiTouches::kHold.count());
  std::vector<std::string> told;
  CUiTouches touches{[this](std::uint32_t port, bool grabbed) {
    told.push_back(std::string(grabbed ? "grab " : "let go ") + std::to_string(port));
  }};
};

// A value set and let go of in one idle call (typed and entered, a key step) is let go of for the
// host only once the hold after it is over; so is a drag's last value.
TEST_F(UiTouchesTest, ALetGoComesOnlyOnceTheHostHadTheLastValueForTheHold)
{
  Batch(0, {"grab", "value", "let go"});
  EXPECT_EQ(told, (std::vector<std::string>{"grab 4", "value"}));
  Batch(kHold - 1, {});
  EXPECT_TRUE(touches.IsHeld(4));
  Batch(kHold, {});
  EXPECT_EQ(told, (std::vector<std::string>{"grab 4", "value", "let go 4"}));
  EXPECT_FALSE(touches.IsHeld(4));

  // A drag: the hold counts from its last value, not from its grab.
  told.clear();
  Batch(1000, {"grab", "value"});
  Batch(1100, {"value"});
  Batch(1200, {"value", "let go"});
  Batch(1200 + kHold - 1, {});
  EXPECT_EQ(told.back(), "value");
  Batch(1200 + kHold, {});
  EXPECT_EQ(told, (std::vector<std::string>{"grab 4", "value", "value", "value", "let go 4"}));
}

// Taken hold of again before the let-go was told (a second key step, a second typed value): one
// gesture for the host, let go of after the hold of its last value.
TEST_F(UiTouchesTest, ATouchAgainWithinTheHoldGoesOnInTheSameGesture)
{
  Batch(0, {"grab", "value", "let go"});
  Batch(100, {"grab", "value", "let go"});
  Batch(kHold + 50, {});
  EXPECT_EQ(told, (std::vector<std::string>{"grab 4", "value", "value"}));
  Batch(100 + kHold, {});
  EXPECT_EQ(told, (std::vector<std::string>{"grab 4", "value", "value", "let go 4"}));
}

// A drag begun within a key step's hold, in a later idle call, goes on in the step's gesture for
// as long as it lasts, resting still or moving past the step's hold, and is let go of only after
// the hold of its own last value.
TEST_F(UiTouchesTest, ADragBegunWithinTheHoldOfAKeyStepIsNotLetGoOfMidDrag)
{
  Batch(0, {"grab", "value", "let go"});
  Batch(100, {"grab"});
  Batch(150, {"value"});
  Batch(150 + 2 * kHold, {});
  Batch(200 + 2 * kHold, {"value"});
  Batch(300 + 2 * kHold, {"value"});
  EXPECT_EQ(told, (std::vector<std::string>{"grab 4", "value", "value", "value", "value"})) << "let go mid-drag";
  Batch(400 + 2 * kHold, {"let go"});
  Batch(300 + 3 * kHold - 1, {});
  EXPECT_TRUE(touches.IsHeld(4));
  Batch(300 + 3 * kHold, {});
  EXPECT_EQ(told.back(), "let go 4");
}

// A gesture that set nothing and ended within one idle call is told nothing; one held across idle
// calls is told, its let-go after the hold from its grab.
TEST_F(UiTouchesTest, AnEmptyGestureIsToldOnlyWhenItWasHeld)
{
  Batch(0, {"grab", "let go"});
  EXPECT_TRUE(told.empty());
  Batch(kHold, {});
  EXPECT_TRUE(told.empty());

  Batch(1000, {"grab"});
  EXPECT_EQ(told, std::vector<std::string>{"grab 4"});
  Batch(1000 + 2 * kHold, {"let go"});
  EXPECT_EQ(told, (std::vector<std::string>{"grab 4", "let go 4"}));
}

// A value told after the let-go (a controller's) does not keep the control held; the editor
// closing lets go at once of what is held, a let-go waiting for its hold among it.
TEST_F(UiTouchesTest, LaterValuesDoNotProlongTheHoldAndClosingLetsGoAtOnce)
{
  Batch(0, {"grab", "value", "let go"});
  Batch(kHold - 10, {"value"});
  Batch(kHold, {});
  EXPECT_EQ(told.back(), "let go 4");

  told.clear();
  Batch(1000, {"grab", "value", "let go"});
  touches.LetGoOfAll();
  EXPECT_EQ(told, (std::vector<std::string>{"grab 4", "value", "let go 4"}));
  touches.LetGoOfAll();
  Batch(1000 + kHold, {});
  EXPECT_EQ(told.size(), 3u);
}

} // namespace
