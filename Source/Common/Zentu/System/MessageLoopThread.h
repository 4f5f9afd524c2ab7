#pragma once

#include "Zentu/System/MessageLoop.h"

namespace Zentu {
namespace System {

// The process-wide background loop: started by its constructor, which returns once the loop
// thread runs; its destructor stops the loop and waits for the thread. Held through
// Core::TSingletonInstance<CMessageLoopThread, CCriticalSection>.
class CMessageLoopThread : public CMessageLoop
{
public:
  CMessageLoopThread();
  ~CMessageLoopThread() override;
};

} // namespace System
} // namespace Zentu
