/*
 * Turns the text of a formula into a tree of Zentu::Math objects that can be a constant, a
 * function of one variable or a function of two. BuildFromText parses the text, and BuildNode then
 * walks the parsed tree recursively, with BuildIdentifier of the concrete builder giving names
 * their meaning and TResultKind making the objects of the wanted kind. A null result means failure
 * at every step, and the walk shares two members: m_depth, which bounds the recursion, and
 * m_rejection, which keeps the reason to log. The entry points at the end hand the finished object
 * to the caller as an owning raw pointer.
 */
#include "Zentu/SkinEngine/FormulaBuilder.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/Constants.h"
#include "Zentu/Math/FunctionsCombination.h"
#include "Zentu/Math/FunctionsComposition.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/SkinEngine/Formula/FormulaParse.h"
#include "Zentu/SkinEngine/SkinLimits.h"

#include <cstring>
#include <new>
#include <vector>

using Zentu::Core::IMessageLog;
using Zentu::Math::IBinaryFunction;
using Zentu::Math::IConstant;
using Zentu::Math::IFunction;
using Zentu::SkinEngine::EFormulaNodeKind;
namespace Library = Zentu::Math::FunctionsLibrary;

namespace {

// The 32-bit float nearest to pi: 3.14159274.
constexpr float kPi = static_cast<float>(3.14159265358979323846);

// Deeper nesting would exhaust the stack while a formula is built, evaluated or deleted. Operator
// chains nest on the left in the parsed tree but are walked as one level.
constexpr int kMaxTreeDepth = Zentu::SkinEngine::Limits::kMaxFormulaNesting;

// The library hands out const pointers that stay its own, while a composite deletes its parts, so
// a library function goes into a formula as a clone.
std::unique_ptr<IFunction> CloneOf(const IFunction* function)
{
  return std::unique_ptr<IFunction>(function->Clone());
}

std::unique_ptr<IBinaryFunction> CloneOf(const IBinaryFunction* function)
{
  return std::unique_ptr<IBinaryFunction>(function->Clone());
}

// The objects each result kind is made of. Every composite is made owning its parts.
template <class I>
struct TResultKind;

// For formulas without a variable. Operands are IConstant, yet the functions applied to them are
// still IFunction and IBinaryFunction.
template <>
struct TResultKind<IConstant>
{
  static std::unique_ptr<IConstant> Constant(float value) { return std::make_unique<Zentu::Math::CConstant>(value); }

  static std::unique_ptr<IConstant> Compose(std::unique_ptr<IFunction> function, std::unique_ptr<IConstant> operand)
  {
    // The smart pointers keep ownership until the composite exists: if make_unique throws, they
    // free the parts. Once it has succeeded they must let go, or the parts would be deleted twice.
    // The other get-then-release sequences below follow the same order.
    auto result = std::make_unique<Zentu::Math::CConstantComposition>(function.get(), operand.get());
    function.release();
    operand.release();
    return result;
  }

  static std::unique_ptr<IConstant> Combine(std::unique_ptr<IConstant> first, std::unique_ptr<IConstant> second,
                                            std::unique_ptr<IBinaryFunction> combine)
  {
    auto result = std::make_unique<Zentu::Math::CConstantsCombination>(first.get(), second.get(), combine.get(),
                                                                       /*owning*/ true);
    first.release();
    second.release();
    combine.release();
    return result;
  }
};

template <>
struct TResultKind<IFunction>
{
  static std::unique_ptr<IFunction> Constant(float value)
  {
    return std::make_unique<Zentu::Math::CConstantFunction>(value);
  }

  // function(operand(x)): the operand first, the applied function second.
  static std::unique_ptr<IFunction> Compose(std::unique_ptr<IFunction> function, std::unique_ptr<IFunction> operand)
  {
    // For sin(x+1), slot 0 takes x+1 and slot 1 takes sin. The composite is created before either
    // pointer is released, so a failed allocation leaks neither.
    auto result = std::make_unique<Zentu::Math::CFunctionsComposition>(2, /*owning*/ true);
    result->SetFunction(0, operand.release());
    result->SetFunction(1, function.release());
    return result;
  }

