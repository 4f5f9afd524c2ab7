#pragma once

// The words of a refusal of an AU file: what its header holds that the library does not read.

#include <cstdint>
#include <string>

namespace WavelornHost {

// Why the library refuses the AU header at the start of the file at fd, of length bytes, in the
// header's own terms ("its AU header names encoding 99, which the host cannot read"); "it has no
// AU header" where the file does not start with one; "" for an AU header whose encoding and
// channels the library reads.
std::string AuRefusal(int fd, std::uint64_t length);

} // namespace WavelornHost
