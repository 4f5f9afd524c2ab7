#include "Zentu/Math/Function.h"

#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionAdapters.h"
#include "Zentu/Math/FunctionsOperation.h"
#include "Zentu/Runtime/StaticFactory.h"

namespace Zentu::Math {

// Out of line: every function object's destructor refers to this unit, so every program that
// makes one links the registrations below, even from a static library.
IFunction::~IFunction() = default;
IBinaryFunction::~IBinaryFunction() = default;
IConstant::~IConstant() = default;

namespace {

using Runtime::TStaticFactory;
namespace FL = FunctionsLibrary;

// Registers T as itself, then through its interface I.
template <class T, class I>
bool RegisterType()
{
  const bool asItself = TStaticFactory<T, T>::Register();
  const bool asInterface = TStaticFactory<T, I>::Register();
  return asItself && asInterface;
}

template <UnaryFloatFunction F>
bool RegisterFunction()
{
  return RegisterType<TFunction<F>, IFunction>();
}

template <BinaryFloatFunction F>
bool RegisterBinaryFunction()
{
  return RegisterType<TBinaryFunction<F>, IBinaryFunction>();
}

template <BinaryFloatFunction Op>
bool RegisterOperation()
{
  return RegisterType<TFunctionsOperation<Op>, IFunction>();
}

// In load order: the registry is filled at static initialisation, on the loading thread.
const bool kRegistered[] = {
    RegisterType<CConstantFunction, IFunction>(),
    RegisterOperation<&FL::Product>(),
    RegisterOperation<&FL::Difference>(),
    RegisterOperation<&FL::Sum>(),
    RegisterOperation<&FL::Division>(),
    RegisterFunction<&FL::Identity>(),
    RegisterFunction<&FL::Negate>(),
    RegisterFunction<&FL::Square>(),
    RegisterFunction<&FL::SquareRoot>(),
    RegisterFunction<&FL::Exp>(),
    RegisterFunction<&FL::Log>(),
    RegisterFunction<&FL::NormExp>(),
    RegisterFunction<&FL::NormLog>(),
    RegisterFunction<&FL::NormExp1>(),
    RegisterFunction<&FL::NormLog1>(),
    RegisterFunction<&FL::NormExp2>(),
    RegisterFunction<&FL::NormLog2>(),
    RegisterFunction<&FL::NormExp3>(),
    RegisterFunction<&FL::NormLog3>(),
    RegisterFunction<&FL::TodB>(),
    RegisterFunction<&FL::FromdB>(),
    RegisterFunction<&FL::Not>(),
    RegisterFunction<&FL::Cos>(),
    RegisterFunction<&FL::Sin>(),
    RegisterFunction<&FL::Tan>(),
    RegisterFunction<&FL::Cosh>(),
    RegisterFunction<&FL::Sinh>(),
    RegisterFunction<&FL::Tanh>(),
    RegisterFunction<&FL::Floor>(),
    RegisterFunction<&FL::Ceil>(),
    RegisterFunction<&FL::Round>(),
    RegisterFunction<&FL::Abs>(),
    RegisterBinaryFunction<&FL::Average>(),
    RegisterBinaryFunction<&FL::Max>(),
    RegisterBinaryFunction<&FL::Min>(),
    RegisterBinaryFunction<&FL::Sum>(),
    RegisterBinaryFunction<&FL::Difference>(),
    RegisterBinaryFunction<&FL::Product>(),
    RegisterBinaryFunction<&FL::Power>(),
    RegisterBinaryFunction<&FL::Division>(),
    RegisterBinaryFunction<&FL::Module>(),
    RegisterBinaryFunction<&FL::Distance>(),
    RegisterBinaryFunction<&FL::Equality>(),
    RegisterBinaryFunction<&FL::NotEqual>(),
    RegisterBinaryFunction<&FL::LowerThan>(),
    RegisterBinaryFunction<&FL::LowerThanEqual>(),
    RegisterBinaryFunction<&FL::GreaterThan>(),
    RegisterBinaryFunction<&FL::GreaterThanEqual>(),
    RegisterBinaryFunction<&FL::And>(),
    RegisterBinaryFunction<&FL::Or>(),
    RegisterBinaryFunction<&FL::X>(),
    RegisterBinaryFunction<&FL::Y>(),
};

}  // namespace

}  // namespace Zentu::Math
