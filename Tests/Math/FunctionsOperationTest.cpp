/*
 * Checks how an operation built from a two-argument library function folds its member functions
 * into one result, and who deletes those members. Table-driven cases build owning operations over
 * constants and compare the fold, including null slots. The ownership tests use members that tally
 * their evaluations and deletions in a shared Counters, then resize, replace, clone and destroy
 * operations and read the tallies. Each Counters is declared before the functions that point to
 * it, because their destructors still write to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/FunctionsOperation.h"

namespace Zentu::Math {
namespace {

namespace FL = FunctionsLibrary;
using CSum = TFunctionsOperation<&FL::Sum>;
using CDifference = TFunctionsOperation<&FL::Difference>;
using CProduct = TFunctionsOperation<&FL::Product>;
using CDivision = TFunctionsOperation<&FL::Division>;

// Counts its evaluations and deletions, so that ownership and evaluation order can be checked.
struct Counters
{
  int evaluations = 0;
  int deletions = 0;
};

// A constant member that reports to an outside Counters. It keeps only a pointer, so the Counters
// must outlive the function and its clones.
class CCountingFunction : public virtual IFunction
{
public:
  CCountingFunction(float value, Counters& counters) : m_value(value), m_counters(&counters) {}
  // A copy shares the pointer to the counters, so deleting a clone is counted in the same tally as
  // deleting the original.
  CCountingFunction(const CCountingFunction&) = default;
  ~CCountingFunction() override { ++m_counters->deletions; }

  float Evaluate(float) const override
  {
    // Allowed in a const method because the count lives outside the object.
    ++m_counters->evaluations;
    return m_value;
  }
  IFunction* Clone() const override { return new CCountingFunction(*this); }
  const char* GetTypeId() const override { return "{00000000-0000-0000-0000-0000000000C1}"; }
  bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }

private:
  float m_value;
  Counters* m_counters;
};

// Builds an owning operation over constant members; nullopt leaves the slot null.
template <class Op>
std::unique_ptr<Op> MakeOperation(const std::vector<std::optional<float>>& values)
{
  // The second argument makes the operation own its members, so it deletes the constants created
  // below.
  auto op = std::make_unique<Op>(static_cast<int>(values.size()), true);
  for (int i = 0; i < static_cast<int>(values.size()); ++i)
  {
    // An empty optional is skipped, so the slot keeps the null it has in a new operation.
    if (values[i])
      op->SetFunction(i, new CConstantFunction(*values[i]));
  }
  return op;
}

struct FoldCase
{
  const char* name;
  int kind; // 0 sum, 1 difference, 2 product, 3 division
  std::vector<std::optional<float>> values;
  float expected;
};

// Picks the operation type at run time. The default branch serves kind 3 and would also take any
// unknown kind.
std::unique_ptr<IFunction> Make(const FoldCase& c)
{
  switch (c.kind)
  {
  case 0:
    return MakeOperation<CSum>(c.values);
  case 1:
    return MakeOperation<CDifference>(c.values);
  case 2:
    return MakeOperation<CProduct>(c.values);
  default:
    return MakeOperation<CDivision>(c.values);
  }
}

TEST(FunctionsOperation, FoldsMembersInSlotOrderSkippingNullSlots)
{
  // The fold starts from the first slot, or from 0 if that slot is null or absent. So the sum over
  // null, 2, 4 is 6 but the product is 0 * 2 * 4 = 0, and an empty product is 0, not 1. Later null
  // slots are skipped: 3 * 4 = 12. Left folding gives (10 - 3) - 2 = 5, not 9, and (12 / 3) / 2 =
  // 2, not 8.
  const FoldCase cases[] = {
      {"empty sum", 0, {}, 0.0f},
      {"empty product", 2, {}, 0.0f},
      {"sum", 0, {1.0f, 2.0f, 4.0f}, 7.0f},
      {"sum with null first slot", 0, {std::nullopt, 2.0f, 4.0f}, 6.0f},
      {"product with null first slot", 2, {std::nullopt, 2.0f, 4.0f}, 0.0f},
      {"product with null middle slot", 2, {3.0f, std::nullopt, 4.0f}, 12.0f},
      {"difference is left-folded", 1, {10.0f, 3.0f, 2.0f}, 5.0f},
      {"division is left-folded", 3, {12.0f, 3.0f, 2.0f}, 2.0f},
      {"division by zero", 3, {1.0f, 0.0f}, std::numeric_limits<float>::infinity()},
      {"single member", 1, {2.5f}, 2.5f},
      // Each step is rounded to single precision: 1e8 + 1 - 1e8 is 0 in float, not 1.
      {"single precision steps", 0, {1e8f, 1.0f, -1e8f}, 0.0f},
  };
  for (const FoldCase& c : cases)
    EXPECT_EQ(Make(c)->Evaluate(0.0f), c.expected) << c.name;
}

TEST(FunctionsOperation, MembersSeeTheArgument)
{
  // Non-owning, since the function objects come from the library and must not be deleted here.
  CSum sum(2, false);
  sum.SetFunction(0, FL::GetSquareFunction());
  sum.SetFunction(1, FL::GetIdentityFunction());
  // Both members receive 3: 9 + 3 = 12.
  EXPECT_EQ(sum.Evaluate(3.0f), 12.0f);
}

TEST(FunctionsOperation, EvaluatesEachMemberOnce)
{
  Counters counters;
  CProduct product(3, true);
  for (int i = 0; i < 3; ++i)
    product.SetFunction(i, new CCountingFunction(2.0f, counters));
  EXPECT_EQ(product.Evaluate(1.0f), 8.0f);
  // Three calls for three members: the one that starts the fold is not evaluated again as a
  // factor.
  EXPECT_EQ(counters.evaluations, 3);
}

TEST(FunctionsOperation, ShrinkingDeletesOwnedMembersAndGrowingAddsNullSlots)
{
  Counters counters;
  {
    CSum sum(3, true);
    for (int i = 0; i < 3; ++i)
      sum.SetFunction(i, new CCountingFunction(1.0f, counters));
    // Slots 1 and 2 are dropped and their members deleted at once, not when the sum is destroyed.
    sum.SetCount(1);
    EXPECT_EQ(counters.deletions, 2);
    EXPECT_EQ(sum.GetCount(), 1);
    sum.SetCount(3);
    // The regained slots must be null; the old pointers would refer to deleted members.
    EXPECT_EQ(sum.GetFunction(1), nullptr);
    EXPECT_EQ(sum.GetFunction(2), nullptr);
    EXPECT_EQ(sum.Evaluate(0.0f), 1.0f);
    sum.SetFunction(0, new CCountingFunction(5.0f, counters)); // replaces: deletes the old one
    EXPECT_EQ(counters.deletions, 3);
  }
  // The fourth deletion is the replacement in slot 0, made by the destructor of the sum.
  EXPECT_EQ(counters.deletions, 4);
}

TEST(FunctionsOperation, NonOwningLeavesMembersAlive)
{
  Counters counters;
  CCountingFunction a(1.0f, counters);
  CCountingFunction b(2.0f, counters);
  {
    CProduct product(2, false);
    product.SetFunction(0, &a);
    product.SetFunction(1, &b);
    // Shrinking, replacing and destroying are the three places where an owning operation deletes
    // members; here none of them may touch a or b.
    product.SetCount(1);
    product.SetFunction(0, &b);
  }
  // Read while a and b are still in scope, so their own destruction is not yet counted.
  EXPECT_EQ(counters.deletions, 0);
}

TEST(FunctionsOperation, SettingTheSameMemberAgainKeepsIt)
{
  Counters counters;
  CSum sum(1, true);
  auto* member = new CCountingFunction(1.0f, counters);
  sum.SetFunction(0, member);
  // Deleting the old member before storing the new one would leave a dangling pointer here, as
  // both are the same object.
  sum.SetFunction(0, member);
  EXPECT_EQ(counters.deletions, 0);
  EXPECT_EQ(sum.Evaluate(0.0f), 1.0f);
}

TEST(FunctionsOperation, CloneOfNonOwningOperationOwnsClones)
{
  Counters counters;
  CCountingFunction a(3.0f, counters);
  // Slot 1 stays null, to show that a clone keeps the gap.
  CDifference difference(3, false);
  difference.SetFunction(0, &a);
  difference.SetFunction(2, FL::GetIdentityFunction());

  std::unique_ptr<CDifference> clone(difference.Clone());
  // The clone owns its members although the source does not: they are fresh copies that nobody
  // else would delete.
  EXPECT_TRUE(clone->IsOwning());
  EXPECT_EQ(clone->GetCount(), 3);
  EXPECT_NE(clone->GetFunction(0), &a);
  EXPECT_EQ(clone->GetFunction(1), nullptr);
  EXPECT_NE(clone->GetFunction(2), FL::GetIdentityFunction());
  // 3 - 1 = 2, with the null slot skipped.
  EXPECT_EQ(clone->Evaluate(1.0f), 2.0f);

  // Cloning through the base interface must still give the concrete operation, as the type id
  // confirms.
  std::unique_ptr<IFunction> asFunction(static_cast<const IFunction&>(difference).Clone());
  EXPECT_STREQ(asFunction->GetTypeId(), ClassIds::kDifferenceOperation);
  clone.reset();
  asFunction.reset();
  EXPECT_EQ(counters.deletions, 2); // only the two clones of a
}

} // namespace
} // namespace Zentu::Math
