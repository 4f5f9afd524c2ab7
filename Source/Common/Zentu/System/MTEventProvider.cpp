/*
 * Puts one lock around the base class's event operations, so the listener calls and a notification
 * from different threads run one after another.
 */
#include "Zentu/System/MTEventProvider.h"

namespace Zentu {
namespace System {

void CMTEventProvider::AddListener(Core::ICommand& listener)
{
  Core::CAutoLock guard(m_lock);
  // Goes on to the pointer overload, which takes m_lock again on this thread, so the lock has to
  // be recursive.
  AddListener(&listener);
}

void CMTEventProvider::AddListener(Core::ICommand* listener)
{
  Core::CAutoLock guard(m_lock);
  CEventProvider::AddListener(listener);
}

void CMTEventProvider::RemoveListener(Core::ICommand* listener)
{
  Core::CAutoLock guard(m_lock);
  CEventProvider::RemoveListener(listener);
}

void CMTEventProvider::RemoveAndDestroyListener(Core::ICommand*& listener, bool destroy)
{
  Core::CAutoLock guard(m_lock);
  CEventProvider::RemoveAndDestroyListener(listener, destroy);
}

void CMTEventProvider::Notify()
{
  Core::CAutoLock guard(m_lock);
  CEventProvider::Notify();
}

} // namespace System
} // namespace Zentu
