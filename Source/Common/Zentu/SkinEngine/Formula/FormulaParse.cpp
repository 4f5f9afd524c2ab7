#include "Zentu/SkinEngine/Formula/FormulaParse.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/SkinEngine/SkinLimits.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// Generated from Formula.g into the build folder; their token macros stay inside this file.
#include "FormulaLexer.h"
#include "FormulaParser.h"
#include "Zentu/SkinEngine/Formula/Antlr3Compat.h"

namespace Zentu::SkinEngine {

namespace {

// Deeper parentheses would only exhaust the recursive-descent parser's stack.
constexpr int kMaxParenthesesDepth = Limits::kMaxFormulaParentheses;

// The C runtime leaves its allocations unchecked (a token, a tree node, a syntax error's
// exception) and crashes on the null one gives: a parse starts only with room for all it may
// take, and short of it fails as an allocation fails. Measured: 1.1 MB whatever the text (its
// factories' first pools), and at most 2.0 KB more a character, for a run of operators each a
// syntax error (a well-formed text takes at most 1.3 KB a character). More than twice that.
constexpr std::size_t kParseRoom = std::size_t(3) << 20;
constexpr std::size_t kParseRoomPerCharacter = 4 * 1024;

// The room is probed as a mapping, which leaves the allocator's heap and its thresholds as they were.
void EnsureParseRoom(std::size_t length)
{
  const std::size_t room = kParseRoom + length * kParseRoomPerCharacter;
  void* const probe = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED)
    throw std::bad_alloc();
  ::munmap(probe, room);
}

struct CDiagnostics
{
  const char* text = nullptr;
  Core::IMessageLog* log = nullptr;
  int lexicalErrors = 0;
};

std::string DescribeChar(ANTLR3_UINT32 c)
{
  char buffer[8];
  if (c >= 32 && c < 127)
    std::snprintf(buffer, sizeof buffer, "'%c'", static_cast<char>(c));
  else
    std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(c & 0xFF));
  return buffer;
}

// The runtime's positions are pointers into the 8-bit text; count lines and columns from them.
bool Locate(const char* text, ANTLR3_MARKER where, int& line, int& column)
{
  line = column = 0;
  if (text == nullptr)
    return false;
  const auto begin = reinterpret_cast<ANTLR3_MARKER>(text);
  const std::size_t length = std::strlen(text);
  if (where < begin || static_cast<std::size_t>(where - begin) > length)
    return false;
  const auto offset = static_cast<std::size_t>(where - begin);
  line = 1;
  column = 1;
  for (std::size_t i = 0; i < offset; ++i)
  {
    if (text[i] == '\n')
    {
      ++line;
      column = 1;
    }
    else
    {
      ++column;
    }
  }
  return true;
}

std::string DescribePosition(const char* text, ANTLR3_MARKER where)
{
  int line = 0;
  int column = 0;
  if (!Locate(text, where, line, column))
    return "";
  return DescribeFormulaPosition(line, column);
}

// Replaces the runtime's report to standard error. Lexical errors drop characters only.
void ReportLexicalError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8* /*tokenNames*/)
{
  auto* diagnostics = static_cast<CDiagnostics*>(recognizer->state->userp);
  pANTLR3_EXCEPTION exception = recognizer->state->exception;
  if (diagnostics == nullptr || exception == nullptr)
    return;
  ++diagnostics->lexicalErrors;
  try
  {
    std::string reason;
    if (exception->c == ANTLR3_CHARSTREAM_EOF)
      reason = "ignored an incomplete token at the end";
    else
      reason = "ignored the unexpected character " + DescribeChar(exception->c) +
               DescribePosition(diagnostics->text, static_cast<ANTLR3_MARKER>(exception->index));
    LogFormulaMessage(diagnostics->log, Core::IMessageLog::kWarning, diagnostics->text, reason.c_str());
  }
  catch (...)
  {
    // A message that cannot be made is dropped; nothing may unwind through the C runtime.
  }
}

// The runtime skips a character both where a match inside a token fails and again where it reports
// the error, so a lone "|" would swallow the next character too. Skip only the character at
// which the token failed, once.
void SkipFailedCharacter(pANTLR3_LEXER lexer)
{
  pANTLR3_INT_STREAM input = lexer->input->istream;
  pANTLR3_EXCEPTION exception = lexer->rec->state->exception;
  if (exception != nullptr && input->index(input) > exception->index)
    return;
  input->consume(input);
}

const char* LiteralName(ANTLR3_UINT32 type)
{
  switch (type)
  {
  case T__31:
    return "'('";
  case T__32:
    return "')'";
  case T__33:
    return "','";
  default:
    return nullptr;
  }
}

