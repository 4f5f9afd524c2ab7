// Feeds arbitrary text to the formula parser and every builder (constant, one and two
// variables, and the model's parametrized kinds), then evaluates, clones and deletes what
// builds: nothing may crash, leak, hang or overflow the stack.

#include "Zentu/Containers/Iterator.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/SkinEngine/FormulaBuilder.h"
#include "Zentu/SkinEngine/ParametrizedFormulaBuilder.h"
#include "Zentu/SkinEngine/ParametrizedFunction.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace Zentu;

// Both ends of the float range are covered: squaring 1e30 passes the float maximum of about
// 3.4e38, and squaring -1e-30 underflows to zero.
const float kPoints[] = {0.0f, 1.0f, -1.0f, 0.5f, 1e30f, -1e-30f};

// Gives every named parameter a value, then evaluates.
template <class F, class Evaluate>
void Exercise(Math::TIParametrizedFunction<F>* built, Evaluate evaluate)
{
  // Takes ownership of the builder's raw result, so the early return and the normal end both free
  // it.
  std::unique_ptr<Math::TIParametrizedFunction<F>> function(built);
  if (function == nullptr)
    return;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(function->CreateParameterNamesIterator());
  for (names->First(); !names->IsDone(); names->Next())
    function->SetParameterValue(names->Get(), 0.25f);
  // This second pass sets the parameters that are themselves functions; both passes come before
  // GetFunction, so evaluation starts with no named parameter left unset.
  std::unique_ptr<Containers::IConstValueIterator<const char*>> curves(
      function->CreateFunctionParameterNamesIterator());
  for (curves->First(); !curves->IsDone(); curves->Next())
    function->SetFunctionParameter(curves->Get(), Math::CConstantFunction(2.0f));
  if (function->GetFunction() != nullptr)
    evaluate(*function->GetFunction());
}

} // namespace

// The same text goes to six builders in turn, and a null result skips only that builder's own
// checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // The fuzzer's bytes have no terminator, so the copy supplies one; read as a C string, the text
  // ends at its first zero byte.
  const std::string text(reinterpret_cast<const char*>(data), size);
  CoreUtilities::CMemMessageLog log;

  if (std::unique_ptr<Math::IConstant> constant{BuildConstantFromFormula(text.c_str(), &log)})
  {
    // The volatile store keeps the compiler from dropping the call as unused.
    volatile float value = constant->GetValue();
    (void)value;
    std::unique_ptr<Math::IConstant> clone(constant->Clone());
  }
  if (std::unique_ptr<Math::IFunction> function{BuildFunctionFromFormula(text.c_str(), "x", &log)})
  {
    for (float x : kPoints)
    {
      volatile float value = function->Evaluate(x);
      (void)value;
    }
    // Declared inside the block, the clone is destroyed before the function it came from.
    std::unique_ptr<Math::IFunction> clone(function->Clone());
  }
  CBinaryFunctionFormulaBuilder binaryBuilder("x", "y");
  if (std::unique_ptr<Math::IBinaryFunction> surface{BuildFormulaFromText(binaryBuilder, text.c_str(), &log)})
  {
    for (float x : kPoints)
    {
      // The second argument mirrors the first, so 0.5 gives (0.5, -0.5) and 0 gives (0, -0).
      volatile float value = surface->Evaluate(x, -x);
      (void)value;
    }
  }

  Exercise(BuildParametrizedConstant(text.c_str(), &log), [](const Math::IConstant& c) {
    volatile float value = c.GetValue();
    (void)value;
  });
  Exercise(BuildParametrizedFunction(text.c_str(), "x", &log), [](const Math::IFunction& f) {
    for (float x : kPoints)
    {
      volatile float value = f.Evaluate(x);
      (void)value;
    }
  });
  Exercise(BuildParametrizedBinaryFunction(text.c_str(), "x", "y", &log), [](const Math::IBinaryFunction& f) {
    volatile float value = f.Evaluate(0.5f, 2.0f);
    (void)value;
  });
  return 0;
}
