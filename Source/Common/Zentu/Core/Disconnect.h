#pragma once

namespace Zentu {
namespace Core {

// Detaches an object from every object it listens to.
class IDisconnect
{
public:
  virtual void Disconnect() = 0;
  virtual ~IDisconnect() = default;
};

// Attaches an object to a model object of interface T once the skin is parsed.
template <class T>
class TIConnect
{
public:
  virtual void Connect(T& object) = 0;
  virtual ~TIConnect() = default;
};

} // namespace Core
} // namespace Zentu
