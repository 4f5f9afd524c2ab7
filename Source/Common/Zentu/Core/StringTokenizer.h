#pragma once

// Splits a text at one separator character, forwards (First, Next) or backwards (Last,
// Previous); the direction may change at any token. A text with n separators gives n + 1
// tokens, empty ones included; an empty text gives none. Nothing is trimmed.
// The source is not owned: it must outlive the tokenizer and not change while it is used.
//
//   for (tokenizer.First(); !tokenizer.IsDone(); tokenizer.Next())
//     use(tokenizer.GetToken());

#include "Zentu/Core/CharString.h"

namespace Zentu {
namespace Core {

class CStringTokenizer
{
public:
  CStringTokenizer(const CCharString& source, char separator);

  void First();
  void Next();
  void Last();
  void Previous();
  // Finishes the scan: no token, done.
  void SetEnd();

  const CCharString& GetToken() const { return m_token; }
  bool IsDone() const { return m_done; }

private:
  CCharString m_token;
  const CCharString* m_source;
  char m_separator;
  // Forwards: the separator ending the token (or the length); backwards: the separator
  // before it (or -1).
  int m_position = 0;
  int m_direction = 0;
  bool m_done = false;
};

} // namespace Core
} // namespace Zentu
