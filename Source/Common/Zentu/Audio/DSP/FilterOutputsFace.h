#pragma once

// CFilterOutputsFace: the output side of IFilter (the output parameter, string, curve and
// surface infos, their current values, the curves' and surfaces' dirty flags) answered from
// parts that an adapter names once with SetOutputParts. Adapters that merge or forward other
// filters' outputs derive from it instead of writing the same dozen getters each.
//
// The parts are the adapter's own members (or those of a filter it holds by value), so a copy
// takes none of them: every constructor of the adapter names its own.

#include "Zentu/Audio/DSP/Filter.h"

namespace Zentu {
namespace Audio {
namespace DSP {

struct COutputParts
{
  IParamInfos* paramInfos = nullptr;
  const IConstParamsValues* paramsValues = nullptr;
  IStringInfos* stringInfos = nullptr;
  const IOutputStrings* strings = nullptr;
  ICurveInfos* curveInfos = nullptr;
  const IOutputCurves* curves = nullptr;
  IDirtyFlags* curvesDirty = nullptr;
  ISurfaceInfos* surfaceInfos = nullptr;
  const IOutputSurfaces* surfaces = nullptr;
  IDirtyFlags* surfacesDirty = nullptr;
};

class CFilterOutputsFace : public virtual IFilter
{
public:
  const IConstParamInfos& GetOutputParamInfos() const override { return *m_parts.paramInfos; }
  IParamInfos& GetOutputParamInfos() override { return *m_parts.paramInfos; }
  const IConstParamsValues& GetOutputParamsValues() const override { return *m_parts.paramsValues; }

  const IConstStringInfos& GetStringInfos() const override { return *m_parts.stringInfos; }
  IStringInfos& GetStringInfos() override { return *m_parts.stringInfos; }
  const IOutputStrings& GetOutputStrings() const override { return *m_parts.strings; }

  const IConstCurveInfos& GetCurveInfos() const override { return *m_parts.curveInfos; }
  ICurveInfos& GetCurveInfos() override { return *m_parts.curveInfos; }
  const IOutputCurves& GetOutputCurves() const override { return *m_parts.curves; }
  IDirtyFlags& GetOutputCurvesDirty() override { return *m_parts.curvesDirty; }

  const IConstSurfaceInfos& GetSurfaceInfos() const override { return *m_parts.surfaceInfos; }
  ISurfaceInfos& GetSurfaceInfos() override { return *m_parts.surfaceInfos; }
  const IOutputSurfaces& GetOutputSurfaces() const override { return *m_parts.surfaces; }
  IDirtyFlags& GetOutputSurfacesDirty() override { return *m_parts.surfacesDirty; }

protected:
  CFilterOutputsFace() = default;
  CFilterOutputsFace(const CFilterOutputsFace&) : IFilter() {}
  CFilterOutputsFace& operator=(const CFilterOutputsFace&) = delete;
  ~CFilterOutputsFace() override = default;

  void SetOutputParts(const COutputParts& parts) { m_parts = parts; }

private:
  COutputParts m_parts;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
