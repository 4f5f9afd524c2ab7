/*
 * Builds a formula into an object tree and keeps a way to reach the parts whose names are not
 * known yet. Build publishes the parametrized function in m_function, runs the plain builder, and
 * stores the finished tree in that function. Meanwhile the overrides try the plain meaning of a
 * name first and otherwise make a placeholder or proxy: the tree owns it, the parametrized
 * function lists it by name.
 */
#include "Zentu/SkinEngine/ParametrizedFormulaBuilder.h"

#include <new>

using Zentu::Core::IMessageLog;
using Zentu::Math::IBinaryFunction;
using Zentu::Math::IConstant;
using Zentu::Math::IFunction;

template <class I>
Zentu::Math::TIParametrizedFunction<I>* TParametrizedFunctionFormulaBuilder<I>::Build(const char* text,
                                                                                      IMessageLog* log)
{
  try
  {
    auto function = std::make_unique<TParametrizedFunction<I>>();
    m_function = function.get();
    Result built = this->BuildFromText(text, log);
    // Cleared before the result is checked, so neither return below leaves the builder pointing at
    // a function it no longer controls.
    m_function = nullptr;
    if (built == nullptr)
      return nullptr;
    // Moving the tree changes its owner, not its addresses, so the placeholder pointers already
    // listed stay valid.
    function->SetFunction(std::move(built));
    return function.release();
  }
  catch (const std::bad_alloc&)
  {
    // The local function was destroyed when the try block unwound, so m_function would dangle if
    // it kept its value.
    m_function = nullptr;
    throw;
  }
  catch (...)
  {
    // Any other exception gives the caller the same null as a rejected formula.
    m_function = nullptr;
    return nullptr;
  }
}

template <class I>
typename TParametrizedFunctionFormulaBuilder<I>::Result
TParametrizedFunctionFormulaBuilder<I>::BuildIdentifier(const Node& node)
{
  if (Result resolved = Base::BuildIdentifier(node))
    return resolved;
  if (node.GetChildCount() != 1 || m_function == nullptr)
    return nullptr;
  const char* name = node.GetChild(0).GetText();
  if (*name == '\0')
    return nullptr;
  auto placeholder = std::make_unique<typename TParametrizedFunction<I>::Placeholder>(0.0f);
  // Each unresolved occurrence gets its own placeholder: "a + a" lists two under "a", and
  // SetParameterValue later writes both.
  m_function->AddParameter(name, placeholder.get());
  return placeholder;
}

// A known name keeps its meaning even when its arguments fail: building them a second time as a
// parameter's arguments would fail again and double the work at every level of nesting.
template <class I>
typename TParametrizedFunctionFormulaBuilder<I>::Result
TParametrizedFunctionFormulaBuilder<I>::BuildUnaryCall(const Node& node)
{
  const char* name = node.GetText();
  if (this->IsUnaryFunctionName(name))
    return Base::BuildUnaryCall(node);
  if (node.GetChildCount() != 1 || *name == '\0' || m_function == nullptr)
    return nullptr;
  auto proxy = std::make_unique<Zentu::Math::CFunctionProxy>();
  m_function->AddFunctionParameter(name, proxy.get());
  return this->ApplyUnaryFunction(node, std::move(proxy));
}

template <class I>
typename TParametrizedFunctionFormulaBuilder<I>::Result
TParametrizedFunctionFormulaBuilder<I>::BuildBinaryCall(const Node& node)
{
  const char* name = node.GetText();
  if (this->IsBinaryFunctionName(name))
    return Base::BuildBinaryCall(node);
  if (node.GetChildCount() != 2 || *name == '\0' || m_function == nullptr)
    return nullptr;
  auto proxy = std::make_unique<Zentu::Math::CBinaryFunctionProxy>();
  // Names with one and with two arguments are listed apart: unknown f(x) and f(x, y) in one
  // formula give two separate entries for f, set by different calls.
  m_function->AddBinaryFunctionParameter(name, proxy.get());
  return this->BuildCombination(node, std::move(proxy));
}

// The member definitions are in this source file, so these three are the result kinds that other
// source files can link against.
template class TParametrizedFunctionFormulaBuilder<IConstant>;
template class TParametrizedFunctionFormulaBuilder<IFunction>;
template class TParametrizedFunctionFormulaBuilder<IBinaryFunction>;

CParametrizedFunctionFormulaBuilder::CParametrizedFunctionFormulaBuilder(const char* variable)
  : TParametrizedFunctionFormulaBuilder<IFunction>(variable)
{
}

CParametrizedBinaryFunctionFormulaBuilder::CParametrizedBinaryFunctionFormulaBuilder(const char* xVariable,
                                                                                     const char* yVariable)
  : TParametrizedFunctionFormulaBuilder<IBinaryFunction>(xVariable, yVariable)
{
}

Zentu::Math::TIParametrizedFunction<IConstant>* BuildParametrizedConstant(const char* text, IMessageLog* log)
{
  TParametrizedFunctionFormulaBuilder<IConstant> builder;
  return builder.Build(text, log);
}

Zentu::Math::TIParametrizedFunction<IFunction>* BuildParametrizedFunction(const char* text, const char* variable,
                                                                          IMessageLog* log)
{
  // With variable "x", the text "x + gain" keeps x as the variable, while gain, if the plain
  // builder does not know it, becomes a parameter.
  CParametrizedFunctionFormulaBuilder builder(variable);
  return builder.Build(text, log);
}

Zentu::Math::TIParametrizedFunction<IBinaryFunction>*
BuildParametrizedBinaryFunction(const char* text, const char* xVariable, const char* yVariable, IMessageLog* log)
{
  CParametrizedBinaryFunctionFormulaBuilder builder(xVariable, yVariable);
  return builder.Build(text, log);
}
