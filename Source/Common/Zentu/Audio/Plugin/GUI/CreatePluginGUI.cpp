#include "PluginsFilters/PluginDefinition.h"

#include "Zentu/Audio/Plugin/GUI/AudioPluginSkinGUI.h"

#include <new>

namespace Zentu::Audio::Plugin {

IPluginGUI* CreatePluginGUI()
{
  return new (std::nothrow) CAudioPluginSkinGUI();
}

} // namespace Zentu::Audio::Plugin
