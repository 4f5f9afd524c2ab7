// The display probe: the curves the instance published for its editor at the last display
// period, as the host samples them. Called on the host's thread between blocks; the published
// objects hand each reader its own copy.

#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include "Platform/RTAS/HookGuard.h"
#include "Zentu/Math/Function.h"

#include <memory>

namespace ZentuExt {
namespace RTASPlugin {

namespace {

using CCurveOutput = Zentu::DataModel::TIConstCaptureObjectFactory<const Zentu::Math::IFunction&,
                                                                   Zentu::DataModel::Objects::IConstCurveInfo>;

const CCurveOutput* CurveOutput(const Zentu::Audio::Plugin::CCurveOutputs& outputs, std::int32_t index)
{
  return index >= 0 && index < outputs.GetCount() ? outputs.Get(index) : nullptr;
}

} // namespace

std::int32_t CRTASEffectProcess::GetDisplayCurveCount() const
{
  return CallHook(0,
                  [this] { return const_cast<CRTASEffectProcess*>(this)->m_internals.GetCurveOutputs().GetCount(); });
}

void CRTASEffectProcess::GetDisplayCurveName(std::int32_t index, char* buffer, std::int32_t length) const
{
  const bool named = CallVoidHook([&] {
    const CCurveOutput* output =
        CurveOutput(const_cast<CRTASEffectProcess*>(this)->m_internals.GetCurveOutputs(), index);
    CPluginControl::CopyText(output != nullptr ? output->GetInfo().GetName() : "", buffer, length);
  });
  if (!named)
    CPluginControl::CopyText("", buffer, length);
}

bool CRTASEffectProcess::SampleDisplayCurve(std::int32_t index, std::int32_t points, float* x, float* y) const
{
  return CallHook(false, [&] { return SampleCurve(index, points, x, y); });
}

bool CRTASEffectProcess::SampleCurve(std::int32_t index, std::int32_t points, float* x, float* y) const
{
  auto& self = *const_cast<CRTASEffectProcess*>(this);
  if (!self.m_displayProbed)
  {
    // Curves are copied for their readers only: the probe becomes one, and takes what the
    // periods without a reader left unpublished (no block runs now).
    self.m_displayProbed = true;
    self.m_internals.GetCurveOutputs().AddReaders();
    self.m_internals.UpdateOutputObjects();
  }
  const CCurveOutput* output = CurveOutput(self.m_internals.GetCurveOutputs(), index);
  if (output == nullptr || points < 2 || x == nullptr || y == nullptr)
    return false;
  const std::unique_ptr<const Zentu::Math::IFunction> curve(output->CreateValue());
  if (curve == nullptr)
    return false;
  const auto& axis = output->GetInfo().GetXInfo();
  const double min = axis.GetMin();
  const double max = axis.GetMax();
  for (std::int32_t k = 0; k < points; ++k)
  {
    x[k] = static_cast<float>(min + (max - min) * k / (points - 1));
    y[k] = curve->Evaluate(x[k]);
  }
  return true;
}

} // namespace RTASPlugin
} // namespace ZentuExt
