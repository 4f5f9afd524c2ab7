#include "Zentu/Audio/Plugin/AudioPluginConfig.h"

#include "Zentu/Core/NeverDestroyed.h"

namespace Zentu::Audio::Plugin {

IStaticSettings& GetPluginConfig()
{
  // Never destroyed: a host may still make or delete an instance, or its editor read the global
  // skin, on another thread while exit() runs the process's exit handlers.
  static Core::TNeverDestroyed<CAudioPluginConfig> config;
  return config.Get();
}

} // namespace Zentu::Audio::Plugin
