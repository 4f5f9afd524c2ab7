#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"

namespace Zentu {
namespace SkinEngine {

// IMAGE_GROUP_BOX, TEXT, TEXT_FIELD, PARAM_TEXT, PARAM_TEXT_CONTROL, PARAM_TOOLTIP, TOOLTIP, RULER, CURVE_XSCALE and
// CURVE_YSCALE.
void AddTextElements(CSkinUIElementsHandler& /*builder*/) {}

} // namespace SkinEngine
} // namespace Zentu
