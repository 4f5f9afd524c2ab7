#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"

namespace Zentu {
namespace SkinEngine {

// TEXT_EDIT_BOX, PARAM_TEXT_EDIT_BOX, IMAGE and the action buttons.
void AddEditElements(CSkinUIElementsHandler& /*builder*/) {}

} // namespace SkinEngine
} // namespace Zentu
