#pragma once

// Text helpers of the XML back end. Numbers are printed and parsed in the classic "C" locale,
// whatever the process locale is: ints in decimal, floats (as double) with 11 significant
// digits, doubles with 20, in the default notation. Parsing skips leading white space and takes
// the longest valid prefix; "nan" and "inf", which the printer can produce, are accepted too.

#include <cstddef>
#include <string>

namespace Zentu {
namespace Serialization {

bool FormatInt(int value, std::string& text);
bool FormatFloat(float value, std::string& text);
bool FormatDouble(double value, std::string& text);

// False, with value untouched, for null text or text that does not start with a number
// (a bool is 0 or 1).
bool ParseInt(const char* text, int& value);
bool ParseFloat(const char* text, float& value);
bool ParseDouble(const char* text, double& value);
bool ParseBool(const char* text, bool& value);

// CR LF and lone CR become LF, as when a file is read in text mode; CDATA sections are kept.
void NormalizeLineEnds(std::string& text);

bool HasUtf8Signature(const std::string& text);

// Replaces the character references of values above 127 ("&#233;", "&#xE9;") by their UTF-8
// bytes, outside comments, CDATA sections and processing instructions; everything else is kept.
std::string DecodeWideCharacterReferences(const std::string& text);

// False when elements nest deeper than limit (start tags counted outside comments, CDATA
// sections, declarations and quoted attribute values).
bool IsWithinNestingLimit(const char* text, std::size_t length, int limit);

} // namespace Serialization
} // namespace Zentu
