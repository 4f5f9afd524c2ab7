#pragma once

#include "Zentu/Core/EventProvider.h"

namespace Zentu {
namespace Core {

class IConstCapture
{
public:
  // Listeners notified when a capture (a user gesture) begins.
  virtual IEventProvider& GetCaptureEvents() = 0;
  // Listeners notified when it ends.
  virtual IEventProvider& GetReleaseEvents() = 0;
  virtual bool IsCaptured() const = 0;
  virtual ~IConstCapture() = default;
};

class ICapture : public virtual IConstCapture
{
public:
  virtual void Capture() = 0;
  virtual void Release() = 0;
};

// Gesture state: released, then captured by Capture and released again by Release. The flag
// changes before the listeners run. Single-threaded (lives with the widget that owns it).
class CCapture : public virtual ICapture
{
public:
  CCapture() = default;
  ~CCapture() override = default;

  IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  bool IsCaptured() const override { return m_captured; }
  void Capture() override;
  void Release() override;

private:
  CEventProvider m_captureEvents;
  CEventProvider m_releaseEvents;
  bool m_captured = false;
};

} // namespace Core
} // namespace Zentu
