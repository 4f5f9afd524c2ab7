// Formula builders: the value each formula evaluates to with the constant, one-variable and
// two-variable builders, and the error each rejected formula logs.
#include "Zentu/SkinEngine/FormulaBuilder.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/Math/FunctionsLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using Zentu::Core::IMessageLog;
using Zentu::CoreUtilities::CMemMessageLog;
using Zentu::Math::IBinaryFunction;
using Zentu::Math::IConstant;
using Zentu::Math::IFunction;
namespace Library = Zentu::Math::FunctionsLibrary;

namespace {

// Written to float precision because results are compared exactly, not within a tolerance.
const float kPi = 3.14159274f;
const float kInf = std::numeric_limits<float>::infinity();
// NaN is unequal even to itself, so the test recognises this expected value with isnan instead of
// comparing it.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Selects which builder BuildAndEvaluate uses and thereby which of the names and coordinates of a
// case are read.
enum class EBuilder
{
  Constant,
  Function, // of the variable named in `first`
  Binary    // of the variables named in `first` and `second`
};

// One row of the table. The helper functions below fill it by position, so a change to the order
// of the fields must be repeated in each of their brace lists.
struct BuildCase
{
  // Becomes part of the test's name, so it must be unique in the table and consist of characters
  // that GoogleTest accepts there.
  const char* name;
  const char* text;
  EBuilder builder;
  const char* first;
  const char* second;
  float x;
  float y;
  float expected;
  const char* error; // the error logged, or null when the formula builds
};

void PrintTo(const BuildCase& c, std::ostream* os)
{
  *os << c.text;
}

// Builds a row for a formula that must succeed. A constant has no variables, so the names are null
// and the point is zero.
BuildCase Constant(const char* name, const char* text, float expected)
{
  return {name, text, EBuilder::Constant, nullptr, nullptr, 0, 0, expected, nullptr};
}

// The expected value of 0 is a filler: the test returns after checking the error and does not read
// it.
BuildCase ConstantError(const char* name, const char* text, const char* error)
{
  return {name, text, EBuilder::Constant, nullptr, nullptr, 0, 0, 0, error};
}

// Serves both outcomes: without the last argument the formula must build, with it the formula must
// be rejected and the expected value is ignored.
BuildCase Function(const char* name, const char* text, const char* variable, float x, float expected,
                   const char* error = nullptr)
{
  return {name, text, EBuilder::Function, variable, nullptr, x, 0, expected, error};
}

// Works like Function with a second name and coordinate; xName belongs to x and yName to y.
BuildCase Binary(const char* name, const char* text, const char* xName, const char* yName, float x, float y,
                 float expected, const char* error = nullptr)
{
  return {name, text, EBuilder::Binary, xName, yName, x, y, expected, error};
}

// Joins the errors with line breaks and skips messages of other types, so a notice alone does not
// fail a case. An empty result means that no error was logged.
std::string Errors(const CMemMessageLog& log)
{
  std::string out;
  for (int i = 0; i < log.GetCount(); ++i)
  {
    if (log.GetMessage(i).type != IMessageLog::kError)
      continue;
    // Puts the break only between two messages, so a single error compares equal to its plain
    // text.
    if (!out.empty())
      out += "\n";
    out += log.GetMessage(i).text.GetString();
  }
  return out;
}

class FormulaBuilderTest : public testing::TestWithParam<BuildCase>
{
protected:
  // Builds the case's formula and evaluates it at the case's point; false when it is rejected.
  static bool BuildAndEvaluate(const BuildCase& c, IMessageLog& log, float& value)
  {
    // Each case returns by itself; the return after the switch is reached only by a value outside
    // the enumeration. On rejection the value is left untouched.
    switch (c.builder)
    {
    case EBuilder::Constant: {
      // The builder hands back an object that the caller must delete, hence the smart pointer.
      std::unique_ptr<IConstant> constant(BuildConstantFromFormula(c.text, &log));
      if (constant != nullptr)
        value = constant->GetValue();
      return constant != nullptr;
    }
    case EBuilder::Function: {
      std::unique_ptr<IFunction> function(BuildFunctionFromFormula(c.text, c.first, &log));
      if (function != nullptr)
        value = function->Evaluate(c.x);
      return function != nullptr;
    }
    case EBuilder::Binary: {
      // There are two names to pass, so the builder is created here and given to the general
      // function, which returns the result type that belongs to the builder.
      CBinaryFunctionFormulaBuilder builder(c.first, c.second);
      std::unique_ptr<IBinaryFunction> function(BuildFormulaFromText(builder, c.text, &log));
      if (function != nullptr)
        value = function->Evaluate(c.x, c.y);
      return function != nullptr;
    }
    }
    return false;
  }
};

TEST_P(FormulaBuilderTest, EvaluatesOrReportsError)
{
  const BuildCase& c = GetParam();
  CMemMessageLog log;
  // No row of the table expects this number, so it cannot be mistaken for a correct result.
  float value = -12345.0f;
  const bool built = BuildAndEvaluate(c, log, value);
  if (c.error != nullptr)
  {
    EXPECT_FALSE(built) << "value " << value;
    // Compares the complete joined text, so a second error fails the case as surely as a different
    // wording or column.
    EXPECT_EQ(Errors(log), c.error);
    return;
  }
  // Ends the test on rejection, because the value would be meaningless, and prints the errors as
  // the reason.
  ASSERT_TRUE(built) << Errors(log);
  // A formula that builds must not log an error on the way either, even when a stray character was
  // dropped from it.
  EXPECT_EQ(Errors(log), "");
  if (std::isnan(c.expected))
    EXPECT_TRUE(std::isnan(value)) << value;
  else
    EXPECT_EQ(value, c.expected); // exact: values are 32-bit floats throughout
}

// Some rows tell two readings apart: 2 ^ 3 ^ 2 is 8 ^ 2 = 64 and not 2 ^ 9 = 512, and -2 ^ 2
// squares -2 to give 4. EveryComparison gives each test its own power of two, so 1 + 4 + 32 + 64 =
// 101 shows exactly which ones held. 16777217 is 2^24 + 1, which a float cannot hold, so it
// becomes 16777216. EveryUnaryFunction adds 1 for exp, cosh, cos and floor, 2 for ceil and 3 for
// abs, which makes 9.
const BuildCase kBuildCases[] = {
    // Numbers, constants, precedence.
    Constant("Pi", "pi", kPi),
    Constant("PowerIsLeftAssociative", "2 ^ 3 ^ 2", 64.0f),
    Constant("NegateBeforePower", "-2 ^ 2", 4.0f),
    Constant("SquareRootByPower", "2 ^ 0.5", Library::Power(2.0f, 0.5f)),
    Constant("NarrowedToFloat", "16777217", 16777216.0f),
    Constant("NearestFloat", "0.1", 0.1f),
    Constant("LeadingPoint", ".5 + 1", 1.5f),
    Constant("LeftAssociativeDifference", "3 - 1 - 1", 1.0f),
    Constant("LeftAssociativeDivision", "8 / 2 / 2", 2.0f),
    Constant("NegatedParentheses", "-(2 + 3) * 2", -10.0f),
    Constant("StrayCharacterDropped", "1 + 2 ?", 3.0f),
    // Logic and comparisons yield 1 or 0.
    Constant("BooleansAdd", "true + true", 2.0f),
    Constant("AndOfZero", "3 and 0", 0.0f),
    Constant("OrOfNonZero", "2 or 0", 1.0f),
    Constant("NotOfNonZero", "not 3", 0.0f),
    Constant("NotOfZero", "!0", 1.0f),
    Constant("IntegerEqualsFloat", "1 == 1.0", 1.0f),
    Constant("ComparisonChain", "2 > 1 > 0", 1.0f),
    Constant("EveryComparison",
             "(1 != 2) + 2*(1 <> 1) + 4*(1 <= 1) + 8*(2 < 1) + 16*(1 >= 2) + 32*(1 > 0) + 64*(false = 0)", 101.0f),
    // Unguarded arithmetic and the library's definitions.
    Constant("DivisionByZero", "1 / 0", kInf),
    Constant("ZeroByZero", "0 / 0", kNaN),
    Constant("SquareRootOfNegative", "sqrt(-4)", 0.0f),
    Constant("RoundHalfUp", "round(2.5)", 3.0f),
    Constant("RoundHalfDown", "round(-2.5)", -3.0f),
    Constant(
        "EveryUnaryFunction",
        "exp(0) + log(1) + cosh(0) + sinh(0) + tanh(0) + cos(0) + sin(0) + tan(0) + floor(1.5) + ceil(1.5) + abs(-3)",
        9.0f),
    Constant("MinAndMax", "min(2, 1) + 10 * max(2, 1)", 21.0f),
    Constant("NestedCalls", "max(sin(pi / 2), -1)", Library::Max(Library::Sin(kPi / 2.0f), -1.0f)),
    // Rejected by the constant builder.
    ConstantError("NamesAreCaseSensitive", "PI", "Formula 'PI': unknown name 'PI' at column 1."),
    ConstantError("VariableInConstant", "2 * x", "Formula '2 * x': unknown name 'x' at column 5."),
    ConstantError("Remainder", "7 % 2", "Formula '7 % 2': the remainder operator '%' at column 3 is not supported."),
    ConstantError("String", "1 + 'abc'", "Formula '1 + 'abc'': the string 'abc' at column 5 is not supported."),
    ConstantError("Date", "#2010-01-01#",
                  "Formula '#2010-01-01#': the date #2010-01-01# at column 1 is not supported."),
    ConstantError("ThreeArguments", "min(1, 2, 3)",
                  "Formula 'min(1, 2, 3)': 'min' at column 1 is called with 3 arguments; functions take one or two."),
    ConstantError("NoArgument", "sin()",
                  "Formula 'sin()': 'sin' at column 1 is called with 0 arguments; functions take one or two."),
    ConstantError("UnknownFunction", "f(1)", "Formula 'f(1)': unknown function 'f' with one argument at column 1."),
    ConstantError("FunctionNamesAreCaseSensitive", "Sin(1)",
                  "Formula 'Sin(1)': unknown function 'Sin' with one argument at column 1."),
    ConstantError("UnaryNameWithTwoArguments", "sin(1, 2)",
                  "Formula 'sin(1, 2)': unknown function 'sin' with two arguments at column 1."),
    ConstantError("BinaryNameWithOneArgument", "1 + max(1)",
                  "Formula '1 + max(1)': unknown function 'max' with one argument at column 5."),
    ConstantError("FirstErrorWins", "a + b", "Formula 'a + b': unknown name 'a' at column 1."),
    ConstantError("ArgumentErrorWins", "sin(foo)", "Formula 'sin(foo)': unknown name 'foo' at column 5."),
    ConstantError("UnbalancedParenthesis", "1 + (2", "Formula '1 + (2': syntax error: missing ')'."),
    ConstantError("SurplusParenthesis", "(1 + 2))", "Formula '(1 + 2))': syntax error at column 8 near ')'."),
    ConstantError("Empty", "", "Formula '': syntax error: unexpected end of the formula."),
    ConstantError("Null", nullptr, "Formula '': no formula text."),
    ConstantError("SecondLineError", "1 +\n  foo", "Formula '1 +\n  foo': unknown name 'foo' at line 2, column 3."),
    // One variable.
    Function("NamedVariable", "t * 2", "t", 3.0f, 6.0f),
    Function("DefaultName", "x", "x", 5.0f, 5.0f),
    Function("PiWithVariable", "pi * t", "t", 2.0f, kPi * 2.0f),
    Function("FunctionOfVariable", "sin(x) * 2 + 1", "x", 0.5f, Library::Sin(0.5f) * 2.0f + 1.0f),
    Function("NegatedVariable", "-x ^ 2", "x", 3.0f, 9.0f),
    Function("NotOfVariable", "not x", "x", 0.0f, 1.0f),
    Function("DottedVariable", "$in.value + 1", "$in.value", 1.0f, 2.0f),
    Function("OtherName", "x * 2", "t", 1.0f, 0.0f, "Formula 'x * 2': unknown name 'x' at column 1."),
    Function("NullName", "x", nullptr, 1.0f, 0.0f, "Formula 'x': unknown name 'x' at column 1."),
    // Two variables.
    Binary("Difference", "x - y", "x", "y", 5.0f, 2.0f, 3.0f),
    Binary("SecondOperand", "y", "x", "y", 5.0f, 2.0f, 2.0f),
    Binary("ConstantSurface", "pi", "x", "y", 5.0f, 2.0f, kPi),
    Binary("FunctionOfDifference", "abs(x - y)", "x", "y", 2.0f, 5.0f, 3.0f),
    Binary("MinOfVariables", "min(u, v)", "u", "v", 2.0f, 5.0f, 2.0f),
    Binary("FirstNameWins", "a", "a", "a", 1.0f, 2.0f, 1.0f),
    Binary("PiCannotBeAVariable", "pi", "pi", "y", 1.0f, 2.0f, kPi),
    Binary("UnknownName", "x + z", "x", "y", 1.0f, 2.0f, 0.0f, "Formula 'x + z': unknown name 'z' at column 5."),
};

// Names each test after its row instead of its index, so a failure can be found in the table and
// inserting a row does not rename the others.
std::string CaseName(const testing::TestParamInfo<BuildCase>& info)
{
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Formulas, FormulaBuilderTest, testing::ValuesIn(kBuildCases), CaseName);

// Returns "1+1+...+1" with the given number of ones, which is 2 * terms - 1 characters: 59,999 for
// 30,000 terms. Its value equals the number of terms.
std::string Chain(int terms)
{
  std::string text = "1";
  for (int i = 1; i < terms; ++i)
    text += "+1";
  return text;
}

TEST(FormulaBuilderLimits, LongChainsAtOneLevelBuildAndEvaluate)
{
  // Near the length bound: 30,000 terms in one chain, for each kind of result.
  const std::string chain = Chain(30000);
  CMemMessageLog log;
  std::unique_ptr<IConstant> constant(BuildConstantFromFormula(chain.c_str(), &log));
  ASSERT_NE(constant, nullptr) << Errors(log);
  // Whole numbers up to 2^24 are exact in a float, so adding 30,000 ones loses nothing and the
  // comparison can be exact.
  EXPECT_EQ(constant->GetValue(), 30000.0f);

  // The minus sign takes in only the first 1 of the chain. For x = 5 this gives 10 - 1 + 29999 + 5
  // = 30013.
  std::unique_ptr<IFunction> function(BuildFunctionFromFormula(("x*2-" + chain + "+x").c_str(), "x", &log));
  ASSERT_NE(function, nullptr) << Errors(log);
  EXPECT_EQ(function->Evaluate(5.0f), 10.0f - 1.0f + 29999.0f + 5.0f);
  // Copying has to cope with the same long chain as building and evaluating do.
  std::unique_ptr<IFunction> clone(function->Clone());
  EXPECT_EQ(clone->Evaluate(5.0f), function->Evaluate(5.0f));

  // Without arguments the builder knows its variables as x and y.
  CBinaryFunctionFormulaBuilder builder;
  std::unique_ptr<IBinaryFunction> surface(BuildFormulaFromText(builder, ("x+y*" + chain).c_str(), &log));
  ASSERT_NE(surface, nullptr) << Errors(log);
  // Only the first 1 is multiplied by y: 1 + 2 * 1 + 29999 = 30002.
  EXPECT_EQ(surface->Evaluate(1.0f, 2.0f), 1.0f + 2.0f + 29999.0f);
  EXPECT_EQ(log.GetCount(IMessageLog::kError), 0);
}

TEST(FormulaBuilderLimits, OverlongAndOverNestedFormulasAreRefusedWithTheirReason)
{
  struct SCase
  {
    std::string text;
    std::string reason;
  };
  // The first text has 79,999 characters, above the limit of 65,536. The second is short but has
  // 201 levels, one more than the test accepts below.
  const SCase cases[] = {
      {Chain(40000), "the formula is longer than 65536 characters"},
      {std::string(201, '(') + "1" + std::string(201, ')'), "parentheses nested too deeply"},
  };
  for (const SCase& row : cases)
  {
    CMemMessageLog log;
    // Wrapped in a smart pointer so that a constant built by mistake is still deleted when the
    // check fails.
    EXPECT_EQ(std::unique_ptr<IConstant>(BuildConstantFromFormula(row.text.c_str(), &log)), nullptr);
    ASSERT_EQ(log.GetCount(IMessageLog::kError), 1);
    const std::string message = log.GetMessage(0).text.GetString();
    // Looks only for the reason, because the message may also quote part of the formula.
    EXPECT_NE(message.find(row.reason), std::string::npos) << message;
    // The message has to stay short even for a formula of 79,999 characters, so the log is not
    // flooded with it.
    EXPECT_LT(message.size(), 1000u) << "the whole text is echoed";
  }
  // Two hundred levels of parentheses are within bounds.
  CMemMessageLog log;
  // Pins the other side of the limit: 200 levels must build where 201 are refused.
  std::unique_ptr<IConstant> nested(
      BuildConstantFromFormula((std::string(200, '(') + "7" + std::string(200, ')')).c_str(), &log));
  ASSERT_NE(nested, nullptr) << Errors(log);
  EXPECT_EQ(nested->GetValue(), 7.0f);
}

TEST(FormulaBuilderLimits, WithoutALogNothingIsReported)
{
  // Callers that pass no log get null and report the formula in their own words.
  EXPECT_EQ(BuildConstantFromFormula("1 +"), nullptr);
  // An unknown name gives null just like the syntax error above; the log argument is optional and
  // its absence does not change the outcome.
  EXPECT_EQ(BuildConstantFromFormula("foo"), nullptr);
  // The stray character is dropped without a log too, leaving 1 + 2.
  std::unique_ptr<IConstant> built(BuildConstantFromFormula("1 + 2 ?"));
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->GetValue(), 3.0f);
}

TEST(FormulaBuilderOwnership, BuiltFormulaSurvivesItsBuilderAndClones)
{
  std::unique_ptr<IFunction> function;
  {
    CFunctionFormulaBuilder builder("t");
    // The builder and its variable name end with this block, so the function may not refer back to
    // either of them.
    function.reset(BuildFormulaFromText(builder, "max(t, 0) * 2 + cos(t)"));
  }
  ASSERT_NE(function, nullptr);
  std::unique_ptr<IFunction> clone(function->Clone());
  // The original is deleted before the clone is evaluated, so a clone that shared its parts would
  // be using freed memory.
  function.reset();
  // At t = 1 this is max(1, 0) * 2 + cos(1). The expected value uses the library's own cosine, so
  // both sides round alike.
  EXPECT_EQ(clone->Evaluate(1.0f), 2.0f + Library::Cos(1.0f));
}

} // namespace
