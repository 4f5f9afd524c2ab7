#pragma once

// Holds one T by value, built with the holder and destroyed with it. Deriving from a holder
// gives a class a member that is constructed before its other bases; N tells apart several
// holders of the same type in one class.

#include <utility>

namespace Zentu {
namespace Core {

template <class T, int N = 0>
class THolder
{
public:
  template <class... Args>
  explicit THolder(Args&&... args) : m_held(std::forward<Args>(args)...)
  {
  }

  virtual ~THolder() = default;

  T& GetHeld() { return m_held; }
  const T& GetHeld() const { return m_held; }

protected:
  T m_held;
};

} // namespace Core
} // namespace Zentu
