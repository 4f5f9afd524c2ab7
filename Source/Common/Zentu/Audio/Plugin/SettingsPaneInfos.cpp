/*
 * Builds value descriptions for the settings panes, each returned by value as a new unnamed
 * CParamInfo whose arguments after the empty name run type, minimum, maximum, default.
 */
#include "Zentu/Audio/Plugin/SettingsPaneInfos.h"

#include "Zentu/Math/ResponseCurves.h"

namespace Zentu::Audio::Plugin::SettingsPaneInfos {

using DataModel::Objects::CParamInfo;

namespace {

constexpr int kSwitchType = 0;
constexpr int kListType = 1;
constexpr int kContinuousType = 2;

// The From0 lists start one entry lower, at 0 for any channel, so they span 17 whole values
// against 16 for From1.
float FirstChannel(EChannelRange range)
{
  return range == EChannelRange::From1 ? 1.0f : 0.0f;
}

} // namespace

CParamInfo MakeUseGlobalSwitchInfo()
{
  return CParamInfo("", kSwitchType, 0.0f, 1.0f, 0.0f);
}

CParamInfo MakeOutputRefreshRateInfo()
{
  return CParamInfo("", kContinuousType, 1.0f, 500.0f, 20.0f);
}

CParamInfo MakeControlEnableInfo()
{
  return CParamInfo("", kSwitchType, 0.0f, 1.0f, 1.0f);
}

CParamInfo MakeLastMessageChannelInfo(EChannelRange range)
{
  return CParamInfo("", kListType, FirstChannel(range), 16.0f, 0.0f);
}

CParamInfo MakeLastMessageCCInfo()
{
  return CParamInfo("", kListType, 0.0f, 127.0f, 0.0f);
}

CParamInfo MakeRowChannelInfo(EChannelRange range)
{
  return CParamInfo("", kListType, FirstChannel(range), 16.0f, 0.0f);
}

CParamInfo MakeRowCCInfo()
{
  return CParamInfo("", kListType, 0.0f, 127.0f, 65.0f);
}

CParamInfo MakeRowCurveInfo()
{
  // The default follows the curve constant, while the upper bound 12 is a literal to be updated by
  // hand.
  return CParamInfo("", kListType, 0.0f, 12.0f, static_cast<float>(DataModel::Objects::kCurveLinear));
}

} // namespace Zentu::Audio::Plugin::SettingsPaneInfos
