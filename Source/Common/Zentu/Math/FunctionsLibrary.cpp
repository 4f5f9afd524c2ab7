/*
 * Hands out one shared function object for each listed library function. A getter produced by a
 * macro calls a template whose argument is the address of the scalar function, and the template's
 * local static holds the object. Repeated calls to a getter therefore return the same pointer,
 * which callers may keep but must not delete; code that needs an object to own calls Clone on it.
 */
#include "Zentu/Math/FunctionsLibrary.h"

#include "Zentu/Math/FunctionAdapters.h"

#include "Zentu/Core/NeverDestroyed.h"

namespace Zentu::Math::FunctionsLibrary {

namespace {

// Function-local statics: made once on first use (thread-safe) and never destroyed: parameters
// and curves point at them, and a host's audio thread may still be inside process() while exit()
// runs the exit handlers.
template <UnaryFloatFunction F>
const IFunction* SharedFunction()
{
  // Each F instantiates its own copy of this template and so its own static: Square and Negate
  // never share an object. Only the first call for a given F constructs anything; later calls
  // return the stored address.
  static const Core::TNeverDestroyed<TFunction<F>> instance;
  return &instance.Get();
}

template <BinaryFloatFunction F>
const IBinaryFunction* SharedBinaryFunction()
{
  static const Core::TNeverDestroyed<TBinaryFunction<F>> instance;
  return &instance.Get();
}

} // namespace

// Name is used twice, pasted into the getter's name and as the function whose address is taken:
// Identity yields GetIdentityFunction, returning SharedFunction<&Identity>(). The macro must be
// expanded inside this namespace, where the unqualified name finds the inline function.
#define ZENTU_SHARED_FUNCTION(Name)                                                                                    \
  const IFunction* Get##Name##Function()                                                                               \
  {                                                                                                                    \
    return SharedFunction<&Name>();                                                                                    \
  }
// Same scheme for functions of two variables; a name listed under the wrong macro doesn't compile,
// because its signature doesn't fit the template parameter.
#define ZENTU_SHARED_BINARY_FUNCTION(Name)                                                                             \
  const IBinaryFunction* Get##Name##Function()                                                                         \
  {                                                                                                                    \
    return SharedBinaryFunction<&Name>();                                                                              \
  }

// A new entry needs an inline function of that name and a getter declaration in the header.
// Functions left out of these lists, such as TodB or Distance, can be called directly but have no
// shared object here.
ZENTU_SHARED_FUNCTION(Identity)
ZENTU_SHARED_FUNCTION(Negate)
ZENTU_SHARED_FUNCTION(Square)
ZENTU_SHARED_FUNCTION(SquareRoot)
ZENTU_SHARED_FUNCTION(Exp)
ZENTU_SHARED_FUNCTION(Log)
ZENTU_SHARED_FUNCTION(NormExp)
ZENTU_SHARED_FUNCTION(NormLog)
ZENTU_SHARED_FUNCTION(NormExp1)
ZENTU_SHARED_FUNCTION(NormLog1)
ZENTU_SHARED_FUNCTION(NormExp2)
ZENTU_SHARED_FUNCTION(NormLog2)
ZENTU_SHARED_FUNCTION(NormExp3)
ZENTU_SHARED_FUNCTION(NormLog3)
ZENTU_SHARED_FUNCTION(Not)
ZENTU_SHARED_FUNCTION(Cos)
ZENTU_SHARED_FUNCTION(Sin)
ZENTU_SHARED_FUNCTION(Tan)
ZENTU_SHARED_FUNCTION(Cosh)
ZENTU_SHARED_FUNCTION(Sinh)
ZENTU_SHARED_FUNCTION(Tanh)
ZENTU_SHARED_FUNCTION(Floor)
ZENTU_SHARED_FUNCTION(Ceil)
ZENTU_SHARED_FUNCTION(Round)
ZENTU_SHARED_FUNCTION(Abs)

ZENTU_SHARED_BINARY_FUNCTION(Sum)
ZENTU_SHARED_BINARY_FUNCTION(Difference)
ZENTU_SHARED_BINARY_FUNCTION(Product)
ZENTU_SHARED_BINARY_FUNCTION(Division)
ZENTU_SHARED_BINARY_FUNCTION(Average)
ZENTU_SHARED_BINARY_FUNCTION(Max)
ZENTU_SHARED_BINARY_FUNCTION(Min)
ZENTU_SHARED_BINARY_FUNCTION(Power)
ZENTU_SHARED_BINARY_FUNCTION(Equality)
ZENTU_SHARED_BINARY_FUNCTION(NotEqual)
ZENTU_SHARED_BINARY_FUNCTION(LowerThan)
ZENTU_SHARED_BINARY_FUNCTION(LowerThanEqual)
ZENTU_SHARED_BINARY_FUNCTION(GreaterThan)
ZENTU_SHARED_BINARY_FUNCTION(GreaterThanEqual)
ZENTU_SHARED_BINARY_FUNCTION(And)
ZENTU_SHARED_BINARY_FUNCTION(Or)
ZENTU_SHARED_BINARY_FUNCTION(X)
ZENTU_SHARED_BINARY_FUNCTION(Y)

#undef ZENTU_SHARED_FUNCTION
#undef ZENTU_SHARED_BINARY_FUNCTION

} // namespace Zentu::Math::FunctionsLibrary
