#pragma once
// The description of an action: name, comment and the picture widgets may show for it.

#include "Zentu/Core/Ownership.h"
#include "Zentu/DataModel/ObjectInfo.h"
#include "Zentu/DataModel/Objects/ActionInterfaces.h"
#include "Zentu/Graphics/2DGraphics.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

class CActionInfo : public CObjectInfo, public virtual IActionInfo
{
public:
  CActionInfo() = default;
  ~CActionInfo() override = default;
  CActionInfo(CActionInfo const&) = delete;
  CActionInfo& operator=(CActionInfo const&) = delete;

  // Null when the action has no picture.
  const Graphics::I2DGraphics* GetGraphics() const override { return m_graphics.Get(); }
  // Deletes the previous picture when it was owned; listeners are not told.
  void SetGraphics(const Graphics::I2DGraphics* graphics, bool owned) override;

private:
  Core::TOwnership<const Graphics::I2DGraphics> m_graphics{nullptr, false};
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