void ReportSyntaxError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8* /*tokenNames*/)
{
  auto* diagnostics = static_cast<CDiagnostics*>(recognizer->state->userp);
  pANTLR3_EXCEPTION exception = recognizer->state->exception;
  if (diagnostics == nullptr || exception == nullptr)
    return;
  try
  {
    auto token = static_cast<pANTLR3_COMMON_TOKEN>(exception->token);
    std::string reason = "syntax error";
    if (exception->type == ANTLR3_MISSING_TOKEN_EXCEPTION)
    {
      const char* expected = LiteralName(exception->expecting);
      reason += std::string(": missing ") + (expected != nullptr ? expected : "token");
    }
    else if (token == nullptr || token->getType(token) == ANTLR3_TOKEN_EOF)
    {
      reason += ": unexpected end of the formula";
    }
    else
    {
      pANTLR3_STRING tokenText = token->getText(token);
      reason += DescribePosition(diagnostics->text, token->getStartIndex(token));
      reason += " near '";
      reason +=
          tokenText != nullptr && tokenText->chars != nullptr ? reinterpret_cast<const char*>(tokenText->chars) : "";
      reason += "'";
    }
    LogFormulaMessage(diagnostics->log, Core::IMessageLog::kError, diagnostics->text, reason.c_str());
  }
  catch (...)
  {
  }
}

int ParenthesesDepth(const char* text)
{
  int depth = 0;
  int deepest = 0;
  for (const char* c = text; *c != '\0'; ++c)
  {
    if (*c == '(')
      deepest = std::max(deepest, ++depth);
    else if (*c == ')' && depth > 0)
      --depth;
  }
  return deepest;
}

} // namespace

struct CFormulaParse::CState
{
  CDiagnostics diagnostics;
  pANTLR3_INPUT_STREAM input = nullptr;
  pFormulaLexer lexer = nullptr;
  pANTLR3_COMMON_TOKEN_STREAM tokens = nullptr;
  pFormulaParser parser = nullptr;
  pANTLR3_BASE_TREE tree = nullptr;
  int syntaxErrors = 0;

  ~CState() { Free(); }

  void Free()
  {
    // The tree belongs to the parser's factories.
    tree = nullptr;
    if (parser != nullptr)
      parser->free(parser);
    if (tokens != nullptr)
      tokens->free(tokens);
    if (lexer != nullptr)
      lexer->free(lexer);
    if (input != nullptr)
      input->close(input);
    parser = nullptr;
    tokens = nullptr;
    lexer = nullptr;
    input = nullptr;
  }
};

CFormulaParse::CFormulaParse() : m_state(std::make_unique<CState>()) {}

CFormulaParse::~CFormulaParse() = default;

bool CFormulaParse::Parse(const char* text, Core::IMessageLog* log)
{
  m_state->Free();
  m_state->diagnostics = CDiagnostics{text, log, 0};
  m_state->syntaxErrors = 0;
  if (text == nullptr)
  {
    LogFormulaMessage(log, Core::IMessageLog::kError, "", "no formula text");
    return false;
  }
  if (std::strlen(text) > Limits::kMaxFormulaLength)
  {
    // The text is not echoed whole: it would flood the log.
    const std::string start = std::string(text, 60) + "...";
    LogFormulaMessage(
        log, Core::IMessageLog::kError, start.c_str(),
        ("the formula is longer than " + std::to_string(Limits::kMaxFormulaLength) + " characters").c_str());
    m_state->syntaxErrors = 1;
    return false;
  }
  if (ParenthesesDepth(text) > kMaxParenthesesDepth)
  {
    LogFormulaMessage(log, Core::IMessageLog::kError, text, "parentheses nested too deeply");
    m_state->syntaxErrors = 1;
    return false;
  }

  auto* chars = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(text));
  const auto size = static_cast<ANTLR3_UINT32>(std::strlen(text));
  EnsureParseRoom(size);
  CState& s = *m_state;
  s.input = antlr3NewAsciiStringInPlaceStream(chars, size, chars);
  if (s.input != nullptr)
    s.lexer = FormulaLexerNew(s.input);
  if (s.lexer != nullptr)
    s.tokens = antlr3CommonTokenStreamSourceNew(ANTLR3_SIZE_HINT, TOKENSOURCE(s.lexer));
  if (s.tokens != nullptr)
    s.parser = FormulaParserNew(s.tokens);
  if (s.parser == nullptr)
  {
    s.Free();
    throw std::bad_alloc();
  }

  pANTLR3_BASE_RECOGNIZER lexerRecognizer = s.lexer->pLexer->rec;
  pANTLR3_BASE_RECOGNIZER parserRecognizer = s.parser->pParser->rec;
  lexerRecognizer->state->userp = &s.diagnostics;
  lexerRecognizer->displayRecognitionError = ReportLexicalError;
  s.lexer->pLexer->recover = SkipFailedCharacter;
  parserRecognizer->state->userp = &s.diagnostics;
  parserRecognizer->displayRecognitionError = ReportSyntaxError;

  FormulaParser_formula_return result = s.parser->formula(s.parser);
  s.tree = result.tree;
  s.syntaxErrors = static_cast<int>(parserRecognizer->getNumberOfSyntaxErrors(parserRecognizer));
  return s.syntaxErrors == 0;
}

