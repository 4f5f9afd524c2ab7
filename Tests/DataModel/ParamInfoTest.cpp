/*
 * Checks how parameter and object infos store their fields, when they notify listeners, and who
 * owns the converter that turns a value into text. A counter listening on the info's event
 * provider shows how many notifications a call raised. A converter that counts its live instances
 * shows when an info clones, keeps or deletes one. The two are combined where an operation both
 * changes the info and replaces its converter, as copying from another info does.
 */
#include "InfoTestSupport.h"

#include "Zentu/DataModel/ObjectInfo.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ParamValueToText.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

using namespace Zentu::DataModel;
using namespace Zentu::DataModel::Objects;
using InfoTest::CNotificationCounter;
using InfoTest::OrNull;
using InfoTest::Text;

namespace {

// Counts live instances, to see which converter an info deletes.
class CTrackedValueToText : public CParamValueToText
{
public:
  // One decimal sets this converter's output apart from the default ones: 1 reads "1.0" here,
  // against "1" or "1.00".
  explicit CTrackedValueToText(int& alive) : CParamValueToText("%.1f", "{value}"), m_alive(alive) { ++m_alive; }
  // The interface appears in the initialiser list because it is a virtual base, which the most
  // derived class constructs itself. The count must go up here too, since the destructor lowers it
  // for copies as well.
  CTrackedValueToText(const CTrackedValueToText& other)
    : IParamValueToText(), CParamValueToText(other), m_alive(other.m_alive)
  {
    ++m_alive;
  }
  ~CTrackedValueToText() override { --m_alive; }
  // Returns a new object that the caller must delete. Overridden so that the copies made by an
  // info carry the same counter.
  IParamValueToText* Clone() const override { return new CTrackedValueToText(*this); }

private:
  // Shared by an instance and its clones, so the counter must outlive them all; the tests declare
  // it first for that reason.
  int& m_alive;
};

// Covers values on either side of the range 0 to 3 too: -1 formats as a whole number, while 4 gets
// two decimals like type 2.
TEST(ParamInfo, DefaultConverterFollowsTheType)
{
  const struct
  {
    int type;
    const char* expected;
  } cases[] = {{0, "1"}, {1, "1"}, {2, "1.00"}, {3, "1"}, {-1, "1"}, {4, "1.00"}};
  for (const auto& c : cases)
  {
    CParamInfo info("p", c.type, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(c.expected, Text(info.GetValueToText(), 1.0f)) << "type " << c.type;
  }
  CParamInfo info("p", 0, 0.0f, 1.0f, 0.0f);
  // Changing the type later leaves the converter from construction in place, so 1 still reads "1"
  // and not "1.00".
  info.SetType(2);
  EXPECT_EQ("1", Text(info.GetValueToText(), 1.0f)) << "the converter is chosen once";
}

TEST(ParamInfo, ConstructorStoresFieldsUnchanged)
{
  // The minimum lies above the maximum and the default outside both. All three come back as given,
  // so the info neither sorts nor clamps, and users of the range cannot count on its order.
  CParamInfo info("Delay", 2, 300.0f, 0.0f, 500.0f, "ms", "Time shift");
  EXPECT_EQ("Delay", OrNull(info.GetName()));
  EXPECT_EQ(2, info.GetType());
  EXPECT_EQ(300.0f, info.GetMin());
  EXPECT_EQ(0.0f, info.GetMax());
  EXPECT_EQ(500.0f, info.GetDefault());
  EXPECT_EQ("ms", OrNull(info.GetUnit()));
  EXPECT_EQ("Time shift", OrNull(info.GetComment()));

  // Without arguments the texts are empty strings, not null, and the type is 2, hence the two
  // decimals.
  CParamInfo empty;
  EXPECT_EQ("", OrNull(empty.GetName()));
  EXPECT_EQ(2, empty.GetType());
  EXPECT_EQ("", OrNull(empty.GetUnit()));
  EXPECT_EQ("0.00", Text(empty.GetValueToText(), 0.0f));
}

// Null and empty are different states for a parameter info, so callers must be ready for a null
// text. An object info turns null into an empty string.
TEST(ParamInfo, NullTextsStayNullWhileObjectInfoGivesEmpty)
{
  CParamInfo info(nullptr, 2, 0.0f, 1.0f, 0.0f, nullptr, nullptr);
  EXPECT_EQ(nullptr, info.GetName());
  EXPECT_EQ(nullptr, info.GetUnit());
  EXPECT_EQ(nullptr, info.GetComment());
  info.SetName("x");
  // Null replaces the earlier name; it is not taken to mean "leave unchanged".
  info.SetName(nullptr);
  EXPECT_EQ(nullptr, info.GetName());

  CObjectInfo object(nullptr);
  EXPECT_STREQ("", object.GetName());
  EXPECT_STREQ("", object.GetComment());
}

// Number and type setters compare with the stored value first: four equal writes raise nothing and
// four different ones raise 4. Text setters notify even for equal text, which adds the 3 in
// between.
TEST(ParamInfo, NumberSettersNotifyOnlyOnChangeTextSettersAlways)
{
  CParamInfo info("p", 2, 0.0f, 1.0f, 0.5f, "ms");
  CNotificationCounter counter(info.GetEventProvider());
  info.SetMin(0.0f);
  info.SetMax(1.0f);
  info.SetDefault(0.5f);
  info.SetType(2);
  EXPECT_EQ(0, counter.count);
  info.SetName("p");
  info.SetUnit("ms");
  info.SetComment(nullptr);
  EXPECT_EQ(3, counter.count);
  info.SetMin(-1.0f);
  info.SetMax(2.0f);
  info.SetDefault(0.0f);
  info.SetType(1);
  EXPECT_EQ(7, counter.count);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  info.SetDefault(nan);
  info.SetDefault(nan);
  EXPECT_EQ(9, counter.count) << "a NaN never compares equal";
}

TEST(ParamInfo, ListenersSeeTheNewStateAndTextsCanBeStoredBack)
{
  CParamInfo info("old", 2, 0.0f, 1.0f, 0.0f);
  std::string seen;
  struct CReader : Zentu::Core::ICommand
  {
    CParamInfo* info;
    std::string* seen;
    // Reads the name during the notification, so it records whether the setter stored the text
    // before announcing it.
    void Execute() override { *seen = info->GetName(); }
  } reader;
  reader.info = &info;
  reader.seen = &seen;
  info.GetEventProvider().AddListener(reader);
  info.SetName("new");
  EXPECT_EQ("new", seen);
  // The argument points into the info's own text, so the setter must not discard the old text
  // before it has copied the new one.
  info.SetName(info.GetName());
  EXPECT_EQ("new", seen);
  info.GetEventProvider().RemoveListener(&reader);
}

// The Store functions write the same fields as the Set functions but silently, so listeners do not
// learn of the change.
TEST(ParamInfo, StoreSettersDoNotNotify)
{
  CParamInfo info("p", 2, 0.0f, 1.0f, 0.0f);
  CNotificationCounter counter(info.GetEventProvider());
  info.StoreName("Value (L)");
  info.StoreUnit("s");
  info.StoreComment(nullptr);
  EXPECT_EQ(0, counter.count);
  EXPECT_EQ("Value (L)", OrNull(info.GetName()));
  EXPECT_EQ("s", OrNull(info.GetUnit()));
  EXPECT_EQ(nullptr, info.GetComment());
}

// All fields change under one notification, so a listener sees the finished copy and not a mixture
// of old and new.
TEST(ParamInfo, CopyFromNotifiesOnceAndClonesTheConverter)
{
  int alive = 0;
  auto source =
      std::make_unique<CParamInfo>("Delay", 2, 0.0f, 300.0f, 10.0f, "ms", "shift", new CTrackedValueToText(alive));
  CParamInfo copy("x", 0, 5.0f, 6.0f, 5.0f);
  CNotificationCounter counter(copy.GetEventProvider());
  copy.CopyFrom(*source);
  EXPECT_EQ(1, counter.count);
  // One converter in the source and one clone in the copy. After the source is deleted the copy's
  // own is left, and it still formats 150 as "150.0".
  EXPECT_EQ(2, alive);
  EXPECT_NE(&source->GetValueToText(), &copy.GetValueToText());
  source.reset();
  EXPECT_EQ(1, alive);
  EXPECT_EQ("Delay", OrNull(copy.GetName()));
  EXPECT_EQ("shift", OrNull(copy.GetComment()));
  EXPECT_EQ("ms", OrNull(copy.GetUnit()));
  EXPECT_EQ(2, copy.GetType());
  EXPECT_EQ(0.0f, copy.GetMin());
  EXPECT_EQ(300.0f, copy.GetMax());
  EXPECT_EQ(10.0f, copy.GetDefault());
  EXPECT_EQ("150.0", Text(copy.GetValueToText(), 150.0f));

  // Copying an info onto itself must keep its texts, and it notifies like any other copy.
  copy.CopyFrom(copy);
  EXPECT_EQ(2, counter.count);
  EXPECT_EQ("Delay", OrNull(copy.GetName()));
}

TEST(ParamInfo, CopiesAndAssignmentCloneTheConverter)
{
  int alive = 0;
  CParamInfo source("Delay", 2, 0.0f, 300.0f, 0.0f, "ms", nullptr, new CTrackedValueToText(alive));
  {
    CParamInfo copied(source);
    // The cast selects the constructor that takes the read-only interface; without it the plain
    // copy constructor would be used again.
    CParamInfo fromInterface(static_cast<const IConstParamInfo&>(source));
    CParamInfo assigned;
    assigned = source;
    // The source's converter plus one clone for each of the three infos in this block. The clones
    // go with their infos, which leaves 1 after the block.
    EXPECT_EQ(4, alive);
    EXPECT_EQ(nullptr, copied.GetComment());
    EXPECT_EQ("ms", OrNull(fromInterface.GetUnit()));
    EXPECT_EQ("Delay", OrNull(assigned.GetName()));
  }
  EXPECT_EQ(1, alive);
}

TEST(ParamInfo, SetValueToTextDeletesOnlyOwnedConverters)
{
  int alive = 0;
  // Declared outside the block so that it outlives the info that borrows it.
  auto borrowed = std::make_unique<CTrackedValueToText>(alive);
  {
    CParamInfo info("p", 2, 0.0f, 1.0f, 0.0f);
    CNotificationCounter counter(info.GetEventProvider());
    info.SetValueToText(borrowed.get(), false);
    EXPECT_EQ("1.0", Text(info.GetValueToText(), 1.0f));
    // Replaces the borrowed converter without deleting it, so both are alive. The next call does
    // delete this one, because it was handed over with ownership.
    info.SetValueToText(new CTrackedValueToText(alive), true);
    EXPECT_EQ(2, alive);
    info.SetValueToText(new CEnumToText("Off;On"), true);
    EXPECT_EQ(1, alive) << "the owned converter was replaced";
    EXPECT_EQ("On", Text(info.GetValueToText(), 1.0f));
    // Null brings back the default converter for the info's type, here 2, so a caller can always
    // use the returned reference.
    info.SetValueToText(nullptr, true);
    EXPECT_EQ("1.00", Text(info.GetValueToText(), 1.0f)) << "never left without a converter";
    EXPECT_EQ(4, counter.count);
  }
  EXPECT_EQ(1, alive) << "a converter not owned outlives the info";
}

// Unlike the number fields of a parameter info, texts are not compared: setting "Input" again
// still notifies. Copying name and comment together counts as one change.
TEST(ObjectInfo, SettersAlwaysNotifyAndCopyFromNotifiesOnce)
{
  CObjectInfo info("Input");
  CNotificationCounter counter(info.GetEventProvider());
  info.SetName("Input");
  info.SetComment("Left");
  EXPECT_EQ(2, counter.count);
  CObjectInfo other("Output");
  other.SetComment("Right");
  info.CopyFrom(other);
  EXPECT_EQ(3, counter.count);
  EXPECT_STREQ("Output", info.GetName());
  EXPECT_STREQ("Right", info.GetComment());
  CObjectInfo copy(info);
  EXPECT_STREQ("Right", copy.GetComment());
}

} // namespace
