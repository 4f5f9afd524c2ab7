// Defaults of the observable function values (Core/Value.h) before their first SetValue.

#include "Zentu/Math/Function.h"
#include "Zentu/Math/FunctionsLibrary.h"

namespace Zentu {
namespace Math {

IFunction* CreateDefaultValue(IFunction const*)
{
  return FunctionsLibrary::GetIdentityFunction()->Clone();
}

IBinaryFunction* CreateDefaultValue(IBinaryFunction const*)
{
  return FunctionsLibrary::GetAverageFunction()->Clone();
}

} // namespace Math
} // namespace Zentu