CFormulaNode CFormulaParse::GetTree() const
{
  return CFormulaNode(m_state->tree, m_state->diagnostics.text);
}

int CFormulaParse::GetSyntaxErrorCount() const
{
  return m_state->syntaxErrors;
}

int CFormulaParse::GetLexicalErrorCount() const
{
  return m_state->diagnostics.lexicalErrors;
}

std::string DescribeFormulaPosition(int line, int column)
{
  if (column <= 0)
    return "";
  std::string position = " at ";
  if (line > 1)
    position += "line " + std::to_string(line) + ", ";
  return position + "column " + std::to_string(column);
}

void LogFormulaMessage(Core::IMessageLog* log, int type, const char* text, const char* reason)
{
  if (log == nullptr)
    return;
  std::string message = "Formula '";
  message += text != nullptr ? text : "";
  message += "': ";
  message += reason;
  message += ".";
  log->Log(type, message.c_str(), 0);
}

// Node views.

EFormulaNodeKind CFormulaNode::GetKind() const
{
  if (m_tree == nullptr)
    return EFormulaNodeKind::Other;
  switch (m_tree->getType(m_tree))
  {
  case PARAM:
    return EFormulaNodeKind::Param;
  case NEGATE:
    return EFormulaNodeKind::Negate;
  case STRING:
    return EFormulaNodeKind::String;
  case OR:
    return EFormulaNodeKind::Or;
  case AND:
    return EFormulaNodeKind::And;
  case EQUALS:
    return EFormulaNodeKind::Equals;
  case NOTEQUALS:
    return EFormulaNodeKind::NotEquals;
  case LTH:
    return EFormulaNodeKind::LowerThan;
  case LTEQ:
    return EFormulaNodeKind::LowerThanEqual;
  case GT:
    return EFormulaNodeKind::GreaterThan;
  case GTEQ:
    return EFormulaNodeKind::GreaterThanEqual;
  case PLUS:
    return EFormulaNodeKind::Plus;
  case MINUS:
    return EFormulaNodeKind::Minus;
  case MULT:
    return EFormulaNodeKind::Mult;
  case DIV:
    return EFormulaNodeKind::Div;
  case MOD:
    return EFormulaNodeKind::Mod;
  case POW:
    return EFormulaNodeKind::Pow;
  case NOT:
    return EFormulaNodeKind::Not;
  case INTEGER:
    return EFormulaNodeKind::Integer;
  case FLOAT:
    return EFormulaNodeKind::Float;
  case DATETIME:
    return EFormulaNodeKind::DateTime;
  case BOOLEAN:
    return EFormulaNodeKind::Boolean;
  case IDENT:
    return EFormulaNodeKind::Ident;
  default:
    return EFormulaNodeKind::Other;
  }
}

const char* CFormulaNode::GetText() const
{
  if (m_tree == nullptr)
    return "";
  pANTLR3_STRING text = m_tree->getText(m_tree);
  return text != nullptr && text->chars != nullptr ? reinterpret_cast<const char*>(text->chars) : "";
}

int CFormulaNode::GetChildCount() const
{
  return m_tree == nullptr ? 0 : static_cast<int>(m_tree->getChildCount(m_tree));
}

CFormulaNode CFormulaNode::GetChild(int index) const
{
  if (index < 0 || index >= GetChildCount())
    return CFormulaNode();
  return CFormulaNode(static_cast<pANTLR3_BASE_TREE>(m_tree->getChild(m_tree, static_cast<ANTLR3_UINT32>(index))),
                      m_text);
}

namespace {

void LocateNode(pANTLR3_BASE_TREE tree, const char* text, int& line, int& column)
{
  line = column = 0;
  pANTLR3_COMMON_TOKEN token = tree != nullptr ? tree->getToken(tree) : nullptr;
  if (token != nullptr)
    Locate(text, token->getStartIndex(token), line, column);
}

} // namespace

int CFormulaNode::GetLine() const
{
  int line = 0;
  int column = 0;
  LocateNode(m_tree, m_text, line, column);
  return line;
}

int CFormulaNode::GetColumn() const
{
  int line = 0;
  int column = 0;
  LocateNode(m_tree, m_text, line, column);
  return column;
}

} // namespace Zentu::SkinEngine