  static std::unique_ptr<IFunction> Combine(std::unique_ptr<IFunction> first, std::unique_ptr<IFunction> second,
                                            std::unique_ptr<IBinaryFunction> combine)
  {
    auto result = std::make_unique<Zentu::Math::CFunctionsCombination>(first.get(), second.get(), combine.get(),
                                                                       /*owning*/ true);
    first.release();
    second.release();
    combine.release();
    return result;
  }
};

// For formulas of two variables. Operands and operators share one type here, so the compiler will
// not notice swapped arguments to Combine: the operator goes last.
template <>
struct TResultKind<IBinaryFunction>
{
  static std::unique_ptr<IBinaryFunction> Constant(float value)
  {
    return std::make_unique<Zentu::Math::CConstantBinaryFunction>(value);
  }

  // Gives function(operand(x, y)): the outer function takes one value, the operand takes both
  // variables.
  static std::unique_ptr<IBinaryFunction> Compose(std::unique_ptr<IFunction> function,
                                                  std::unique_ptr<IBinaryFunction> operand)
  {
    auto result =
        std::make_unique<Zentu::Math::CBinaryFunctionComposition>(/*owned*/ true, function.get(), operand.get());
    function.release();
    operand.release();
    return result;
  }

  static std::unique_ptr<IBinaryFunction> Combine(std::unique_ptr<IBinaryFunction> first,
                                                  std::unique_ptr<IBinaryFunction> second,
                                                  std::unique_ptr<IBinaryFunction> combine)
  {
    auto result = std::make_unique<Zentu::Math::CBinaryFunctionsCombination>(first.get(), second.get(), combine.get(),
                                                                             /*owning*/ true);
    first.release();
    second.release();
    combine.release();
    return result;
  }
};

// Holds the getter rather than its result, so no library function is fetched until a formula names
// it.
struct CUnaryName
{
  const char* name;
  const IFunction* (*function)();
};

const CUnaryName kUnaryFunctions[] = {
    {"exp", &Library::GetExpFunction},   {"log", &Library::GetLogFunction},
    {"cosh", &Library::GetCoshFunction}, {"sinh", &Library::GetSinhFunction},
    {"tanh", &Library::GetTanhFunction}, {"sqrt", &Library::GetSquareRootFunction},
    {"cos", &Library::GetCosFunction},   {"sin", &Library::GetSinFunction},
    {"tan", &Library::GetTanFunction},   {"floor", &Library::GetFloorFunction},
    {"ceil", &Library::GetCeilFunction}, {"round", &Library::GetRoundFunction},
    {"abs", &Library::GetAbsFunction},
};

// The match is exact and case-sensitive: "sin" is found, "Sin" is not. The name must not be null,
// and the result still belongs to the library, so clone it before giving it to a composite.
const IFunction* FindUnaryFunction(const char* name)
{
  for (const CUnaryName& entry : kUnaryFunctions)
    if (std::strcmp(entry.name, name) == 0)
      return entry.function();
  return nullptr;
}

const IBinaryFunction* FindBinaryFunction(const char* name)
{
  if (std::strcmp(name, "min") == 0)
    return Library::GetMinFunction();
  if (std::strcmp(name, "max") == 0)
    return Library::GetMaxFunction();
  return nullptr;
}

// The identifier of a PARAM node: the text of its only child; null unless there is exactly one
// child with a text.
const char* IdentifierOf(const Zentu::SkinEngine::CFormulaNode& node)
{
  // A view without a tree has no children, so it ends here too.
  if (node.GetChildCount() != 1)
    return nullptr;
  // GetText gives an empty string rather than null, so the first character can be read at once.
  // The pointer leads into the parsed tree and is good only while the parse lives.
  const char* name = node.GetChild(0).GetText();
  return *name != '\0' ? name : nullptr;
}

// The function of a binary operator node; null for every other kind (the remainder operator is
// not supported and is refused by the node walk).
std::unique_ptr<IBinaryFunction> OperatorFunction(EFormulaNodeKind kind)
{
  switch (kind)
  {
  case EFormulaNodeKind::Or:
    return CloneOf(Library::GetOrFunction());
  case EFormulaNodeKind::And:
    return CloneOf(Library::GetAndFunction());
  case EFormulaNodeKind::Equals:
    return CloneOf(Library::GetEqualityFunction());
  case EFormulaNodeKind::NotEquals:
    return CloneOf(Library::GetNotEqualFunction());
  case EFormulaNodeKind::LowerThan:
    return CloneOf(Library::GetLowerThanFunction());
  case EFormulaNodeKind::LowerThanEqual:
    return CloneOf(Library::GetLowerThanEqualFunction());
  case EFormulaNodeKind::GreaterThan:
    return CloneOf(Library::GetGreaterThanFunction());
  case EFormulaNodeKind::GreaterThanEqual:
    return CloneOf(Library::GetGreaterThanEqualFunction());
  case EFormulaNodeKind::Plus:
    return CloneOf(Library::GetSumFunction());
  case EFormulaNodeKind::Minus:
    return CloneOf(Library::GetDifferenceFunction());
  case EFormulaNodeKind::Mult:
    return CloneOf(Library::GetProductFunction());
  case EFormulaNodeKind::Div:
    return CloneOf(Library::GetDivisionFunction());
  case EFormulaNodeKind::Pow:
    return CloneOf(Library::GetPowerFunction());
  default:
    return nullptr;
  }
}

// The child count keeps out malformed nodes. A remainder node has no operator function, so it
// fails this test and reaches its own rejection in BuildNode.
bool IsOperatorNode(const Zentu::SkinEngine::CFormulaNode& node)
{
  return node.GetChildCount() == 2 && OperatorFunction(node.GetKind()) != nullptr;
}

// Counts one level of BuildNode for as long as it is in scope, so early returns and exceptions
// restore the depth as well. A copy would count down twice, hence no copying.
class CDepthGuard
{
public:
  explicit CDepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
  ~CDepthGuard() { --m_depth; }
  CDepthGuard(const CDepthGuard&) = delete;
  CDepthGuard& operator=(const CDepthGuard&) = delete;

private:
  int& m_depth;
};

} // namespace

