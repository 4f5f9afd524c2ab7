#pragma once

// The infos that the settings dialog's panes give the value wrappers of their controls. The
// MIDI panes come in two channel ranges: 1 to 16 for the pane whose channel label reads
// "(1-16)", 0 to 16 (0: any channel) for the one that reads "(0-16)".

#include "Zentu/DataModel/Objects/ParamInfo.h"

namespace Zentu::Audio::Plugin::SettingsPaneInfos {

enum class EChannelRange
{
  From1,
  From0
};

// A pane's "Use global setting" switch (and the general pane's own): switch 0 to 1, default 0.
DataModel::Objects::CParamInfo MakeUseGlobalSwitchInfo();
// The general pane's output data refresh rate: 1 to 500, default 20.
DataModel::Objects::CParamInfo MakeOutputRefreshRateInfo();
// The enabled state of a row's control: switch 0 to 1, default 1 (a reset leaves it enabled).
DataModel::Objects::CParamInfo MakeControlEnableInfo();
// "Learn" from the last message: unnamed lists, channel in the pane's range, controller 0 to
// 127, both defaulting to 0.
DataModel::Objects::CParamInfo MakeLastMessageChannelInfo(EChannelRange range);
DataModel::Objects::CParamInfo MakeLastMessageCCInfo();
// A row's mapping: channel list in the pane's range, default 0; controller 0 to 127, default
// 65; response curve 0 to 12, default 6 (linear).
DataModel::Objects::CParamInfo MakeRowChannelInfo(EChannelRange range);
DataModel::Objects::CParamInfo MakeRowCCInfo();
DataModel::Objects::CParamInfo MakeRowCurveInfo();

} // namespace Zentu::Audio::Plugin::SettingsPaneInfos
