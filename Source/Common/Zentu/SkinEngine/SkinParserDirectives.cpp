// The preprocessor's directive handlers: INCLUDE, INCLUDE_ONCE, DEFINE, UNDEFINE, TEMPLATE,
// VARIABLE, LOCAL_VARIABLE, REPEAT and SCRIPT.

#include "Zentu/Core/MessageLog.h"
#include "Zentu/Math/Function.h"
#include "Zentu/SkinEngine/FormulaBuilder.h"
#include "Zentu/SkinEngine/SkinLanguageNames.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

namespace Zentu::SkinEngine {

namespace {

// A formula that builds into a constant, evaluated once.
bool EvaluateConstantFormula(const char* text, float& value)
{
  // The builder returns null for text that does not build, and value is then left as it was. The
  // number itself is not checked here: it may be NaN or outside the int range, which
  // FormatVariableValue and TruncateToInt each deal with.
  std::unique_ptr<Math::IConstant> constant(BuildConstantFromFormula(text, nullptr));
  if (constant == nullptr)
    return false;
  value = constant->GetValue();
  return true;
}

// Integers in decimal; other values with up to 11 significant digits and '.'.
std::string FormatVariableValue(float value)
{
  // Widening to double keeps INT_MAX exact; as a float it would round up to 2147483648. The range
  // test comes before the cast because converting an out-of-range value to int is undefined, and
  // NaN fails the comparisons and goes to the stream. So 3.0f gives "3" and 0.1f gives
  // "0.10000000149".
  const double wide = value;
  if (wide >= static_cast<double>(INT_MIN) && wide <= static_cast<double>(INT_MAX) &&
      wide == static_cast<double>(static_cast<int>(wide)))
    return std::to_string(static_cast<int>(wide));
  std::ostringstream stream;
  // The classic locale keeps '.' as the decimal separator and adds no digit grouping, whatever the
  // global locale is.
  stream.imbue(std::locale::classic());
  stream.precision(11);
  stream << wide;
  return stream.str();
}

// Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2. NaN becomes 0 and values beyond
// int saturate, because the plain cast is undefined for them.
int TruncateToInt(float value)
{
  if (std::isnan(value))
    return 0;
  if (value >= static_cast<float>(INT_MAX))
    return INT_MAX;
  if (value <= static_cast<float>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(value);
}

// The tokens of an index list split at ';': empty tokens count, a trailing ';' adds none.
std::vector<std::string> SplitIndexList(const std::string& list)
{
  // "a;;b;" gives "a", "" and "b"; a lone ";" gives one empty token.
  std::vector<std::string> tokens;
  if (list.empty())
    return tokens;
  std::string::size_type start = 0;
  for (;;)
  {
    const std::string::size_type separator = list.find(';', start);
    if (separator == std::string::npos)
    {
      tokens.push_back(list.substr(start));
      break;
    }
    tokens.push_back(list.substr(start, separator - start));
    start = separator + 1;
    if (start >= list.size())
      break;
  }
  return tokens;
}

} // namespace

bool CSkinParser::CheckFormulaLength(const std::string& subject, const char* text)
{
  if (text == nullptr || std::strlen(text) <= Limits::kMaxFormulaLength)
    return true;
  LogAtCurrentLine(Core::IMessageLog::kError, subject + ": the formula is longer than " +
                                                  std::to_string(Limits::kMaxFormulaLength) + " characters");
  return false;
}

bool CSkinParser::OnInclude(const Containers::IConstNamedAttributes& attributes)
{
  Core::CCharString path;
  if (!ResolveSkinPath(attributes.GetValue(Names::kFile), path))
    return false;
  return ParseOneFile(path.GetString());
}

bool CSkinParser::OnIncludeOnce(const Containers::IConstNamedAttributes& attributes)
{
  Core::CCharString path;
  if (!ResolveSkinPath(attributes.GetValue(Names::kFile), path))
    return false;
  // The path is recorded before parsing, so a file that reaches itself again through INCLUDE_ONCE
  // is not entered twice. A path already in the set counts as success. The key is the resolved
  // path, not the text of the attribute.
  if (!m_includedOnce.insert(path.GetString()).second)
    return true;
  return ParseOneFile(path.GetString());
}

bool CSkinParser::OnDefineBegin(const Containers::IConstNamedAttributes&)
{
  m_insideDefine = true;
  return true;
}

bool CSkinParser::OnDefineEnd()
{
  m_insideDefine = false;
  return true;
}

bool CSkinParser::OnUndefineBegin(const Containers::IConstNamedAttributes&)
{
  m_insideUndefine = true;
  return true;
}

bool CSkinParser::OnUndefineEnd()
{
  m_insideUndefine = false;
  return true;
}

bool CSkinParser::OnTemplateBegin(const Containers::IConstNamedAttributes& attributes)
{
  // The flag goes up before the template parser is called and stays up even when that call fails;
  // OnTemplateEnd lowers it once the definition is closed.
  m_insideTemplate = true;
  return m_templateParser.BeginTemplateDefinition(attributes);
}

bool CSkinParser::OnTemplateEnd()
{
  const bool result = m_templateParser.EndTemplateDefinition();
  m_insideTemplate = false;
  return result;
}

bool CSkinParser::OnVariable(const Containers::IConstNamedAttributes& attributes)
{
  const char* id = attributes.GetValue(Names::kId);
  if (id == nullptr || *id == '\0')
  {
    Log(Core::IMessageLog::kError, "mandatory id for VARIABLE attribute empty or missing");
    return false;
  }
  // An override of "true" merely silences the warning; the earlier value is replaced either way.
  const char* override = attributes.GetValue(Names::kOverride);
  if (m_variables.GetValue(id) != nullptr && (override == nullptr || std::strcmp(override, "true") != 0))
    Log(Core::IMessageLog::kWarning,
        std::string(id) + " variable already in use. New definition will overwrite previous one.");

  // A formula takes precedence over value, and its result is stored as text. With neither
  // attribute the variable becomes an empty string. A formula that is too long or does not build
  // leaves the earlier value in place.
  const char* formula = attributes.GetValue(Names::kFormula);
  if (formula == nullptr)
  {
    const char* value = attributes.GetValue(Names::kValue);
    m_variables.SetValue(id, value != nullptr ? value : "");
    return true;
  }
  if (!CheckFormulaLength(id, formula))
    return false;
  float value = 0.0f;
  if (!EvaluateConstantFormula(formula, value))
  {
    Log(Core::IMessageLog::kError, std::string(id) + ":'" + formula + "' is an invalid formula.");
    return false;
  }
  m_variables.SetValue(id, FormatVariableValue(value).c_str());
  return true;
}

bool CSkinParser::OnLocalVariable(const Containers::IConstNamedAttributes& attributes)
{
  const char* id = attributes.GetValue(Names::kId);
  // This has to be looked up before OnVariable runs, since that call creates the variable. A name
  // that already existed is overwritten but not recorded as local.
  const bool existed = id != nullptr && m_variables.GetValue(id) != nullptr;
  const bool result = OnVariable(attributes);
  if (!existed && id != nullptr && *id != '\0')
    m_localVariables.push_back({m_depth - 1, id});
  return result;
}

bool CSkinParser::OnScript(const Containers::IConstNamedAttributes& attributes)
{
  if (attributes.GetValue(Names::kSrc) == nullptr)
  {
    Log(Core::IMessageLog::kError, "SCRIPT: missing mandatory src attribute.");
    return false;
  }
  // No script engine exists in this system.
  Log(Core::IMessageLog::kWarning, "SCRIPT: current engine does not supports scripts.");
  return true;
}

bool CSkinParser::GetIntOrFormulaAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                                           int& value)
{
  // An absent attribute is read as "", where strtol stops at the terminator: the value is 0 and
  // the call succeeds, so a REPEAT without start begins at 0. "12" is consumed whole and gives 12,
  // while "2*3" stops at '*' and is handed to the formula builder.
  const char* found = name != nullptr ? attributes.GetValue(name) : nullptr;
  const char* text = found != nullptr ? found : "";
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  if (*end == '\0')
  {
    value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
    return true;
  }
  if (!CheckFormulaLength(name != nullptr ? name : "", text))
    return false;
  float formulaValue = 0.0f;
  if (EvaluateConstantFormula(text, formulaValue))
  {
    value = TruncateToInt(formulaValue);
    return true;
  }
  Log(Core::IMessageLog::kError, "Line " + std::to_string(GetCurrentLine()) + ":'" + text + "' is an invalid formula.");
  return false;
}

bool CSkinParser::OnRepeatBegin(const Containers::IConstNamedAttributes& attributes)
{
  bool result = true;
  if (!GetIntOrFormulaAttribute(attributes, Names::kCount, m_repeat.count))
  {
    // A bad count does not stop the recording. The body is still collected up to the end tag and,
    // without an index list, is replayed zero times; the failure is reported through the return
    // value.
    m_repeat.count = 0;
    result = false;
  }
  if (!GetIntOrFormulaAttribute(attributes, Names::kStart, m_repeat.start))
  {
    m_repeat.start = 0;
    result = false;
  }
  const char* indexList = attributes.GetValue(Names::kIndexList);
  m_repeat.indexList.Assign(indexList != nullptr ? indexList : "");
  if (indexList != nullptr && attributes.GetValue(Names::kCount) != nullptr)
    Log(Core::IMessageLog::kWarning, "REPEAT: index_list attribute overrides count attribute");
  m_repeat.recording = true;
  Containers::CNamedAttributes id;
  id.SetValue(Names::kId, Names::kRepeatTemplateId);
  m_repeatParser.BeginTemplateDefinition(id);
  const char* indexName = attributes.GetValue(Names::kIndexName);
  m_repeat.indexName.Assign(indexName != nullptr ? indexName : Names::kDefaultIndexName);
  return result;
}

bool CSkinParser::OnRepeatEnd()
{
  m_repeatParser.EndTemplateDefinition();
  m_repeat.recording = false;
  // Detaching hands the body to this function, so it outlives the Reset below. The id is the fixed
  // one that OnRepeatBegin gave the definition.
  std::unique_ptr<IParsedTemplate> body(m_repeatParser.GetTemplates().DetachTemplate(Names::kRepeatTemplateId));
  // A REPEAT met during the replay starts from scratch.
  const CRepeatState repeat = m_repeat;
  m_repeatParser.Reset();
  m_repeat = CRepeatState();
  if (body == nullptr)
    return true;

  // Runs the body once with the index name bound to the given text. The depth is raised just for
  // the instantiation, and local variables are popped after it is back down, before the next pass
  // starts.
  auto replay = [this, &body, &repeat](const char* index) {
    Containers::CNamedAttributes scope;
    scope.SetValue(repeat.indexName.GetString(), index);
    ++m_depth;
    std::unique_ptr<IParsedTemplateInstance> instance(body->Instantiate(scope, *this));
    --m_depth;
    PopLocalVariables();
  };
  if (repeat.indexList.GetLength() == 0)
  {
    // CountElement is asked before each pass, and a refusal ends the loop while the handler still
    // returns true. The sum is made in long long, so start 2147483647 with i = 1 gives
    // "2147483648" instead of overflowing. A zero or negative count runs nothing.
    for (int i = 0; i < repeat.count && CountElement(); ++i)
      replay(std::to_string(static_cast<long long>(repeat.start) + i).c_str());
  }
  else
  {
    for (const std::string& token : SplitIndexList(repeat.indexList.GetString()))
    {
      if (!CountElement())
        break;
      replay(token.c_str());
    }
  }
  return true;
}

} // namespace Zentu::SkinEngine
