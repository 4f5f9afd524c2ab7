#include "Zentu/DataModel/Objects/ActionInfo.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

void CActionInfo::SetGraphics(const Graphics::I2DGraphics* graphics, bool owned)
{
  m_graphics.Set(graphics, owned);
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
