#pragma once

// ALAC in CAF as the host shows it to the audio library. The library takes the bits of the
// samples from the format flags alone, where another writer leaves them 0 and gives them only in
// its magic cookie (wrapped in the atoms the decoder passes over); and it reads the packet table
// only as far as its first size that is unreadable or 0, printing to standard output at the
// first. ALAC carries no check of its audio: the table is weighed against the audio's bytes and
// against where each packet's first element starts.

#include "AudioHeaders.h"

namespace WavelornHost {

// The format flags the library reads the bits from, given as the cookie's bits where the file's
// name none; nothing where the cookie gives none it reads either.
void MendAlacFlags(int fd, SDeclaredFormat& format);

// A packet table whose sizes do not lead packet to packet through the audio: where one size
// alone is damaged and the audio's bytes tell it, it is shown mended; otherwise the library is
// shown the table ending before it, and the packets before it are rendered. Said either way.
void MendAlacPacketTable(int fd, SDeclaredFormat& format);

// Whether an ALAC packet's first element starts at the file's place at, as far as its first bytes
// tell.
bool IsAlacPacketStart(int fd, std::uint64_t at);

} // namespace WavelornHost
