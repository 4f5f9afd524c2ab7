#pragma once

// Functions that combine the values of several parameters into one, and the keywords by which
// creators select them.

#include "Zentu/Containers/Iterator.h"
#include "Zentu/Core/Value.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

using IConstFloatValueIterator = Containers::IConstIterator<Core::TIConstValue<float>>;

// Walks the values from First() on. "max", "min" and "mean" give 0 for no value; the
// comparisons give 1 for one value or none.
using ParamMuxFunction = float (*)(IConstFloatValueIterator& values);

namespace ParamMux {

float Max(IConstFloatValueIterator& values);
float Min(IConstFloatValueIterator& values);
float Mean(IConstFloatValueIterator& values);
float NegatedMax(IConstFloatValueIterator& values);
float NegatedMin(IConstFloatValueIterator& values);
float NegatedMean(IConstFloatValueIterator& values);
// 1 when every value is greater than the one before it, else 0; and so on.
float Increasing(IConstFloatValueIterator& values);
float NonDecreasing(IConstFloatValueIterator& values);
float Decreasing(IConstFloatValueIterator& values);
float NonIncreasing(IConstFloatValueIterator& values);
float AllEqual(IConstFloatValueIterator& values);

// The function of a keyword: "max", "min", "mean", "-max", "-min", "-mean", "<", "<=", ">",
// ">=", "="; null for anything else (null included).
ParamMuxFunction Find(char const* keyword);

} // namespace ParamMux

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
