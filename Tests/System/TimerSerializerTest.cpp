/*
 * Tests of the serializer that serves many timers from one underlying timer. It rounds each period
 * to tens of milliseconds, registers itself at the greatest common divisor of the rounded periods,
 * and runs each entry every so many ticks. Adding or removing an entry can change that base and so
 * cause a new registration. The manual provider fires only when Tick is called, which lets tests
 * count ticks exactly, and a listener counts the enable notifications.
 */
#include "Zentu/System/TimerSerializer.h"

#include "FakeTimerAndInvoker.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zentu::System;
using Zentu::Core::ICommand;
using Zentu::Core::TCommand;
using ZentuTest::CFunctionCommand;
using ZentuTest::CManualTimerProvider;

namespace {

class CSerializerTest : public ::testing::Test
{
protected:
  CSerializerTest() : enableCounter([this] { ++enableNotifications; })
  {
    // Done in the constructor body, when every member is initialised, so a notification finds
    // enableNotifications already at 0.
    serializer.GetEnableEvents().AddListener(enableCounter);
  }

  ICommand* Named(char name)
  {
    return new CFunctionCommand([this, name] { log += name; });
  }

  CManualTimerProvider underlying;
  CTimerSerializer serializer{&underlying};
  CFunctionCommand enableCounter;
  int enableNotifications = 0;
  std::string log;
};

} // namespace

TEST(TimerSerializer, RoundsPeriodsUpToMultiplesOfTenAndAtLeastTen)
{
  struct
  {
    // Rounding goes up, never to the nearest: 11 is served as 20, and zero or a negative request
    // as 10.
    int requested, served;
  } const cases[] = {{-5, 10}, {0, 10}, {3, 10}, {10, 10}, {11, 20}, {25, 30}, {40, 40}, {99, 100}};
  for (auto const& c : cases)
    EXPECT_EQ(CTimerSerializer::RoundPeriod(c.requested), c.served) << c.requested;
}

TEST_F(CSerializerTest, TwentyFiveAndFortyRunOnTheirTicksOfATenMillisecondBaseInListOrder)
{
  ICommand* a = Named('a');
  ICommand* b = Named('b');
  // 25 is rounded to 30, and as the only entry it sets the base.
  serializer.AddTimer(25, a);
  ASSERT_EQ(underlying.timers.size(), 1u);
  EXPECT_EQ(underlying.timers[0].period, 30);
  serializer.AddTimer(40, b);
  // The rounded periods are 30 and 40, whose greatest common divisor is 10.
  EXPECT_EQ(serializer.GetBasePeriod(), 10);
  ASSERT_EQ(underlying.timers.size(), 1u); // still one underlying timer, now at 10 ms
  EXPECT_EQ(underlying.timers[0].period, 10);

  std::string perTick;
  // Twelve ticks are the first point where every 3rd and every 4th coincide. The log is emptied
  // for each tick and a dot closes it, so a tick that runs nothing shows as a lone dot.
  for (int tick = 1; tick <= 12; ++tick)
  {
    log.clear();
    underlying.Tick();
    perTick += log + ".";
  }
  // a every 3rd tick, b every 4th; on tick 12 both, in list order.
  EXPECT_EQ(perTick, "..a.b..a..b.a...ab.");

  // Registrations made by the two AddTimer calls may have been counted, so the count restarts
  // here.
  enableNotifications = 0;
  serializer.RemoveTimer(b, true);
  // RemoveTimer takes the pointer by reference and nulls it once the command is deleted.
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(serializer.GetBasePeriod(), 30);
  EXPECT_EQ(enableNotifications, 2); // re-registered: off, on
  ASSERT_EQ(underlying.timers.size(), 1u);
  EXPECT_EQ(underlying.timers[0].period, 30);

  serializer.RemoveTimer(a, true);
  // With no entries left the base is -1 and nothing stays registered.
  EXPECT_EQ(serializer.GetBasePeriod(), -1);
  EXPECT_TRUE(underlying.timers.empty());
}

