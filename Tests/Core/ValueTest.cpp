/*
 * Checks a value holder that tells its listeners when the stored value is set. Numbers and texts
 * notify only when the new value differs from the old one, while polymorphic values are kept as
 * clones and notify on each set. A counting listener makes the number of notifications visible.
 */
#include "Zentu/Core/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Zentu::Core;

namespace {

class CCounter : public ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

// Clone lets the holder keep its own copy without knowing the concrete class.
class IShape
{
public:
  virtual ~IShape() = default;
  virtual IShape* Clone() const = 0;
  virtual int Sides() const = 0;
};

class CPolygon : public IShape
{
public:
  explicit CPolygon(int sides) : m_sides(sides) {}
  IShape* Clone() const override { return new CPolygon(m_sides); }
  int Sides() const override { return m_sides; }

private:
  int m_sides;
};

enum class EState
{
  Zero,
  One,
  Two
};

} // namespace

// Setting 0 on a new value changes nothing, and of the two 1.5 calls only the first counts. NaN
// compares unequal even to itself, so both NaN calls notify and the count goes from 1 to 3.
TEST(Value, NumbersNotifyOnlyOnChangeAndNaNAlways)
{
  TValue<float> value;
  CCounter changes;
  value.GetValueChangedEvents().AddListener(changes);
  value.SetValue(0.0f);
  EXPECT_EQ(changes.count, 0);
  value.SetValue(1.5f);
  value.SetValue(1.5f);
  EXPECT_EQ(changes.count, 1);
  float const nan = std::numeric_limits<float>::quiet_NaN();
  value.SetValue(nan);
  value.SetValue(nan);
  EXPECT_EQ(changes.count, 3);
  EXPECT_TRUE(std::isnan(value.GetValue()));

  TValue<float> copy(value); // takes the value, not the listeners
  copy.SetValue(2.0f);
  EXPECT_EQ(changes.count, 3);

  TValue<bool> flag(true);
  flag.SetValue(true);
  EXPECT_TRUE(flag.GetValue());
  // A default-constructed enum value starts at One, the enumerator with the number 1, and not at
  // Zero.
  TValue<EState> state;
  EXPECT_EQ(state.GetValue(), EState::One);
}

// Texts are compared by content, so a second buffer with "abc" is no change. The three
// notifications come from "", "abc" and the final null.
TEST(Value, TextsAreCopiedAndCompared)
{
  TValue<char const*> text;
  CCounter changes;
  text.GetValueChangedEvents().AddListener(changes);
  EXPECT_EQ(text.GetValue(), nullptr);
  text.SetValue(nullptr);
  EXPECT_EQ(changes.count, 0);
  text.SetValue(""); // null and empty differ
  EXPECT_EQ(changes.count, 1);
  char buffer[] = "abc";
  text.SetValue(buffer);
  char same[] = "abc";
  text.SetValue(same);
  EXPECT_EQ(changes.count, 2);
  buffer[0] = 'x';
  EXPECT_STREQ(text.GetValue(), "abc");
  text.SetValue(text.GetValue()); // own text: equal, nothing happens
  text.SetValue(nullptr);
  EXPECT_EQ(text.GetValue(), nullptr);
  EXPECT_EQ(changes.count, 3);
}

TEST(Value, PolymorphicValuesKeepAClonePassingTheirOwnIsSafe)
{
  TValue<IShape const&> shape;
  CCounter changes;
  shape.GetValueChangedEvents().AddListener(changes);
  EXPECT_FALSE(shape.HasValue());
  CPolygon triangle(3);
  shape.SetValue(triangle);
  EXPECT_NE(&shape.GetValue(), &triangle);
  shape.SetValue(triangle); // equal still notifies
  // The argument refers to the clone held inside, so the new clone must be made before the old one
  // is deleted.
  shape.SetValue(shape.GetValue());
  EXPECT_EQ(shape.GetValue().Sides(), 3);
  EXPECT_EQ(changes.count, 3);
}

// The listener reads the value back during the notification, so it has to be stored before the
// listeners are called.
TEST(Value, ListenerReadsTheNewValue)
{
  TValue<double> value(1.0);
  double seen = 0.0;
  struct CReader : ICommand
  {
    // A local class cannot use the variables of the enclosing function, so it gets their addresses
    // through these members before it is registered.
    TValue<double>* value;
    double* seen;
    void Execute() override { *seen = value->GetValue(); }
  } reader;
  reader.value = &value;
  reader.seen = &seen;
  value.GetValueChangedEvents().AddListener(reader);
  value.SetValue(4.0);
  EXPECT_EQ(seen, 4.0);
}
