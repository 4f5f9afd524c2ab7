#include "Zentu/Audio/Plugin/GUI/AudioPluginSkinGUI.h"

#include "Zentu/GUI/FileDialog.h"

#include "Platform/Win32/User32.h"

#include <unistd.h>

#include <memory>

namespace Zentu::Audio::Plugin {

bool CAudioPluginSkinGUI::ChooseSkinFile()
{
  const Core::CCharString start(m_skinFile.GetString());
  for (;;)
  {
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle(m_useGlobalSkin ? "Choose global skin" : "Choose skin for current preset");
    dialog.AddFilter("Skin Files (*.xml)", "xml");
    if (start.GetLength() > 0 && access(start.GetString(), F_OK) == 0)
      dialog.SetFileName(start.GetString());
    char* chosen = nullptr;
    if (!dialog.Show(&m_frame, chosen))
    {
      // Not a cancellation: the dialog could not be shown to anybody.
      m_nobodyAsked = dialog.GetError() != 0;
      return false;
    }
    const std::unique_ptr<char[]> path(chosen);
    m_skinFile = path.get();
    // The user's own pick is loaded wherever it lies, and trusted from then on when it loads.
    if (LoadSkinFile())
    {
      RememberChosenSkin(m_skinFile.GetString());
      return true;
    }
    if (LoadCutShort())
      return false;
    Tell(true, "Could not load skin. Please choose a valid skin file.", "Error", MB_ICONERROR);
  }
}

void CAudioPluginSkinGUI::SetPresetSkin()
{
  const Core::CCharString savedFile(m_skinFile.GetString());
  const bool savedFlag = m_useGlobalSkin;
  const Core::C2DPoint savedPosition = m_skinWindow.GetPosition();
  BeginUndoStep();
  m_useGlobalSkin = false;
  bool ok = ChooseSkinFile();
  if (!ok)
  {
    // Cancelled without a different choice: the preset keeps the skin it shows as its own.
    if (m_skinFile.EqualsString(savedFile))
      return;
    m_skinFile = savedFile;
    ok = LoadSkin();
    m_useGlobalSkin = savedFlag;
  }
  if (ok)
  {
    m_skinWindow.SetPosition(savedPosition);
    RecordUndoPoint();
  }
}

void CAudioPluginSkinGUI::UseGlobalSkin()
{
  if (m_useGlobalSkin)
    return;
  BeginUndoStep();
  m_useGlobalSkin = true;
  const Core::CCharString oldFile(m_skinFile.GetString());
  m_skinFile = GetGlobalSkinPath();
  if (m_skinFile.NotEqualsString(oldFile))
  {
    LoadSkin();
    RecordUndoPoint();
  }
}

} // namespace Zentu::Audio::Plugin
