#pragma once
// The framework's named scalar functions, and the shared function objects that wrap them.
// The functions are pure and thread-safe; the shared instances are stateless, made on first use,
// owned by the library and destroyed at process exit (never delete them; Clone for a copy).

#include <cmath>
#include <cstdint>

namespace Zentu::Math {

class IFunction;
class IBinaryFunction;

namespace FunctionsLibrary {

// Defined inline so that the function objects expand them in place (one virtual call each).
// Where a step is done in single precision it shows in the result and is kept so.

// Functions of one variable.
inline float Identity(float x)
{
  return x;
}
inline float Negate(float x)
{
  return -x;
}
inline float Square(float x)
{
  return x * x;
}
// 0 for x <= 0 and NaN: never produces a NaN.
inline float SquareRoot(float x)
{
  return x > 0.0f ? std::sqrt(x) : 0.0f;
}
inline float Exp(float x)
{
  return static_cast<float>(std::exp(static_cast<double>(x)));
}
inline float Log(float x)
{
  return static_cast<float>(std::log(static_cast<double>(x)));
}
// 20 log10(x), unclamped: 0 gives -infinity.
inline float TodB(float x)
{
  return 20.0f * static_cast<float>(std::log10(static_cast<double>(x)));
}
// 10^(x * 0.05), the product in single precision.
inline float FromdB(float x)
{
  const float exponent = x * 0.05f;
  return static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
}

namespace Detail {
// ln(k x + 1) / ln(k + 1); k x + 1 in single precision.
inline float NormLogK(float x, float k, float lnC)
{
  const float t = k * x + 1.0f;
  return static_cast<float>(std::log(static_cast<double>(t))) / lnC;
}
// e^(x ln c) - 1, ln c rounded to single precision at each call.
inline float NormExpK(float x, double c)
{
  const float lnC = static_cast<float>(std::log(c));
  const float p = x * lnC;
  return static_cast<float>(std::exp(static_cast<double>(p))) - 1.0f;
}
inline float LnOf(double c)
{
  return static_cast<float>(std::log(c));
}
} // namespace Detail

inline float NormLog(float x)
{
  return Detail::NormLogK(x, 1.0f, Detail::LnOf(2.0));
}
inline float NormExp(float x)
{
  return Detail::NormExpK(x, 2.0);
}
inline float NormLog1(float x)
{
  return Detail::NormLogK(x, 10.0f, Detail::LnOf(11.0));
}
inline float NormExp1(float x)
{
  return Detail::NormExpK(x, 11.0) * 0.1f;
}
inline float NormLog2(float x)
{
  return Detail::NormLogK(x, 100.0f, Detail::LnOf(101.0));
}
inline float NormExp2(float x)
{
  return Detail::NormExpK(x, 101.0) * 0.01f;
}
inline float NormLog3(float x)
{
  return Detail::NormLogK(x, 1000.0f, Detail::LnOf(1001.0));
}
inline float NormExp3(float x)
{
  return Detail::NormExpK(x, 1001.0) * 0.001f;
}

inline float Not(float x)
{
  return x == 0.0f ? 1.0f : 0.0f;
}
inline float Cos(float x)
{
  return static_cast<float>(std::cos(static_cast<double>(x)));
}
inline float Sin(float x)
{
  return static_cast<float>(std::sin(static_cast<double>(x)));
}
inline float Tan(float x)
{
  return static_cast<float>(std::tan(static_cast<double>(x)));
}
inline float Cosh(float x)
{
  return static_cast<float>(std::cosh(static_cast<double>(x)));
}
inline float Sinh(float x)
{
  return static_cast<float>(std::sinh(static_cast<double>(x)));
}
inline float Tanh(float x)
{
  return static_cast<float>(std::tanh(static_cast<double>(x)));
}

// Rounds through 2^23 in single precision instead of calling the library; from 2^23 on every
// float is an integer already and is returned unchanged. -0 gives +0, NaN stays NaN.
inline float Floor(float x)
{
  constexpr float kTwoPow23 = 8388608.0f;
  if (std::fabs(x) >= kTwoPow23)
    return x;
  const float s = std::copysign(kTwoPow23, x);
  const float r = (x + s) - s;
  return r > x ? r - 1.0f : r;
}
inline float Ceil(float x)
{
  return static_cast<float>(std::ceil(static_cast<double>(x)));
}

// Halves away from zero: x +/- 0.5 in single precision, truncated through a 32-bit integer.
// NaN, and values whose shifted sum leaves the 32-bit range (all integral already), come back
// unchanged instead of going through an undefined conversion.
inline float Round(float x)
{
  const float shifted = x > 0.0f ? x + 0.5f : x - 0.5f;
  constexpr float kIntRange = 2147483648.0f;
  if (!(shifted > -kIntRange && shifted < kIntRange))
    return x;
  return static_cast<float>(static_cast<std::int32_t>(shifted));
}
inline float Abs(float x)
{
  return std::fabs(x);
}

// Functions of two variables. Truth values are 1 and 0; any non-zero argument (NaN too) is true.
inline float Sum(float x, float y)
{
  return x + y;
}
inline float Difference(float x, float y)
{
  return x - y;
}
inline float Product(float x, float y)
{
  return x * y;
}
inline float Division(float x, float y)
{
  return x / y;
}
inline float Average(float x, float y)
{
  return static_cast<float>((static_cast<double>(x) + static_cast<double>(y)) * 0.5);
}
// Ties and a NaN second argument give the first argument.
inline float Max(float x, float y)
{
  return y > x ? y : x;
}
inline float Min(float x, float y)
{
  return x > y ? y : x;
}
inline float Power(float x, float y)
{
  return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}
// Length of the vector (x, y), the squares in double so that no finite pair overflows.
inline float Module(float x, float y)
{
  const double dx = x;
  const double dy = y;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}
inline float Distance(float x, float y)
{
  return std::fabs(x - y);
}
inline float Equality(float x, float y)
{
  return x == y ? 1.0f : 0.0f;
}
inline float NotEqual(float x, float y)
{
  return x == y ? 0.0f : 1.0f;
}
inline float LowerThan(float x, float y)
{
  return x < y ? 1.0f : 0.0f;
}
inline float LowerThanEqual(float x, float y)
{
  return x <= y ? 1.0f : 0.0f;
}
inline float GreaterThan(float x, float y)
{
  return x > y ? 1.0f : 0.0f;
}
inline float GreaterThanEqual(float x, float y)
{
  return x >= y ? 1.0f : 0.0f;
}
inline float And(float x, float y)
{
  return (x != 0.0f && y != 0.0f) ? 1.0f : 0.0f;
}
inline float Or(float x, float y)
{
  return (x != 0.0f || y != 0.0f) ? 1.0f : 0.0f;
}
inline float X(float x, float /*y*/)
{
  return x;
}
inline float Y(float /*x*/, float y)
{
  return y;
}

// Scalar helpers, single precision.
inline float Interpolate(float t, float a, float b)
{
  return a + t * (b - a);
}
// (x - a) / (b - a); x - a undivided when b == a.
inline float Normalize(float x, float a, float b)
{
  return b == a ? x - a : (x - a) / (b - a);
}

// Shared instances (never null, not owned by the caller).
const IFunction* GetIdentityFunction();
const IFunction* GetNegateFunction();
const IFunction* GetSquareFunction();
const IFunction* GetSquareRootFunction();
const IFunction* GetExpFunction();
const IFunction* GetLogFunction();
const IFunction* GetNormExpFunction();
const IFunction* GetNormLogFunction();
const IFunction* GetNormExp1Function();
const IFunction* GetNormLog1Function();
const IFunction* GetNormExp2Function();
const IFunction* GetNormLog2Function();
const IFunction* GetNormExp3Function();
const IFunction* GetNormLog3Function();
const IFunction* GetNotFunction();
const IFunction* GetCosFunction();
const IFunction* GetSinFunction();
const IFunction* GetTanFunction();
const IFunction* GetCoshFunction();
const IFunction* GetSinhFunction();
const IFunction* GetTanhFunction();
const IFunction* GetFloorFunction();
const IFunction* GetCeilFunction();
const IFunction* GetRoundFunction();
const IFunction* GetAbsFunction();

const IBinaryFunction* GetSumFunction();
const IBinaryFunction* GetDifferenceFunction();
const IBinaryFunction* GetProductFunction();
const IBinaryFunction* GetDivisionFunction();
const IBinaryFunction* GetAverageFunction();
const IBinaryFunction* GetMaxFunction();
const IBinaryFunction* GetMinFunction();
const IBinaryFunction* GetPowerFunction();
const IBinaryFunction* GetEqualityFunction();
const IBinaryFunction* GetNotEqualFunction();
const IBinaryFunction* GetLowerThanFunction();
const IBinaryFunction* GetLowerThanEqualFunction();
const IBinaryFunction* GetGreaterThanFunction();
const IBinaryFunction* GetGreaterThanEqualFunction();
const IBinaryFunction* GetAndFunction();
const IBinaryFunction* GetOrFunction();
const IBinaryFunction* GetXFunction();
const IBinaryFunction* GetYFunction();

} // namespace FunctionsLibrary
} // namespace Zentu::Math
