/*
 * Turns plain functions of FunctionsLibrary into objects that can be evaluated, cloned and saved
 * through the function interfaces. The wrapped function is part of the type, so an object carries
 * no data and its class id alone tells which function it stands for. That id comes from a traits
 * template specialised per library function, which the macros below generate and GetTypeId reads
 * through StaticClassId. A function added to the library needs its own line in the list before an
 * adapter over it can be used.
 */
#pragma once
// TFunction / TBinaryFunction: stateless function objects over a plain library function given as a
// template argument. The function is expanded in place: evaluation costs one virtual call.
// Every instantiation over a library function has a class id of its own (TFunctionClassId).

#include "Zentu/Math/Function.h"
#include "Zentu/Math/FunctionsLibrary.h"

namespace Zentu::Math {

using UnaryFloatFunction = float (*)(float);
using BinaryFloatFunction = float (*)(float, float);

// Class id of the adapter over F; specialised for every function of the library.
template <UnaryFloatFunction F>
struct TFunctionClassId;
// The primary template has no definition, so an adapter over a function without a specialisation
// fails to compile instead of being saved under a wrong id. The same holds for TFunctionClassId.
template <BinaryFloatFunction F>
struct TBinaryFunctionClassId;

template <UnaryFloatFunction F>
class TFunction : public virtual IFunction
{
public:
  static const char* StaticClassId() { return TFunctionClassId<F>::kValue; }

  float Evaluate(float x) const override { return F(x); }
  // Adapters hold no state: a fresh instance is a faithful copy.
  IFunction* Clone() const override { return new TFunction; }
  const char* GetTypeId() const override { return StaticClassId(); }
  // There is nothing to write: the type id saved beside the content already names the function.
  bool Serialize(Serialization::IWriteDataStream& /*out*/) const override { return true; }
  bool DeSerialize(const Serialization::IReadDataStream& /*in*/) override { return true; }
};

// F is fixed at compile time, so adapters over two different functions are unrelated classes, each
// with its own id.
template <BinaryFloatFunction F>
class TBinaryFunction : public IBinaryFunction
{
public:
  static const char* StaticClassId() { return TBinaryFunctionClassId<F>::kValue; }

  // The argument order is kept, which matters for functions such as Difference and Division.
  float Evaluate(float x, float y) const override { return F(x, y); }
  IBinaryFunction* Clone() const override { return new TBinaryFunction; }
  const char* GetTypeId() const override { return StaticClassId(); }
  bool Serialize(Serialization::IWriteDataStream& /*out*/) const override { return true; }
  bool DeSerialize(const Serialization::IReadDataStream& /*in*/) override { return true; }
};

// Name is used twice: as the library function and, pasted after k, as the id constant.
// ZENTU_FUNCTION_CLASS_ID(Cos) thus specialises TFunctionClassId for &FunctionsLibrary::Cos with
// kValue = ClassIds::kCos, so both names must exist and match in spelling and case.
#define ZENTU_FUNCTION_CLASS_ID(Name)                                                                                  \
  template <>                                                                                                          \
  struct TFunctionClassId<&FunctionsLibrary::Name>                                                                     \
  {                                                                                                                    \
    static constexpr const char* kValue = ClassIds::k##Name;                                                           \
  };
// Needs a library function taking two floats; a one-float function does not convert to
// BinaryFloatFunction and is rejected by the compiler.
#define ZENTU_BINARY_FUNCTION_CLASS_ID(Name)                                                                           \
  template <>                                                                                                          \
  struct TBinaryFunctionClassId<&FunctionsLibrary::Name>                                                               \
  {                                                                                                                    \
    static constexpr const char* kValue = ClassIds::k##Name;                                                           \
  };

// The lines carry no semicolon because the macro body already ends with one.
ZENTU_FUNCTION_CLASS_ID(Identity)
ZENTU_FUNCTION_CLASS_ID(Negate)
ZENTU_FUNCTION_CLASS_ID(Square)
ZENTU_FUNCTION_CLASS_ID(SquareRoot)
ZENTU_FUNCTION_CLASS_ID(Exp)
ZENTU_FUNCTION_CLASS_ID(Log)
ZENTU_FUNCTION_CLASS_ID(TodB)
ZENTU_FUNCTION_CLASS_ID(FromdB)
ZENTU_FUNCTION_CLASS_ID(NormLog)
ZENTU_FUNCTION_CLASS_ID(NormExp)
ZENTU_FUNCTION_CLASS_ID(NormLog1)
ZENTU_FUNCTION_CLASS_ID(NormExp1)
ZENTU_FUNCTION_CLASS_ID(NormLog2)
ZENTU_FUNCTION_CLASS_ID(NormExp2)
ZENTU_FUNCTION_CLASS_ID(NormLog3)
ZENTU_FUNCTION_CLASS_ID(NormExp3)
ZENTU_FUNCTION_CLASS_ID(Not)
ZENTU_FUNCTION_CLASS_ID(Cos)
ZENTU_FUNCTION_CLASS_ID(Sin)
ZENTU_FUNCTION_CLASS_ID(Tan)
ZENTU_FUNCTION_CLASS_ID(Cosh)
ZENTU_FUNCTION_CLASS_ID(Sinh)
ZENTU_FUNCTION_CLASS_ID(Tanh)
ZENTU_FUNCTION_CLASS_ID(Floor)
ZENTU_FUNCTION_CLASS_ID(Ceil)
ZENTU_FUNCTION_CLASS_ID(Round)
ZENTU_FUNCTION_CLASS_ID(Abs)

ZENTU_BINARY_FUNCTION_CLASS_ID(Sum)
ZENTU_BINARY_FUNCTION_CLASS_ID(Difference)
ZENTU_BINARY_FUNCTION_CLASS_ID(Product)
ZENTU_BINARY_FUNCTION_CLASS_ID(Division)
ZENTU_BINARY_FUNCTION_CLASS_ID(Average)
ZENTU_BINARY_FUNCTION_CLASS_ID(Max)
ZENTU_BINARY_FUNCTION_CLASS_ID(Min)
ZENTU_BINARY_FUNCTION_CLASS_ID(Power)
ZENTU_BINARY_FUNCTION_CLASS_ID(Module)
ZENTU_BINARY_FUNCTION_CLASS_ID(Distance)
ZENTU_BINARY_FUNCTION_CLASS_ID(Equality)
ZENTU_BINARY_FUNCTION_CLASS_ID(NotEqual)
ZENTU_BINARY_FUNCTION_CLASS_ID(LowerThan)
ZENTU_BINARY_FUNCTION_CLASS_ID(LowerThanEqual)
ZENTU_BINARY_FUNCTION_CLASS_ID(GreaterThan)
ZENTU_BINARY_FUNCTION_CLASS_ID(GreaterThanEqual)
ZENTU_BINARY_FUNCTION_CLASS_ID(And)
ZENTU_BINARY_FUNCTION_CLASS_ID(Or)
ZENTU_BINARY_FUNCTION_CLASS_ID(X)
ZENTU_BINARY_FUNCTION_CLASS_ID(Y)

#undef ZENTU_FUNCTION_CLASS_ID
#undef ZENTU_BINARY_FUNCTION_CLASS_ID

} // namespace Zentu::Math
