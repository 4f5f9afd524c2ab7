/*
 * Compares C-string keys by content, so equal texts at different addresses match; neither may be
 * null.
 */
#include "Zentu/CoreUtilities/CharStringHash.h"

#include <cstring>

namespace Zentu {
namespace CoreUtilities {

bool CCharEquals::operator()(const char* a, const char* b) const
{
  return std::strcmp(a, b) == 0;
}

} // namespace CoreUtilities
} // namespace Zentu
