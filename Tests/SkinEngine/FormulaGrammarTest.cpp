// The formula grammar: the tree each text yields (kinds and texts), and the texts it rejects
// with the message they log.
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/SkinEngine/Formula/FormulaParse.h"

#include <gtest/gtest.h>

#include <string>

using Zentu::CoreUtilities::CMemMessageLog;
using Zentu::SkinEngine::CFormulaNode;
using Zentu::SkinEngine::CFormulaParse;
using Zentu::SkinEngine::EFormulaNodeKind;

namespace {

// Runs formula texts through CFormulaParse and compares what comes out with literal strings. A
// table row holds a text, the tree it should give and the messages it should log; the
// parameterised test parses the text, flattens the tree with Describe, which takes its kind labels
// from KindName, and joins the log with AllMessages. A row with a null tree must be rejected
// instead. A second test reuses one parser for a null text, for nesting that is far too deep and
// for nesting that parses, so it also shows that a failed parse leaves the object usable.
const char* KindName(EFormulaNodeKind kind)
{
  switch (kind)
  {
  case EFormulaNodeKind::Param:
    return "PARAM";
  case EFormulaNodeKind::Negate:
    return "NEGATE";
  case EFormulaNodeKind::String:
    return "STRING";
  case EFormulaNodeKind::Or:
    return "OR";
  case EFormulaNodeKind::And:
    return "AND";
  case EFormulaNodeKind::Equals:
    return "EQUALS";
  case EFormulaNodeKind::NotEquals:
    return "NOTEQUALS";
  case EFormulaNodeKind::LowerThan:
    return "LTH";
  case EFormulaNodeKind::LowerThanEqual:
    return "LTEQ";
  case EFormulaNodeKind::GreaterThan:
    return "GT";
  case EFormulaNodeKind::GreaterThanEqual:
    return "GTEQ";
  case EFormulaNodeKind::Plus:
    return "PLUS";
  case EFormulaNodeKind::Minus:
    return "MINUS";
  case EFormulaNodeKind::Mult:
    return "MULT";
  case EFormulaNodeKind::Div:
    return "DIV";
  case EFormulaNodeKind::Mod:
    return "MOD";
  case EFormulaNodeKind::Pow:
    return "POW";
  case EFormulaNodeKind::Not:
    return "NOT";
  case EFormulaNodeKind::Integer:
    return "INTEGER";
  case EFormulaNodeKind::Float:
    return "FLOAT";
  case EFormulaNodeKind::DateTime:
    return "DATETIME";
  case EFormulaNodeKind::Boolean:
    return "BOOLEAN";
  case EFormulaNodeKind::Ident:
    return "IDENT";
  case EFormulaNodeKind::Other:
    return "OTHER";
  }
  // Reached only by a value without a case above. The switch has no default, so compilers that
  // warn about unhandled enumerators can point at a missing one.
  return "?";
}

// KIND[text](children...); leaves print as KIND[text].
std::string Describe(const CFormulaNode& node)
{
  // Writes the node before its children and the children in index order, so operand order shows in
  // the string: "6 / 3" gives DIV[/](INTEGER[6], INTEGER[3]), never the reverse.
  std::string out = KindName(node.GetKind());
  out += "[";
  out += node.GetText();
  out += "]";
  // Without children there are no parentheses at all. That is why the call f() prints as IDENT[f],
  // while the plain name f prints as PARAM[PARAM](IDENT[f]).
  if (node.GetChildCount() > 0)
  {
    out += "(";
    for (int i = 0; i < node.GetChildCount(); ++i)
    {
      if (i > 0)
        out += ", ";
      out += Describe(node.GetChild(i));
    }
    out += ")";
  }
  return out;
}

// Joins the messages in log order with a newline between two of them and none at the end. An empty
// log therefore gives "", which is what rows without messages expect.
std::string AllMessages(const CMemMessageLog& log)
{
  std::string out;
  for (int i = 0; i < log.GetCount(); ++i)
  {
    if (i > 0)
      out += "\n";
    out += log.GetMessage(i).text.GetString();
  }
  return out;
}

// The pointers refer to string literals, so copies of a row that the test framework keeps stay
// valid. The name ends up in the test's name and must be unique and made of letters, digits or
// underscores.
struct GrammarCase
{
  const char* name;
  const char* text;
  const char* tree;     // expected tree, or null when the parse fails
  const char* messages; // every logged message, "\n"-separated ("" for none)
};

// GoogleTest finds this overload through the argument's namespace and shows the formula text for a
// failing row; without it the row would be printed as raw bytes.
void PrintTo(const GrammarCase& c, std::ostream* os)
{
  *os << c.text;
}

class FormulaGrammarTest : public testing::TestWithParam<GrammarCase>
{
};

TEST_P(FormulaGrammarTest, ParsesIntoTreeOrReportsError)
{
  const GrammarCase& c = GetParam();
  CMemMessageLog log;
  CFormulaParse parse;
  const bool parsed = parse.Parse(c.text, &log);
  if (c.tree != nullptr)
  {
    // Asserts rather than expects, because the next line walks the tree and a failed parse has
    // none to walk. The log is printed as the reason.
    ASSERT_TRUE(parsed) << AllMessages(log);
    EXPECT_EQ(Describe(parse.GetTree()), c.tree);
  }
  else
  {
    // The streamed description is evaluated only when the expectation fails, that is when a parse
    // succeeded by mistake and left a tree.
    EXPECT_FALSE(parsed) << Describe(parse.GetTree());
    EXPECT_GT(parse.GetSyntaxErrorCount(), 0);
  }
  // Checked for both outcomes, since a text can parse and still log: "1 + 2 ?" yields a tree and
  // one message. The comparison is exact, so an additional message fails the row too.
  EXPECT_EQ(AllMessages(log), c.messages);
}

// The outermost node is the operation applied last. "2 ^ 3 ^ 2" groups from the left, which means
// 64 and not 512, and "-2 ^ 2" negates first, which means 4 and not -4. Columns in messages count
// bytes from 1, so the two bytes of one accented letter are reported at columns 4 and 5. In "a |b
// + 1" the lone bar fails at b and both drop out, which leaves a + 1; in "a | b" the bar takes the
// blank with it and leaves two operands side by side.
const GrammarCase kGrammarCases[] = {
    {"OrChainLeft", "a || b || c",
     "OR[||](OR[||](PARAM[PARAM](IDENT[a]), PARAM[PARAM](IDENT[b])), PARAM[PARAM](IDENT[c]))", ""},
    {"AndWords", "a and b && c",
     "AND[&&](AND[and](PARAM[PARAM](IDENT[a]), PARAM[PARAM](IDENT[b])), PARAM[PARAM](IDENT[c]))", ""},
    {"EqualsChain", "a == b = c",
     "EQUALS[=](EQUALS[==](PARAM[PARAM](IDENT[a]), PARAM[PARAM](IDENT[b])), PARAM[PARAM](IDENT[c]))", ""},
    {"NotEqualsForms", "1 != 2 <> 3", "NOTEQUALS[<>](NOTEQUALS[!=](INTEGER[1], INTEGER[2]), INTEGER[3])", ""},
    {"ComparisonChain", "1 < 2 < 3", "LTH[<](LTH[<](INTEGER[1], INTEGER[2]), INTEGER[3])", ""},
    {"ComparisonKinds", "1 <= 2 >= 3 > 4", "GT[>](GTEQ[>=](LTEQ[<=](INTEGER[1], INTEGER[2]), INTEGER[3]), INTEGER[4])",
     ""},
    {"PowerLeft", "2 ^ 3 ^ 2", "POW[^](POW[^](INTEGER[2], INTEGER[3]), INTEGER[2])", ""},
    {"NegateBindsTighterThanPower", "-2 ^ 2", "POW[^](NEGATE[NEGATE](INTEGER[2]), INTEGER[2])", ""},
    {"NegatedExponent", "2 ^ -1", "POW[^](INTEGER[2], NEGATE[NEGATE](INTEGER[1]))", ""},
    {"NegateParenthesised", "-(-1)", "NEGATE[NEGATE](NEGATE[NEGATE](INTEGER[1]))", ""},
    {"NotParenthesised", "not (not a)", "NOT[not](NOT[not](PARAM[PARAM](IDENT[a])))", ""},
    {"NotBindsTighterThanEquals", "not a = b", "EQUALS[=](NOT[not](PARAM[PARAM](IDENT[a])), PARAM[PARAM](IDENT[b]))",
     ""},
    {"ProductBeforeSum", "a + b * c",
     "PLUS[+](PARAM[PARAM](IDENT[a]), MULT[*](PARAM[PARAM](IDENT[b]), PARAM[PARAM](IDENT[c])))", ""},
    {"DifferenceLeft", "a - b - c",
     "MINUS[-](MINUS[-](PARAM[PARAM](IDENT[a]), PARAM[PARAM](IDENT[b])), PARAM[PARAM](IDENT[c]))", ""},
    {"ProductKinds", "6 / 3 % 2", "MOD[%](DIV[/](INTEGER[6], INTEGER[3]), INTEGER[2])", ""},
    {"CallWithoutArguments", "f()", "IDENT[f]", ""},
    {"CallWithThreeArguments", "f(a, 1, g(2))", "IDENT[f](PARAM[PARAM](IDENT[a]), INTEGER[1], IDENT[g](INTEGER[2]))",
     ""},
    {"ParenthesesLeaveNoNode", "((a))", "PARAM[PARAM](IDENT[a])", ""},
    {"LeadingPointFloat", ".5", "FLOAT[.5]", ""},
    {"Float", "12.25", "FLOAT[12.25]", ""},
    {"Literals", "true or false", "OR[or](BOOLEAN[true], BOOLEAN[false])", ""},
    {"StringKeepsEscapes", "'it\\'s'", "STRING['it\\'s']", ""},
    {"DateTime", "#2010-01-01#", "DATETIME[#2010-01-01#]", ""},
    {"DottedIdentifier", "x.y$1", "PARAM[PARAM](IDENT[x.y$1])", ""},
    {"DollarIdentifier", "$index", "PARAM[PARAM](IDENT[$index])", ""},
    {"KeywordPrefixes", "order + notes + true1 + android",
     "PLUS[+](PLUS[+](PLUS[+](PARAM[PARAM](IDENT[order]), PARAM[PARAM](IDENT[notes])), PARAM[PARAM](IDENT[true1])), "
     "PARAM[PARAM](IDENT[android]))",
     ""},
    {"KeywordsAreCaseSensitive", "TRUE Or NOT", nullptr,
     "Formula 'TRUE Or NOT': syntax error at column 1 near 'TRUE'."},
    {"NotBeforeCall", "not(a)", "NOT[not](PARAM[PARAM](IDENT[a]))", ""},
    {"WhitespaceKinds", "\t1\n+\r\f2 ", "PLUS[+](INTEGER[1], INTEGER[2])", ""},
    {"StrayCharacterDropped", "1 + 2 ?", "PLUS[+](INTEGER[1], INTEGER[2])",
     "Formula '1 + 2 ?': ignored the unexpected character '?' at column 7."},
    {"HighByteDropped", "1 +\xC3\xA9 2", "PLUS[+](INTEGER[1], INTEGER[2])",
     "Formula '1 +\xC3\xA9 2': ignored the unexpected character 0xC3 at column 4.\n"
     "Formula '1 +\xC3\xA9 2': ignored the unexpected character 0xA9 at column 5."},
    // Failures.
    {"Empty", "", nullptr, "Formula '': syntax error: unexpected end of the formula."},
    {"Blank", "  \t", nullptr, "Formula '  \t': syntax error: unexpected end of the formula."},
    {"UnclosedParenthesis", "(1", nullptr, "Formula '(1': syntax error: missing ')'."},
    {"SurplusParenthesis", "1)", nullptr, "Formula '1)': syntax error at column 2 near ')'."},
    {"TwoOperands", "a b", nullptr, "Formula 'a b': syntax error at column 1 near 'a'."},
    {"TwoNumbers", "1 2", nullptr, "Formula '1 2': syntax error at column 3 near '2'."},
    {"RepeatedSign", "- -1", nullptr, "Formula '- -1': syntax error at column 3 near '-'."},
    {"RepeatedNot", "!!a", nullptr, "Formula '!!a': syntax error at column 2 near '!'."},
    {"SignAfterNot", "not -a", nullptr, "Formula 'not -a': syntax error at column 5 near '-'."},
    {"OperatorWithoutOperand", "1 +", nullptr, "Formula '1 +': syntax error: unexpected end of the formula."},
    {"EmptyArgument", "f(,)", nullptr, "Formula 'f(,)': syntax error at column 3 near ','."},
    {"TrailingComma", "f(a,)", nullptr, "Formula 'f(a,)': syntax error at column 5 near ')'."},
    {"ExponentIsNotANumberForm", "1e3", nullptr, "Formula '1e3': syntax error at column 2 near 'e3'."},
    {"TrailingPoint", "5.", nullptr,
     "Formula '5.': ignored an incomplete token at the end.\nFormula '5.': syntax error: unexpected end of the "
     "formula."},
    {"LoneBar", "a | b", nullptr,
     "Formula 'a | b': ignored the unexpected character ' ' at column 4.\n"
     "Formula 'a | b': syntax error at column 1 near 'a'."},
    // The failed token's characters and the one it failed at drop out; nothing more.
    {"LoneBarSkipsOneCharacter", "a |b + 1", "PLUS[+](PARAM[PARAM](IDENT[a]), INTEGER[1])",
     "Formula 'a |b + 1': ignored the unexpected character 'b' at column 4."},
    {"UnclosedString", "'abc", nullptr,
     "Formula ''abc': ignored an incomplete token at the end.\nFormula ''abc': syntax error: unexpected end of the "
     "formula."},
};

std::string CaseName(const testing::TestParamInfo<GrammarCase>& info)
{
  // Replaces GoogleTest's running index in the test name, so a row can be picked by a filter
  // ending in, for instance, /PowerLeft.
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Texts, FormulaGrammarTest, testing::ValuesIn(kGrammarCases), CaseName);

TEST(FormulaGrammarLimits, NullTextAndDeepNestingFailCleanly)
{
  CMemMessageLog log;
  CFormulaParse parse;
  EXPECT_FALSE(parse.Parse(nullptr, &log));
  // A failed parse leaves a null tree, so callers can test the tree as well as the return value.
  EXPECT_TRUE(parse.GetTree().IsNull());

  // 100,000 open parentheses would take a recursive parser equally deep into the stack, so the
  // parser has to give up at a limit and return false.
  const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_FALSE(parse.Parse(deep.c_str(), &log));
  // Each of the two failures logs exactly one message. The assertion guards the read of message 0
  // below.
  ASSERT_EQ(log.GetCount(), 2);
  // A null pointer is shown as an empty formula but has its own message; an empty string is
  // reported as an unexpected end instead.
  EXPECT_STREQ(log.GetMessage(0).text.GetString(), "Formula '': no formula text.");

  // Nesting within the limit parses, and one object can parse again.
  const std::string nested = std::string(150, '(') + "1" + std::string(150, ')');
  // The log is optional: a null one is accepted. The 150 pairs leave no nodes, so the tree is the
  // bare number.
  EXPECT_TRUE(parse.Parse(nested.c_str(), nullptr));
  EXPECT_EQ(Describe(parse.GetTree()), "INTEGER[1]");
}

} // namespace
