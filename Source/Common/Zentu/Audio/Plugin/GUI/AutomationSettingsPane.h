#pragma once

// The page "Automation Output" of the settings dialog: one check box per output parameter
// saying whether its value is sent to the host as automation, an "All Parameters " row that
// sets every row at once and, in the preset dialog, "Use global setting". It edits the
// borrowed settings in place. Window thread only.

#include "Zentu/Audio/Plugin/AutomationSetting.h"
#include "Zentu/Audio/Plugin/GUI/SettingsPane.h"
#include "Zentu/Audio/Plugin/PluginGUI.h"
#include "Zentu/Containers/Vector.h"

namespace Zentu::Audio::Plugin {

class CAutomationSettingsPane : public CSettingsPane
{
public:
  // Row i: parameter i's name and setting i, for the first min(counts) entries.
  CAutomationSettingsPane(const IConstOutputParams& params, Containers::IVector<IAutomationSetting>& settings,
                          Core::TIValue<bool>* useGlobal);

protected:
  bool BuildLayout() override;

private:
  const IConstOutputParams& m_params;
  Containers::IVector<IAutomationSetting>& m_settings;
};

} // namespace Zentu::Audio::Plugin
