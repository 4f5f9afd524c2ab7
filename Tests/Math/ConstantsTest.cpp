/*
 * Exercises constant objects through their values, clones, saved form and ownership of parts. A
 * composition applies a function to the value of an inner constant, so the tests follow a number
 * through both parts and also look at who deletes them. CCountedFunction keeps a count of living
 * instances that is shared between tests, so a leak in one test can upset the expected counts in a
 * later one. The failure tests build damaged documents and check which part is replaced by its
 * default.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "ComposedFunctionTestSupport.h"
#include "Zentu/Math/ComposedFunctionClassIds.h"
#include "Zentu/Math/Constants.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Runtime/ObjectsFactory.h"

namespace Zentu::Math {
namespace {

namespace FL = FunctionsLibrary;
using namespace ComposedTest;
using Serialization::CXmlDataObject;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Constant, RoundTripsItsValueAndKeepsItWhenTheEntryIsMissing)
{
  const CConstant original(3.5f);
  std::unique_ptr<IConstant> read = RoundTrip<IConstant>(original);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->GetTypeId(), ClassIds::kConstant);
  EXPECT_EQ(read->GetValue(), 3.5f);

  // An element without entries makes the read return false, yet the value set beforehand must
  // survive. 1.25 differs from zero, so a reset to zero would be noticed.
  CXmlDataObject empty("root");
  CConstant constant(1.25f);
  EXPECT_FALSE(constant.DeSerialize(empty));
  EXPECT_EQ(constant.GetValue(), 1.25f);

  // The same rule for the function of two arguments. It is observed through Evaluate, where the
  // zeros passed in have no influence on the result.
  CConstantBinaryFunction binary(-2.0f);
  EXPECT_FALSE(binary.DeSerialize(empty));
  EXPECT_EQ(binary.Evaluate(0.0f, 0.0f), -2.0f);
}

TEST(Constant, ValueCanBeOverwrittenInPlaceAndClonesAreIndependent)
{
  CConstant constant(1.0f);
  // Cloned before SetValue on purpose: if the clone shared state with its source it would report 4
  // instead of 1.
  std::unique_ptr<IConstant> clone(constant.Clone());
  constant.SetValue(4.0f);
  EXPECT_EQ(constant.GetValue(), 4.0f);
  EXPECT_EQ(clone->GetValue(), 1.0f);
}

TEST(ConstantBinaryFunction, IsItsValueEverywhereIncludingNaNArguments)
{
  const CConstantBinaryFunction f(2.0f);
  // NaN spreads through arithmetic, so even a harmless looking formula such as value + 0 * x would
  // fail here. The loops cover 4 x values times 3 y values, 12 calls.
  for (float x : {-1.0f, 0.0f, 7.5f, kNaN})
    for (float y : {-3.0f, 0.0f, kNaN})
      EXPECT_EQ(f.Evaluate(x, y), 2.0f);

  std::unique_ptr<IBinaryFunction> read = RoundTrip<IBinaryFunction>(f);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->GetTypeId(), ClassIds::kConstantBinaryFunction);
  EXPECT_EQ(read->Evaluate(1.0f, 1.0f), 2.0f);
}

TEST(ConstantComposition, AppliesTheFunctionToTheConstantAtEachCall)
{
  // The composition takes ownership of this object. The raw pointer is kept just to change the
  // value later, so it must not be deleted here nor used after the composition is gone.
  auto* constant = new CConstant(3.0f);
  const CConstantComposition composition(FL::GetSquareFunction()->Clone(), constant);
  EXPECT_EQ(composition.GetValue(), 9.0f);
  constant->SetValue(-4.0f); // computed afresh, not cached
  EXPECT_EQ(composition.GetValue(), 16.0f);
}

TEST(ConstantComposition, CopyOwnsItsOwnClones)
{
  // The counted function adds its offset to the argument, so this composition is worth 3 + 1 = 4.
  auto composition = std::make_unique<CConstantComposition>(new CCountedFunction(1.0f), new CConstant(3.0f));
  EXPECT_EQ(CCountedFunction::Alive(), 1);
  const CConstantComposition copy(*composition);
  EXPECT_EQ(CCountedFunction::Alive(), 2);
  EXPECT_NE(copy.GetFunction().Get(), composition->GetFunction().Get());
  EXPECT_NE(copy.GetConstant().Get(), composition->GetConstant().Get());
  EXPECT_TRUE(copy.GetFunction().IsOwned());
  EXPECT_TRUE(copy.GetConstant().IsOwned());
  // Destroying the source must delete its own function and leave the one in the copy: the count
  // goes from 2 to 1. A copy that shared pointers would now read freed memory in GetValue.
  composition.reset();
  EXPECT_EQ(CCountedFunction::Alive(), 1);
  EXPECT_EQ(copy.GetValue(), 4.0f);

  std::unique_ptr<IConstant> clone(copy.Clone());
  EXPECT_EQ(clone->GetValue(), 4.0f);
}

TEST(ConstantComposition, RoundTripsThroughXml)
{
  // Nested so that a composition is itself saved as a member: Negate(1.5) = -1.5, then
  // Square(-1.5) = 2.25.
  const CConstantComposition original(FL::GetSquareFunction()->Clone(),
                                      new CConstantComposition(FL::GetNegateFunction()->Clone(), new CConstant(1.5f)));
  const std::string text = SaveMember(&original);
  std::unique_ptr<IConstant> read = LoadMember<IConstant>(text);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->GetTypeId(), ClassIds::kConstantComposition);
  EXPECT_EQ(read->GetValue(), 2.25f);
  // The value alone can't prove that the negation survived, because Square(1.5) is 2.25 as well.
  // Comparing the text saved again covers the inner structure too.
  EXPECT_EQ(SaveMember(read.get()), text);
}

// A member that is missing, unreadable or saved as null falls back member by member.
TEST(ConstantComposition, UnreadableMembersFallBackAndReportFalse)
{
  const CConstantComposition original(FL::GetSquareFunction()->Clone(), new CConstant(3.0f));
  CXmlDataObject xml("root");
  ASSERT_TRUE(original.Serialize(xml));

  {
    CXmlDataObject noFunction("root");
    ASSERT_TRUE(original.Serialize(noFunction));
    noFunction.RemoveEntry("function");
    // Both starting members differ from the saved ones: 7 would show through in the result if the
    // constant had not been read.
    auto read = std::make_unique<CConstantComposition>(new CCountedFunction(), new CConstant(7.0f));
    EXPECT_FALSE(read->DeSerialize(noFunction));
    EXPECT_EQ(CCountedFunction::Alive(), 0); // the owned member was deleted
    EXPECT_EQ(read->GetFunction().Get(), FL::GetIdentityFunction());
    EXPECT_FALSE(read->GetFunction().IsOwned());
    // The constant was still read although the function failed, giving Identity(3) = 3.
    EXPECT_EQ(read->GetValue(), 3.0f);
    read.reset(); // must not delete the shared identity
    EXPECT_EQ(FL::GetIdentityFunction()->Evaluate(2.0f), 2.0f);
  }
  {
    CXmlDataObject noConstant("root");
    ASSERT_TRUE(original.Serialize(noConstant));
    noConstant.RemoveEntry("constFunction");
    // The square function is read successfully and the constant falls back to an owned zero, so
    // the result is Square(0) = 0. Keeping the old constant would give 25.
    CConstantComposition read(FL::GetSquareFunction()->Clone(), new CConstant(5.0f));
    EXPECT_FALSE(read.DeSerialize(noConstant));
    EXPECT_TRUE(read.GetConstant().IsOwned());
    EXPECT_EQ(read.GetValue(), 0.0f);
  }
  {
    CXmlDataObject nullMembers("root");
    // The entries exist here but hold a saved null. That counts as a failed read, just like an
    // absent entry.
    ASSERT_TRUE(SerializeTypedPointer(nullMembers, "function", nullptr));
    ASSERT_TRUE(SerializeTypedPointer(nullMembers, "constFunction", nullptr));
    CConstantComposition read(FL::GetSquareFunction()->Clone(), new CConstant(5.0f));
    EXPECT_FALSE(read.DeSerialize(nullMembers));
    EXPECT_EQ(read.GetFunction().Get(), FL::GetIdentityFunction());
    EXPECT_EQ(read.GetValue(), 0.0f); // Identity(0)
  }
  {
    // A member of the wrong interface is unreadable as this one.
    CXmlDataObject wrongKind("root");
    // Sum takes two arguments and can't serve as the function member. The other member is a whole
    // composition, which is a valid constant worth 9, so it loads while the overall result is
    // still false.
    ASSERT_TRUE(SerializeTypedPointer(wrongKind, "function", FL::GetSumFunction()));
    ASSERT_TRUE(SerializeTypedPointer(wrongKind, "constFunction", &original));
    CConstantComposition read;
    EXPECT_FALSE(read.DeSerialize(wrongKind));
    EXPECT_EQ(read.GetValue(), 9.0f); // Identity(Square(3))
  }
}

TEST(ConstantComposition, MadeByTheRegistryOwnsAnIdentityCloneOverZero)
{
  // An object made by class id starts with its own identity clone, unlike the fallback after a
  // failed read, which points to the shared identity without owning it.
  std::unique_ptr<IConstant> created(Runtime::CreateObject<IConstant>(ClassIds::kConstantComposition));
  ASSERT_NE(created, nullptr);
  auto* composition = dynamic_cast<CConstantComposition*>(created.get());
  ASSERT_NE(composition, nullptr);
  EXPECT_EQ(composition->GetValue(), 0.0f);
  EXPECT_TRUE(composition->GetFunction().IsOwned());
  EXPECT_NE(composition->GetFunction().Get(), FL::GetIdentityFunction());
  // Same class id but a different address: together these two checks show a clone and not the
  // shared instance.
  EXPECT_STREQ(composition->GetFunction()->GetTypeId(), ClassIds::kIdentity);
  EXPECT_TRUE(composition->GetConstant().IsOwned());
}

TEST(ConstantComposition, NullConstructorArgumentsGetTheDefaults)
{
  // Null is replaced by a default for either argument, so GetValue has two objects to work with
  // and yields Identity(0) = 0.
  const CConstantComposition composition(nullptr, nullptr);
  EXPECT_EQ(composition.GetValue(), 0.0f);
  EXPECT_TRUE(composition.GetFunction().IsOwned());
}

// The member holder the compositions and proxies share.
TEST(OwnershipWithClone, CopyOfAnUnownedSharedObjectOwnsAClone)
{
  // The false flag marks the object as borrowed. Copying ignores that flag and clones, so the copy
  // doesn't depend on the lifetime of what the source points to.
  const Core::TOwnershipWithClone<const IFunction> shared(FL::GetIdentityFunction(), false);
  const Core::TOwnershipWithClone<const IFunction> copy(shared);
  EXPECT_TRUE(copy.IsOwned());
  EXPECT_NE(copy.Get(), FL::GetIdentityFunction());
  EXPECT_EQ(copy->Evaluate(5.0f), 5.0f);

  // With nothing held there is nothing to clone, and the copy has to stay null as well.
  const Core::TOwnershipWithClone<const IFunction> empty;
  const Core::TOwnershipWithClone<const IFunction> emptyCopy(empty);
  EXPECT_EQ(emptyCopy.Get(), nullptr);
}

} // namespace
} // namespace Zentu::Math
