#pragma once

#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// A float parameter with its own info: SetValue clamps to the info's range (read at every
// call; a NaN passes unclamped). Single-threaded: every notification runs on the caller's thread.
class CCaptureParam : public virtual TICaptureObject<float, IConstParamInfo>
{
public:
  CCaptureParam() = default;
  ~CCaptureParam() override = default;
  CCaptureParam(CCaptureParam const&) = delete;
  CCaptureParam& operator=(CCaptureParam const&) = delete;

  float GetValue() const override { return m_value; }
  // Stores the clamped value and notifies the value-changed events when it differs from the
  // stored one (a NaN never equals); then, on every call, the set events.
  void SetValue(float value) override;

  IConstParamInfo const& GetInfo() const override { return m_info; }
  CParamInfo& GetInfo() override { return m_info; }

  Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvents; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  // Notified after every SetValue, changed or not.
  Core::IEventProvider& GetSetEvents() { return m_setEvents; }

  bool IsCaptured() const override { return m_captured; }
  void Capture() override;
  void Release() override;

private:
  CParamInfo m_info;
  float m_value = 0.0f;
  bool m_captured = false;
  Core::CEventProvider m_valueEvents;
  Core::CEventProvider m_captureEvents;
  Core::CEventProvider m_releaseEvents;
  Core::CEventProvider m_setEvents;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
