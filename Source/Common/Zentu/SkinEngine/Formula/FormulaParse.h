#pragma once
// Runs the generated formula lexer and parser over one text and holds the tree they build.
// One object per parse, used on one thread; the tree and every node view die with it.
#include "Zentu/SkinEngine/Formula/FormulaNode.h"

#include <memory>
#include <string>

namespace Zentu::Core {
class IMessageLog;
}

namespace Zentu::SkinEngine {

class CFormulaParse
{
public:
  CFormulaParse();
  ~CFormulaParse();
  CFormulaParse(const CFormulaParse&) = delete;
  CFormulaParse& operator=(const CFormulaParse&) = delete;

  // Parses text (read up to its NUL; the text must outlive this object). Returns true when the
  // parse counted no syntax error. Lexical errors only drop characters: they are logged as
  // warnings and do not fail the parse. Syntax errors are logged as errors. The log may be null;
  // nothing is ever written to standard error. A second call replaces the first parse. Throws
  // std::bad_alloc, with nothing parsed, when memory is short for the parse.
  bool Parse(const char* text, Core::IMessageLog* log);

  // The tree of the last parse; a null view before a parse or when the recogniser failed.
  CFormulaNode GetTree() const;
  int GetSyntaxErrorCount() const;
  int GetLexicalErrorCount() const;

private:
  struct CState;
  std::unique_ptr<CState> m_state;
};

// " at column C" (" at line L, column C" past the first line); empty when the column is 0.
std::string DescribeFormulaPosition(int line, int column);

// "Formula '<text>': <reason>." logged as an error (or a warning) when log is not null.
void LogFormulaMessage(Core::IMessageLog* log, int type, const char* text, const char* reason);

} // namespace Zentu::SkinEngine