TEST_F(CSerializerTest, ACommandAddedTwiceRunsTwiceAndOneRemovalRemovesOneEntry)
{
  CFunctionCommand tick;
  serializer.AddTimer(3, &tick); // treated as 10
  serializer.AddTimer(10, &tick);
  underlying.Tick();
  EXPECT_EQ(tick.runs.load(), 2);
  // RemoveTimer needs a pointer variable it can write to; passing false keeps it from deleting
  // this stack object.
  ICommand* pointer = &tick;
  serializer.RemoveTimer(pointer, false);
  underlying.Tick();
  EXPECT_EQ(tick.runs.load(), 3);
  EXPECT_EQ(underlying.timers.size(), 1u);
}

// The destroy flag is honoured even for a command that was never added, so the caller must not
// delete it afterwards.
TEST_F(CSerializerTest, RemoveWithDestroyDeletesAnUnknownCommand)
{
  std::atomic<int> destroyed{0};
  ICommand* command = new CFunctionCommand({}, &destroyed);
  serializer.RemoveTimer(command, true);
  EXPECT_EQ(command, nullptr);
  EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(CSerializerTest, DisablingUnregistersAndMovingToAnotherProviderReEnables)
{
  CFunctionCommand tick;
  serializer.AddTimer(20, &tick);
  enableNotifications = 0;
  serializer.Enable(false);
  serializer.Enable(false); // no change, no notification
  EXPECT_TRUE(underlying.timers.empty());
  EXPECT_EQ(enableNotifications, 1);
  serializer.AddTimer(50, &tick); // base changes while disabled: stays unregistered
  EXPECT_TRUE(underlying.timers.empty());

  // A local, destroyed before the fixture's serializer, which therefore has to be moved off it
  // before the test ends.
  CManualTimerProvider other;
  serializer.SetTimerProvider(&other);
  EXPECT_TRUE(serializer.IsEnabled());
  ASSERT_EQ(other.timers.size(), 1u);
  // The entries of 20 and 50 give a base of 10, worked out while disabled and used on the new
  // provider.
  EXPECT_EQ(other.timers[0].period, 10);
  EXPECT_TRUE(underlying.timers.empty());
  serializer.SetTimerProvider(&underlying); // leave it where the fixture expects it
}

TEST_F(CSerializerTest, ResetCountersRestartsEveryPeriod)
{
  CFunctionCommand tick, fast;
  serializer.AddTimer(30, &tick);
  // Keeps the base at 10; alone, the 30 entry would make the base 30 and run on every tick.
  serializer.AddTimer(10, &fast); // base 10
  underlying.Tick();
  underlying.Tick();
  serializer.ResetCounters();
  underlying.Tick();
  underlying.Tick();
  // Four ticks have passed in all, but only two since the reset, and the entry needs three.
  EXPECT_EQ(tick.runs.load(), 0);
  underlying.Tick();
  EXPECT_EQ(tick.runs.load(), 1);
}

TEST_F(CSerializerTest, CommandsMayRemoveEntriesDuringATick)
{
  // Declared before the command is built because its lambda captures this variable by reference
  // and reads it when run.
  ICommand* self = nullptr;
  CFunctionCommand later;
  ICommand* laterPointer = &later;
  self = new CFunctionCommand([&] {
    serializer.RemoveTimer(laterPointer, false);
    serializer.RemoveTimer(self, true); // itself: deleted while running, touches nothing after
  });
  CFunctionCommand added;
  bool addedOnce = false;
  CFunctionCommand adder([&] {
    if (!addedOnce)
      serializer.AddTimer(10, &added);
    addedOnce = true;
  });
  // List order matters: self runs first and so removes later before the same tick reaches it.
  serializer.AddTimer(10, self);
  serializer.AddTimer(10, &adder);
  serializer.AddTimer(10, &later);
  underlying.Tick();
  EXPECT_EQ(later.runs.load(), 0);
  EXPECT_EQ(added.runs.load(), 0); // added during the tick: waits for the next
  underlying.Tick();
  EXPECT_EQ(added.runs.load(), 1);
  // The adder ran on both ticks; addedOnce kept the second run from adding another entry.
  EXPECT_EQ(adder.runs.load(), 2);
}
