#pragma once

#include "Zentu/Core/EventProvider.h"
#include "Zentu/System/CriticalSection.h"

namespace Zentu {
namespace System {

// An event provider whose every operation runs under its own recursive lock, listeners
// included: a listener may call back into the provider on the same thread, while other
// threads that add, remove or notify wait until the notification ends. A listener must not
// block on a thread that uses the same provider.
class CMTEventProvider : public Core::CEventProvider
{
public:
  CMTEventProvider() = default;
  ~CMTEventProvider() override = default;

  void AddListener(Core::ICommand& listener) override;
  void AddListener(Core::ICommand* listener) override;
  void RemoveListener(Core::ICommand* listener) override;
  using Core::IEventProvider::RemoveListener;
  void RemoveAndDestroyListener(Core::ICommand*& listener, bool destroy) override;
  void Notify() override;

private:
  CCriticalSection m_lock;
};

} // namespace System
} // namespace Zentu
