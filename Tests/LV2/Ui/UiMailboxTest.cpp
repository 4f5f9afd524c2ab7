// The hand-over of the plug-in's control changes from the audio thread to the UI thread.

#include "Lv2UiMailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace {

using WavelornLV2::CUiMailbox;

// Gathers one Take into a list in the order the mailbox reports it, so the tests can check order
// as well as values.
std::vector<std::pair<std::int32_t, std::int32_t>> TakeAll(CUiMailbox& mailbox)
{
  std::vector<std::pair<std::int32_t, std::int32_t>> taken;
  mailbox.Take([&](std::int32_t control, std::int32_t value) { taken.emplace_back(control, value); });
  return taken;
}

TEST(UiMailboxTest, EachControlIsToldOnceWithItsLastValueAndOnlyControlsOfTheInstanceAre)
{
  CUiMailbox mailbox(7);
  EXPECT_TRUE(TakeAll(mailbox).empty());
  mailbox.Post(3, 10);
  mailbox.Post(1, 5);
  mailbox.Post(3, 12);
  // Controls run from 1 to 7 here, so the posts to 0, 8 and -2 must leave no trace.
  mailbox.Post(0, 1);
  mailbox.Post(8, 1);
  mailbox.Post(-2, 1);
  // Control 1 comes first though 3 was posted before it, and 12 has replaced 10.
  EXPECT_EQ(TakeAll(mailbox), (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 5}, {3, 12}}));
  EXPECT_TRUE(TakeAll(mailbox).empty());
  mailbox.Post(7, -4);
  EXPECT_EQ(TakeAll(mailbox), (std::vector<std::pair<std::int32_t, std::int32_t>>{{7, -4}}));
}

// Posted on one thread while taken on another, the last value of every control arrives.
TEST(UiMailboxTest, ThePostsOfAnotherThreadEndAtTheirLastValues)
{
  constexpr std::int32_t kControls = 5;
  constexpr std::int32_t kPosts = 20000;
  CUiMailbox mailbox(kControls);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    for (std::int32_t n = 1; n <= kPosts; ++n)
      mailbox.Post(n % kControls + 1, n);
    done.store(true);
  });
  std::map<std::int32_t, std::int32_t> last;
  auto take = [&](std::int32_t control, std::int32_t value) {
    // Values for one control only rise, so a take may skip some but never go back; a control's
    // first look-up gives 0, below every post.
    EXPECT_GE(value, last[control]) << "control " << control;
    last[control] = value;
  };
  while (!done.load())
    mailbox.Take(take);
  audio.join();
  // Takes what was posted after the loop's last take but before it saw done.
  mailbox.Take(take);
  // The last five posts, 19996 to 20000, fall on controls 2, 3, 4, 5 and 1.
  for (std::int32_t n = kPosts - kControls + 1; n <= kPosts; ++n)
    EXPECT_EQ(last[n % kControls + 1], n);
}

} // namespace
