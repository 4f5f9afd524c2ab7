// The display probe: the curves the instance published for its editor at the last display
// period, as the host samples them. Called on the host's thread between blocks; the published
// objects hand each reader its own copy. A reader beside the blocks (an inline display) reads
// the published value in place instead, pinned while it reads, and registers itself without
// publishing anything from its own thread.

#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include "Platform/RTAS/HookGuard.h"
#include "Zentu/Math/Function.h"
#include "Zentu/Math/SampledFunction.h"

#include <algorithm>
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

const Zentu::Audio::Plugin::CCurveOutputs::Element* CurveElement(const Zentu::Audio::Plugin::CCurveOutputs& outputs,
                                                                 std::int32_t index)
{
  return index >= 0 && index < outputs.GetCount() ? &outputs.GetElement(index) : nullptr;
}

// A curve's axes as positions: 0 at an axis's minimum, 1 at its maximum.
class CAxes
{
public:
  explicit CAxes(const Zentu::DataModel::Objects::IConstCurveInfo& info)
    : m_xMin(info.GetXInfo().GetMin()),
      m_xSpan(info.GetXInfo().GetMax() - m_xMin),
      m_yMin(info.GetYInfo().GetMin()),
      m_ySpan(info.GetYInfo().GetMax() - m_yMin)
  {
  }

  float Argument(float position) const { return m_xMin + m_xSpan * position; }
  float Position(float value) const { return (value - m_yMin) / m_ySpan; }

private:
  float m_xMin;
  float m_xSpan;
  float m_yMin;
  float m_ySpan;
};

} // namespace

std::int32_t CRTASEffectProcess::GetDisplayCurveCount() const
{
  return CallHook(0,
                  [this] { return m_internals.GetCurveOutputs().GetCount(); });
}

void CRTASEffectProcess::GetDisplayCurveName(std::int32_t index, char* buffer, std::int32_t length) const
{
  const bool named = CallVoidHook([&] {
    const CCurveOutput* output =
        CurveOutput(m_internals.GetCurveOutputs(), index);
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

void CRTASEffectProcess::AddDisplayReader()
{
  m_internals.GetCurveOutputs().AddReaders();
}

void CRTASEffectProcess::RemoveDisplayReader()
{
  m_internals.GetCurveOutputs().RemoveReaders();
}

std::uint64_t CRTASEffectProcess::GetDisplayPublicationCount() const
{
  const auto& outputs = m_internals.GetCurveOutputs();
  std::uint64_t count = 0;
  for (int i = 0; i < outputs.GetCount(); ++i)
    count += outputs.GetElement(i).GetSerial();
  return count;
}

bool CRTASEffectProcess::ReadDisplayCurve(std::int32_t index, std::int32_t points, float* y) const
{
  const auto* output = CurveElement(m_internals.GetCurveOutputs(), index);
  if (output == nullptr || points < 2 || y == nullptr)
    return false;
  const CAxes axes(output->GetInfo());
  return CallHook(false, [&] {
    return output->ReadValue(false, [&](const Zentu::Math::IFunction& curve) {
      for (std::int32_t k = 0; k < points; ++k)
        y[k] = axes.Position(curve.Evaluate(axes.Argument(static_cast<float>(k) / static_cast<float>(points - 1))));
      return true;
    });
  });
}

bool CRTASEffectProcess::ReadDisplayRanges(std::int32_t index, const float* edges, std::int32_t count,
                                           SDisplayRange* ranges) const
{
  const auto* output = CurveElement(m_internals.GetCurveOutputs(), index);
  if (output == nullptr || edges == nullptr || ranges == nullptr || count < 0)
    return false;
  const CAxes axes(output->GetInfo());
  return CallHook(false, [&] {
    return output->ReadValue(false, [&](const Zentu::Math::IFunction& curve) {
      const auto* samples = dynamic_cast<const Zentu::Math::ISampledFunction*>(&curve);
      if (samples == nullptr)
        return false;
      // A display's columns at a time, on the stack.
      constexpr std::int32_t kChunk = 512;
      float arguments[kChunk + 1];
      Zentu::Math::SSampleRange found[kChunk];
      for (std::int32_t done = 0; done < count; done += kChunk)
      {
        const std::int32_t n = std::min(kChunk, count - done);
        for (std::int32_t i = 0; i <= n; ++i)
          arguments[i] = axes.Argument(edges[done + i]);
        samples->GetSampleRanges(arguments, n, found);
        for (std::int32_t i = 0; i < n; ++i)
        {
          float low = axes.Position(found[i].low);
          float high = axes.Position(found[i].high);
          if (high < low)
            std::swap(low, high);
          ranges[done + i] =
              SDisplayRange{axes.Position(found[i].first), low, high, axes.Position(found[i].last), found[i].count};
        }
      }
      return true;
    });
  });
}

} // namespace RTASPlugin
} // namespace ZentuExt
