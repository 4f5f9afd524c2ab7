/*
 * Tests two ways of chaining functions: a list of one-variable functions applied slot by slot, and
 * a one-variable function applied to the result of a two-variable one. The list has one ownership
 * flag for its slots, while the second kind also reports ownership per member. Live counts of
 * counted functions show who deletes what, and XML round trips compare both values and saved text.
 * The counters are static, so a test must leave no counted object alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ComposedFunctionTestSupport.h"
#include "Zentu/Math/ComposedFunctionClassIds.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionsComposition.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Runtime/ObjectsFactory.h"

namespace Zentu::Math {
namespace {

namespace FL = FunctionsLibrary;
using namespace ComposedTest;
using Serialization::CXmlDataObject;

// Slots given as shared library functions (null: an empty slot), not owned.
CFunctionsComposition MakeComposition(const std::vector<const IFunction*>& slots)
{
  // The slot count is fixed here, so the indexes run from 0 to the size minus 1. The false flag
  // matters because the library functions are shared and must not be deleted.
  CFunctionsComposition composition(static_cast<int>(slots.size()), false);
  for (int i = 0; i < static_cast<int>(slots.size()); ++i)
    composition.SetFunction(i, slots[i]);
  return composition;
}

TEST(FunctionsComposition, AppliesTheSlotsInOrderSkippingEmptyOnes)
{
  const IFunction* square = FL::GetSquareFunction();
  const IFunction* negate = FL::GetNegateFunction();
  struct Case
  {
    const char* name;
    std::vector<const IFunction*> slots;
    float x;
    float expected;
  };
  // The first two cases differ only in order: -(3 * 3) = -9 against (-3) * (-3) = 9. An empty slot
  // passes the value on unchanged, so a list with no function returns x.
  const Case cases[] = {
      {"square then negate", {square, negate}, 3.0f, -9.0f},
      {"negate then square", {negate, square}, 3.0f, 9.0f},
      {"null slot between", {square, nullptr, negate}, 3.0f, -9.0f},
      {"only null slots", {nullptr, nullptr}, 3.0f, 3.0f},
      {"no slot is the identity", {}, -2.5f, -2.5f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeComposition(c.slots).Evaluate(c.x), c.expected) << c.name;
}

TEST(FunctionsComposition, OwningCompositionDeletesItsMembersAndCopiesOwnClones)
{
  {
    CFunctionsComposition owning(2, true);
    owning.SetFunction(0, new CCountedFunction(1.0f));
    owning.SetFunction(1, new CCountedFunction(10.0f));
    EXPECT_EQ(owning.Evaluate(0.0f), 11.0f);

    // Borrows a function that the owning composition will delete. This is sound because locals are
    // destroyed in reverse order, so the borrower goes first.
    CFunctionsComposition shared(1, false);
    shared.SetFunction(0, owning.GetFunction(0));
    std::unique_ptr<CFunctionsComposition> copy(shared.Clone());
    EXPECT_TRUE(copy->IsOwning());
    EXPECT_NE(copy->GetFunction(0), owning.GetFunction(0));
    // Two functions belong to the owning composition and one to the clone; the borrower added
    // none.
    EXPECT_EQ(CCountedFunction::Alive(), 3);
  }
  EXPECT_EQ(CCountedFunction::Alive(), 0);
}

TEST(FunctionsComposition, RoundTripsThroughXmlAndIsCreatedEmptyByClassId)
{
  // The slots are filled out of order but run by index: 4 becomes 16, the nested composition makes
  // it -16, and the constant turns it into 0.5.
  CFunctionsComposition original(3, true);
  original.SetFunction(0, FL::GetSquareFunction()->Clone());
  original.SetFunction(2, new CConstantFunction(0.5f));
  auto* inner = new CFunctionsComposition(1, true);
  inner->SetFunction(0, FL::GetNegateFunction()->Clone());
  original.SetFunction(1, inner);

  const std::string text = SaveMember(&original);
  std::unique_ptr<IFunction> read = LoadMember<IFunction>(text);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->GetTypeId(), ClassIds::kFunctionsComposition);
  EXPECT_EQ(read->Evaluate(4.0f), 0.5f);
  auto* composition = dynamic_cast<CFunctionsComposition*>(read.get());
  ASSERT_NE(composition, nullptr);
  EXPECT_EQ(composition->GetCount(), 3);
  EXPECT_TRUE(composition->IsOwning());
  // The constant in the last slot hides the earlier results, so it is the matching text that shows
  // the square and the nested composition survived.
  EXPECT_EQ(SaveMember(composition), text);

  std::unique_ptr<IFunction> created(Runtime::CreateObject<IFunction>(ClassIds::kFunctionsComposition));
  ASSERT_NE(created, nullptr);
  auto* empty = dynamic_cast<CFunctionsComposition*>(created.get());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetCount(), 0);
  EXPECT_FALSE(empty->IsOwning());
  EXPECT_EQ(empty->Evaluate(7.0f), 7.0f);
}

TEST(BinaryFunctionComposition, AppliesTheFunctionToTheBinaryValue)
{
  // The outer function is passed first but applied last: |2 - 5| = 3.
  const CBinaryFunctionComposition distance(false, FL::GetAbsFunction(), FL::GetDifferenceFunction());
  EXPECT_EQ(distance.Evaluate(2.0f, 5.0f), 3.0f);

  const CBinaryFunctionComposition created;
  EXPECT_EQ(created.Evaluate(2.0f, 4.0f), 3.0f); // Identity(Average)
  EXPECT_FALSE(created.GetFunction().IsOwned());
  EXPECT_EQ(created.GetBinaryFunction().Get(), FL::GetAverageFunction());
}

TEST(BinaryFunctionComposition, OwnedMembersAreDeletedAndCopiesOwnClones)
{
  {
    auto owning =
        std::make_unique<CBinaryFunctionComposition>(true, new CCountedFunction(1.0f), new CCountedBinaryFunction());
    // The inner function gives 2 * 3 + 0 = 6 and the outer adds 1.
    EXPECT_EQ(owning->Evaluate(2.0f, 3.0f), 7.0f);
    const CBinaryFunctionComposition copy(*owning);
    EXPECT_EQ(CCountedFunction::Alive(), 2);
    EXPECT_EQ(CCountedBinaryFunction::Alive(), 2);
    // Deletes the originals, so the next evaluation works only if the copy holds its own clones.
    owning.reset();
    EXPECT_EQ(copy.Evaluate(2.0f, 3.0f), 7.0f);
    EXPECT_TRUE(copy.GetFunction().IsOwned());
  }
  EXPECT_EQ(CCountedFunction::Alive(), 0);
  EXPECT_EQ(CCountedBinaryFunction::Alive(), 0);

  // A local must not be deleted by the composition, so it has to be still counted after the inner
  // scope ends.
  CCountedFunction outer;
  {
    const CBinaryFunctionComposition borrowing(false, &outer, FL::GetSumFunction());
  }
  EXPECT_EQ(CCountedFunction::Alive(), 1);
}

TEST(BinaryFunctionComposition, RoundTripsThroughXml)
{
  // The order of the difference does not show in the value, (1 - 4) squared = 9, but the text
  // comparison below covers the members as well.
  const CBinaryFunctionComposition original(true, FL::GetSquareFunction()->Clone(),
                                            FL::GetDifferenceFunction()->Clone());
  const std::string text = SaveMember(&original);
  std::unique_ptr<IBinaryFunction> read = LoadMember<IBinaryFunction>(text);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->GetTypeId(), ClassIds::kBinaryFunctionComposition);
  EXPECT_EQ(read->Evaluate(1.0f, 4.0f), 9.0f);
  EXPECT_EQ(SaveMember(read.get()), text);

  std::unique_ptr<IBinaryFunction> created(
      Runtime::CreateObject<IBinaryFunction>(ClassIds::kBinaryFunctionComposition));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Evaluate(1.0f, 2.0f), 1.5f);
}

TEST(BinaryFunctionComposition, UnreadableMembersFallBackToTheSharedDefaults)
{
  const CBinaryFunctionComposition original(true, new CConstantFunction(8.0f), FL::GetProductFunction()->Clone());

  // Starts from a complete save and removes one entry, so that just the binary member is missing.
  CXmlDataObject noBinary("root");
  ASSERT_TRUE(original.Serialize(noBinary));
  noBinary.RemoveEntry("binaryFunction");
  // Filled with members unlike the saved ones, so that leftovers would be noticed. The counted
  // function must be gone after the read although its replacement was not found.
  CBinaryFunctionComposition read(true, FL::GetIdentityFunction()->Clone(), new CCountedBinaryFunction());
  EXPECT_FALSE(read.DeSerialize(noBinary));
  EXPECT_EQ(CCountedBinaryFunction::Alive(), 0);
  // Here the fallback is the shared library function itself, marked as not owned, unlike the
  // clones a combination falls back to. The constant 8 hides the inner value, so the pointer is
  // what identifies Average.
  EXPECT_EQ(read.GetBinaryFunction().Get(), FL::GetAverageFunction());
  EXPECT_FALSE(read.GetBinaryFunction().IsOwned());
  EXPECT_EQ(read.Evaluate(2.0f, 4.0f), 8.0f); // the constant read, over Average

  CXmlDataObject nullFunction("root");
  ASSERT_TRUE(original.Serialize(nullFunction));
  // Writes null under the existing member name. Only the outer function then falls back, while
  // Product is read normally.
  ASSERT_TRUE(SerializeTypedPointer(nullFunction, "function", nullptr));
  EXPECT_FALSE(read.DeSerialize(nullFunction));
  EXPECT_EQ(read.GetFunction().Get(), FL::GetIdentityFunction());
  // 2 * 4 = 8 equals the constant read earlier, so the pointer check above is what proves that the
  // constant was replaced.
  EXPECT_EQ(read.Evaluate(2.0f, 4.0f), 8.0f); // Identity(Product)
}

} // namespace
} // namespace Zentu::Math