template <class I>
typename TLocalFormulaBuilder<I>::Result TLocalFormulaBuilder<I>::MakeConstant(float value)
{
  return TResultKind<I>::Constant(value);
}

template <class I>
bool TLocalFormulaBuilder<I>::IsUnaryFunctionName(const char* name)
{
  // The lookup compares with strcmp, which cannot take null, so null is answered here.
  return name != nullptr && FindUnaryFunction(name) != nullptr;
}

template <class I>
bool TLocalFormulaBuilder<I>::IsBinaryFunctionName(const char* name)
{
  return name != nullptr && FindBinaryFunction(name) != nullptr;
}

// Keeps the first reason only. Failures unwind from the inside out, so the first is the most
// precise: in "sin(foo)" the unknown name 'foo' at column 5 is recorded, and the complaint about
// 'sin' that BuildCall adds on the way out is ignored. The position goes between subject and rest.
template <class I>
void TLocalFormulaBuilder<I>::Reject(const Node& node, const std::string& subject, const std::string& rest)
{
  if (m_rejection.empty())
    m_rejection = subject + Zentu::SkinEngine::DescribeFormulaPosition(node.GetLine(), node.GetColumn()) + rest;
}

// Shared by named functions, negation and logical not. It owns the function from the call on, so a
// failing operand frees it. A wrong child count returns null without a reason, which BuildFromText
// logs as "invalid formula".
template <class I>
typename TLocalFormulaBuilder<I>::Result
TLocalFormulaBuilder<I>::ApplyUnaryFunction(const Node& node, std::unique_ptr<IFunction> function)
{
  if (node.GetChildCount() != 1 || function == nullptr)
    return nullptr;
  Result operand = BuildNode(node.GetChild(0));
  if (operand == nullptr)
    return nullptr;
  return TResultKind<I>::Compose(std::move(function), std::move(operand));
}

