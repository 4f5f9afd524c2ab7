/*
 * Tests the combinations, which evaluate two operands and pass both results to a two-variable
 * combine function. The last constructor argument decides ownership: with true the combination
 * deletes its members, so the tests hand it clones or new objects, and with false it borrows
 * shared library functions or locals. In the cases tested, cloning a borrowing combination and
 * reading one from XML both give an owning one. Ownership is checked through live counts kept in
 * static counters, so a test must destroy its counted objects before the next one relies on the
 * counts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ComposedFunctionTestSupport.h"
#include "Zentu/Math/ComposedFunctionClassIds.h"
#include "Zentu/Math/Constants.h"
#include "Zentu/Math/FunctionsCombination.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Runtime/ObjectsFactory.h"

namespace Zentu::Math {
namespace {

namespace FL = FunctionsLibrary;
using namespace ComposedTest;
using Serialization::CXmlDataObject;

TEST(FunctionsCombination, JoinsTheOperandValuesWithTheCombineFunction)
{
  // At x = 3 this gives 9 + 3 = 12, and at x = -1 it gives 1 - 1 = 0.
  const CFunctionsCombination sum(FL::GetSquareFunction(), FL::GetIdentityFunction(), FL::GetSumFunction(), false);
  EXPECT_EQ(sum.Evaluate(3.0f), 12.0f);
  EXPECT_EQ(sum.Evaluate(-1.0f), 0.0f);

  // Both operands receive the same (x, y). X and Y pick one argument each, so the sign of the
  // result shows that the first operand becomes the left argument: 5 - 2 = 3.
  const CBinaryFunctionsCombination difference(FL::GetXFunction(), FL::GetYFunction(), FL::GetDifferenceFunction(),
                                               false);
  EXPECT_EQ(difference.Evaluate(5.0f, 2.0f), 3.0f);
  EXPECT_EQ(difference.Evaluate(-1.0f, 4.0f), -5.0f);

  // Power and division depend on argument order: 2 to the power 3 is 8, while swapped operands
  // would give 9.
  const CConstantsCombination power(new CConstant(2.0f), new CConstant(3.0f), FL::GetPowerFunction()->Clone(), true);
  EXPECT_EQ(power.GetValue(), 8.0f);
  const CConstantsCombination division(new CConstant(2.0f), new CConstant(3.0f), FL::GetDivisionFunction()->Clone(),
                                       true);
  EXPECT_EQ(division.GetValue(), 2.0f / 3.0f);
}

TEST(FunctionsCombination, MadeByTheRegistryIsNeutral)
{
  std::unique_ptr<IFunction> function(Runtime::CreateObject<IFunction>(ClassIds::kFunctionsCombination));
  std::unique_ptr<IBinaryFunction> binary(
      Runtime::CreateObject<IBinaryFunction>(ClassIds::kBinaryFunctionsCombination));
  std::unique_ptr<IConstant> constant(Runtime::CreateObject<IConstant>(ClassIds::kConstantsCombination));
  ASSERT_NE(function, nullptr);
  ASSERT_NE(binary, nullptr);
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(function->Evaluate(2.5f), 2.5f);     // Average(x, x)
  EXPECT_EQ(binary->Evaluate(2.0f, 4.0f), 3.0f); // Average(Average, Average)
  EXPECT_EQ(constant->GetValue(), 0.0f);         // Average(0, 0)

  // The default function combination borrows the shared library objects, so their addresses match.
  // The default constants combination owns its members, so its combine function has to be a
  // separate object: an owner deletes what it holds, and the library function is shared.
  const auto& f = dynamic_cast<const CFunctionsCombination&>(*function);
  EXPECT_FALSE(f.IsOwning());
  EXPECT_EQ(&f.GetFunc1(), FL::GetIdentityFunction());
  EXPECT_EQ(&f.GetCombineFunction(), FL::GetAverageFunction());
  const auto& c = dynamic_cast<const CConstantsCombination&>(*constant);
  EXPECT_TRUE(c.IsOwning());
  EXPECT_NE(&c.GetCombineFunction(), FL::GetAverageFunction());
}

TEST(FunctionsCombination, CopyOfABorrowingCombinationOwnsClones)
{
  CCountedFunction a(1.0f);
  CCountedFunction b(2.0f);
  CCountedBinaryFunction combine;
  {
    auto borrowing = std::make_unique<CFunctionsCombination>(&a, &b, &combine, false);
    std::unique_ptr<IFunction> copy(borrowing->Clone());
    // Four are alive: the locals a and b plus one clone of each. The combine function is cloned
    // too, which makes two.
    EXPECT_EQ(CCountedFunction::Alive(), 4);
    EXPECT_EQ(CCountedBinaryFunction::Alive(), 2);
    EXPECT_TRUE(dynamic_cast<CFunctionsCombination&>(*copy).IsOwning());
    borrowing.reset(); // deletes nothing
    EXPECT_EQ(CCountedFunction::Alive(), 4);
    EXPECT_EQ(copy->Evaluate(3.0f), 20.0f); // (3 + 1) * (3 + 2)
  }
  EXPECT_EQ(CCountedFunction::Alive(), 2); // only the clones went
  EXPECT_EQ(CCountedBinaryFunction::Alive(), 1);
}

TEST(FunctionsCombination, OneObjectGivenForBothOwnedOperandsIsDeletedOnce)
{
  {
    // The same pointer fills both operand slots, so the owner has to notice this and delete it
    // once; a second delete would be undefined behaviour. The value is (2 + 1) * (2 + 1) = 9.
    auto* shared = new CCountedFunction(1.0f);
    const CFunctionsCombination twice(shared, shared, FL::GetProductFunction()->Clone(), true);
    EXPECT_EQ(twice.Evaluate(2.0f), 9.0f);
  }
  EXPECT_EQ(CCountedFunction::Alive(), 0);
}

TEST(FunctionsCombination, EveryKindRoundTripsThroughXml)
{
  const CFunctionsCombination function(FL::GetSinFunction()->Clone(), FL::GetSquareFunction()->Clone(),
                                       FL::GetMaxFunction()->Clone(), true);
  const CBinaryFunctionsCombination binary(FL::GetXFunction()->Clone(), FL::GetPowerFunction()->Clone(),
                                           FL::GetSumFunction()->Clone(), true);
  const CConstantsCombination constant(new CConstant(1.5f), new CConstant(-2.0f), FL::GetProductFunction()->Clone(),
                                       true);

  std::unique_ptr<IFunction> f = RoundTrip<IFunction>(function);
  std::unique_ptr<IBinaryFunction> b = RoundTrip<IBinaryFunction>(binary);
  std::unique_ptr<IConstant> c = RoundTrip<IConstant>(constant);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(f->GetTypeId(), ClassIds::kFunctionsCombination);
  EXPECT_STREQ(b->GetTypeId(), ClassIds::kBinaryFunctionsCombination);
  EXPECT_STREQ(c->GetTypeId(), ClassIds::kConstantsCombination);
  // The copy is compared with the original instead of literals, because sine gives no handy exact
  // value. Exact equality holds only if the same functions come back in the same slots.
  for (float x : {-2.0f, 0.25f, 3.0f})
  {
    EXPECT_EQ(f->Evaluate(x), function.Evaluate(x)) << x;
    EXPECT_EQ(b->Evaluate(x, 2.0f), binary.Evaluate(x, 2.0f)) << x;
  }
  EXPECT_EQ(c->GetValue(), -3.0f);
  // Saving the copy again must give the same text, which also covers state that the sampled values
  // would not reveal.
  EXPECT_EQ(SaveMember(f.get()), SaveMember(&function));
}

// Missing members fall back one by one and the combination owns three valid members afterwards.
TEST(FunctionsCombination, UnreadableMembersFallBackAndReportFalse)
{
  // Holds just the first operand, so the reads below find neither a second operand nor a combine
  // function.
  CXmlDataObject onlyFunc1("root");
  ASSERT_TRUE(SerializeTypedPointer(onlyFunc1, "func1", FL::GetSquareFunction()));

  CFunctionsCombination function(new CCountedFunction(), new CCountedFunction(), FL::GetSumFunction()->Clone(), true);
  EXPECT_FALSE(function.DeSerialize(onlyFunc1));
  // The read has to delete both previous operands even though it reports false.
  EXPECT_EQ(CCountedFunction::Alive(), 0);
  EXPECT_TRUE(function.IsOwning());
  // Square was read and the other two members fell back, so the result is (9 + 3) / 2 = 6.
  EXPECT_EQ(function.Evaluate(3.0f), 6.0f); // Average(Square(x), x)
  // The fallback is a clone and not the shared Identity, since the combination now owns and will
  // delete it.
  EXPECT_NE(&function.GetFunc2(), FL::GetIdentityFunction());

  CBinaryFunctionsCombination binary;
  EXPECT_FALSE(binary.DeSerialize(onlyFunc1)); // a function of one variable is no operand here
  EXPECT_TRUE(binary.IsOwning());
  EXPECT_EQ(binary.Evaluate(2.0f, 4.0f), 3.0f);

  // Writing a null member succeeds, but reading it back counts as a failure. All three members
  // then fall back, so the value is Average(0, 0) = 0 and no longer 2 to the power 3.
  CXmlDataObject nullMembers("root");
  for (const char* name : {"func1", "func2", "combineFunction"})
    ASSERT_TRUE(SerializeTypedPointer(nullMembers, name, nullptr));
  CConstantsCombination constant(new CConstant(2.0f), new CConstant(3.0f), FL::GetPowerFunction()->Clone(), true);
  EXPECT_FALSE(constant.DeSerialize(nullMembers));
  EXPECT_EQ(constant.GetValue(), 0.0f);

  // A combination that borrowed its members reads into owned ones and leaves the old alone.
  CCountedFunction borrowed;
  // The operand is a local used in both slots; deleting it during the read would be undefined
  // behaviour. The count of 1 shows that it survived the switch to owned members.
  CFunctionsCombination borrowing(&borrowed, &borrowed, FL::GetSumFunction(), false);
  EXPECT_FALSE(borrowing.DeSerialize(onlyFunc1));
  EXPECT_EQ(CCountedFunction::Alive(), 1);
  EXPECT_TRUE(borrowing.IsOwning());
}

} // namespace
} // namespace Zentu::Math
