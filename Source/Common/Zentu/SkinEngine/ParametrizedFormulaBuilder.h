#pragma once
// Builders of model formulas: every name that the plain builders do not resolve becomes a named
// placeholder of the returned parametrized function: an identifier a parameter (a constant,
// 0 until set), a call with one argument a function parameter (the identity until set), a call
// with two arguments a two-variable function parameter (the average until set). Strings, dates,
// the remainder operator and calls with no or three and more arguments are still rejected.
#include "Zentu/SkinEngine/FormulaBuilder.h"
#include "Zentu/SkinEngine/ParametrizedFunction.h"

template <class I>
struct TPlainFormulaBuilder;
template <>
struct TPlainFormulaBuilder<Zentu::Math::IConstant>
{
  using Type = CConstantFormulaBuilder;
};
template <>
struct TPlainFormulaBuilder<Zentu::Math::IFunction>
{
  using Type = CFunctionFormulaBuilder;
};
template <>
struct TPlainFormulaBuilder<Zentu::Math::IBinaryFunction>
{
  using Type = CBinaryFunctionFormulaBuilder;
};

template <class I>
class TParametrizedFunctionFormulaBuilder : public TPlainFormulaBuilder<I>::Type
{
public:
  using Base = typename TPlainFormulaBuilder<I>::Type;
  using Base::Base;
  using typename Base::Node;
  using typename Base::Result;

  // The parametrized function of text, owned by the caller, or null when the formula is rejected
  // (the reason goes to log when it is not null). Memory short throws std::bad_alloc.
  Zentu::Math::TIParametrizedFunction<I>* Build(const char* text, Zentu::Core::IMessageLog* log = nullptr);

  Result BuildIdentifier(const Node& node) override;
  Result BuildUnaryCall(const Node& node) override;
  Result BuildBinaryCall(const Node& node) override;

private:
  // The function being filled; null outside Build.
  TParametrizedFunction<I>* m_function = nullptr;
};

class CParametrizedFunctionFormulaBuilder : public TParametrizedFunctionFormulaBuilder<Zentu::Math::IFunction>
{
public:
  // A null name is the empty name, which no identifier matches.
  explicit CParametrizedFunctionFormulaBuilder(const char* variable);
};

class CParametrizedBinaryFunctionFormulaBuilder
  : public TParametrizedFunctionFormulaBuilder<Zentu::Math::IBinaryFunction>
{
public:
  CParametrizedBinaryFunctionFormulaBuilder(const char* xVariable, const char* yVariable);
};

// Each returns a new parametrized function owned by the caller, or null. log may be null.
Zentu::Math::TIParametrizedFunction<Zentu::Math::IConstant>*
BuildParametrizedConstant(const char* text, Zentu::Core::IMessageLog* log = nullptr);
Zentu::Math::TIParametrizedFunction<Zentu::Math::IFunction>*
BuildParametrizedFunction(const char* text, const char* variable, Zentu::Core::IMessageLog* log = nullptr);
Zentu::Math::TIParametrizedFunction<Zentu::Math::IBinaryFunction>*
BuildParametrizedBinaryFunction(const char* text, const char* xVariable, const char* yVariable,
                                Zentu::Core::IMessageLog* log = nullptr);
