#pragma once

// A person's text as the host reads it and as its messages show it: numbers read one way in
// options and event files alike, quotes of bounded length, and the encodings it does not read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace WavelornHost {

// Numbers are decimal, in the "C" locale whatever the person's: an optional sign, digits, a
// fraction and an exponent; a real number may also be "inf" or "nan". No hexadecimal, no spaces.
// A real number too large for a double is read as an infinity, one too small as 0. The end of
// the number that starts at from, or null when none does (a whole number out of range included).
const char* ReadNumberAt(const char* from, const char* end, double& number);
const char* ReadNumberAt(const char* from, const char* end, int& number);

// The whole text as one number, as ReadNumberAt reads it, decimal as event files read theirs:
// "nan" and "inf" included, a number too small for a double read as 0 or a subnormal, one too
// large as an infinity. False when anything else is left.
bool ReadWholeNumber(std::string_view text, double& number);
bool ReadWholeNumber(std::string_view text, int& number);

// The most bytes of a person's text a message quotes.
constexpr std::size_t kMostQuotedBytes = 240;

// text as a terminal can show it: control characters (C1 included) and bytes that are not UTF-8
// as "\xNN" each.
std::string Escaped(std::string_view text);
// text as a message shows it: Escaped, and a text longer than kMostQuotedBytes shortened to its
// start and its end around "...", cut between characters.
std::string Shown(std::string_view text);
// The same between single quotes.
std::string Quote(std::string_view text);
// "1 frame", "2 frames": count of thing, in the plural but for one.
std::string Counted(std::uint64_t count, const char* thing);
// "cannot write '<path>': <reason>", or without the reason when there is none.
std::string CannotWrite(const std::string& path, const std::string& reason);

// "UTF-32" or "UTF-16" when text is in that encoding: it starts with its byte-order mark, or its
// first characters are ASCII with NUL bytes before or after each; "" for any other text.
std::string_view WideEncoding(std::string_view text);

// Whether text is well-formed UTF-8 throughout.
bool IsUtf8(std::string_view text);

// text without the UTF-8 byte-order mark it may start with.
std::string_view WithoutUtf8Signature(std::string_view text);

} // namespace WavelornHost
