#pragma once
// Calls run later on the calling thread from its message loop, outside every widget's message:
// for notifications whose listeners may delete the widget that sends them.

#include "Zentu/Core/Command.h"

#include <memory>

namespace Zentu {
namespace GUI {

// Takes the command over; it runs once when the thread's queue reaches it, then is deleted
// (without running when the thread ends first). Without a message window it runs at once.
void PostDeferredCall(Core::ICommand* command);

// A token that a widget holds and its deferred calls watch: expired once the widget is gone.
using CAliveToken = std::shared_ptr<int>;
using CAliveWatch = std::weak_ptr<int>;

} // namespace GUI
} // namespace Zentu
