#include "Zentu/System/MessageLoopThread.h"

namespace Zentu {
namespace System {

CMessageLoopThread::CMessageLoopThread()
{
    StartThread();
}

CMessageLoopThread::~CMessageLoopThread() = default;

} // namespace System
} // namespace Zentu
