#pragma once

// Fits a display name into a host's fixed-size name field while keeping it readable.

#include "Zentu/Core/CharString.h"

namespace Zentu {
namespace Audio {
namespace Plugin {

// The name when it fits in maxLength bytes; otherwise a name of exactly maxLength bytes made by
// dropping, in this order, spaces, punctuation (but brackets), lower-case vowels, repeated
// characters and lower-case letters, last words first, and cutting only as a last resort.
// The first character of every word survives all but the cut.
Core::CCharString ShortenName(int maxLength, const Core::CCharString& name);

} // namespace Plugin
} // namespace Audio
} // namespace Zentu
