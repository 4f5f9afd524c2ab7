#pragma once

// A request to give up long work, made by whoever owns the process's signals (a host program on
// Ctrl-C): skin parsing and building and state loading ask for it as they go and end as failed,
// saying they were interrupted. One request per process, however many modules link the
// framework: it lives in a shared library of its own.

namespace Zentu {
namespace System {

class CInterruption
{
public:
  // Any thread; lock-free.
  static bool IsRequested();
  // Lock-free: a signal handler may call them.
  static void Request();
  static void Clear();
};

} // namespace System
} // namespace Zentu
