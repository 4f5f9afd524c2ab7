#pragma once
// TFunctionsOperation<Op>: folds the values of its member functions at x with a binary library
// function, in slot order: Op(...Op(Op(f0(x), f1(x)), f2(x))...), each step in single precision.
// Null slots are skipped; with no slots or a null first slot the fold starts from 0.
// The four instances (Sum, Difference, Product, Division) are creatable by class id.

#include "Zentu/Math/FunctionAdapters.h"
#include "Zentu/Math/FunctionsAggregate.h"
#include "Zentu/Math/FunctionsLibrary.h"

namespace Zentu::Math {

// Class id of the operation over Op; specialised for Sum, Difference, Product and Division.
template <BinaryFloatFunction Op>
struct TFunctionsOperationClassId;

template <BinaryFloatFunction Op>
class TFunctionsOperation : public TNFunctionsAggregate<IFunction>
{
public:
  static const char* StaticClassId() { return TFunctionsOperationClassId<Op>::kValue; }

  // The registry's factories make an operation with no slots that owns nothing.
  TFunctionsOperation() : TNFunctionsAggregate<IFunction>(0, false) {}
  TFunctionsOperation(int n, bool owning) : TNFunctionsAggregate<IFunction>(n, owning) {}
  TFunctionsOperation(const TFunctionsOperation& other) = default;

  float Evaluate(float x) const override
  {
    const int count = GetCount();
    float acc = 0.0f;
    if (count > 0 && GetFunction(0) != nullptr)
      acc = GetFunction(0)->Evaluate(x);
    for (int i = 1; i < count; ++i)
    {
      if (const IFunction* member = GetFunction(i))
        acc = Op(acc, member->Evaluate(x));
    }
    return acc;
  }

  TFunctionsOperation* Clone() const override { return new TFunctionsOperation(*this); }
  const char* GetTypeId() const override { return StaticClassId(); }
};

template <>
struct TFunctionsOperationClassId<&FunctionsLibrary::Sum>
{
  static constexpr const char* kValue = ClassIds::kSumOperation;
};
template <>
struct TFunctionsOperationClassId<&FunctionsLibrary::Difference>
{
  static constexpr const char* kValue = ClassIds::kDifferenceOperation;
};
template <>
struct TFunctionsOperationClassId<&FunctionsLibrary::Product>
{
  static constexpr const char* kValue = ClassIds::kProductOperation;
};
template <>
struct TFunctionsOperationClassId<&FunctionsLibrary::Division>
{
  static constexpr const char* kValue = ClassIds::kDivisionOperation;
};

} // namespace Zentu::Math
