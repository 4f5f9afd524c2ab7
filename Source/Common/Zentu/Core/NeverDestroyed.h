#pragma once

#include <new>
#include <utility>

namespace Zentu {
namespace Core {

// A T made in place and never destroyed, for a function-local static that code on another thread
// may still use while the process's exit handlers run: a host that calls exit() while its audio
// thread is inside the plug-in's process. The holder is trivially destructible, so no exit handler
// is registered for it, and it takes no memory beyond T's own (nothing more to allocate, or to
// fail, than T itself). What T holds stays with the process to its end.
template <class T>
class TNeverDestroyed
{
public:
  template <class... Args>
  explicit TNeverDestroyed(Args&&... args)
  {
    ::new (static_cast<void*>(m_storage)) T(std::forward<Args>(args)...);
  }
  TNeverDestroyed(const TNeverDestroyed&) = delete;
  TNeverDestroyed& operator=(const TNeverDestroyed&) = delete;

  T& Get() { return *std::launder(reinterpret_cast<T*>(m_storage)); }
  const T& Get() const { return *std::launder(reinterpret_cast<const T*>(m_storage)); }

private:
  alignas(T) unsigned char m_storage[sizeof(T)];
};

} // namespace Core
} // namespace Zentu
