#pragma once

// An action is a command with an enabled state and an info that names it and may carry a
// drawer for widgets that show it.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Enable.h"
#include "Zentu/DataModel/ObjectInfoInterfaces.h"

namespace Zentu {
namespace Graphics {
class I2DGraphics;
}

namespace DataModel {
namespace Objects {

class IConstActionInfo : public virtual IConstObjectInfo
{
public:
  // The action's drawer; null when it has none. The info never calls it.
  virtual const Graphics::I2DGraphics* GetGraphics() const = 0;
};

class IActionInfo : public virtual IConstActionInfo, public virtual IObjectInfo
{
public:
  // Holds the drawer with its owned flag; replacing it deletes the previous owned drawer.
  virtual void SetGraphics(const Graphics::I2DGraphics* graphics, bool owned) = 0;
};

// Execute runs the action's command only while the action is enabled.
class IConstAction : public virtual Core::IConstEnable, public virtual Core::ICommand
{
public:
  virtual const IConstActionInfo& GetInfo() const = 0;
};

class IAction : public virtual IConstAction, public virtual Core::IEnable
{
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
