/*
 * Checks iterators that wrap standard containers behind the library's First, Next, IsDone and Get
 * protocol. An adapter chooses what a map iterator yields, the key or the mapped value, and object
 * iterators hand out interface pointers whether the container stores objects or pointers. An
 * iterator has no current element until First is called, so a loop has to begin with it.
 */
#include "Zentu/Containers/StdIterator.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/CoreUtilities/CharStringHash.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

using namespace Zentu::Containers;
using Zentu::Core::CCharString;

namespace {

using CStringMap = std::map<CCharString, CCharString>;

// Joins the elements with a semicolon after each one, so an empty element stays visible. It starts
// with First and can therefore be used on a fresh or a finished iterator.
template <class Iterator>
std::string Collect(Iterator& it)
{
  std::string all;
  for (it.First(); !it.IsDone(); it.Next())
    all += std::string(it.Get()) + ";";
  return all;
}

TEST(StdIterator, KeysAndValuesOfAStringMap)
{
  CStringMap map;
  // The keys are inserted out of order, and std::map sorts them, which gives "a;b;c;". The empty
  // value of "c" is the last lone semicolon in "1;2;;".
  map[CCharString("b")] = CCharString("2");
  map[CCharString("a")] = CCharString("1");
  map[CCharString("c")] = CCharString();

  TStdConstValueIterator<const char*, CStringMap, CFirstAdapt> keys(map);
  TStdConstValueIterator<const char*, CStringMap, CSecondAdapt> values(map);
  EXPECT_TRUE(keys.IsDone()); // no current element before First
  EXPECT_EQ("a;b;c;", Collect(keys));
  EXPECT_EQ("1;2;;", Collect(values));

  keys.First();
  EXPECT_FALSE(keys.IsDone());
  // Stop drops the current element, after which Get returns null and Next has no effect.
  keys.Stop();
  EXPECT_TRUE(keys.IsDone());
  EXPECT_EQ(nullptr, keys.Get());
  keys.Next(); // stays done
  EXPECT_TRUE(keys.IsDone());
}

TEST(StdIterator, EmptyHashMapIsDoneAfterFirst)
{
  std::unordered_map<const char*, CCharString, Zentu::CoreUtilities::CCharStringHash, Zentu::CoreUtilities::CCharEquals>
      empty;
  TStdConstValueIterator<const char*, decltype(empty), CSecondAdapt> values(empty);
  values.First();
  EXPECT_TRUE(values.IsDone());
}

class IValue
{
public:
  virtual int Get() const = 0;
  virtual void Set(int v) = 0;
  virtual ~IValue() = default;
};

class CValue : public IValue
{
public:
  explicit CValue(int v = 0) : m_value(v) {}
  int Get() const override { return m_value; }
  void Set(int v) override { m_value = v; }

private:
  int m_value;
};

TEST(StdIterator, ObjectIteratorsOverListsAndMaps)
{
  std::list<CValue> values{CValue(1), CValue(2)};
  TStdIterator<IValue, std::list<CValue>> writable(values);
  // Writes through the interface pointer into the list's own objects, turning 1 and 2 into 10 and
  // 20.
  for (writable.First(); !writable.IsDone(); writable.Next())
    writable.Get()->Set(writable.Get()->Get() * 10);
  EXPECT_EQ(20, values.back().Get());

  CValue a(5), b(6);
  // The map orders by key, so the object under key 1 comes first although it is written second.
  // The mapped values are already pointers, and Get returns them unchanged.
  std::map<int, IValue*> byId{{2, &b}, {1, &a}};
  TStdConstIterator<IValue, std::map<int, IValue*>, CSecondAdapt> objects(byId);
  objects.First();
  EXPECT_EQ(&a, objects.Get());
  objects.Next();
  EXPECT_EQ(6, objects.Get()->Get());
  objects.Next();
  EXPECT_TRUE(objects.IsDone());
  EXPECT_EQ(nullptr, objects.Get());

  // Used through the interface and deleted by the caller, as handed out by containers.
  std::unique_ptr<IConstIterator<IValue>> generic(new TStdConstIterator<IValue, std::list<CValue>>(values));
  generic->First();
  // The list's first value is 10 because the loop above multiplied it. Deleting through the
  // interface relies on its virtual destructor.
  EXPECT_EQ(10, generic->Get()->Get());
}

} // namespace