// Null means either an unknown name or an argument that failed. BuildCall rejects both alike,
// which works because the argument's own reason was recorded first.
template <class I>
typename TLocalFormulaBuilder<I>::Result TLocalFormulaBuilder<I>::BuildUnaryCall(const Node& node)
{
  const IFunction* function = node.GetChildCount() == 1 ? FindUnaryFunction(node.GetText()) : nullptr;
  if (function == nullptr)
    return nullptr;
  return ApplyUnaryFunction(node, CloneOf(function));
}

template <class I>
typename TLocalFormulaBuilder<I>::Result TLocalFormulaBuilder<I>::BuildBinaryCall(const Node& node)
{
  const IBinaryFunction* function = node.GetChildCount() == 2 ? FindBinaryFunction(node.GetText()) : nullptr;
  if (function == nullptr)
    return nullptr;
  return BuildCombination(node, CloneOf(function));
}

template <class I>
typename TLocalFormulaBuilder<I>::Result
TLocalFormulaBuilder<I>::BuildCombination(const Node& node, std::unique_ptr<IBinaryFunction> function)
{
  if (node.GetChildCount() != 2 || function == nullptr)
    return nullptr;
  // The left argument is built first and a failure stops there, so the reason logged is that of
  // the leftmost fault.
  Result first = BuildNode(node.GetChild(0));
  if (first == nullptr)
    return nullptr;
  Result second = BuildNode(node.GetChild(1));
  if (second == nullptr)
    return nullptr;
  return TResultKind<I>::Combine(std::move(first), std::move(second), std::move(function));
}

// Call it only for a node that passes IsOperatorNode: otherwise the spine stays empty and back()
// has nothing to return. Walking the spine in a loop makes a long chain cost one level of depth
// instead of one for each operator.
template <class I>
typename TLocalFormulaBuilder<I>::Result TLocalFormulaBuilder<I>::BuildChain(const Node& node)
{
  // Every operator level is left-associative, so a chain a+b-c*d... hangs on the left spine.
  std::vector<Node> spine;
  for (Node current = node; IsOperatorNode(current); current = current.GetChild(0))
    spine.push_back(current);
  // The spine runs from the outermost operator to the innermost, so the last entry holds the
  // leftmost operand. That operand is no operator node itself, or the loop above would have gone
  // on.
  Result result = BuildNode(spine.back().GetChild(0));
  // Going backwards applies the innermost operator first. For 8-3-2 the result starts as 8,
  // becomes 8-3 and then (8-3)-2, which is 3; the other order would change the value. A null
  // leftmost operand skips the loop and is returned as the failure.
  for (auto link = spine.rbegin(); link != spine.rend() && result != nullptr; ++link)
  {
    Result second = BuildNode(link->GetChild(1));
    if (second == nullptr)
      return nullptr;
    result = TResultKind<I>::Combine(std::move(result), std::move(second), OperatorFunction(link->GetKind()));
  }
  return result;
}

// The argument count chooses the table that is searched, so a known name with the wrong count is
// reported as unknown: "sin(1,2)" gives "unknown function 'sin' with two arguments".
template <class I>
typename TLocalFormulaBuilder<I>::Result TLocalFormulaBuilder<I>::BuildCall(const Node& node)
{
  const std::string name = node.GetText();
  Result result;
  switch (node.GetChildCount())
  {
  case 1:
    result = BuildUnaryCall(node);
    if (result == nullptr)
      Reject(node, "unknown function '" + name + "' with one argument");
    return result;
  case 2:
    result = BuildBinaryCall(node);
    if (result == nullptr)
      Reject(node, "unknown function '" + name + "' with two arguments");
    return result;
  default:
    Reject(node, "'" + name + "'",
           " is called with " + std::to_string(node.GetChildCount()) + " arguments; functions take one or two");
    return nullptr;
  }
}

