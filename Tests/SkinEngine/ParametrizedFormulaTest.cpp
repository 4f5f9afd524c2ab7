// Parametrized formulas: which names become parameters, function parameters and two-variable
// function parameters, what the function evaluates to before and after they are set, and what
// is still rejected.
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/SkinEngine/ParametrizedFormulaBuilder.h"

#include <gtest/gtest.h>

#include "Support/TestSeed.h"
#include "Support/WorkScale.h"

#include <memory>
#include <random>
#include <string>

using Zentu::Core::IMessageLog;
using Zentu::CoreUtilities::CMemMessageLog;
using Zentu::Math::IBinaryFunction;
using Zentu::Math::IConstant;
using Zentu::Math::IFunction;
using Zentu::Math::TIParametrizedFunction;
namespace Library = Zentu::Math::FunctionsLibrary;

namespace {

using NamesIterator = Zentu::Containers::IConstValueIterator<const char*>;

// "a,b": the iterator's names in its order (the map's, here sorted).
std::string Names(NamesIterator* iterator)
{
  // The Create...Iterator functions hand over a new iterator; owning it here lets callers pass the
  // result straight in.
  std::unique_ptr<NamesIterator> owned(iterator);
  std::string out;
  for (owned->First(); !owned->IsDone(); owned->Next())
  {
    if (!out.empty())
      out += ",";
    out += owned->Get();
  }
  return out;
}

// Joins the three lists with '|' and keeps empty ones, so the position tells the role: "a|a|" is a
// name used both as a value and as a one-argument function, and "||" means no parameters.
template <class I>
std::string AllNames(const TIParametrizedFunction<I>& function)
{
  return Names(function.CreateParameterNamesIterator()) + "|" + Names(function.CreateFunctionParameterNamesIterator()) +
         "|" + Names(function.CreateBinaryFunctionParameterNamesIterator());
}

enum class EBuilder
{
  Constant,
  Function, // of "x"
  Binary    // of "x" and "y"
};

struct ParametrizedCase
{
  const char* name;
  const char* text;
  EBuilder builder;
  // Null in the rejected rows, where the test returns before reading it.
  const char* names; // "parameters|function parameters|two-variable function parameters"
  float x;
  float y;
  float unset;       // the value before any parameter is set
  const char* error; // the error logged when rejected, else null
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ParametrizedCase. Failures then show the formula instead of raw bytes.
void PrintTo(const ParametrizedCase& c, std::ostream* os)
{
  *os << c.text;
}

class ParametrizedFormulaTest : public testing::TestWithParam<ParametrizedCase>
{
};

TEST_P(ParametrizedFormulaTest, ListsNamesAndEvaluatesUnset)
{
  const ParametrizedCase& c = GetParam();
  CMemMessageLog log;
  std::string names;
  // A value no row expects, so a result that was never assigned can't pass for a real one.
  float value = -12345.0f;
  bool built = false;
  // Each builder returns a different type that lives only inside its if, so the names and the
  // value are copied out for the common checks below.
  switch (c.builder)
  {
  case EBuilder::Constant:
    if (std::unique_ptr<TIParametrizedFunction<IConstant>> f{BuildParametrizedConstant(c.text, &log)})
    {
      built = true;
      names = AllNames(*f);
      value = f->GetFunction()->GetValue();
    }
    break;
  case EBuilder::Function:
    if (std::unique_ptr<TIParametrizedFunction<IFunction>> f{BuildParametrizedFunction(c.text, "x", &log)})
    {
      built = true;
      names = AllNames(*f);
      value = f->GetFunction()->Evaluate(c.x);
    }
    break;
  case EBuilder::Binary:
    if (std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> f{
            BuildParametrizedBinaryFunction(c.text, "x", "y", &log)})
    {
      built = true;
      names = AllNames(*f);
      value = f->GetFunction()->Evaluate(c.x, c.y);
    }
    break;
  }
  // A rejected formula must give both a null result and exactly one logged error.
  if (c.error != nullptr)
  {
    EXPECT_FALSE(built);
    ASSERT_EQ(log.GetCount(IMessageLog::kError), 1);
    EXPECT_STREQ(log.GetMessage(log.GetCount() - 1).text.GetString(), c.error);
    return;
  }
  // Shows the builder's own message when a formula that should build is refused.
  ASSERT_TRUE(built) << (log.GetCount() > 0 ? log.GetMessage(0).text.GetString() : "");
  EXPECT_EQ(names, c.names);
  // Compared exactly, without tolerance, so a new row needs a value that float arithmetic
  // reproduces to the bit.
  EXPECT_EQ(value, c.unset);
}

// Unset values count as 0, unset one-argument functions return their argument, and unset
// two-argument functions return the average. So "shape(x - y) + blend(x, y)" at 3 and 1 gives 2 +
// (3 + 1) / 2 = 4. A library name is recognized only with its own case and argument count: "sin(x,
// 1)" makes sin a two-variable parameter, and at x = 3 it gives 2.
const ParametrizedCase kParametrizedCases[] = {
    {"ValuesAndVariable", "gain * sin(x) + offset", EBuilder::Function, "gain,offset||", 1.0f, 0, 0.0f, nullptr},
    {"RepeatedName", "a + a", EBuilder::Constant, "a||", 0, 0, 0.0f, nullptr},
    {"FunctionParameterIsIdentity", "f(x)", EBuilder::Function, "|f|", 3.0f, 0, 3.0f, nullptr},
    {"BinaryParameterIsAverage", "g(x, 1)", EBuilder::Function, "||g", 3.0f, 0, 2.0f, nullptr},
    {"NameInTwoRoles", "a + a(x)", EBuilder::Function, "a|a|", 3.0f, 0, 3.0f, nullptr},
    {"KnownNamesMakeNone", "pi + x + sin(x) + max(x, 1)", EBuilder::Function, "||", 0.0f, 0,
     3.14159274f + 0.0f + 0.0f + 1.0f, nullptr},
    {"CaseSensitiveNames", "PI + Sin(x)", EBuilder::Function, "PI|Sin|", 2.0f, 0, 2.0f, nullptr},
    {"VariableOfConstantIsAParameter", "x * 2", EBuilder::Constant, "x||", 0, 0, 0.0f, nullptr},
    {"BinaryNameWithOneArgument", "min(x)", EBuilder::Function, "|min|", 4.0f, 0, 4.0f, nullptr},
    {"UnaryNameWithTwoArguments", "sin(x, 1)", EBuilder::Function, "||sin", 3.0f, 0, 2.0f, nullptr},
    {"DottedIdentifiers", "midi.last_message.cc / 127 + $i", EBuilder::Constant, "$i,midi.last_message.cc||", 0, 0,
     0.0f, nullptr},
    {"SurfaceWithParameter", "k * x + y", EBuilder::Binary, "k||", 3.0f, 2.0f, 2.0f, nullptr},
    {"SurfaceFunctionOfParameter", "shape(x - y) + blend(x, y)", EBuilder::Binary, "|shape|blend", 3.0f, 1.0f, 4.0f,
     nullptr},
    // Still rejected.
    {"CallWithoutArgument", "f()", EBuilder::Function, nullptr, 0, 0, 0,
     "Formula 'f()': 'f' at column 1 is called with 0 arguments; functions take one or two."},
    {"CallWithThreeArguments", "h(1, 2, 3)", EBuilder::Constant, nullptr, 0, 0, 0,
     "Formula 'h(1, 2, 3)': 'h' at column 1 is called with 3 arguments; functions take one or two."},
    {"String", "'abc' + a", EBuilder::Constant, nullptr, 0, 0, 0,
     "Formula ''abc' + a': the string 'abc' at column 1 is not supported."},
    {"Remainder", "a % b", EBuilder::Function, nullptr, 0, 0, 0,
     "Formula 'a % b': the remainder operator '%' at column 3 is not supported."},
    {"SyntaxError", "gain *", EBuilder::Function, nullptr, 0, 0, 0,
     "Formula 'gain *': syntax error: unexpected end of the formula."},
    {"BadArgumentOfKnownFunction", "sin(#1#)", EBuilder::Function, nullptr, 0, 0, 0,
     "Formula 'sin(#1#)': the date #1# at column 5 is not supported."},
};

std::string CaseName(const testing::TestParamInfo<ParametrizedCase>& info)
{
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Formulas, ParametrizedFormulaTest, testing::ValuesIn(kParametrizedCases), CaseName);

// A function that counts its live instances, to see which clones a parametrized function keeps.
class CCountedFunction : public virtual IFunction
{
public:
  explicit CCountedFunction(float factor) : m_factor(factor) { ++s_live; }
  // Written out because a generated copy constructor wouldn't raise the count, while the
  // destructor would still lower it for each clone.
  CCountedFunction(const CCountedFunction& other) : IFunction(other), m_factor(other.m_factor) { ++s_live; }
  ~CCountedFunction() override { --s_live; }
  float Evaluate(float x) const override { return m_factor * x; }
  IFunction* Clone() const override { return new CCountedFunction(*this); }
  const char* GetTypeId() const override { return "{counted}"; }
  bool Serialize(Zentu::Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerialize(const Zentu::Serialization::IReadDataStream&) override { return false; }
  // Shared by the whole process, so a test that reads it has to start from 0.
  static int s_live;

private:
  float m_factor;
};

int CCountedFunction::s_live = 0;

TEST(ParametrizedFormula, SetValuesReachEveryPlaceholderOfTheName)
{
  std::unique_ptr<TIParametrizedFunction<IFunction>> f(BuildParametrizedFunction("gain * sin(x) + offset + gain", "x"));
  ASSERT_NE(f, nullptr);
  // One call sets both uses of gain: the factor of the sine and the last term.
  EXPECT_TRUE(f->SetParameterValue("gain", 2.0f));
  EXPECT_TRUE(f->SetParameterValue("offset", 1.0f));
  EXPECT_EQ(f->GetFunction()->Evaluate(0.5f), 2.0f * Library::Sin(0.5f) + 1.0f + 2.0f);

  // Names the formula does not use change nothing.
  EXPECT_FALSE(f->SetParameterValue("x", 5.0f));
  // Names are matched with their case, so "Gain" isn't "gain".
  EXPECT_FALSE(f->SetParameterValue("Gain", 5.0f));
  EXPECT_FALSE(f->SetParameterValue(nullptr, 5.0f));
  // A name can only be set in the role it plays in the formula. Here gain is a value, so
  // installing a function under it is refused.
  EXPECT_FALSE(f->SetFunctionParameter("gain", *Library::GetSquareFunction()));
  EXPECT_FALSE(f->SetBinaryFunctionParameter("gain", *Library::GetSumFunction()));
  EXPECT_EQ(f->GetFunction()->Evaluate(0.5f), 2.0f * Library::Sin(0.5f) + 1.0f + 2.0f);
}

TEST(ParametrizedFormula, FunctionParametersShareOneCloneReplacedOnReinstall)
{
  // Instances left over from elsewhere would shift every count below.
  ASSERT_EQ(CCountedFunction::s_live, 0);
  {
    // The inner scope destroys the formula and both arguments before the final count.
    std::unique_ptr<TIParametrizedFunction<IFunction>> f(BuildParametrizedFunction("f(x) + f(2 * x)", "x"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFunction()->Evaluate(1.0f), 3.0f); // identity until installed

    const CCountedFunction triple(3.0f);
    EXPECT_TRUE(f->SetFunctionParameter("f", triple));
    EXPECT_EQ(CCountedFunction::s_live, 2); // the argument and one shared clone
    // 3 * 1 + 3 * 2: both calls of f use the installed function.
    EXPECT_EQ(f->GetFunction()->Evaluate(1.0f), 9.0f);

    const CCountedFunction ten(10.0f);
    EXPECT_TRUE(f->SetFunctionParameter("f", ten));
    EXPECT_EQ(CCountedFunction::s_live, 3); // both arguments and the new clone; the first clone is gone
    // 10 * 1 + 10 * 2, so the replacement also reaches both calls.
    EXPECT_EQ(f->GetFunction()->Evaluate(1.0f), 30.0f);
  }
  EXPECT_EQ(CCountedFunction::s_live, 0); // deleting the function deletes the clone
}

TEST(ParametrizedFormula, BinaryFunctionParametersAndConstantsOfEveryKind)
{
  std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> surface(
      BuildParametrizedBinaryFunction("blend(x, y) * k + blend(y, 0)", "x", "y"));
  ASSERT_NE(surface, nullptr);
  EXPECT_TRUE(surface->SetBinaryFunctionParameter("blend", *Library::GetProductFunction()));
  EXPECT_TRUE(surface->SetParameterValue("k", 2.0f));
  // With blend as the product and k = 2: 3 * 4 * 2 + 4 * 0 = 24.
  EXPECT_EQ(surface->GetFunction()->Evaluate(3.0f, 4.0f), 24.0f);

  std::unique_ptr<TIParametrizedFunction<IConstant>> constant(BuildParametrizedConstant("a + f(a) + g(a, 1)"));
  ASSERT_NE(constant, nullptr);
  // This value also reaches the a inside the calls, giving 2, then f(2) = 4 and g(2, 1) = 2.
  EXPECT_TRUE(constant->SetParameterValue("a", 2.0f));
  EXPECT_TRUE(constant->SetFunctionParameter("f", *Library::GetSquareFunction()));
  EXPECT_TRUE(constant->SetBinaryFunctionParameter("g", *Library::GetMaxFunction()));
  EXPECT_EQ(constant->GetFunction()->GetValue(), 2.0f + 4.0f + 2.0f);
}

TEST(ParametrizedFormula, NullVariableNamesMatchNoIdentifier)
{
  // With no name for the first variable, x becomes a parameter and the first argument of Evaluate
  // has no effect: 10 + 2 = 12, whatever is passed in place of 1.
  std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> f(BuildParametrizedBinaryFunction("x + y", nullptr, "y"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Names(f->CreateParameterNamesIterator()), "x");
  EXPECT_TRUE(f->SetParameterValue("x", 10.0f));
  EXPECT_EQ(f->GetFunction()->Evaluate(1.0f, 2.0f), 12.0f);
}

TEST(ParametrizedFormula, FailingArgumentsOfNestedCallsFailFast)
{
  // Every level of nesting resolves its name once; retrying failed arguments as parameters
  // would take 2^depth attempts and never finish.
  std::string text = "'bad'";
  // Alternates one- and two-argument calls so that both kinds are nested: first sin('bad'), then
  // max(1, sin('bad')), and so on for 120 levels. The string in the middle isn't supported, so the
  // failure starts at the innermost argument.
  for (int i = 0; i < 120; ++i)
    text = (i % 2 == 0 ? "sin(" : "max(1, ") + text + ")";
  std::unique_ptr<TIParametrizedFunction<IConstant>> f(BuildParametrizedConstant(text.c_str()));
  EXPECT_EQ(f, nullptr);
}

} // namespace

namespace {

// Random texts over the language's characters (and a few outside it) never crash, hang or leak,
// and every rejection is logged as an error.
TEST(FormulaRobustness, RandomTextsBuildOrFailWithAnError)
{
  // The seed alone fixes the sequence of texts: mt19937 is fully specified by the standard, and
  // the draws use % instead of a distribution, whose results may differ between libraries.
  const unsigned seed = ZentuTest::TestSeed();
  ZENTU_TRACE_SEED(seed);
  std::mt19937 random(seed);
  // Characters are drawn by position, so the parentheses, listed twice, come up twice as often as
  // an operator such as '+'.
  const std::string alphabet = "0123456789.xyabfpi()(),+-*/%^<>=!&|' #\\\t\n?nota_$";
  for (int i = 0; i < ZentuTest::ScaledCount(3000); ++i)
  {
    // Lengths run from 0 to 23, so the empty formula is tried too.
    std::string text(random() % 24, ' ');
    for (char& c : text)
      c = alphabet[random() % alphabet.size()];
    // A new log for each text, so errors from earlier texts can't satisfy the check below.
    CMemMessageLog log;
    std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> surface(
        BuildParametrizedBinaryFunction(text.c_str(), "x", "y", &log));
    std::unique_ptr<IConstant> constant(BuildConstantFromFormula(text.c_str(), &log));
    if (surface != nullptr)
      (void)surface->GetFunction()->Evaluate(0.5f, 2.0f);
    else
      EXPECT_GT(log.GetCount(IMessageLog::kError), 0) << text;
    // The result is dropped because random formulas have no expected value; what matters is that
    // evaluation completes.
    if (constant != nullptr)
      (void)constant->GetValue();
  }
}

} // namespace
