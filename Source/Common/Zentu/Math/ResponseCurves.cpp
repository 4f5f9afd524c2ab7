/*
 * Turns a curve code into a pair of library functions that undo each other. The table is symmetric
 * about linear: codes c and 12 - c hold the same pair with the roles exchanged, so code 1 gives
 * NormLog2 with NormExp2 and code 11 gives the reverse. A change to one case therefore needs the
 * same change in its mirror.
 */
#include "Zentu/Math/ResponseCurves.h"

#include "Zentu/Math/FunctionsLibrary.h"

namespace Zentu::Math {

void GetResponseCurveFunctions(int code, const IFunction*& curve, const IFunction*& inverse)
{
  using namespace DataModel::Objects;
  using namespace FunctionsLibrary;
  switch (code)
  {
  case kCurveLog3:
    curve = GetNormLog3Function();
    inverse = GetNormExp3Function();
    return;
  case kCurveLog2:
    curve = GetNormLog2Function();
    inverse = GetNormExp2Function();
    return;
  case kCurveLog1:
    curve = GetNormLog1Function();
    inverse = GetNormExp1Function();
    return;
  case kCurveSquareRoot:
    curve = GetSquareRootFunction();
    inverse = GetSquareFunction();
    return;
  case kCurveLog:
    curve = GetNormLogFunction();
    inverse = GetNormExpFunction();
    return;
  case kCurveExp:
    curve = GetNormExpFunction();
    inverse = GetNormLogFunction();
    return;
  case kCurveSquare:
    curve = GetSquareFunction();
    inverse = GetSquareRootFunction();
    return;
  case kCurveExp1:
    curve = GetNormExp1Function();
    inverse = GetNormLog1Function();
    return;
  case kCurveExp2:
    curve = GetNormExp2Function();
    inverse = GetNormLog2Function();
    return;
  case kCurveExp3:
    curve = GetNormExp3Function();
    inverse = GetNormLog3Function();
    return;
  // kCurveLinear (6) has no case and lands here, as do 3, 9, -1 and 13; the caller gets no sign
  // that a code was unknown.
  default: // linear, and every code without a curve of its own
    curve = GetIdentityFunction();
    inverse = GetIdentityFunction();
    return;
  }
}

} // namespace Zentu::Math
