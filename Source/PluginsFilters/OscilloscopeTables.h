#pragma once

// The oscilloscope's parameter and curve descriptions: process-wide tables built by code on
// first use and only read afterwards. Each filter copies them into its own info lists.

#include "Zentu/Containers/Vector.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"

namespace PluginsFilters {

using IConstParamInfos = Zentu::Containers::IConstVector<Zentu::DataModel::Objects::IConstParamInfo>;
using IConstCurveInfos = Zentu::Containers::IConstVector<Zentu::DataModel::Objects::IConstCurveInfo>;

// "View Mode", "Sync", "Delay", "Trigger Value", "Trigger Direction", in host order.
const IConstParamInfos& GetOscilloscopeParamInfos();

// "Waveform", "Histogram".
const IConstCurveInfos& GetOscilloscopeCurveInfos();

} // namespace PluginsFilters
