#pragma once

// CAggregateFilter: several sub-filters seen from outside as one IFilter. It merges their input
// parameters (each routed to one parameter of one sub-filter), their output parameters, curves
// (and the lists of strings and surfaces, which no building operation fills), sizes its process
// description to the widest sub-filter, and can give a sub-filter an "Analysis" on/off switch
// played through a click-free bypass. The audio topology (Clone, GetTailLength, GetLatency,
// Process, ProcessSilence) belongs to the derived class, e.g. CFilterChain.
//
// Building: the derived class's constructor adds its sub-filters and routes their parameters
// and outputs; the lists do not change afterwards. The sub-filters it adds stay its own (they
// must outlive the aggregate); a copy owns clones of them.
// Threads: as every filter, one caller at a time; the display reads the merged outputs without
// a lock. SetParameters and the per-block variations allocate nothing.

#include "Zentu/Audio/DSP/Filter.h"
#include "Zentu/Audio/DSP/FilterBypassManager.h"
#include "Zentu/Audio/DSP/FilterOutputsFace.h"
#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Containers/PointersValueVector.h"
#include "Zentu/Containers/StoredValueVector.h"
#include "Zentu/Containers/VectorMapper.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/DynamicVector.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/Dirty.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"
#include "Zentu/DataModel/Objects/StringInfo.h"
#include "Zentu/DataModel/Objects/SurfaceInfo.h"

#include <memory>
#include <vector>

namespace Zentu {
namespace Math {
class IFunction;
class IBinaryFunction;
} // namespace Math

namespace Audio {
namespace DSP {

class CAggregateFilter : public CFilterOutputsFace
{
public:
  // The routing of one input parameter of one sub-filter: the merged input that drives it, or
  // -1 and a constant value (the parameter's default unless changed).
  struct CFilterParamMapper
  {
    int source = -1;
    float value = 0.0f;
  };

  // One sub-filter with its routing and its optional on/off switch. A copy clones the filter
  // (and owns the clone) and copies the bypass manager.
  class CFilterItem
  {
  public:
    CFilterItem() = default;
    CFilterItem(const CFilterItem& other);
    CFilterItem& operator=(const CFilterItem& other);
    ~CFilterItem();

    int analysisParam = -1;                           // merged input index of the switch, or -1
    CFilterBypassManager* bypass = nullptr;           // owned; null unless the item has a switch
    Core::TDynamicVector<CFilterParamMapper> mappers; // one per input parameter of the filter
    Core::TOwnership<IFilter> filter;
  };

  ~CAggregateFilter() override;

  const DataModel::Objects::IConstProductInfo& GetProductInfo() const override { return m_productInfo; }
  // Sub-filters and switches take the rate; the switches end any fade. Outputs are not updated.
  void SetSampleRate(double rate, bool& resetParams) override;
  void ReleaseBuffers() override;

  const IConstParamInfos& GetInputParamInfos() const override { return m_inputParams; }
  IParamInfos& GetInputParamInfos() override { return m_inputParams; }
  // values: one per merged input parameter. A routed parameter whose merged value is missing
  // (a short list) keeps its constant.
  void SetParameters(const IConstParamsValues& values) override;

  const IProcessInfo& GetProcessInfo() const override { return *m_processInfo; }

  IOutputDataSync* GetOutputDataSync() override { return nullptr; }
  // Updates every sub-filter, then copies their outputs and moves their dirty flags here.
  void UpdateOutputs() override;

  const ILegacyPresets& GetLegacyPresets() const override;

  // The product info becomes a copy of info.
  virtual void SetProductInfo(const DataModel::Objects::IConstProductInfo& info);

  // Length of a sub-filter's on/off cross-fade, 10 ms.
  float GetFadeTime() const { return m_fadeTime; }
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  const CFilterItem& GetItem(int index) const { return *m_items[static_cast<std::size_t>(index)]; }

protected:
  CAggregateFilter();
  // Sub-filters cloned and owned; every merged entry re-pointed to the copy's objects.
  CAggregateFilter(const CAggregateFilter& other);
  CAggregateFilter& operator=(const CAggregateFilter&) = delete;

