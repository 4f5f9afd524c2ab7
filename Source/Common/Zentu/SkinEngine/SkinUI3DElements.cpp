#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"

namespace Zentu {
namespace SkinEngine {

// VIEW_3D, XY_CURVES_3D, COLOR_SURFACE_3D and GRID_3D.
void Add3DElements(CSkinUIElementsHandler& /*builder*/) {}

} // namespace SkinEngine
} // namespace Zentu
