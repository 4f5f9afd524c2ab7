#pragma once

// Prints a TinyXML document in the two text forms the system stores, escaping text with
// AppendXmlEscaped:
//  - compact (buffers, the host's state chunk): the nodes up to and including the first element,
//    no line breaks or indentation, "<a />" for an element without children;
//  - pretty (files): every top-level node on its own line, children indented four blanks per
//    depth, an element whose only child is text on one line. Line ends are LF.
// Text made only of white space is printed as a CDATA section, the one form the parser keeps.

#include <tinyxml.h>

#include <string>

namespace Zentu {
namespace Serialization {

class CXmlPrinter
{
public:
  static std::string PrintCompact(const TiXmlDocument& document);
  static std::string PrintPretty(const TiXmlDocument& document);

  // True when the parser would drop a text node holding this text (it holds only white space).
  static bool IsBlank(const char* text);
};

} // namespace Serialization
} // namespace Zentu
