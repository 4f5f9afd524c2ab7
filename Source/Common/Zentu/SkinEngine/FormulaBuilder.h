#pragma once
// Formula builders: turn a formula text into a function object of the math library: a constant,
// a function of one variable or a function of two variables. The root of a built formula owns
// the whole object tree; the caller owns the root. A rejected formula yields null and, when a
// message log is given, one error saying why; memory short throws std::bad_alloc. Builders are
// short-lived local objects of the thread that parses a skin or model file; they hold no shared
// state.
#include "Zentu/Core/CharString.h"
#include "Zentu/Math/Function.h"
#include "Zentu/SkinEngine/Formula/FormulaNode.h"

#include <memory>
#include <string>

namespace Zentu::Core {
class IMessageLog;
}

// The walk over a parsed tree, shared by the three result kinds (I = IConstant, IFunction or
// IBinaryFunction). Subclasses decide what identifiers and calls mean. Never deleted through
// the base.
template <class I>
class TLocalFormulaBuilder
{
public:
  using Result = std::unique_ptr<I>;
  using Node = Zentu::SkinEngine::CFormulaNode;

  // A PARAM node: the identifier is the text of its single child.
  virtual Result BuildIdentifier(const Node& node) = 0;
  // The function applied to the node's single child (the result takes the function over).
  virtual Result ApplyUnaryFunction(const Node& node, std::unique_ptr<Zentu::Math::IFunction> function);
  // A call with one argument by a name of the one-argument table.
  virtual Result BuildUnaryCall(const Node& node);
  // A call with two arguments by "min" or "max".
  virtual Result BuildBinaryCall(const Node& node);

  // The tree walk: one library object per node.
  Result BuildNode(const Node& node);
  // The node's two children combined by the function (the result takes the function over).
  Result BuildCombination(const Node& node, std::unique_ptr<Zentu::Math::IBinaryFunction> function);
  // A chain of binary operators (the node and the operator nodes down its left spine), built
  // left to right without nesting a call per operator.
  Result BuildChain(const Node& node);
  // One argument to BuildUnaryCall, two to BuildBinaryCall; none or three and more fail.
  Result BuildCall(const Node& node);

  // Parses text and walks its tree; null when the formula is rejected. Logs the reason to log
  // (when not null) as one error; characters the lexer drops are logged as warnings.
  Result BuildFromText(const char* text, Zentu::Core::IMessageLog* log);

protected:
  TLocalFormulaBuilder() = default;
  TLocalFormulaBuilder(const TLocalFormulaBuilder&) = default;
  TLocalFormulaBuilder& operator=(const TLocalFormulaBuilder&) = default;
  ~TLocalFormulaBuilder() = default;

  // A constant of the builder's kind.
  static Result MakeConstant(float value);
  // Whether BuildUnaryCall / BuildBinaryCall know the name (whatever becomes of the arguments).
  static bool IsUnaryFunctionName(const char* name);
  static bool IsBinaryFunctionName(const char* name);
  // Records why the formula is rejected: the subject, the node's position, then the rest.
  // The first reason of a build wins.
  void Reject(const Node& node, const std::string& subject, const std::string& rest = std::string());

private:
  std::string m_rejection;
  int m_depth = 0;
};

// "pi" is the only identifier.
class CConstantFormulaBuilder : public TLocalFormulaBuilder<Zentu::Math::IConstant>
{
public:
  Result BuildIdentifier(const Node& node) override;
};

// "pi" and the variable (the identity).
class CFunctionFormulaBuilder : public TLocalFormulaBuilder<Zentu::Math::IFunction>
{
public:
  // A null name is the empty name, which no identifier matches.
  explicit CFunctionFormulaBuilder(const char* variable = "x");
  Result BuildIdentifier(const Node& node) override;
  const Zentu::Core::CCharString& GetVariable() const { return m_variable; }

private:
  Zentu::Core::CCharString m_variable;
};

// "pi", the first variable (x) and the second (y); the first wins when both have one name.
class CBinaryFunctionFormulaBuilder : public TLocalFormulaBuilder<Zentu::Math::IBinaryFunction>
{
public:
  explicit CBinaryFunctionFormulaBuilder(const char* xVariable = "x", const char* yVariable = "y");
  Result BuildIdentifier(const Node& node) override;

private:
  Zentu::Core::CCharString m_xVariable;
  Zentu::Core::CCharString m_yVariable;
};

// The built formula, owned by the caller, or null. log may be null.
Zentu::Math::IConstant* BuildFormulaFromText(CConstantFormulaBuilder& builder, const char* text,
                                             Zentu::Core::IMessageLog* log = nullptr);
Zentu::Math::IFunction* BuildFormulaFromText(CFunctionFormulaBuilder& builder, const char* text,
                                             Zentu::Core::IMessageLog* log = nullptr);
Zentu::Math::IBinaryFunction* BuildFormulaFromText(CBinaryFunctionFormulaBuilder& builder, const char* text,
                                                   Zentu::Core::IMessageLog* log = nullptr);

Zentu::Math::IConstant* BuildConstantFromFormula(const char* text, Zentu::Core::IMessageLog* log = nullptr);
Zentu::Math::IFunction* BuildFunctionFromFormula(const char* text, const char* variable,
                                                 Zentu::Core::IMessageLog* log = nullptr);
