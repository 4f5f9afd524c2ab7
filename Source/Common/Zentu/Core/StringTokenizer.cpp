/*
 * Walks the source by moving one position from separator to separator and copying the text between
 * two of them into the token. First and Last set the starting edge and direction, then Next or
 * Previous steps on. The scan is done only when a step starts at the far edge, so a trailing
 * separator still yields an empty token.
 */
#include "Zentu/Core/StringTokenizer.h"

namespace Zentu {
namespace Core {

CStringTokenizer::CStringTokenizer(const CCharString& source, char separator)
  : m_source(&source), m_separator(separator)
{
}

void CStringTokenizer::SetEnd()
{
  m_direction = 0;
  m_token.Empty(true);
  m_done = true;
  // Beyond the length, so a further Next ends again.
  m_position = m_source->GetLength() + 1;
}

void CStringTokenizer::First()
{
  if (m_source->GetLength() == 0)
  {
    SetEnd();
    return;
  }
  m_direction = 1;
  m_position = 0;
  m_done = false;
  m_token.Empty(true);
  if (*m_source->GetCharAt(0) == m_separator)
    return; // the empty token before a leading separator
  m_position = -1;
  Next();
}

void CStringTokenizer::Next()
{
  if (m_direction == -1)
  {
    // Re-read the current token forwards so that the step below moves past it.
    m_direction = 1;
    Next();
  }
  const int length = m_source->GetLength();
  if (m_position >= length)
  {
    SetEnd();
    return;
  }
  const int start = m_position + 1;
  int end = m_source->FindChar(start, m_separator);
  if (end < 0 || end > length)
    end = length;
  // With "a,b" split at ',', the position goes from -1 to 1 ("a"), then to 3 ("b"); the next call
  // sees 3 >= 3 and ends.
  m_position = end;
  if (end > start)
    m_token.AssignSubString(*m_source, start, end - 1);
  else
    m_token.Empty(true);
}

void CStringTokenizer::Last()
{
  if (m_source->GetLength() == 0)
  {
    SetEnd();
    return;
  }
  m_direction = -1;
  m_position = m_source->GetLength();
  m_done = false;
  m_token.Empty(true);
  Previous();
}

void CStringTokenizer::Previous()
{
  if (m_direction == 1)
  {
    // Re-reads the current token backwards, leaving the position before it for the step below.
    m_direction = -1;
    Previous();
  }
  if (m_position < 0)
  {
    SetEnd();
    return;
  }
  const int end = m_position;
  const int start = end < 1 ? -1 : m_source->ReverseFindChar(end - 1, m_separator);
  m_position = start;
  if (end - start > 1)
    m_token.AssignSubString(*m_source, start + 1, end - 1);
  else
    m_token.Empty(true);
}

} // namespace Core
} // namespace Zentu
