/*
 * Keeps messages in one array in logging order. Log filters by verbosity before storing, so
 * counting and removal see only accepted messages. Counts per type are scanned afresh on each
 * call.
 */
#include "Zentu/CoreUtilities/MemMessageLog.h"

#include <utility>

namespace Zentu {
namespace CoreUtilities {

CMemMessageLog::CMemMessageLog(unsigned verbosityLimit) : m_limit(verbosityLimit) {}

CMemMessageLog::~CMemMessageLog() = default;

void CMemMessageLog::Log(int type, const char* text, unsigned verbosity)
{
  if (verbosity > m_limit)
    return;
  // Copied before the array grows: the text may be one of this log's own messages.
  Core::CCharString copy(text);
  const int index = m_messages.GetSize();
  m_messages.Resize(index + 1, false);
  CMessage& message = m_messages[index];
  message.type = type;
  message.text = std::move(copy);
}

void CMemMessageLog::RemoveMessages(int type)
{
  // Compacts in place: kept is the next free slot and never passes i, so no unread message is
  // overwritten. Removing type 1 from types 1, 2, 1 moves the 2 to slot 0 and resizes to 1.
  int kept = 0;
  for (int i = 0; i < m_messages.GetSize(); ++i)
  {
    if (m_messages[i].type == type)
      continue;
    if (kept != i)
    {
      m_messages[kept].type = m_messages[i].type;
      m_messages[kept].text = std::move(m_messages[i].text);
    }
    ++kept;
  }
  m_messages.Resize(kept, false);
}

void CMemMessageLog::Clear()
{
  // The local takes over the old array and destroys it on return.
  decltype(m_messages) none;
  m_messages.Swap(none);
}

int CMemMessageLog::GetCount(int type) const
{
  int count = 0;
  for (const CMessage& message : m_messages)
  {
    if (message.type == type)
      ++count;
  }
  return count;
}

int CMemMessageLog::GetCount() const
{
  return m_messages.GetSize();
}

} // namespace CoreUtilities
} // namespace Zentu
