#pragma once

// The words an input is refused with: what the host finds of a file where the audio library
// refuses it, or reads nothing of it, in words that are true of the file (the library's own say
// no more than "internal error" of a header that ends early, or call a cut stream malformed).

#include "AudioHeaders.h"
#include "DamagedInput.h"

#include <cstdint>
#include <string>

namespace WavelornHost {

// Why the library refuses the file at fd of size bytes, whose header reads as declared, for
// reason (its own words, see LibraryReason); unrecognised where it knows no type in it, and
// extension the file's (see LowerExtension).
std::string LibraryRefusal(int fd, std::uint64_t size, const SDeclaredFormat& declared, const std::string& reason,
                           bool unrecognised, const std::string& extension);

// Whether the library's refusal is of a type the file's name gives and its bytes do not: an AU
// name without AU's header.
bool IsRefusedByName(bool unrecognised, const std::string& extension);

// A header that ends before its audio starts.
std::string CutHeaderRefusal();

// A file whose header announces audio of which it holds less than a frame, of frameBytes bytes
// (0 where its frames are not of a fixed size).
std::string NoFramesRefusal(const SDeclaredFormat& declared, std::uint64_t frameBytes);

// A block-coded file whose audio ends before its first block is whole.
std::string FirstBlockRefusal(const SDeclaredFormat& declared);

// A file of which reading found damage, or a cut, before a single frame decoded.
std::string NothingDecodesRefusal(EDamage damage);

} // namespace WavelornHost
