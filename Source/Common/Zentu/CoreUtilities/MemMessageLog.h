#pragma once

// A message log kept in memory, in logging order, for the report of one load. The load failed
// when GetCount(IMessageLog::kError) is not 0. Not thread-safe.

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/DynamicVector.h"
#include "Zentu/Core/MessageLog.h"

namespace Zentu {
namespace CoreUtilities {

class CMemMessageLog : public virtual Core::IMessageLog
{
public:
  struct CMessage
  {
    int type = 0;
    Core::CCharString text;
  };

  // Keeps messages whose verbosity, compared unsigned, is at most the limit; the default
  // keeps every message.
  explicit CMemMessageLog(unsigned verbosityLimit = 0xFFFFFFFFu);
  ~CMemMessageLog() override;

  void Log(int type, const char* text, unsigned verbosity) override;

  // Removes every message of that type; the others keep their order.
  virtual void RemoveMessages(int type);
  virtual void Clear();
  virtual int GetCount(int type) const;
  virtual int GetCount() const;

  // The kept messages in logging order, index below GetCount().
  const CMessage& GetMessage(int index) const { return m_messages[index]; }

private:
  unsigned m_limit;
  Core::TDynamicVector<CMessage, Core::CExpGrowthStrategy, Core::TEqualOperatorCopier> m_messages;
};

} // namespace CoreUtilities
} // namespace Zentu