template <class I>
typename TLocalFormulaBuilder<I>::Result TLocalFormulaBuilder<I>::BuildNode(const Node& node)
{
  // Tested before the guard counts this call, so at most kMaxTreeDepth calls are active at once
  // and the one beyond is refused.
  if (m_depth >= kMaxTreeDepth)
  {
    Reject(node, "the formula is nested too deeply");
    return nullptr;
  }
  CDepthGuard depth(m_depth);
  // Comes before the switch, which therefore has no cases for the binary operators. One with a
  // child count other than two falls to the default and is rejected.
  if (IsOperatorNode(node))
    return BuildChain(node);
  switch (node.GetKind())
  {
  case EFormulaNodeKind::Param: {
    Result result = BuildIdentifier(node);
    if (result == nullptr)
    {
      const char* name = IdentifierOf(node);
      // The position is taken from the child, since that is the node carrying the name. Without a
      // child the view is null and the message simply has no position.
      Reject(node.GetChild(0), std::string("unknown name '") + (name != nullptr ? name : "") + "'");
    }
    return result;
  }
  case EFormulaNodeKind::Negate:
    return ApplyUnaryFunction(node, CloneOf(Library::GetNegateFunction()));
  case EFormulaNodeKind::Not:
    return ApplyUnaryFunction(node, CloneOf(Library::GetNotFunction()));
  case EFormulaNodeKind::Integer:
  case EFormulaNodeKind::Float: {
    double value = 0.0;
    if (!Zentu::Core::CCharString(node.GetText()).ToDouble(value))
    {
      Reject(node, std::string("cannot read the number '") + node.GetText() + "'");
      return nullptr;
    }
    // Read as double, then narrowed to the 32-bit float the formulas work in. Whole numbers are
    // exact up to 16777216; 16777217 already becomes 16777216.
    return MakeConstant(static_cast<float>(value));
  }
  case EFormulaNodeKind::Boolean:
    // Truth values are plain numbers: the exact text "true" gives 1, any other text 0.
    return MakeConstant(std::strcmp(node.GetText(), "true") == 0 ? 1.0f : 0.0f);
  case EFormulaNodeKind::Ident:
    return BuildCall(node);
  case EFormulaNodeKind::Mod:
    // Split in two so that the position lands in the middle: for "a % b", "the remainder operator
    // '%' at column 3 is not supported".
    Reject(node, "the remainder operator '%'", " is not supported");
    return nullptr;
  case EFormulaNodeKind::String:
    Reject(node, std::string("the string ") + node.GetText(), " is not supported");
    return nullptr;
  case EFormulaNodeKind::DateTime:
    Reject(node, std::string("the date ") + node.GetText(), " is not supported");
    return nullptr;
  default:
    Reject(node, "unsupported expression");
    return nullptr;
  }
}

// Returns null after logging a reason when the formula is at fault, but lets std::bad_alloc
// through, so callers must expect that exception. The log may be null.
template <class I>
typename TLocalFormulaBuilder<I>::Result TLocalFormulaBuilder<I>::BuildFromText(const char* text, IMessageLog* log)
{
  // A builder may be used for several texts. Without this, the reason kept from an earlier failure
  // would block the new one, as Reject does not overwrite.
  m_rejection.clear();
  m_depth = 0;
  try
  {
    // Must outlive the walk, because the nodes are views into its tree. The result may outlive it:
    // it is made of float values and clones.
    Zentu::SkinEngine::CFormulaParse parse;
    if (!parse.Parse(text, log))
      return nullptr; // the parse has logged why
    // A null tree reads as kind Other, so it ends as "unsupported expression" rather than a crash.
    Result result = BuildNode(parse.GetTree());
    if (result == nullptr)
      Zentu::SkinEngine::LogFormulaMessage(log, IMessageLog::kError, text,
                                           m_rejection.empty() ? "invalid formula" : m_rejection.c_str());
    return result;
  }
  catch (const std::bad_alloc&)
  {
    // Memory short is no fault of the formula's: the load it is part of fails for memory.
    throw;
  }
  catch (...)
  {
    // Composing or writing the message can throw as well. That is swallowed, and the caller still
    // gets null.
    try
    {
      Zentu::SkinEngine::LogFormulaMessage(log, IMessageLog::kError, text, "the formula could not be built");
    }
    catch (...)
    {
    }
    return nullptr;
  }
}

