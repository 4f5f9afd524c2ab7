#pragma once

// Calls into the host's own libraries: the token dispatcher and the port and resource helpers.
// The host installs its side with the Set... functions.

#include "Platform/RTAS/CustomView.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A token's bytes; its size is the 16-bit value at byte 36.
using TokenDispatcher = std::function<void(const unsigned char* token, std::size_t size)>;
void SetTokenDispatcher(TokenDispatcher dispatcher);
// 0 when a dispatcher took the token, -1 without a dispatcher or for a malformed token.
std::int32_t FicSDSDispatchToken(const void* token);
constexpr std::size_t kTokenSizeOffset = 36;

// The native window of a port (null for a null port).
void* DigiExtGetPortWindow(GrafPtr port);
// The port's origin within its window; (0, 0) for a null port.
void DigiExtGetPortOrigin(GrafPtr port, std::int16_t* v, std::int16_t* h);

// The resource file opened when the module is loaded.
void DigiExtOpenResourceFile(const char* path);
void DigiExtCloseResourceFile();
bool DigiExtIsResourceFileOpen();
// The path last opened.
std::string DigiExtGetResourceFilePath();
