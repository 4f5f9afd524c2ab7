#pragma once

#include "Zentu/Core/EventProvider.h"

namespace Zentu {
namespace CoreUtilities {

// A listener registration whose lifetime is the helper's: the constructor adds the listener
// to the provider, the destructor removes it. Owns neither; the provider must outlive it.
class CCallbackHelper
{
public:
  CCallbackHelper(Core::IEventProvider* provider, Core::ICommand* listener);
  virtual ~CCallbackHelper();

  CCallbackHelper(CCallbackHelper const&) = delete;
  CCallbackHelper& operator=(CCallbackHelper const&) = delete;

private:
  Core::IEventProvider* m_provider;
  Core::ICommand* m_listener;
};

} // namespace CoreUtilities
} // namespace Zentu
