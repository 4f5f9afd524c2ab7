/*
 * Builds the controls that edit the skin path, the use-global flag and the refresh rate directly
 * in the borrowed objects. BuildLayout creates the widgets and keeps plain pointers to them, which
 * OnDestroy sets back to null before the base class handles the event. The refresh rate passes
 * through CRateParam, which puts a parameter in front of a plain double so that a text box can
 * edit it. A click on the browse button runs BrowseSkinFile, which writes the chosen path into the
 * same text object the skin box was built on.
 */
#include "Zentu/Audio/Plugin/GUI/GeneralSettingsPane.h"

#include "Zentu/Audio/Plugin/SettingsPaneInfos.h"
#include "Zentu/DataModel/GUIWidgets/GUISysTextWidgets.h"
#include "Zentu/GUI/FileDialog.h"

#include <unistd.h>

#include <memory>

namespace Zentu::Audio::Plugin {
namespace {

// The refresh rate as a parameter: writes store the value, reads follow it.
class CRateParam : public DataModel::Objects::CCaptureParam
{
public:
  explicit CRateParam(Core::TIValue<double>& rate) : m_rate(rate)
  {
    GetInfo().CopyFrom(SettingsPaneInfos::MakeOutputRefreshRateInfo());
    // Calls the base version by name: the overridden SetValue would also write to m_rate, and a
    // rate of 0.1 would come back from float as about 0.1000000015.
    CCaptureParam::SetValue(static_cast<float>(rate.GetValue()));
  }
  void SetValue(float value) override
  {
    // The borrowed rate is written first, so whatever the base call sets off already finds the new
    // value there.
    m_rate.SetValue(value);
    CCaptureParam::SetValue(value);
  }

private:
  Core::TIValue<double>& m_rate;
};

} // namespace

CGeneralSettingsPane::CGeneralSettingsPane(DataModel::CCaptureText& skinFile, Core::TIValue<bool>* useGlobalSkin,
                                           Core::TIValue<double>* refreshRate)
  : CSettingsPane(useGlobalSkin), m_skinFile(skinFile), m_refreshRate(refreshRate)
{
}

CGeneralSettingsPane::~CGeneralSettingsPane() = default;

void CGeneralSettingsPane::OnDestroy(const GUI::IEvent& event)
{
  m_skinFileBox = nullptr;
  m_browseButton = nullptr;
  m_useGlobalBox = nullptr;
  m_refreshBox = nullptr;
  CSettingsPane::OnDestroy(event);
}

bool CGeneralSettingsPane::BuildLayout()
{
  // Cleared before the ShowContent test, so that the early return leaves the getters at null and
  // not at controls of an earlier build.
  m_skinFileBox = nullptr;
  m_browseButton = nullptr;
  m_useGlobalBox = nullptr;
  m_refreshBox = nullptr;
  if (!ShowContent())
    return true;
  // The cells are needed only until Place has run; the root is deleted on return while the widgets
  // stay.
  std::unique_ptr<Layout::CGroupLayoutCell> root(NewGroup(Layout::kVertical, 15, 5, 5));

  m_useGlobalBox = BuildUseGlobal(*root, "Use global skin");
  if (m_useGlobalBox != nullptr)
    Add(*root, Blank(0, 0), Layout::kAlignStart);
  Add(*root, CellOf(AddLabel("Skin file path:")), Layout::kAlignStart);

  Layout::CGroupLayoutCell* fileRow = NewGroup(Layout::kHorizontal, 0, 0, 10);
  m_skinFileBox = &AddControl(new GUI::Widgets::CTextEditBoxBase(m_skinFile), 450, 20);
  m_browseButton = &AddControl(new GUI::Widgets::CButton(), 75, 23);
  m_browseButton->SetText("Browse...");
  m_browseButton->GetClickEvent().AddListener(m_browseCommand);
  Add(*fileRow, CellOf(*m_skinFileBox));
  Add(*fileRow, CellOf(*m_browseButton));
  Add(*root, fileRow, Layout::kAlignStart);
  FollowUseGlobal(*m_skinFileBox);
  FollowUseGlobal(*m_browseButton);

  if (m_refreshRate != nullptr)
  {
    auto& rate = Keep(new CRateParam(*m_refreshRate));
    auto* box = new DataModel::GUIWidgets::CGUISysParamTextEditBox(rate);
    DataModel::Objects::CParamDataToText& converter = box->GetTextObject().GetConverter();
    // A whole number of hertz, shown and typed.
    converter.SetFormat("%.0f");
    // The template holds the number alone because the unit is a separate "Hz" label beside the
    // box.
    converter.SetTemplate("{value}");
    // Sent after both the format and the template are set, so listeners see the finished setup.
    converter.GetEventProvider().Notify();
    m_refreshBox = &AddControl(box, 35, 20);
    Layout::CGroupLayoutCell* rateRow = NewGroup(Layout::kHorizontal, 0, 0, 5);
    Add(*rateRow, CellOf(AddLabel("Output data refresh rate:")));
    Add(*rateRow, CellOf(*m_refreshBox));
    Add(*rateRow, CellOf(AddLabel("Hz")));
    Add(*root, rateRow, Layout::kAlignStart);
  }
  Place(*root, false);
  return true;
}

void CGeneralSettingsPane::BrowseSkinFile()
{
  GUI::Dialogs::CFileOpenDialog dialog;
  dialog.AddFilter("Skin Files (*.xml)", "xml");
  const char* current = m_skinFile.GetValue();
  // The null test must come before the first character is read. F_OK asks only whether the path
  // exists, not whether it can be read; a stale path just leaves the dialog without a preset file.
  if (current != nullptr && current[0] != '\0' && access(current, F_OK) == 0)
    dialog.SetFileName(current);
  char* chosen = nullptr;
  if (!dialog.Show(static_cast<const GUI::IWidget*>(this), chosen))
    return;
  // Show hands over a char array, which is freed with delete[] on leaving the method, even if
  // SetValue throws.
  const std::unique_ptr<char[]> path(chosen);
  m_skinFile.SetValue(path.get());
}

} // namespace Zentu::Audio::Plugin
