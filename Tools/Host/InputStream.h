#pragma once

// An input that is not a regular file read from its start (a pipe, a FIFO, a terminal, a socket,
// standard input in any of those forms or read from its middle) is first copied whole into an
// unnamed temporary file, then read as a file is: the same bytes give the same audio, warnings
// and refusals by any road.

#include <string>

namespace WavelornHost {

// The bytes from fd's position to its end, into a new unnamed file (in $TMPDIR, else /tmp; in
// memory where that folder's file system has no unnamed files), open for reading and writing;
// the caller closes it. Waits as long as the writer keeps the stream open, whether fd blocks or
// not. False with the reason (no "cannot read" before it) when a signal came
// (strerror(EINTR)), a read failed, or the copy could not be made or written; a copy that finds
// no room says so.
bool CopyStream(int fd, int& copy, std::string& reason);

} // namespace WavelornHost
