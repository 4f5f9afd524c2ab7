#pragma once
// A constant function object presented as a read-only parameter: the base of parameters whose
// value a formula computes.

#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/Math/Function.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Evaluates the constant on every read. It never announces anything by itself: the owner of
// the constant's inputs notifies the value-changed events when one of them changes. Never
// captured. Single-threaded.
class CConstantToCaptureParamAdapter : public virtual TIConstCaptureObject<float, IConstParamInfo>
{
public:
  // The constant is not owned and must outlive the adapter; null reads as 0.
  explicit CConstantToCaptureParamAdapter(Math::IConstant const* constant);
  ~CConstantToCaptureParamAdapter() override = default;
  CConstantToCaptureParamAdapter(CConstantToCaptureParamAdapter const&) = delete;
  CConstantToCaptureParamAdapter& operator=(CConstantToCaptureParamAdapter const&) = delete;

  float GetValue() const override { return m_constant->GetValue(); }
  IConstParamInfo const& GetInfo() const override { return m_info; }
  CParamInfo& GetInfo() override { return m_info; }
  Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvents; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  bool IsCaptured() const override { return m_captured; }

protected:
  // For the owner of the constant's inputs.
  void NotifyValueChanged() { m_valueEvents.Notify(); }

private:
  CParamInfo m_info;
  Core::TOwnershipWithClone<Math::IConstant const> m_constant;
  bool m_captured = false;
  Core::CEventProvider m_valueEvents;
  Core::CEventProvider m_captureEvents;
  Core::CEventProvider m_releaseEvents;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
