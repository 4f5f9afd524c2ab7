// The skin parser and its preprocessor over small skins written to a temporary folder: what
// reaches the element handlers, what is logged, and whether the parse succeeds.

#include "SkinTestFiles.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using ZentuTest::CElementTrace;
using ZentuTest::CSkinFolder;

// Checks the skin parser with a table: each row holds small skin files, the element trace they
// should produce, the log text and the result of the parse. ParserCases builds the rows, and the
// parameterised test at the end runs once per row, with a temporary folder, log, parser and trace
// of its own, so rows share no state and their order does not matter. The test writes the row's
// files, parses the first, then compares trace, messages and result separately. Tags without a
// tracer count as unknown to the parser, and several rows rely on that.
struct SParseCase
{
  // Becomes the last part of the test's name, so googletest needs it to be unique in the table and
  // made of letters, digits and underscores only.
  std::string name;
  // The first file is the one parsed; the others are there to be included.
  std::vector<std::pair<std::string, std::string>> files;
  // Starts and ends of the traced elements in the order they are dispatched, run together without
  // separators. Attributes are sorted by name and their values unquoted, so y="" shows as "y=". A
  // lone "*" means the trace is not compared.
  std::string trace;
  // The whole log in order, one message a line, with the temporary folder written as $ROOT. An
  // empty string demands that nothing was logged, not even an "I: " line.
  std::string messages;
  // What ParseFile should return. It cannot be derived from the messages: DefineWithoutBaseType
  // logs an error and still expects true, while TemplateRecursion logs only a warning and expects
  // false.
  bool ok;
  // Root element name given to the parser. It stands last and has a default so that braced rows
  // can leave it out. NoRootCheck sets it to "", and there a MODEL root is just skipped as an
  // unknown tag instead of failing the parse.
  std::string root = "SKIN";
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SParseCase. Without it, a failing row would be printed as the raw bytes of the struct.
void PrintTo(const SParseCase& row, std::ostream* out)
{
  *out << row.name;
}

std::string Skin(const std::string& body)
{
  return "<SKIN>" + body + "</SKIN>";
}

// Shorthand for a row with a single file and the default root. Rows that need included files or
// another root name are written as braced initialisers instead.
SParseCase Case(std::string name, std::string skin, std::string trace, std::string messages, bool ok)
{
  // The values are matched to the members by position, so a member added or moved in SParseCase
  // has to be followed here and in every braced row of the table.
  return {std::move(name), {{"skin.xml", std::move(skin)}}, std::move(trace), std::move(messages), ok};
}

// Joins count copies of the text; a count of zero or less gives an empty string.
std::string Repeated(const std::string& text, int count)
{
  std::string result;
  for (int i = 0; i < count; ++i)
    result += text;
  return result;
}

// Rows whose skins can be written out come first, as one initialiser list; those that need loops
// to build long or deeply nested input are appended after it.
std::vector<SParseCase> ParserCases()
{
  // Some results worth tracing: with a=1 and c=3, "$a$b$c$" gives "1b3", because the dollar that
  // closes $a$ cannot also open $b$. A REPEAT count of "2.9 + 1" is 3.9 and gives three elements,
  // so the fraction is dropped. The index list "a;;b;" gives a, an empty index and b: the empty
  // entry in the middle counts, the one after the last semicolon does not. A use of a defined
  // element overrides the definition's attributes one by one, even with an empty value.
  std::vector<SParseCase> cases = {
      // Elements and the root rule.
      Case("Elements", Skin("<A x=\"1\" y=\"\"/><B><C/></B>"), "<SKIN><A x=1 y=></A><B><C></C></B></SKIN>", "", true),
      Case("UnknownTagSkippedChildrenKept", Skin("<Q><A/></Q>"), "<SKIN><A></A></SKIN>", "I: Skipping 'Q': unknown tag",
           true),
      Case("WrongRoot", "<MODEL><A/></MODEL>", "<A></A>", "E: Invalid file: root element must be 'SKIN'", false),
      Case("SecondRoot", Skin("<SKIN/>"), "<SKIN></SKIN></SKIN>",
           "E: Invalid file: 'SKIN' is reserved for root element", false),
      {"NoRootCheck", {{"skin.xml", "<MODEL><A/></MODEL>"}}, "<A></A>", "I: Skipping 'MODEL': unknown tag", true, ""},
      Case("UnbalancedElement", "<SKIN><A></SKIN>", "<SKIN><A>",
           "E: Fatal error line 1: expected end of tag 'A' (skin.xml)", false),
      Case("EmptyFile", "", "", "E: Fatal error line 1: invalid document structure (skin.xml)", false),
      Case("CharacterDataIgnored", Skin("text<A>more</A><!-- note --><?pi x?>"), "<SKIN><A></A></SKIN>", "", true),
      Case("Utf8Attributes", Skin("<A t=\"\xC3\xA9\xE9\x9F\xB3 &amp; &#x1F600;\"/>"),
           "<SKIN><A t=\xC3\xA9\xE9\x9F\xB3 & \xF0\x9F\x98\x80></A></SKIN>", "", true),
      {"ExternalEntityNotRead",
       {{"skin.xml", "<!DOCTYPE SKIN [<!ENTITY e SYSTEM \"secret.xml\">]>" + Skin("&e;<A/>")}, {"secret.xml", "<B/>"}},
       "",
       "E: a DOCTYPE declaration is not allowed in skin and model files (skin.xml, line 1)",
       false},
      Case("ExternalDTDNotLoaded", "<!DOCTYPE SKIN SYSTEM \"http://127.0.0.1:9/skin.dtd\">" + Skin("<A/>"), "",
           "E: a DOCTYPE declaration is not allowed in skin and model files (skin.xml, line 1)", false),

      // Variables.
      Case("Substitution",
           Skin("<VARIABLE id=\"a\" value=\"1\"/><VARIABLE id=\"c\" value=\"3\"/>"
                "<A t=\"$a$b$c$\" u=\"$a$$c$\" v=\"$a$ $c$\" w=\"cost $5 and $a$\" x=\"$$\" y=\"$\" z=\"$q$\"/>"),
           "<SKIN><A t=1b3 u=13 v=1 3 w=cost $5 and 1 x=$$ y=$ z=$q$></A></SKIN>", "", true),
      Case("SubstitutionRestartsAfterClosingDollar",
           Skin("<VARIABLE id=\"a\" value=\"1\"/><VARIABLE id=\"b\" value=\"2\"/><A t=\"$a$b$\"/>"),
           "<SKIN><A t=1b$></A></SKIN>", "", true),
      Case("InsertedValueNotRescanned",
           Skin("<VARIABLE id=\"a\" value=\"$b$\"/><VARIABLE id=\"b\" value=\"2\"/><A t=\"$a$\"/>"),
           "<SKIN><A t=$b$></A></SKIN>", "", true),
      Case("EmptyVariableName", Skin("<VARIABLE id=\"\" value=\"x\"/><A t=\"$$\"/>"), "<SKIN><A t=$$></A></SKIN>",
           "E: mandatory id for VARIABLE attribute empty or missing", false),
      Case("VariableWithoutId", Skin("<VARIABLE value=\"x\"/><A/>"), "<SKIN><A></A></SKIN>",
           "E: mandatory id for VARIABLE attribute empty or missing", false),
      Case("VariableWithoutValue", Skin("<VARIABLE id=\"v\"/><A t=\"[$v$]\"/>"), "<SKIN><A t=[]></A></SKIN>", "", true),
      Case("VariableRedefined",
           Skin("<VARIABLE id=\"v\" value=\"1\"/><VARIABLE id=\"v\" value=\"2\"/><A t=\"$v$\"/>"
                "<VARIABLE id=\"v\" value=\"3\" override=\"true\"/><B t=\"$v$\"/>"
                "<VARIABLE id=\"v\" value=\"4\" override=\"TRUE\"/><C t=\"$v$\"/>"),
           "<SKIN><A t=2></A><B t=3></B><C t=4></C></SKIN>",
           "W: v variable already in use. New definition will overwrite previous one.\n"
           "W: v variable already in use. New definition will overwrite previous one.",
           true),
      Case("VariableFormulas",
           Skin("<VARIABLE id=\"n\" value=\"3\"/><VARIABLE id=\"a\" formula=\"2*$n$\"/>"
                "<VARIABLE id=\"b\" formula=\"1/4\"/><VARIABLE id=\"c\" formula=\"pi\"/>"
                "<VARIABLE id=\"d\" formula=\"0.1\"/><A a=\"$a$\" b=\"$b$\" c=\"$c$\" d=\"$d$\"/>"),
           "<SKIN><A a=6 b=0.25 c=3.141592741 d=0.10000000149></A></SKIN>", "", true),
      Case("InvalidFormula",
           Skin("<VARIABLE id=\"x\" value=\"1\"/><VARIABLE id=\"x\" formula=\"2*\" override=\"true\"/>"
                "<A t=\"$x$\"/>"),
           "<SKIN><A t=1></A></SKIN>", "E: x:'2*' is an invalid formula.", false),
      Case("UndefinedVariableStaysAsWritten", Skin("<A t=\"$missing$\"/>"), "<SKIN><A t=$missing$></A></SKIN>", "",
           true),
      Case("LocalVariable", Skin("<B><LOCAL_VARIABLE id=\"l\" value=\"1\"/><A t=\"$l$\"/></B><C t=\"$l$\"/>"),
           "<SKIN><B><A t=1></A></B><C t=$l$></C></SKIN>", "", true),
      Case("LocalVariableOverExistingStays",
           Skin("<VARIABLE id=\"l\" value=\"0\"/><B><LOCAL_VARIABLE id=\"l\" value=\"1\"/></B><C t=\"$l$\"/>"),
           "<SKIN><B></B><C t=1></C></SKIN>",
           "W: l variable already in use. New definition will overwrite previous one.", true),
      Case("Script", Skin("<SCRIPT src=\"a.js\"/><SCRIPT/>"), "<SKIN></SKIN>",
           "W: SCRIPT: current engine does not supports scripts.\nE: SCRIPT: missing mandatory src attribute.", false),

      // Includes.
      {"Include",
       {{"skin.xml", Skin("<INCLUDE file=\"parts/part.xml\"/><B t=\"$v$\"/>")},
        {"parts/part.xml", "<A><VARIABLE id=\"v\" value=\"1\"/></A>"}},
       "<SKIN><A></A><B t=1></B></SKIN>",
       "",
       true},
      {"IncludeRelativeToRootFolder",
       {{"skin.xml", Skin("<INCLUDE file=\"parts/a.xml\"/>")},
        {"parts/a.xml", "<INCLUDE file=\"b.xml\"/>"},
        {"b.xml", "<B/>"}},
       "<SKIN><B></B></SKIN>",
       "",
       true},
      Case("IncludeMissing", Skin("<INCLUDE file=\"missing.xml\"/><A/>"), "<SKIN><A></A></SKIN>",
           "E: $ROOT/missing.xml: file does not exist", false),
      Case("IncludeFolder", Skin("<INCLUDE/><A/>"), "<SKIN><A></A></SKIN>", "E: $ROOT/: not a readable file", false),
      {"IncludeCycle",
       {{"skin.xml", Skin("<INCLUDE file=\"a.xml\"/><B/>")}, {"a.xml", "<A><INCLUDE file=\"./a.xml\"/></A>"}},
       "<SKIN><A></A><B></B></SKIN>",
       "E: $ROOT/./a.xml: file includes itself (include cycle)",
       false},
      {"IncludeOnce",
       {{"skin.xml", Skin("<INCLUDE_ONCE file=\"a.xml\"/><INCLUDE_ONCE file=\"a.xml\"/><INCLUDE file=\"a.xml\"/>")},
        {"a.xml", "<A/>"}},
       "<SKIN><A></A><A></A></SKIN>",
       "",
       true},
      {"IncludedRoot",
       {{"skin.xml", Skin("<INCLUDE file=\"a.xml\"/>")}, {"a.xml", "<SKIN><A/></SKIN>"}},
       "<SKIN><A></A></SKIN></SKIN>",
       "E: Invalid file: 'SKIN' is reserved for root element",
       false},
      {"XmlErrorInIncludedFile",
       {{"skin.xml", Skin("<INCLUDE file=\"sub/a.xml\"/><B/>")}, {"sub/a.xml", "<A>\n<C></A>"}},
       "<SKIN><A><C><B></B></SKIN>",
       "E: Fatal error line 2: expected end of tag 'C' (sub/a.xml)",
       false},

      // Definitions.
      Case("Define",
           Skin("<DEFINE><MY base_type=\"A\" color=\"red\" size=\"2\" empty=\"e\"/></DEFINE>"
                "<MY size=\"3\" empty=\"\"/>"),
           "<SKIN><A base_type=A color=red empty= size=3></A></SKIN>", "", true),
      Case("DefineChain",
           Skin("<DEFINE><MY base_type=\"A\" color=\"red\" size=\"2\"/><MY2 base_type=\"MY\" size=\"5\"/></DEFINE>"
                "<MY2/>"),
           "<SKIN><A base_type=MY color=red size=5></A></SKIN>", "", true),
      Case("DefineKeepsValuesOfDefinitionTime",
           Skin("<VARIABLE id=\"c\" value=\"red\"/><DEFINE><MY base_type=\"A\" color=\"$c$\"/></DEFINE>"
                "<VARIABLE id=\"c\" value=\"blue\" override=\"true\"/><MY/>"),
           "<SKIN><A base_type=A color=red></A></SKIN>", "", true),
      Case("DefineReservedName", Skin("<DEFINE><INCLUDE base_type=\"A\"/></DEFINE><A/>"), "<SKIN><A></A></SKIN>",
           "E: INCLUDE: you cannot redefine reserved elements. Please choose another name for your definition", false),
      Case("DefineWithoutBaseType", Skin("<DEFINE><MY color=\"red\"/></DEFINE><MY/>"), "<SKIN></SKIN>",
           "E: MY: invalid definition, the mandatory 'base_type' attribute is not defined\n"
           "I: Skipping 'MY': unknown tag",
           true),
      Case("DefineBaseTypeItself", Skin("<DEFINE><MY base_type=\"MY\"/></DEFINE>"), "<SKIN></SKIN>",
           "E: MY: base_type cannot be the same as the defined element name.", true),
      Case("Redefine",
           Skin("<DEFINE><MY base_type=\"A\" color=\"red\"/></DEFINE><DEFINE><MY base_type=\"B\" size=\"1\"/></DEFINE>"
                "<MY/>"),
           "<SKIN><B base_type=B size=1></B></SKIN>",
           "W: MY: this element has already been defined. The new definition overrides the previous one.", true),
      Case("RedefineWithoutBaseType",
           Skin("<DEFINE><MY base_type=\"B\"/></DEFINE><DEFINE><MY color=\"red\"/></DEFINE><MY/>"), "<SKIN></SKIN>",
           "W: MY: this element has already been defined. The new definition overrides the previous one.\n"
           "I: Skipping 'MY': unknown tag",
           true),
      Case("Undefine", Skin("<DEFINE><MY base_type=\"A\"/></DEFINE><MY/><UNDEFINE><MY/><OTHER/></UNDEFINE><MY/>"),
           "<SKIN><A base_type=A></A></SKIN>", "I: Skipping 'MY': unknown tag", true),
      Case("DefinitionCycle", Skin("<DEFINE><P base_type=\"Q\"/><Q base_type=\"P\"/></DEFINE><P/><A/>"),
           "<SKIN><A></A></SKIN>", "E: P: definitions nested more than 64 levels deep (a base_type cycle?)", false),

      // Templates.
      Case("TemplateWithInnerContent",
           Skin("<TEMPLATE id=\"T\" color=\"red\"><B c=\"$color$\"><TEMPLATE_INNER_CONTENT/></B></TEMPLATE>"
                "<T><A/></T><T color=\"blue\"/>"),
           "<SKIN><B c=red><A></A></B><B c=blue></B></SKIN>", "", true),
      Case("TemplateWithoutInnerContent", Skin("<TEMPLATE id=\"T\"><B/></TEMPLATE><T><A/></T>"),
           "<SKIN><B></B><A></A></SKIN>", "", true),
      Case("TemplateParameterHidesVariable",
           Skin("<VARIABLE id=\"v\" value=\"var\"/><VARIABLE id=\"w\" value=\"W\"/>"
                "<TEMPLATE id=\"T\" v=\"param\"><A v=\"$v$\" w=\"$w$\" z=\"$z$\"/></TEMPLATE><T/>"),
           "<SKIN><A v=param w=W z=$z$></A></SKIN>", "", true),
      Case("TemplateSecondInnerContent",
           Skin("<TEMPLATE id=\"T\"><TEMPLATE_INNER_CONTENT/><TEMPLATE_INNER_CONTENT/></TEMPLATE><T><A/></T>"),
           "<SKIN><A></A></SKIN>",
           "W: TEMPLATE_INNER_CONTENT: cannot be used multiple times within a TEMPLATE\n"
           "I: Skipping 'TEMPLATE_INNER_CONTENT': unknown tag",
           true),
      Case("TemplateWithoutId", Skin("<TEMPLATE><A/></TEMPLATE><B/>"), "<SKIN><B></B></SKIN>",
           "E: id attribute missing in template definition.", false),
      Case("TemplateDefinedTwice", Skin("<TEMPLATE id=\"T\"><A/></TEMPLATE><TEMPLATE id=\"T\"><B/></TEMPLATE><T/>"),
           "<SKIN><A></A></SKIN>", "E: 'T': template already defined.", false),
      Case("TemplateLocalVariableEndsBeforeUseContent",
           Skin("<TEMPLATE id=\"T\"><LOCAL_VARIABLE id=\"l\" value=\"1\"/><A t=\"$l$\"/></TEMPLATE>"
                "<T><B t=\"$l$\"/></T>"),
           "<SKIN><A t=1></A><B t=$l$></B></SKIN>", "", true),
      Case("TemplateRecursion", Skin("<TEMPLATE id=\"R\"><R/></TEMPLATE><R/><A/>"), "<SKIN><A></A></SKIN>",
           "W: Recursion detected: 'R has been recursively instantiated more than 256 times.", false),
      Case("TemplateDefinedInsideTemplate",
           Skin("<TEMPLATE id=\"O\"><TEMPLATE id=\"I\"><B/></TEMPLATE><I/></TEMPLATE><O/><O/>"),
           "<SKIN><B></B><B></B></SKIN>", "E: 'I': template already defined.", false),
      Case("InnerContentOfNestedTemplateBelongsToIt",
           Skin("<TEMPLATE id=\"O\"><TEMPLATE id=\"I\"><B><TEMPLATE_INNER_CONTENT/></B></TEMPLATE>"
                "<C><TEMPLATE_INNER_CONTENT/></C></TEMPLATE><O><I><A/></I></O>"),
           "<SKIN><C><B><A></A></B></C></SKIN>", "", true),
      Case("TemplateShadowedByDefinition",
           Skin("<TEMPLATE id=\"T\"><B/></TEMPLATE><DEFINE><T base_type=\"A\"/></DEFINE><T/>"),
           "<SKIN><A base_type=A></A></SKIN>", "", true),

      // Repeats.
      Case("RepeatCountAndStart", Skin("<REPEAT count=\"3\" start=\"1\"><A i=\"$index$\"/></REPEAT>"),
           "<SKIN><A i=1></A><A i=2></A><A i=3></A></SKIN>", "", true),
      Case("RepeatIndexList", Skin("<REPEAT index_list=\"a;;b;\" index_name=\"k\"><A i=\"[$k$]\"/></REPEAT>"),
           "<SKIN><A i=[a]></A><A i=[]></A><A i=[b]></A></SKIN>", "", true),
      Case("RepeatIndexListOverridesCount", Skin("<REPEAT count=\"5\" index_list=\"x\"><A i=\"$index$\"/></REPEAT>"),
           "<SKIN><A i=x></A></SKIN>", "W: REPEAT: index_list attribute overrides count attribute", true),
      Case("RepeatFormulaCount", Skin("<REPEAT count=\"2.9 + 1\"><A/></REPEAT>"), "<SKIN><A></A><A></A><A></A></SKIN>",
           "", true),
      Case("RepeatInvalidCount", Skin("<REPEAT count=\"abc\"><A/></REPEAT><B/>"), "<SKIN><B></B></SKIN>",
           "E: Line 1:'abc' is an invalid formula.", false),
      Case("RepeatNoCount", Skin("<REPEAT><A/></REPEAT>"), "<SKIN></SKIN>", "", true),
      Case("RepeatNested",
           Skin("<REPEAT count=\"2\"><REPEAT count=\"2\" index_name=\"j\"><A i=\"$index$\" j=\"$j$\"/></REPEAT>"
                "</REPEAT>"),
           "<SKIN><A i=0 j=0></A><A i=0 j=1></A><A i=1 j=0></A><A i=1 j=1></A></SKIN>", "", true),
      Case("RepeatNestedDefaultIndexSeesOuter",
           Skin("<REPEAT count=\"2\"><REPEAT count=\"2\"><A i=\"$index$\"/></REPEAT></REPEAT>"),
           "<SKIN><A i=0></A><A i=0></A><A i=1></A><A i=1></A></SKIN>", "", true),
      Case("RepeatLocalVariablePerReplay",
           Skin("<REPEAT count=\"2\"><LOCAL_VARIABLE id=\"l\" value=\"$index$\"/><A t=\"$l$\"/></REPEAT>"
                "<B t=\"$l$\"/>"),
           "<SKIN><A t=0></A><A t=1></A><B t=$l$></B></SKIN>", "", true),
      Case("RepeatOfTemplates",
           Skin("<TEMPLATE id=\"T\"><A n=\"$n$\"/></TEMPLATE><REPEAT count=\"2\"><T n=\"$index$\"/></REPEAT>"),
           "<SKIN><A n=0></A><A n=1></A></SKIN>", "", true),
  };

  // Runaway and deep input stops with a message instead of exhausting time or stack.
  std::string chain;
  // Each template uses the one before it twice: T1 holds two T0, T2 holds two T1, and so on up to
  // T30. Fully expanded, T30 would give 2^30 = 1073741824 A elements from a short skin that nests
  // only about 30 templates deep, so the element limit has to stop it, not a depth limit.
  for (int i = 0; i < 30; ++i)
    chain += "<TEMPLATE id=\"T" + std::to_string(i + 1) + "\"><T" + std::to_string(i) + "/><T" + std::to_string(i) +
             "/></TEMPLATE>";
  // The trace is left unchecked with "*", since it could hold a huge number of A elements before
  // the stop. Message and result are still compared.
  cases.push_back(Case("ExponentialTemplates", Skin("<TEMPLATE id=\"T0\"><A/></TEMPLATE>" + chain + "<T30/>"), "*",
                       "E: Parsing stopped: the skin expands to more than 1048576 elements (runaway REPEAT or "
                       "TEMPLATE) (skin.xml, line 1)",
                       false));
  // The REPEAT has an empty body, so no element is ever dispatched from it. The row therefore
  // requires the replays themselves to count towards the limit; otherwise two billion empty rounds
  // would run. The trace has neither the A nor the closing SKIN, as the parse ends at the limit.
  cases.push_back(Case("RunawayRepeat", Skin("<REPEAT count=\"2000000000\"></REPEAT><A/>"), "<SKIN>",
                       "E: Parsing stopped: the skin expands to more than 1048576 elements (runaway REPEAT or "
                       "TEMPLATE) (skin.xml, line 1)",
                       false));
  std::string ring;
  // Builds a ring in which each template uses the next; for i = 19, (19 + 1) % 20 is 0, so R19
  // leads back to R0. No template names itself directly.
  for (int i = 0; i < 20; ++i)
    ring += "<TEMPLATE id=\"R" + std::to_string(i) + "\"><R" + std::to_string((i + 1) % 20) + "/></TEMPLATE>";
  // Expects the limit on total template nesting, not the one of 256 instantiations of a single
  // template that TemplateRecursion meets. At 2048 levels each of the 20 names has been entered
  // only about 102 times, so the total is reached first. Shortening the ring to fewer than about
  // eight templates would let the other limit come first. Unlike TemplateRecursion, the parse
  // stops here and the A is not reached.
  cases.push_back(Case("MutualRecursion", Skin(ring + "<R0/><A/>"), "<SKIN>",
                       "E: Parsing stopped: templates nested more than 2048 levels deep (skin.xml, line 1)", false));
  // Nesting is refused as elements open: the reader reads nothing past the first level too deep.
  const std::string tooDeep = "E: Parsing stopped: elements nested more than 256 levels deep (skin.xml, line 1)";
  // The template is never used, so the limit must already apply while its body is being read. G
  // has a tracer but is missing from the expected trace, because a definition's body is not
  // dispatched.
  cases.push_back(Case("DeepTemplateBody",
                       Skin("<TEMPLATE id=\"T\">" + Repeated("<G>", 600) + Repeated("</G>", 600) + "</TEMPLATE><A/>"),
                       "<SKIN>", tooDeep, false));
  // SKIN is level 1, so 255 B elements fill levels 2 to 256 and the next one is refused. The trace
  // ends there without a single end tag: the elements still open are not closed after the stop.
  cases.push_back(Case("DeepElements", Skin(Repeated("<B>", 5000) + Repeated("</B>", 5000)),
                       "<SKIN>" + Repeated("<B>", 255), tooDeep, false));
  // The counterpart of the row above: 1 + 255 = 256 levels is exactly the limit and must pass.
  // Together the two rows fix the boundary from both sides, so a changed limit needs both of them
  // adjusted.
  cases.push_back(Case("DeepestElementsAllowed", Skin(Repeated("<B>", 255) + Repeated("</B>", 255)),
                       "<SKIN>" + Repeated("<B>", 255) + Repeated("</B>", 255) + "</SKIN>", "", true));
  // Entity a has 10 characters and each later one repeats its predecessor ten times, so f would
  // expand to 1000000 characters. The expansion never starts: the DOCTYPE alone is refused, and
  // the empty trace shows that not even the root was dispatched.
  cases.push_back(
      Case("EntityExpansionLimited",
           "<!DOCTYPE SKIN [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
           "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
           "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>" +
               Skin("<A t=\"&f;\"/>"),
           "", "E: a DOCTYPE declaration is not allowed in skin and model files (skin.xml, line 1)", false));
  return cases;
}

// Carries only the row. Everything a run needs is local to the test body, so nothing is left over
// for the next row.
class SkinParserCases : public testing::TestWithParam<SParseCase>
{
};

// The comparisons are EXPECTs, so one run of a failing row reports a wrong trace, wrong messages
// and a wrong result together.
TEST_P(SkinParserCases, DispatchesAndLogs)
{
  const SParseCase& row = GetParam();
  // Declared before the parser and log, so it is destroyed after them and the files exist for as
  // long as the parser does.
  CSkinFolder folder;
  // Has to stop the test here: with an empty path, Join would return "/skin.xml" and the files
  // would be written to the root of the file system.
  ASSERT_FALSE(folder.GetPath().empty());
  // Write creates missing parent folders, so a row can name "parts/part.xml" directly. It writes
  // in binary mode, which keeps line breaks and UTF-8 bytes exactly as the row gives them.
  for (const auto& file : row.files)
    folder.Write(file.first, file.second);

  // The parser is given the address of this log, so the log is declared first and outlives it.
  Zentu::CoreUtilities::CMemMessageLog log;
  Zentu::SkinEngine::CSkinParser parser(&log);
  // Comes before Install, so that the reset cannot touch the trace handlers added below.
  parser.ResetElementHandlers();
  parser.SetRootElementName(row.root.c_str());
  // The parser gets plain pointers to the tracers this object owns, and each tracer refers to its
  // trace string. It must therefore stay in place, neither moved nor destroyed, until ParseFile
  // has returned.
  CElementTrace trace;
  // Other tags in the table, such as Q and MODEL, are left out on purpose: rows expect "unknown
  // tag" messages for them, which would vanish if they were traced.
  trace.Install(parser, {"SKIN", "A", "B", "C", "G"});

  // Only the first file is passed in; the others are reached through INCLUDE elements. Its folder
  // is the base for all includes, nested ones too: in IncludeRelativeToRootFolder, parts/a.xml
  // includes "b.xml", which is found beside skin.xml and not in parts.
  const bool ok = parser.ParseFile(folder.Join(row.files.front().first).c_str());
  if (row.trace != "*")
  {
    EXPECT_EQ(row.trace, trace.GetTrace());
  }
  // The temporary folder's path differs from run to run, so FormatMessages replaces it with $ROOT
  // before the texts are compared.
  EXPECT_EQ(row.messages, ZentuTest::FormatMessages(log, folder.GetPath()));
  EXPECT_EQ(row.ok, ok);
  // The root folder belongs to one parse only and must be empty again afterwards, whether the
  // parse succeeded, failed or was stopped at a limit.
  EXPECT_STREQ("", parser.GetRootFolder());
}

// The lambda puts the row's name in the test name, as in
// Skins/SkinParserCases.DispatchesAndLogs/Elements. Without it the rows would be numbered, and
// inserting one would rename those after it.
INSTANTIATE_TEST_SUITE_P(Skins, SkinParserCases, testing::ValuesIn(ParserCases()),
                         [](const testing::TestParamInfo<SParseCase>& info) { return info.param.name; });

} // namespace
