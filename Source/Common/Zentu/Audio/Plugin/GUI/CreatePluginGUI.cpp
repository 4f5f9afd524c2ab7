/*
 * Creates the skin editor and gives it the maker's web address; null when the editor's own
 * allocation fails.
 */
#include "PluginsFilters/PluginDefinition.h"

#include "Zentu/Audio/Plugin/GUI/AudioPluginSkinGUI.h"

#include <new>

namespace Zentu::Audio::Plugin {

IPluginGUI* CreatePluginGUI()
{
  auto* editor = new (std::nothrow) CAudioPluginSkinGUI();
  if (editor != nullptr)
    editor->SetWebsite(GetMakerWebsite());
  return editor;
}

} // namespace Zentu::Audio::Plugin
