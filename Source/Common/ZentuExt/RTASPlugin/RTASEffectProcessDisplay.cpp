// The display probe: the curves published at each display period, as the host samples them.
// Called on the host's thread between blocks.

#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include "Zentu/Math/Function.h"

namespace ZentuExt {
namespace RTASPlugin {

std::int32_t CRTASEffectProcess::GetDisplayCurveCount() const
{
  auto& filter = const_cast<CRTASEffectProcess*>(this)->m_internals.GetFilter();
  return filter.GetCurveInfos().GetCount();
}

void CRTASEffectProcess::GetDisplayCurveName(std::int32_t index, char* buffer, std::int32_t length) const
{
  auto& filter = const_cast<CRTASEffectProcess*>(this)->m_internals.GetFilter();
  const bool known = index >= 0 && index < filter.GetCurveInfos().GetCount();
  CPluginControl::CopyText(known ? filter.GetCurveInfos().Get(index)->GetName() : "", buffer, length);
}

bool CRTASEffectProcess::SampleDisplayCurve(std::int32_t index, std::int32_t points, float* x, float* y) const
{
  auto& filter = const_cast<CRTASEffectProcess*>(this)->m_internals.GetFilter();
  if (index < 0 || index >= filter.GetCurveInfos().GetCount() || points < 2 || x == nullptr || y == nullptr)
    return false;
  const auto& axis = filter.GetCurveInfos().Get(index)->GetXInfo();
  const Zentu::Math::IFunction& curve = filter.GetOutputCurves().GetValue(index);
  const double min = axis.GetMin();
  const double max = axis.GetMax();
  for (std::int32_t k = 0; k < points; ++k)
  {
    x[k] = static_cast<float>(min + (max - min) * k / (points - 1));
    y[k] = curve.Evaluate(x[k]);
  }
  return true;
}

} // namespace RTASPlugin
} // namespace ZentuExt
