#include "ZentuExt/RTASPlugin/EffectProcessFactory.h"

namespace ZentuExt {
namespace RTASPlugin {

// The effect process does not exist yet; until it does, the host is told no instance was made.
CProcess* CreateEffectProcess()
{
  return nullptr;
}

} // namespace RTASPlugin
} // namespace ZentuExt
