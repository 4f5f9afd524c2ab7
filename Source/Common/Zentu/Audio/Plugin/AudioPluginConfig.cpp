#include "Zentu/Audio/Plugin/AudioPluginConfig.h"

namespace Zentu::Audio::Plugin {

IStaticSettings& GetPluginConfig()
{
  static CAudioPluginConfig config;
  return config;
}

} // namespace Zentu::Audio::Plugin
