#include "Zentu/System/MessageLoopThread.h"

namespace Zentu {
namespace System {

CMessageLoopThread::CMessageLoopThread()
{
  StartThread();
}

// Stopped here, before this class's part of the object goes: the loop thread may be calling the
// loop through its interfaces until then.
CMessageLoopThread::~CMessageLoopThread()
{
  StopThread();
}

} // namespace System
} // namespace Zentu
