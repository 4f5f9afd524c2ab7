/*
 * Presents a constant object as a parameter, borrowing the caller's object or owning a zero
 * constant when none is given.
 */
#include "Zentu/DataModel/Objects/ConstantToCaptureParamAdapter.h"

#include "Zentu/Math/Constants.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(Math::IConstant const* constant)
  : m_constant(constant, false)
{
  // Passing true makes m_constant the owner of the new object; GetValue can then dereference it
  // without a null check.
  if (constant == nullptr)
    m_constant.Set(new Math::CConstant(0.0f), true);
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
