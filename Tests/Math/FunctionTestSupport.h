#pragma once
// Helpers shared by the function-object tests.

#include <cmath>
#include <vector>

#include "Zentu/Math/MathClassIds.h"

namespace Zentu::Math::FunctionTest {

// Distance in units in the last place between two finite floats of the same sign.
inline int UlpDistance(float a, float b)
{
  int steps = 0;
  while (a != b && steps < 1000)
  {
    a = std::nextafter(a, b);
    ++steps;
  }
  return steps;
}

// Class ids of the library's function objects of one variable, in table order.
inline const std::vector<const char*>& UnaryLibraryClassIds()
{
  static const std::vector<const char*> ids = {
      ClassIds::kIdentity, ClassIds::kNegate,   ClassIds::kSquare,   ClassIds::kSquareRoot, ClassIds::kExp,
      ClassIds::kLog,      ClassIds::kTodB,     ClassIds::kFromdB,   ClassIds::kNormLog,    ClassIds::kNormExp,
      ClassIds::kNormLog1, ClassIds::kNormExp1, ClassIds::kNormLog2, ClassIds::kNormExp2,   ClassIds::kNormLog3,
      ClassIds::kNormExp3, ClassIds::kNot,      ClassIds::kCos,      ClassIds::kSin,        ClassIds::kTan,
      ClassIds::kCosh,     ClassIds::kSinh,     ClassIds::kTanh,     ClassIds::kFloor,      ClassIds::kCeil,
      ClassIds::kRound,    ClassIds::kAbs};
  return ids;
}

// Class ids of the library's function objects of two variables, in table order.
inline const std::vector<const char*>& BinaryLibraryClassIds()
{
  static const std::vector<const char*> ids = {ClassIds::kSum,         ClassIds::kDifference,
                                               ClassIds::kProduct,     ClassIds::kDivision,
                                               ClassIds::kAverage,     ClassIds::kMax,
                                               ClassIds::kMin,         ClassIds::kPower,
                                               ClassIds::kModule,      ClassIds::kDistance,
                                               ClassIds::kEquality,    ClassIds::kNotEqual,
                                               ClassIds::kLowerThan,   ClassIds::kLowerThanEqual,
                                               ClassIds::kGreaterThan, ClassIds::kGreaterThanEqual,
                                               ClassIds::kAnd,         ClassIds::kOr,
                                               ClassIds::kX,           ClassIds::kY};
  return ids;
}

} // namespace Zentu::Math::FunctionTest
