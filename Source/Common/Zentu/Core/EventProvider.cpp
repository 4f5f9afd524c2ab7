/*
 * Passes each call on to the shared listener list, where a notification becomes one Execute call
 * per listener it reaches.
 */
#include "Zentu/Core/EventProvider.h"

namespace Zentu {
namespace Core {

void CEventProvider::AddListener(ICommand& listener)
{
  AddListener(&listener);
}

void CEventProvider::AddListener(ICommand* listener)
{
  m_listeners.Add(listener);
}

void CEventProvider::RemoveListener(ICommand* listener)
{
  m_listeners.Remove(listener);
}

void CEventProvider::RemoveAndDestroyListener(ICommand*& listener, bool destroy)
{
  if (listener == nullptr)
    return;
  // Unlinked before the delete, so a running or later pass cannot reach the dead object.
  m_listeners.Remove(listener);
  if (destroy)
  {
    delete listener;
    listener = nullptr;
  }
}

void CEventProvider::Notify()
{
  m_listeners.Notify([](ICommand& listener) { listener.Execute(); });
}

} // namespace Core
} // namespace Zentu
