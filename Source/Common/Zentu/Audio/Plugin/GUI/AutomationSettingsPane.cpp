/*
 * Lays out one check box for each pairing of an automation setting with an output parameter, and a
 * master box above them. Each row's box works on a wrapper around the borrowed setting itself. The
 * master box has a value of its own, and a multi link carries that value to the wrappers that the
 * loop adds as targets. Both kinds of box also follow the use-global switch.
 */
#include "Zentu/Audio/Plugin/GUI/AutomationSettingsPane.h"

#include "Zentu/Audio/Plugin/SettingsPaneInfos.h"
#include "Zentu/DataModel/GUIWidgets/GUISysParamCheckBox.h"
#include "Zentu/DataModel/SettingValueWrappers.h"
#include "Zentu/Layout/TableLayoutCell.h"

#include <algorithm>
#include <memory>

namespace Zentu::Audio::Plugin {

CAutomationSettingsPane::CAutomationSettingsPane(const IConstOutputParams& params,
                                                 Containers::IVector<IAutomationSetting>& settings,
                                                 Core::TIValue<bool>* useGlobal)
  : CSettingsPane(useGlobal), m_params(params), m_settings(settings)
{
  SetLineSteps(5, 20);
}

bool CAutomationSettingsPane::BuildLayout()
{
  // With no content to show, the pane stays empty and that still counts as success.
  if (!ShowContent())
    return true;
  using DataModel::GUIWidgets::CGUISysParamCheckBox;
  const DataModel::Objects::CParamInfo switchInfo = SettingsPaneInfos::MakeUseGlobalSwitchInfo();
  std::unique_ptr<Layout::CGroupLayoutCell> root(NewGroup(Layout::kVertical, 15, 5, 15));
  BuildUseGlobal(*root, "Use global setting");

  auto* table = new Layout::CTableLayoutCell(0, 0, 10, 5);
  Add(*root, table, Layout::kAlignStart);
  table->AddRow();
  Add(*table, CellOf(AddLabel("Parameter Name", &BoldFont())), Layout::kAlignStart);
  Add(*table, Blank(0, 0));
  Layout::CGroupLayoutCell* title = NewGroup(Layout::kVertical, 0, 0, 0);
  Add(*title, CellOf(AddLabel("Enable", &BoldFont())));
  Add(*title, CellOf(AddLabel("Automation", &BoldFont())));
  Add(*table, title);

  table->AddRow();
  table->AddRow();
  Add(*table, CellOf(AddLabel("All Parameters ", &BoldItalicFont())), Layout::kAlignStart);
  Add(*table, Blank(0, 15));
  // This value belongs to no setting. It is there as the link's source, and Keep holds it because
  // the box and the link refer to it after this method returns.
  auto& all = Keep(new DataModel::Objects::CCaptureParam());
  all.GetInfo().CopyFrom(switchInfo);
  auto& allLink = AddMultiLink();
  allLink.SetTriggerOnModify(true);
  allLink.AddSource(&all);
  allLink.SetEnabled(true);
  auto& allBox = AddControl(new CGUISysParamCheckBox(all), 13, 13);
  FollowUseGlobal(allBox);
  Add(*table, CellOf(allBox));
  table->AddRow(-1.0f, 5);

  // With 12 settings and 10 parameters this is 10, so both Get calls stay in range and the last
  // two settings get no row.
  const int rows = std::min(m_settings.GetCount(), m_params.GetCount());
  for (int i = 0; i < rows; ++i)
  {
    IAutomationSetting* setting = m_settings.Get(i);
    const auto* param = m_params.Get(i);
    // A null at index 3 drops just that row; index 4 still pairs setting 4 with parameter 4.
    if (setting == nullptr || param == nullptr)
      continue;
    table->AddRow();
    Add(*table, CellOf(AddLabel(param->GetInfo().GetName(), &NormalFont())), Layout::kAlignStart);
    Add(*table, Blank(0, 0));
    auto& enabled = Keep(DataModel::CreateEnableParamWrapper(*setting, switchInfo));
    allLink.AddTarget(&enabled);
    auto& box = AddControl(new CGUISysParamCheckBox(enabled), 13, 13);
    FollowUseGlobal(box);
    Add(*table, CellOf(box));
  }
  Place(*root, true);
  return true;
}

} // namespace Zentu::Audio::Plugin
