#pragma once

// Where loaders report progress notes, warnings and errors. Supplied by the caller of a load;
// loaders never own it.

namespace Zentu {
namespace Core {

class IMessageLog
{
public:
  enum EMessageType
  {
    kError = 0,
    kWarning = 1,
    kInfo = 2
  };

  // type: 0 error, 1 warning, 2 info. A null text counts as "". Every message of the system
  // is logged with verbosity 0.
  virtual void Log(int type, const char* text, unsigned verbosity) = 0;
  virtual ~IMessageLog() = default;
};

} // namespace Core
} // namespace Zentu
