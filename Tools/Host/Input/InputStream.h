#pragma once

// An input that is not a regular file read from its start (a pipe, a FIFO, a terminal, a socket,
// standard input in any of those forms or read from its middle) is first copied whole into an
// unnamed temporary file, then read as a file is: the same bytes give the same audio, warnings
// and refusals by any road.

#include <cstdint>
#include <functional>
#include <string>

namespace WavelornHost {

// Whether a copy that holds its first bytes is worth going on with (the copy's descriptor, the
// bytes it holds).
using FWorthCopying = std::function<bool(int copy, std::uint64_t held)>;

// The bytes from fd's position to its end, into a new unnamed file (in $TMPDIR, else /tmp; in
// memory where that folder's file system has no unnamed files), open for reading and writing;
// the caller closes it. Waits as long as the writer keeps the stream open, whether fd blocks or
// not. Once the copy holds 64 KiB, it stops there unless worth says to go on: an endless stream
// that is no audio is not copied until the room runs out. False with the reason (no "cannot
// read" before it) when a signal came (strerror(EINTR)), a read failed, or the copy could not be
// made or written; a copy that finds no room says so.
bool CopyStream(int fd, const FWorthCopying& worth, int& copy, std::string& reason);

// An unnamed file for a copy of the input, open for reading and writing and gone with its last
// descriptor whatever ends the run, in $TMPDIR (else /tmp), or in memory where that folder's file
// system has none; where it is, as said in a message. -1 with the reason where none could be made.
int MakeUnnamedFile(std::string& where, std::string& reason);

// Why bytes could not be written to an unnamed file made in where, for the error failed.
std::string CopyWriteFailure(int failed, const std::string& where);

} // namespace WavelornHost
