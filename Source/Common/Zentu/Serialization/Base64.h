#pragma once

// Base64 (RFC 4648 standard alphabet, "=" padding, no line breaks) for the byte blocks that the
// XML data object stores as element text. Results are made with array new; the caller frees them
// with array delete.

namespace Zentu {
namespace Serialization {

// 4 * ceil(size / 3) characters and a NUL; "" for size 0 (or a negative size or null data).
char* EncodeBase64(const void* data, int size);

// The decoded bytes and their count in size. Null, with size untouched, when text is null, its
// length is not a multiple of 4, a character is outside the alphabet, or "=" stands anywhere but
// at the end of the last group. "" decodes to an empty block (size 0).
unsigned char* DecodeBase64(const char* text, int& size);

} // namespace Serialization
} // namespace Zentu
