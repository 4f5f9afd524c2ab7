#pragma once

// Room in the address space for an output's encoder. The Vorbis encoder does not check its
// allocations: short of memory it crashes rather than fail. So an encoder is run only once the
// memory it may take is known to be there, and a run without it ends as any run short of memory.

#include <cstddef>
#include <cstdint>

namespace WavelornHost {

// The most address space an encoder of the libsndfile format may take to start and to take
// count frames of channels at once (count 0: to start, or to finish what it holds), with tags
// of tagBytes still to write (their header goes out with the first frame). A format of a
// container alone takes the most of the encoders that container may be written with.
std::size_t EncoderRoom(int format, int channels, std::int64_t count, std::size_t tagBytes = 0);

// Whether bytes more of address space can be mapped now: probed as a mapping, given back at once.
bool HasRoom(std::size_t bytes);

// Throws std::bad_alloc when the encoder's room (see EncoderRoom) is not there.
void EnsureEncoderRoom(int format, int channels, std::int64_t count, std::size_t tagBytes = 0);

} // namespace WavelornHost
