#pragma once

// Number helpers of the value-to-text converter.

namespace Zentu {
namespace DataModel {
namespace Objects {

// 10 to the power n by square-and-multiply over |n|; the reciprocal for negative n.
double PowerOfTen(int n);

// Rounds x to digits significant digits, with the decimal exponent taken as
// trunc(log10|x| + 1): below 0.1 fewer digits remain (0.0123 with 2 digits gives 0.01).
// With x zero or digits not positive: x rounded to an integer, halves away from zero.
// Infinities and NaN come back unchanged.
float RoundToSignificantDigits(float x, int digits);

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