  // Building operations (derived constructors only). The ones "on the last item" act on the
  // most recently added sub-filter and do nothing when there is none or when the index is not
  // one of its parameters or curves.
  // Appends filter (not owned: it must outlive the aggregate), each input parameter routed to
  // its default.
  void AddFilter(IFilter& filter);
  // Publishes input parameter `parameter` of the last item, shown with description if given.
  void AddInputParam(int parameter, const DataModel::Objects::CParamInfo* description = nullptr);
  void AddOutputParam(int parameter, const DataModel::Objects::CParamInfo* description = nullptr);
  void AddCurve(int curve, const DataModel::Objects::CCurveInfo* description = nullptr);
  void AddAllInputParams();
  void AddAllOutputParams();
  void AddAllCurves();
  // Gives the last item an "Analysis" switch (once), default On.
  void AddAnalysisParam();

  // For the derived class's block loop: the item's filter (never null once added) and bypass
  // manager (null without a switch).
  IFilter* GetItemFilter(int index) { return m_items[static_cast<std::size_t>(index)]->filter.Get(); }
  CFilterBypassManager* GetItemBypass(int index) { return m_items[static_cast<std::size_t>(index)]->bypass; }
  // The item's own block variations built from the block's (null when the block has none);
  // applies the item's switch from set 0. Valid until the next call.
  const IParamsVariations* BuildItemVariations(int index, const IParamsVariations* variations);

private:
  using CParamInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;
  using CStringInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo>;
  using CCurveInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo>;
  using CSurfaceInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>;
  using CDirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;
  using CParamsMapper = Containers::TVectorMapper<DataModel::Objects::IConstParamInfo>;

  // Where a merged output comes from: the producing item and the index among its outputs.
  struct COutputSource
  {
    int item = -1;
    int index = 0;
  };
  using COutputSources = Core::TDynamicVector<COutputSource>;

  CFilterItem* LastItem() { return m_items.empty() ? nullptr : m_items.back().get(); }
  void ApplySwitch(CFilterItem& item, const IConstParamsValues& values);
  void RefreshCurves();
  void RefreshSurfaces();
  void Repoint(const CAggregateFilter& other);
  void NameOutputParts();

  std::vector<std::unique_ptr<CFilterItem>> m_items;
  CDynamicParamsValues m_itemValues;
  CDynamicParamsVariations m_itemVariations;
  CParamInfos m_ownParamInfos;
  CStringInfos m_ownStringInfos;
  CCurveInfos m_ownCurveInfos;
  CSurfaceInfos m_ownSurfaceInfos;
  std::unique_ptr<CProcessInfo> m_processInfo;
  DataModel::Objects::CProductInfo m_productInfo;
  float m_fadeTime = 10.0f;

  CParamsMapper m_inputParams;
  CParamsMapper m_outputParams;
  COutputSources m_outputParamSources;
  CDynamicParamsValues m_outputValues;

  Containers::TVectorMapper<DataModel::Objects::IConstStringInfo> m_strings;
  COutputSources m_stringSources;
  Containers::TValueVector<const char*, Core::CCharString> m_stringValues;

  Containers::TVectorMapper<DataModel::Objects::IConstCurveInfo> m_curves;
  COutputSources m_curveSources;
  Containers::TPointersValueVector<const Math::IFunction> m_curveValues;

  Containers::TVectorMapper<DataModel::Objects::IConstSurfaceInfo> m_surfaces;
  COutputSources m_surfaceSources;
  Containers::TPointersValueVector<const Math::IBinaryFunction> m_surfaceValues;

  CDirtyFlags m_curvesDirty;
  CDirtyFlags m_surfacesDirty;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
