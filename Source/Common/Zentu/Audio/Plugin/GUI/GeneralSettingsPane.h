#pragma once

// The page "General" of the settings dialog: the skin file path with "Browse...", and either
// "Use global skin" (preset settings) or the output data refresh rate (global settings). It
// edits the borrowed objects in place. Window thread only.

#include "Zentu/Audio/Plugin/GUI/SettingsPane.h"
#include "Zentu/DataModel/CaptureText.h"
#include "Zentu/GUI/Button.h"
#include "Zentu/GUI/TextEditBox.h"

namespace Zentu::Audio::Plugin {

class CGeneralSettingsPane : public CSettingsPane
{
public:
  // useGlobalSkin and refreshRate may be null: the matching control is left out.
  CGeneralSettingsPane(DataModel::CCaptureText& skinFile, Core::TIValue<bool>* useGlobalSkin,
                       Core::TIValue<double>* refreshRate);
  ~CGeneralSettingsPane() override;

  // "Browse...": a file dialog for an ".xml" skin; a confirmed choice becomes the skin file.
  void BrowseSkinFile();
  void OnDestroy(const GUI::IEvent& event) override;

  // The page's controls while its window exists (null otherwise or when left out).
  GUI::Widgets::CTextEditBoxBase* GetSkinFileBox() const { return m_skinFileBox; }
  GUI::Widgets::CButton* GetBrowseButton() const { return m_browseButton; }
  GUI::Widgets::CCheckBoxBase* GetUseGlobalBox() const { return m_useGlobalBox; }
  GUI::Widgets::CTextEditBoxBase* GetRefreshBox() const { return m_refreshBox; }

protected:
  bool BuildLayout() override;

private:
  DataModel::CCaptureText& m_skinFile;
  Core::TIValue<double>* m_refreshRate;
  Core::TCommand<CGeneralSettingsPane> m_browseCommand{this, &CGeneralSettingsPane::BrowseSkinFile};
  GUI::Widgets::CTextEditBoxBase* m_skinFileBox = nullptr;
  GUI::Widgets::CButton* m_browseButton = nullptr;
  GUI::Widgets::CCheckBoxBase* m_useGlobalBox = nullptr;
  GUI::Widgets::CTextEditBoxBase* m_refreshBox = nullptr;
};

} // namespace Zentu::Audio::Plugin
