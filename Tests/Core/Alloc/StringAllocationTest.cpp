// Counts heap allocations of string and vector operations (this program replaces operator new).

#include "Support/AllocationCounter/AllocationCounter.h"
#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/DynamicVector.h"
#include "Zentu/CoreUtilities/CharStringHash.h"

#include <gtest/gtest.h>

using Zentu::Core::CCharString;
using ZentuTest::CAllocationScope;

namespace {

// Covers the read-only operations, both on text and on a string that has no buffer yet.
TEST(StringAllocation, ReadingNeverAllocates)
{
  const CCharString unfilled;
  const CCharString text("hello world");
  // Counting starts here, so the allocation made for the text above is left out.
  const CAllocationScope scope;
  double number = 0.0;
  // The results are summed and checked at the end, so that every call has a use and cannot simply
  // be dropped.
  int sink = unfilled.GetLength() + text.GetLength();
  sink += text.FindChar(0, 'o') + text.ReverseFindChar(-1, 'o') + text.FindString(0, "wor");
  sink += text.CountOccurrences("l") + (text.Equals("x") ? 1 : 0) + (text.EqualsString(unfilled) ? 1 : 0);
  sink += CCharString::IsLess(unfilled, text) ? 1 : 0;
  sink += static_cast<int>(Zentu::CoreUtilities::CCharStringHash()(text));
  sink += text.ToDouble(number) ? 1 : 0;
  sink += *unfilled.GetString() + *text.GetCharAt(3);
  EXPECT_EQ(0u, scope.GetCount());
  EXPECT_NE(0, sink);
}

TEST(StringAllocation, ReplaceAllocatesOnce)
{
  CCharString text("a-b-c-d");
  const CAllocationScope scope;
  // The text grows from 7 to 10 characters over three matches. One allocation means the final size
  // is worked out before the new buffer is made.
  EXPECT_EQ(3, text.Replace("-", "::"));
  EXPECT_EQ(1u, scope.GetCount());
}

TEST(StringAllocation, ResizeInsideTheCapacityIsFree)
{
  Zentu::Core::TDynamicVector<float> samples(256);
  CCharString text;
  text.Reserve(50);
  const CAllocationScope scope;
  samples.Resize(10, false);
  samples.Resize(256, false);
  EXPECT_EQ(0u, scope.GetCount());
  text.Format("line %d: ", 42);
  EXPECT_EQ(0u, scope.GetCount());
  text.Append("appended", false);
  EXPECT_EQ(0u, scope.GetCount());
  text.Truncate(3, false);
  EXPECT_EQ(0u, scope.GetCount());
}

TEST(StringAllocation, AttributeLookupDoesNotAllocate)
{
  Zentu::Containers::CNamedAttributes attributes;
  attributes.SetValue("width", "10");
  const CAllocationScope scope;
  // A lookup takes the plain character pointer and must not build a temporary string as the key.
  EXPECT_STREQ("10", attributes.GetValue("width"));
  EXPECT_EQ(nullptr, attributes.GetValue("height"));
  attributes.SetValue("width", "20"); // fits the existing value's buffer
  EXPECT_EQ(0u, scope.GetCount());
}

} // namespace
