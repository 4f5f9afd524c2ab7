#pragma once
// Response curves: a code picks a curve over [0, 1] and its inverse among the shared library
// functions. Callable from any thread; the functions returned are shared, stateless and never null.

namespace Zentu::Math {
class IFunction;
}

namespace Zentu::DataModel::Objects {

// Stored and passed as a plain int; 3, 9 and every code outside 0..12 mean linear.
enum EParamValueCurve
{
  kCurveLog3 = 0,
  kCurveLog2 = 1,
  kCurveLog1 = 2,
  kCurveSquareRoot = 4,
  kCurveLog = 5,
  kCurveLinear = 6,
  kCurveExp = 7,
  kCurveSquare = 8,
  kCurveExp1 = 10,
  kCurveExp2 = 11,
  kCurveExp3 = 12,
};

} // namespace Zentu::DataModel::Objects

namespace Zentu::Math {

// Writes both outputs: the curve and its inverse (shared instances; the caller owns neither).
void GetResponseCurveFunctions(int code, const IFunction*& curve, const IFunction*& inverse);

} // namespace Zentu::Math
