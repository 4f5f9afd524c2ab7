#include "PluginsFilters/MBMixerCore.h"

#include "PluginsFilters/StereoMixerChannel.h"

namespace Zentu {
namespace Audio {
namespace DSP {
template class TMultibandFromFilterBase<PluginsFilters::CStereoMixerChannel>;
} // namespace DSP
} // namespace Audio
} // namespace Zentu

namespace PluginsFilters {
template class TMBMixerCore<CStereoMixerChannel>;
} // namespace PluginsFilters
