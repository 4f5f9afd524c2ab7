#pragma once

// The JACK library, opened only when --jack asks for it: the program does not link it, so that a
// render, --show and every other mode start on a machine without it. JackLibrary.cpp defines the
// jack_* functions the host calls; each goes to the library's own. A jack_* call the host starts
// making needs its line there too (the program's link says which one is missing).

#include <string>

namespace WavelornHost {

// The library's name as the dynamic loader looks for it.
constexpr const char* kJackLibrary = "libjack.so.0";

// Opens the library and takes each function the host calls, once per process (later calls give
// the first answer); any thread. False with a line naming the library and the packages that bring
// it when it cannot be opened or lacks one of the functions.
bool LoadJackLibrary(std::string& error);

} // namespace WavelornHost
