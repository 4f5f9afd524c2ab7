/*
 * Pins down the numeric results of the math library's scalar functions, edge cases included. Two
 * tables pair a function pointer with its arguments and expected float; the parameterized tests
 * call the pointer and compare through SameFloat, so that signed zeros and NaN count. The
 * normalised logarithm and exponential pairs are held to a few units in the last place instead,
 * and checked as inverses of each other. The remaining tests compare with worked values or with
 * the standard library's double-precision results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FunctionTestSupport.h"
#include "Zentu/Math/FunctionAdapters.h"
#include "Zentu/Math/FunctionsLibrary.h"

namespace Zentu::Math {
namespace {

namespace FL = FunctionsLibrary;
using FunctionTest::UlpDistance;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Exact results: bit-for-bit float comparison (signed zeros distinguished, NaN equal to NaN).
bool SameFloat(float a, float b)
{
  // NaN compares unequal even to itself, so it has to be settled before ==: two NaNs match, a NaN
  // and a number do not. The sign and payload of a NaN are ignored.
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b);
  // 0.0f == -0.0f is true, so the sign bit is compared as well. Without it, the case Negate(0) =
  // -0 would also accept +0.
  return a == b && std::signbit(a) == std::signbit(b);
}

// One call of a one-argument function. The name becomes the suffix of the generated test, so it
// must be unique within the suite and use only letters, digits and underscores.
struct UnaryCase
{
  const char* name;
  UnaryFloatFunction f;
  float x;
  float expected;
};

class ExactUnary : public ::testing::TestWithParam<UnaryCase>
{
};

TEST_P(ExactUnary, GivesExpectedBits)
{
  const UnaryCase& c = GetParam();
  // The message calls the function a second time, but only when the check has failed.
  EXPECT_TRUE(SameFloat(c.f(c.x), c.expected)) << c.name << "(" << c.x << ") = " << c.f(c.x);
}

// Several results differ from the standard functions: SquareRoot gives 0 for negative and NaN
// input, and Floor(-0) and Round(-0.4) give +0. Halves round away from zero, and 0.49999997 rounds
// to 1, as adding 0.5 in single precision does: the exact sum 1 - 2^-25 lies halfway between two
// floats and ties to 1. 8388607.5 is just below 2^23, from where floats hold no fraction; 16777218
// is above it and must come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Library, ExactUnary,
    ::testing::Values(
        UnaryCase{"Negate_PlusZero", FL::Negate, 0.0f, -0.0f},
        UnaryCase{"SquareRoot_Negative", FL::SquareRoot, -4.0f, 0.0f},
        UnaryCase{"SquareRoot_NaN", FL::SquareRoot, kNaN, 0.0f},
        UnaryCase{"SquareRoot_MinusZero", FL::SquareRoot, -0.0f, 0.0f},
        UnaryCase{"SquareRoot_Four", FL::SquareRoot, 4.0f, 2.0f}, UnaryCase{"Exp_Overflow", FL::Exp, 1000.0f, kInf},
        UnaryCase{"Exp_Underflow", FL::Exp, -1000.0f, 0.0f}, UnaryCase{"Log_Zero", FL::Log, 0.0f, -kInf},
        UnaryCase{"Log_Negative", FL::Log, -1.0f, kNaN}, UnaryCase{"TodB_One", FL::TodB, 1.0f, 0.0f},
        UnaryCase{"TodB_Tenth", FL::TodB, 0.1f, -20.0f}, UnaryCase{"TodB_Zero", FL::TodB, 0.0f, -kInf},
        UnaryCase{"TodB_Negative", FL::TodB, -1.0f, kNaN}, UnaryCase{"FromdB_Zero", FL::FromdB, 0.0f, 1.0f},
        UnaryCase{"FromdB_Twenty", FL::FromdB, 20.0f, 10.0f}, UnaryCase{"NormLog_Zero", FL::NormLog, 0.0f, 0.0f},
        UnaryCase{"NormLog_One", FL::NormLog, 1.0f, 1.0f}, UnaryCase{"NormLog_MinusOne", FL::NormLog, -1.0f, -kInf},
        UnaryCase{"NormLog_MinusTwo", FL::NormLog, -2.0f, kNaN},
        UnaryCase{"NormLog1_MinusTenth", FL::NormLog1, -0.1f, -kInf},
        UnaryCase{"NormLog2_MinusHundredth", FL::NormLog2, -0.01f, -kInf},
        UnaryCase{"NormLog3_MinusThousandth", FL::NormLog3, -0.001f, -kInf},
        UnaryCase{"NormExp_Zero", FL::NormExp, 0.0f, 0.0f}, UnaryCase{"Not_Zero", FL::Not, 0.0f, 1.0f},
        UnaryCase{"Not_MinusZero", FL::Not, -0.0f, 1.0f}, UnaryCase{"Not_Small", FL::Not, 0.001f, 0.0f},
        UnaryCase{"Not_NaN", FL::Not, kNaN, 0.0f}, UnaryCase{"Floor_MinusOneAndHalf", FL::Floor, -1.5f, -2.0f},
        UnaryCase{"Floor_OneAndHalf", FL::Floor, 1.5f, 1.0f}, UnaryCase{"Floor_MinusZero", FL::Floor, -0.0f, 0.0f},
        UnaryCase{"Floor_NearTwoPow23", FL::Floor, 8388607.5f, 8388607.0f},
        UnaryCase{"Floor_BeyondTwoPow23", FL::Floor, 16777218.0f, 16777218.0f},
        UnaryCase{"Floor_NegativeInteger", FL::Floor, -3.0f, -3.0f}, UnaryCase{"Floor_NaN", FL::Floor, kNaN, kNaN},
        UnaryCase{"Floor_MinusInf", FL::Floor, -kInf, -kInf}, UnaryCase{"Ceil_MinusOneAndHalf", FL::Ceil, -1.5f, -1.0f},
        UnaryCase{"Ceil_OneAndHalf", FL::Ceil, 1.5f, 2.0f}, UnaryCase{"Round_TwoAndHalf", FL::Round, 2.5f, 3.0f},
        UnaryCase{"Round_MinusTwoAndHalf", FL::Round, -2.5f, -3.0f}, UnaryCase{"Round_Half", FL::Round, 0.5f, 1.0f},
        UnaryCase{"Round_MinusHalf", FL::Round, -0.5f, -1.0f},
        UnaryCase{"Round_MinusFourTenths", FL::Round, -0.4f, 0.0f},
        UnaryCase{"Round_JustBelowHalf", FL::Round, 0.49999997f, 1.0f}, UnaryCase{"Round_NaN", FL::Round, kNaN, kNaN},
        UnaryCase{"Round_Huge", FL::Round, 1e30f, 1e30f}, UnaryCase{"Round_HugeNegative", FL::Round, -1e30f, -1e30f},
        UnaryCase{"Abs_MinusZero", FL::Abs, -0.0f, 0.0f}, UnaryCase{"Abs_Negative", FL::Abs, -2.5f, 2.5f}),
    [](const ::testing::TestParamInfo<UnaryCase>& info) { return std::string(info.param.name); });

// One call of a two-argument function. The order of x and y matters: Max and Min treat a NaN
// differently in each position.
struct BinaryCase
{
  const char* name;
  BinaryFloatFunction f;
  float x;
  float y;
  float expected;
};

class ExactBinary : public ::testing::TestWithParam<BinaryCase>
{
};

TEST_P(ExactBinary, GivesExpectedBits)
{
  const BinaryCase& c = GetParam();
  EXPECT_TRUE(SameFloat(c.f(c.x, c.y), c.expected)) << c.name << "(" << c.x << ", " << c.y << ") = " << c.f(c.x, c.y);
}

// Max and Min keep the first argument unless the second compares strictly better. Comparisons with
// NaN are false, so Max(NaN, 1) is NaN, Max(1, NaN) is 1, and Max(-0, 0) stays -0. Average must
// not overflow on 3e38 + 3e38, although the float limit is about 3.4e38. Module(3e30, 4e30) has
// squares near 1e61, beyond float but not double, while Module(3e38, 3e38) is about 4.2e38 and is
// infinite as a float. And and Or count NaN as true, since it is not equal to zero.
INSTANTIATE_TEST_SUITE_P(
    Library, ExactBinary,
    ::testing::Values(
        BinaryCase{"Sum", FL::Sum, 2.0f, 3.0f, 5.0f}, BinaryCase{"Difference", FL::Difference, 2.0f, 3.0f, -1.0f},
        BinaryCase{"Product", FL::Product, 2.0f, 3.0f, 6.0f},
        BinaryCase{"Division_ByZero", FL::Division, 1.0f, 0.0f, kInf},
        BinaryCase{"Division_NegativeByZero", FL::Division, -1.0f, 0.0f, -kInf},
        BinaryCase{"Division_ZeroByZero", FL::Division, 0.0f, 0.0f, kNaN},
        BinaryCase{"Average", FL::Average, 2.0f, 3.0f, 2.5f},
        BinaryCase{"Average_NoOverflow", FL::Average, 3e38f, 3e38f, 3e38f},
        BinaryCase{"Max_PlusMinusZero", FL::Max, 0.0f, -0.0f, 0.0f},
        BinaryCase{"Max_MinusPlusZero", FL::Max, -0.0f, 0.0f, -0.0f},
        BinaryCase{"Min_MinusPlusZero", FL::Min, -0.0f, 0.0f, -0.0f},
        BinaryCase{"Max_NaNFirst", FL::Max, kNaN, 1.0f, kNaN}, BinaryCase{"Max_NaNSecond", FL::Max, 1.0f, kNaN, 1.0f},
        BinaryCase{"Min_NaNFirst", FL::Min, kNaN, 1.0f, kNaN}, BinaryCase{"Min_NaNSecond", FL::Min, 1.0f, kNaN, 1.0f},
        BinaryCase{"Power_ZeroZero", FL::Power, 0.0f, 0.0f, 1.0f},
        BinaryCase{"Power_NegativeFractional", FL::Power, -2.0f, 0.5f, kNaN},
        BinaryCase{"Power_TwoCubed", FL::Power, 2.0f, 3.0f, 8.0f},
        BinaryCase{"Module_ThreeFour", FL::Module, 3.0f, 4.0f, 5.0f},
        BinaryCase{"Module_HugeOverflowsOnlyAtTheEnd", FL::Module, 3e38f, 3e38f, kInf},
        BinaryCase{"Module_LargeFinite", FL::Module, 3e30f, 4e30f, 5e30f},
        BinaryCase{"Distance", FL::Distance, 2.0f, 5.0f, 3.0f},
        BinaryCase{"Equality_NaN", FL::Equality, kNaN, kNaN, 0.0f},
        BinaryCase{"Equality_SignedZeros", FL::Equality, 0.0f, -0.0f, 1.0f},
        BinaryCase{"NotEqual_NaN", FL::NotEqual, kNaN, kNaN, 1.0f},
        BinaryCase{"LowerThan_NaN", FL::LowerThan, kNaN, 1.0f, 0.0f},
        BinaryCase{"LowerThan", FL::LowerThan, 0.0f, 1.0f, 1.0f},
        BinaryCase{"LowerThanEqual_NaN", FL::LowerThanEqual, kNaN, 1.0f, 0.0f},
        BinaryCase{"LowerThanEqual_Equal", FL::LowerThanEqual, 1.0f, 1.0f, 1.0f},
        BinaryCase{"GreaterThan_NaN", FL::GreaterThan, 1.0f, kNaN, 0.0f},
        BinaryCase{"GreaterThan", FL::GreaterThan, 2.0f, 1.0f, 1.0f},
        BinaryCase{"GreaterThanEqual_NaN", FL::GreaterThanEqual, kNaN, kNaN, 0.0f},
        BinaryCase{"GreaterThanEqual_Equal", FL::GreaterThanEqual, 1.0f, 1.0f, 1.0f},
        BinaryCase{"And_NaNIsTrue", FL::And, kNaN, 1.0f, 1.0f}, BinaryCase{"And_ZeroNaN", FL::And, 0.0f, kNaN, 0.0f},
        BinaryCase{"Or_ZeroNaN", FL::Or, 0.0f, kNaN, 1.0f}, BinaryCase{"Or_ZeroZero", FL::Or, 0.0f, -0.0f, 0.0f},
        BinaryCase{"X", FL::X, 2.0f, 3.0f, 2.0f}, BinaryCase{"Y", FL::Y, 2.0f, 3.0f, 3.0f}),
    [](const ::testing::TestParamInfo<BinaryCase>& info) { return std::string(info.param.name); });

TEST(FunctionsLibrary, NormalizeAndInterpolate)
{
  EXPECT_EQ(FL::Normalize(5.0f, 2.0f, 2.0f), 3.0f); // no division when the range is empty
  // (3 - 2) / (4 - 2) = 0.5. Interpolate goes the other way: 2 + 0.25 * (4 - 2) = 2.5.
  EXPECT_EQ(FL::Normalize(3.0f, 2.0f, 4.0f), 0.5f);
  EXPECT_EQ(FL::Interpolate(0.25f, 2.0f, 4.0f), 2.5f);
}

// A normalised logarithm with the exponential that undoes it. The test feeds the result of log to
// exp, so both must use the same scale.
struct NormPair
{
  const char* name;
  UnaryFloatFunction log;
  UnaryFloatFunction exp;
};

class NormFamily : public ::testing::TestWithParam<NormPair>
{
};

// ln c is rounded to single precision in the exponentials, so NormExp2(1) lands two units in the
// last place below 1; the logarithms hit 0 and 1 exactly.
TEST_P(NormFamily, MapsUnitIntervalOntoItselfAndInvertsItsPartner)
{
  const NormPair& p = GetParam();
  EXPECT_EQ(p.log(0.0f), 0.0f);
  // UlpDistance gives up after 1000 steps, so a NaN or a far-off result fails the bound instead of
  // looping on.
  EXPECT_LE(UlpDistance(p.log(1.0f), 1.0f), 1);
  EXPECT_EQ(p.exp(0.0f), 0.0f);
  EXPECT_LE(UlpDistance(p.exp(1.0f), 1.0f), 2);
  // The round trip may drift by 4 units in the last place, which leaves room for the rounding of
  // both calls.
  for (float x : {0.1f, 0.25f, 0.3f, 0.5f, 0.75f, 0.9f})
    EXPECT_LE(UlpDistance(p.exp(p.log(x)), x), 4) << x;
}

INSTANTIATE_TEST_SUITE_P(Library, NormFamily,
                         ::testing::Values(NormPair{"Base2", FL::NormLog, FL::NormExp},
                                           NormPair{"Scale10", FL::NormLog1, FL::NormExp1},
                                           NormPair{"Scale100", FL::NormLog2, FL::NormExp2},
                                           NormPair{"Scale1000", FL::NormLog3, FL::NormExp3}),
                         [](const ::testing::TestParamInfo<NormPair>& info) { return std::string(info.param.name); });

TEST(FunctionsLibrary, NormalisedCurvesHitKnownValues)
{
  // The curve is ln(1 + 1000 x) / ln(1001): about 0.1003 at x = 0.001 and 0.8998 at x = 0.5.
  EXPECT_NEAR(FL::NormLog3(0.001f), std::log(2.0) / std::log(1001.0), 1e-6);
  EXPECT_NEAR(FL::NormLog3(0.5f), std::log(501.0) / std::log(1001.0), 1e-6);
  // The inverse curve, (1001^x - 1) / 1000, gives about 0.0306 at x = 0.5.
  EXPECT_NEAR(FL::NormExp3(0.5f), (std::sqrt(1001.0) - 1.0) * 0.001, 1e-6);
  EXPECT_NEAR(FL::FromdB(-20.0f), 0.1f, 1e-7f);
}

TEST(FunctionsLibrary, TrigonometryNarrowsTheDoubleResult)
{
  for (float x : {0.0f, 0.5f, -1.25f, 3.0f})
  {
    // Compared exactly, because the reference rounds the double result once. A single-precision
    // sine could differ in the last bit and fail here.
    EXPECT_EQ(FL::Sin(x), static_cast<float>(std::sin(static_cast<double>(x))));
    EXPECT_EQ(FL::Cos(x), static_cast<float>(std::cos(static_cast<double>(x))));
    EXPECT_EQ(FL::Tanh(x), static_cast<float>(std::tanh(static_cast<double>(x))));
  }
}

} // namespace
} // namespace Zentu::Math
