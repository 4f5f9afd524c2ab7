#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"

namespace Zentu {
namespace SkinEngine {

// IMAGE_PARAM_SLIDER, IMAGE_PARAM_METER, IMAGE_PARAM_LINEAR_METER and IMAGE_PARAM_KNOB.
void AddKnobElements(CSkinUIElementsHandler& /*builder*/) {}

} // namespace SkinEngine
} // namespace Zentu
