#pragma once

namespace Zentu {
namespace Core {

// The period, in milliseconds, of a timer-driven object.
class IRefreshTime
{
public:
  virtual void SetRefreshTime(int ms) = 0;
  virtual int GetRefreshTime() const = 0;
  virtual ~IRefreshTime() = default;
};

} // namespace Core
} // namespace Zentu
