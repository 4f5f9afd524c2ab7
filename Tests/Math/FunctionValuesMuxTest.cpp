#include <gtest/gtest.h>

#include "Zentu/Containers/PointersValueVector.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionValuesMux.h"

namespace Zentu::Math {
namespace {

using Curves = Containers::TPointersValueVector<IFunction>;

// Two channels' output curves, as a stereo filter publishes them: the first channel's first.
class FunctionValuesMux : public ::testing::Test
{
protected:
  FunctionValuesMux() : left(2), right(2)
  {
    left.GetPointers()[0] = &l0;
    left.GetPointers()[1] = &l1;
    right.GetPointers()[0] = &r0;
    right.GetPointers()[1] = &r1;
  }

  CConstantFunction l0{1.0f}, l1{2.0f}, r0{3.0f}, r1{4.0f};
  Curves left, right;
};

TEST_F(FunctionValuesMux, ReadsTheFirstVectorThenTheSecond)
{
  const CConstFunctionValuesMux mux(&left, &right);
  ASSERT_EQ(mux.GetCount(), 4);
  EXPECT_EQ(&mux.GetValue(0), &l0);
  EXPECT_EQ(&mux.GetValue(1), &l1);
  EXPECT_EQ(&mux.GetValue(2), &r0);
  EXPECT_EQ(&mux.GetValue(3), &r1);
}

TEST_F(FunctionValuesMux, FollowsCountChangesAndReplacedSources)
{
  Curves empty;
  CConstFunctionValuesMux mux(&empty, &right);
  EXPECT_EQ(mux.GetCount(), 2);
  EXPECT_EQ(&mux.GetValue(0), &r0);

  // Nothing is cached: a grown source is seen at the next call.
  empty.GetPointers().Resize(1, false);
  empty.GetPointers()[0] = &l1;
  EXPECT_EQ(mux.GetCount(), 3);
  EXPECT_EQ(&mux.GetValue(0), &l1);
  EXPECT_EQ(&mux.GetValue(1), &r0);

  mux.SetSources(&right, &left);
  EXPECT_EQ(mux.GetValue(2).Evaluate(0.0f), 1.0f);

  // Sources not set yet read as empty.
  mux.SetSources(nullptr, &left);
  EXPECT_EQ(mux.GetCount(), 2);
  EXPECT_EQ(&mux.GetValue(1), &l1);
  EXPECT_EQ(CConstFunctionValuesMux(nullptr, nullptr).GetCount(), 0);
}

} // namespace
} // namespace Zentu::Math
