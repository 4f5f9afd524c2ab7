#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"

namespace Zentu {
namespace SkinEngine {

// IMAGE_PARAM_BUTTON, the toggle switches, the menu buttons and INVISIBLE_PARAM_BUTTON.
void AddButtonElements(CSkinUIElementsHandler& /*builder*/) {}

} // namespace SkinEngine
} // namespace Zentu
