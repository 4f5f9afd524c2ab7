/*
 * Carries parameter values between the plug-in and its host controls. A value set on the plug-in's
 * side is conformed, stored, sent to the host as a 32-bit control value and then notified; a value
 * the host reports is converted, conformed, stored and notified, but not sent back. Both paths
 * stop when the float is already stored, which ends the loop when the host echoes a change.
 * Connect has to come first, since the range and type are read through the infos it stores.
 */
#include "ZentuExt/RTASPlugin/RTASParamAdapter.h"

#include "Platform/RTAS/ControlValue.h"

#include <cmath>
#include <cstdio>

namespace ZentuExt {
namespace RTASPlugin {

namespace {

using Zentu::DataModel::Objects::IConstParamInfo;

// Steps of a stepped or two-state parameter spread evenly over its range; 0 when continuous.
int StepCount(const IConstParamInfo& info)
{
  switch (info.GetType())
  {
  case Zentu::DataModel::Objects::ParamTypeSwitch:
  case Zentu::DataModel::Objects::ParamTypePlainSwitch:
    return 2;
  case Zentu::DataModel::Objects::ParamTypeStepped:
    // Both ends count: -2 to 2 gives 4 + 1 = 5 steps. The cast drops a fraction, so 0 to 2.5 gives
    // 3.
    return static_cast<int>(std::fabs(info.GetMax() - info.GetMin()) + 1.0f);
  default:
    return 0;
  }
}

// value (not NaN) clamped to the range and, for stepped parameters, moved to the nearest step.
float Conform(float value, const IConstParamInfo& info)
{
  const double lo = info.GetMin();
  const double hi = info.GetMax();
  // An empty or reversed range gives the minimum; this also keeps the divisions below from
  // dividing by zero.
  if (!(hi > lo))
    return info.GetMin();
  double v = value < lo ? lo : (value > hi ? hi : static_cast<double>(value));
  const int steps = StepCount(info);
  if (steps >= 2)
  {
    // Index of the nearest step, halves going up: in 0 to 4 with 5 steps, 2.6 gives floor(0.65 * 4
    // + 0.5) = 3.
    const double k = std::floor((v - lo) / (hi - lo) * (steps - 1) + 0.5);
    // The last step takes hi itself, so that rounding in the sum cannot miss the end or pass it.
    v = k >= steps - 1 ? hi : lo + k * ((hi - lo) / (steps - 1));
  }
  return static_cast<float>(v);
}

} // namespace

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

bool CRTASParamAdapter::Admit(float& value) const
{
  const auto& info = GetInfo();
  const char* name = info.GetName() != nullptr ? info.GetName() : "";
  char note[160];
  // Tested before Conform, whose comparisons are all false for NaN and would let it through.
  if (std::isnan(value))
  {
    std::snprintf(note, sizeof(note), "%s: the value nan is not a number and was refused", name);
    if (m_process != nullptr)
      m_process->ReportMessage(note);
    return false;
  }
  // Rounding in a controller's scaling may overshoot an end by a hair: not worth a note.
  const double slack = 1e-5 * (static_cast<double>(info.GetMax()) - info.GetMin());
  const bool outside = value < info.GetMin() - slack || value > info.GetMax() + slack;
  const float conformed = Conform(value, info);
  if (outside && m_process != nullptr)
  {
    std::snprintf(note, sizeof(note), "%s: the value %g is outside %g to %g and was set to %g", name,
                  static_cast<double>(value), static_cast<double>(info.GetMin()),
                  static_cast<double>(info.GetMax()), static_cast<double>(conformed));
    m_process->ReportMessage(note);
  }
  value = conformed;
  return true;
}

void CRTASParamAdapter::SetValue(float value)
{
  // Admit rewrites value in place, so the comparison sees the conformed one: a 0 to 1 switch
  // already at 1 ignores 0.8.
  if (!Admit(value) || value == GetValue())
    return;
  // Stored before the host is told, so that an echo arriving during SetControlValue already finds
  // the new value.
  StoreValue(value);
  if (m_process != nullptr)
    m_process->SetControlValue(m_controlIndex, ToControlValue(value));
  m_valueChanged.Notify();
}

void CRTASParamAdapter::SetOutputValue(float value)
{
  // The float is stored as given, without Conform; only the control value sent on is clamped.
  if (value == GetValue())
    return;
  StoreValue(value);
  if (m_process != nullptr)
    m_process->OnControlValueChanged(m_controlIndex, ToControlValue(value));
  m_valueChanged.Notify();
}

void CRTASParamAdapter::OnHostValue(std::int32_t controlValue)
{
  // Converting an echo back could give a neighbouring float with fewer decimals, which would
  // replace the stored one and notify for nothing.
  if (controlValue == ToControlValue(GetValue()))
    return;
  const auto& info = GetInfo();
  const float value = Conform(ControlValueToFloat(controlValue, info.GetMin(), info.GetMax()), info);
  // Many control values can share one step: on a 0 to 1 switch, moves within the upper half all
  // give 1.
  if (value == GetValue())
    return;
  StoreValue(value);
  m_valueChanged.Notify();
}

void CRTASParamAdapter::Capture()
{
  if (m_captured.exchange(true))
    return;
  // The host hears of the gesture before the listeners do, so a value set by a listener in reply
  // falls inside it.
  if (m_process != nullptr)
    m_process->TouchControl(m_controlIndex);
  m_captureBegun.Notify();
}

void CRTASParamAdapter::Release()
{
  if (!m_captured.exchange(false))
    return;
  if (m_process != nullptr)
    m_process->ReleaseControl(m_controlIndex);
  m_captureEnded.Notify();
}

} // namespace RTASPlugin
} // namespace ZentuExt
