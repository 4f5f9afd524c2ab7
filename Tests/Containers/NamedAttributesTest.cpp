/*
 * Checks a set of named string attributes: lookup, removal, iteration and copying. The set keeps
 * its own copies of names and values, and a missing name reads as a null pointer while an empty
 * value reads as "". Names and values are walked by two separate iterators that must advance in
 * step, which the Pairs helper verifies while it turns a set into a std::map that can be compared
 * regardless of order.
 */
#include "Zentu/Containers/NamedAttributes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace Zentu::Containers;

namespace {

// Walks both iterators together and checks that each value equals the one found by looking up its
// name, and that both end at the same element. The caller owns the iterators a set creates, hence
// the unique_ptr.
std::map<std::string, std::string> Pairs(const IConstNamedAttributes& set)
{
  std::map<std::string, std::string> pairs;
  const std::unique_ptr<IConstValueIterator<const char*>> names(set.CreateNameIterator());
  const std::unique_ptr<IConstValueIterator<const char*>> values(set.CreateValueIterator());
  names->First();
  values->First();
  for (; !names->IsDone(); names->Next(), values->Next())
  {
    EXPECT_FALSE(values->IsDone());
    EXPECT_STREQ(set.GetValue(names->Get()), values->Get());
    pairs[names->Get()] = values->Get();
  }
  EXPECT_TRUE(values->IsDone());
  return pairs;
}

TEST(NamedAttributes, SetGetRemove)
{
  CNamedAttributes set;
  set.SetValue("a", "1");
  set.SetValue("a", "2");
  EXPECT_EQ(1, set.GetCount());
  EXPECT_STREQ("2", set.GetValue("a"));
  // Names are case-sensitive.
  EXPECT_EQ(nullptr, set.GetValue("A"));

  // A null value is stored as an empty one, so the name exists afterwards and differs from a
  // missing name.
  set.SetValue("x", nullptr);
  ASSERT_NE(nullptr, set.GetValue("x"));
  EXPECT_STREQ("", set.GetValue("x"));
  set.SetValue("e", "");
  EXPECT_STREQ("", set.GetValue("e"));
  EXPECT_EQ(nullptr, set.GetValue("missing"));
  EXPECT_EQ(nullptr, set.GetValue(nullptr));

  // A null name is ignored when setting and removing, so the count below stays at 3 for "a", "x"
  // and "e".
  set.SetValue(nullptr, "ignored");
  set.Remove(nullptr);
  set.Remove("missing");
  EXPECT_EQ(3, set.GetCount());
  set.Remove("x");
  EXPECT_EQ(nullptr, set.GetValue("x"));
  EXPECT_EQ(2, set.GetCount());

  set.Clear();
  EXPECT_EQ(0, set.GetCount());
  set.Clear();
  EXPECT_EQ(0, set.GetCount());
}

TEST(NamedAttributes, KeepsPrivateCopiesOfNamesAndValues)
{
  CNamedAttributes set;
  {
    std::string name = "color", value = "red";
    set.SetValue(name.c_str(), value.c_str());
    // Overwriting the caller's strings before they go out of scope would show up below if the set
    // had kept their pointers.
    name = "XXXXX";
    value = "YYY";
  }
  EXPECT_STREQ("red", set.GetValue("color"));
  // A value taken from the set itself can be set again.
  set.SetValue("copy", set.GetValue("color"));
  // Here the new value points into the very buffer being replaced, so the set must not release or
  // overwrite it before reading it.
  set.SetValue("color", set.GetValue("color"));
  EXPECT_STREQ("red", set.GetValue("copy"));
  EXPECT_STREQ("red", set.GetValue("color"));
}

TEST(NamedAttributes, IteratorsPairNamesWithValues)
{
  CNamedAttributes set;
  const std::map<std::string, std::string> expected = {{"width", "10"}, {"height", "20"}, {"name", ""},
                                                       {"x", "1"},      {"y", "2"},       {"z", "3"}};
  for (const auto& pair : expected)
    set.SetValue(pair.first.c_str(), pair.second.c_str());
  EXPECT_EQ(expected, Pairs(set));

  const CNamedAttributes empty;
  const std::unique_ptr<IConstValueIterator<const char*>> names(empty.CreateNameIterator());
  names->First();
  EXPECT_TRUE(names->IsDone());
}

TEST(NamedAttributes, CopiesAreIndependent)
{
  CNamedAttributes source;
  source.SetValue("a", "1");
  source.SetValue("b", "2");

  CNamedAttributes copy(source);
  // The cast selects construction from the interface, which can read the source only through its
  // iterators, instead of the ordinary copy constructor.
  CNamedAttributes fromInterface(static_cast<const IConstNamedAttributes&>(source));
  CNamedAttributes assigned;
  // Assignment has to replace the old content and not merge with it, so "old" must be gone
  // afterwards.
  assigned.SetValue("old", "gone");
  assigned = source;

  // The source changes only after all three copies exist. Both a changed value and a removed name
  // must leave them untouched.
  source.SetValue("a", "changed");
  source.Remove("b");
  for (const CNamedAttributes* set : {&copy, &fromInterface, &assigned})
    EXPECT_EQ((std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}), Pairs(*set));
}

// A source that hands out only one iterator: nothing is copied, nothing leaks.
class CHalfSource : public IConstNamedAttributes
{
public:
  const char* GetValue(const char*) const override { return nullptr; }
  IConstValueIterator<const char*>* CreateNameIterator() const override { return m_set.CreateNameIterator(); }
  IConstValueIterator<const char*>* CreateValueIterator() const override { return nullptr; }

  CNamedAttributes m_set;
};

TEST(NamedAttributes, CopyFromSourceWithoutIteratorsCopiesNothing)
{
  CHalfSource half;
  // The source holds one attribute and its name iterator works, so a count of zero shows that the
  // copy gives up when the value iterator is null.
  half.m_set.SetValue("a", "1");
  const CNamedAttributes copy(half);
  EXPECT_EQ(0, copy.GetCount());
}

} // namespace