// The member templates are defined in this source file, so other files can link only to the kinds
// instantiated here, after the definitions. A new kind needs a TResultKind specialization and a
// line here.
template class TLocalFormulaBuilder<IConstant>;
template class TLocalFormulaBuilder<IFunction>;
template class TLocalFormulaBuilder<IBinaryFunction>;

// Concrete builders.

CConstantFormulaBuilder::Result CConstantFormulaBuilder::BuildIdentifier(const Node& node)
{
  const char* name = IdentifierOf(node);
  // The one name a constant formula knows. Null for any other makes BuildNode report an unknown
  // name.
  if (name != nullptr && std::strcmp(name, "pi") == 0)
    return MakeConstant(kPi);
  return nullptr;
}

CFunctionFormulaBuilder::CFunctionFormulaBuilder(const char* variable) : m_variable(variable) {}

CFunctionFormulaBuilder::Result CFunctionFormulaBuilder::BuildIdentifier(const Node& node)
{
  const char* name = IdentifierOf(node);
  if (name == nullptr)
    return nullptr;
  // Tested before the variable, so a variable called "pi" would never be reached.
  if (std::strcmp(name, "pi") == 0)
    return MakeConstant(kPi);
  // The variable stands for the argument itself, hence the identity function. Each occurrence gets
  // a clone of its own: x*x holds two.
  if (m_variable.Equals(name))
    return CloneOf(Library::GetIdentityFunction());
  return nullptr;
}

CBinaryFunctionFormulaBuilder::CBinaryFunctionFormulaBuilder(const char* xVariable, const char* yVariable)
  : m_xVariable(xVariable), m_yVariable(yVariable)
{
}

CBinaryFunctionFormulaBuilder::Result CBinaryFunctionFormulaBuilder::BuildIdentifier(const Node& node)
{
  const char* name = IdentifierOf(node);
  if (name == nullptr)
    return nullptr;
  if (std::strcmp(name, "pi") == 0)
    return MakeConstant(kPi);
  // If both variables were given the same name, it would mean x.
  if (m_xVariable.Equals(name))
    return CloneOf(Library::GetXFunction());
  if (m_yVariable.Equals(name))
    return CloneOf(Library::GetYFunction());
  return nullptr;
}

// Entry points.

IConstant* BuildFormulaFromText(CConstantFormulaBuilder& builder, const char* text, IMessageLog* log)
{
  // The caller takes ownership and must delete the object; null means the build failed.
  return builder.BuildFromText(text, log).release();
}

IFunction* BuildFormulaFromText(CFunctionFormulaBuilder& builder, const char* text, IMessageLog* log)
{
  return builder.BuildFromText(text, log).release();
}

IBinaryFunction* BuildFormulaFromText(CBinaryFunctionFormulaBuilder& builder, const char* text, IMessageLog* log)
{
  return builder.BuildFromText(text, log).release();
}

// The builder is local and gone on return, which is fine for the result: no part of it points back
// to the builder.
IConstant* BuildConstantFromFormula(const char* text, IMessageLog* log)
{
  CConstantFormulaBuilder builder;
  return BuildFormulaFromText(builder, text, log);
}

IFunction* BuildFunctionFromFormula(const char* text, const char* variable, IMessageLog* log)
{
  CFunctionFormulaBuilder builder(variable);
  return BuildFormulaFromText(builder, text, log);
}
