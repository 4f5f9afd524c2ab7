#include "ZentuExt/RTASPlugin/RTASParamAdapter.h"

#include "Platform/RTAS/ControlValue.h"

namespace ZentuExt {
namespace RTASPlugin {

void CRTASParamAdapter::Connect(CEffectProcess* process, const IParamInfoVector* infos, std::int32_t controlIndex,
                                std::int32_t paramIndex, std::atomic<std::uint32_t>* changes)
{
  m_process = process;
  m_infos = infos;
  m_controlIndex = controlIndex;
  m_paramIndex = paramIndex;
  m_changes = changes;
}

const Zentu::DataModel::Objects::IConstParamInfo& CRTASParamAdapter::GetInfo() const
{
  return *m_infos->Get(m_paramIndex);
}

Zentu::DataModel::Objects::IConstParamInfo& CRTASParamAdapter::GetInfo()
{
  // The info is a read-only face either way; the collection only hands it out as const.
  return const_cast<Zentu::DataModel::Objects::IConstParamInfo&>(*m_infos->Get(m_paramIndex));
}

std::int32_t CRTASParamAdapter::ToControlValue(float value) const
{
  const auto& info = GetInfo();
  return FloatToControlValue(value, info.GetMin(), info.GetMax());
}

void CRTASParamAdapter::SetValue(float value)
{
  if (value == GetValue())
    return;
  StoreValue(value);
  if (m_process != nullptr)
    m_process->SetControlValue(m_controlIndex, ToControlValue(value));
  m_valueChanged.Notify();
}

void CRTASParamAdapter::SetOutputValue(float value)
{
  if (value == GetValue())
    return;
  StoreValue(value);
  if (m_process != nullptr)
    m_process->OnControlValueChanged(m_controlIndex, ToControlValue(value));
  m_valueChanged.Notify();
}

void CRTASParamAdapter::OnHostValue(std::int32_t controlValue)
{
  if (controlValue == ToControlValue(GetValue()))
    return;
  const auto& info = GetInfo();
  StoreValue(ControlValueToFloat(controlValue, info.GetMin(), info.GetMax()));
  m_valueChanged.Notify();
}

void CRTASParamAdapter::Capture()
{
  if (m_captured)
    return;
  m_captured = true;
  if (m_process != nullptr)
    m_process->TouchControl(m_controlIndex);
  m_captureBegun.Notify();
}

void CRTASParamAdapter::Release()
{
  if (!m_captured)
    return;
  m_captured = false;
  if (m_process != nullptr)
    m_process->ReleaseControl(m_controlIndex);
  m_captureEnded.Notify();
}

} // namespace RTASPlugin
} // namespace ZentuExt
