#include "PluginsFilters/OscilloscopeTables.h"

#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/CoreUtilities/Collection.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ParamValueToText.h"

namespace PluginsFilters {

using namespace Zentu::DataModel::Objects;

namespace {

constexpr int kParamCount = 5;
constexpr int kCurveCount = 2;

using CParamInfoCollection =
    Zentu::CoreUtilities::TCollection<CParamInfo, IConstParamInfo, Zentu::Containers::IVector<IConstParamInfo>>;
using CCurveInfoCollection =
    Zentu::CoreUtilities::TCollection<CCurveInfo, IConstCurveInfo, Zentu::Containers::IVector<IConstCurveInfo>>;

// Each info owns the converter made for it.
const CParamInfo* ParamInfoArray()
{
  static const CParamInfo* const infos = new const CParamInfo[kParamCount]{
      CParamInfo("View Mode", ParamTypeStepped, 0.0f, 2.0f, 0.0f, "", "", new CEnumToText("Flow;Loop;Trigger", 0)),
      CParamInfo("Sync", ParamTypePlainSwitch, 0.0f, 1.0f, 0.0f, "", "", new CParamValueToText("%.0f", "{value}")),
      CParamInfo("Delay", ParamTypeContinuous, 0.0f, 300.0f, 0.0f, "ms", "", new CParamValueToText("%.1f", "{value}")),
      CParamInfo("Trigger Value", ParamTypeContinuous, -1.0f, 1.0f, 0.0f, "", "",
                 new CParamValueToText("%.2f", "{value}")),
      // Continuous for the host although its texts come from a list.
      CParamInfo("Trigger Direction", ParamTypeContinuous, 0.0f, 1.0f, 0.0f, "", "", new CEnumToText("Up;Down", 0)),
  };
  return infos;
}

CCurveInfo MakeCurveInfo(const char* name, const char* xName, float xMin, float xMax, const char* xUnit,
                         const char* yName, float yMin, float yMax, const char* yUnit)
{
  // Axis infos without a converter of their own print with two decimals.
  const CParamInfo x(xName, ParamTypeContinuous, xMin, xMax, 0.0f, xUnit, "");
  const CParamInfo y(yName, ParamTypeContinuous, yMin, yMax, 0.0f, yUnit, "");
  return CCurveInfo(name, x, y);
}

const CCurveInfo* CurveInfoArray()
{
  static const CCurveInfo* const infos = new const CCurveInfo[kCurveCount]{
      MakeCurveInfo("Waveform", "Time", -1.0f, 0.0f, "s", "Value", -1.0f, 1.0f, ""),
      MakeCurveInfo("Histogram", "Values", -1.0f, 1.0f, "", "Normalized", 0.0f, 1.0f, ""),
  };
  return infos;
}

} // namespace

const IConstParamInfos& GetOscilloscopeParamInfos()
{
  // Never destroyed: process() reads them, and a host's audio thread may still be inside it while
  // exit() runs the exit handlers. The arrays above are only copied from.
  static const Zentu::Core::TNeverDestroyed<CParamInfoCollection> collection(kParamCount, ParamInfoArray());
  return collection.Get();
}

const IConstCurveInfos& GetOscilloscopeCurveInfos()
{
  static const Zentu::Core::TNeverDestroyed<CCurveInfoCollection> collection(kCurveCount, CurveInfoArray());
  return collection.Get();
}

} // namespace PluginsFilters
