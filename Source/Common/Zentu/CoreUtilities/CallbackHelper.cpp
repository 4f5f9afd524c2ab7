/*
 * Pairs one AddListener with one RemoveListener on the same two stored pointers; a null provider
 * makes the helper do nothing at either end.
 */
#include "Zentu/CoreUtilities/CallbackHelper.h"

namespace Zentu {
namespace CoreUtilities {

CCallbackHelper::CCallbackHelper(Core::IEventProvider* provider, Core::ICommand* listener)
  : m_provider(provider), m_listener(listener)
{
  if (m_provider != nullptr)
    m_provider->AddListener(m_listener);
}

CCallbackHelper::~CCallbackHelper()
{
  if (m_provider != nullptr)
    m_provider->RemoveListener(m_listener);
}

} // namespace CoreUtilities
} // namespace Zentu
