// The hand-over of the editor's values and gestures from the UI thread to the host's idle call.

#include "Lv2UiChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using WavelornLV2::CUiChannel;

// Each entry as "value control=value" or "grab control" / "let go control".
std::vector<std::string> TakeAll(CUiChannel& channel)
{
  std::vector<std::string> taken;
  channel.Take([&](const CUiChannel::SEntry& entry) {
    const std::string control = std::to_string(entry.control);
    if (entry.kind == CUiChannel::SEntry::EKind::kGesture)
      taken.push_back((entry.value != 0 ? "grab " : "let go ") + control);
    else
      taken.push_back("value " + control + "=" + std::to_string(entry.value));
  });
  return taken;
}

// A drag's many values are told as its last, between its grab and its letting go; a gesture, or
// another control's value, between two values keeps both.
TEST(UiChannelTest, GesturesKeepTheirPlaceAmongTheValuesAndAControlsRunOfValuesIsToldAsItsLast)
{
  CUiChannel channel;
  EXPECT_TRUE(TakeAll(channel).empty());
  channel.PostGesture(5, true);
  channel.PostValue(5, 10);
  channel.PostValue(5, 11);
  channel.PostValue(5, 12);
  channel.PostGesture(5, false);
  channel.PostValue(5, 13);
  channel.PostValue(2, 1);
  channel.PostValue(5, 14);
  EXPECT_EQ(TakeAll(channel), (std::vector<std::string>{"grab 5", "value 5=12", "let go 5", "value 5=13",
                                                        "value 2=1", "value 5=14"}));
  EXPECT_TRUE(TakeAll(channel).empty());
  // A gesture told in part goes on at the next take.
  channel.PostGesture(3, true);
  channel.PostValue(3, 1);
  EXPECT_EQ(TakeAll(channel), (std::vector<std::string>{"grab 3", "value 3=1"}));
  channel.PostValue(3, 2);
  channel.PostGesture(3, false);
  EXPECT_EQ(TakeAll(channel), (std::vector<std::string>{"value 3=2", "let go 3"}));
}

// What the host does when told may post again: it is told at the next take, not lost.
TEST(UiChannelTest, APostMadeWhileTakingComesAtTheNextTake)
{
  CUiChannel channel;
  channel.PostValue(1, 1);
  channel.Take([&](const CUiChannel::SEntry&) { channel.PostValue(2, 2); });
  EXPECT_EQ(TakeAll(channel), std::vector<std::string>{"value 2=2"});
}

} // namespace
