/*
 * Walks a TinyXML tree depth first and appends everything to one string. The compact and the
 * pretty form each have their own recursive walker for elements; both hand other nodes to a common
 * leaf printer and share the attribute and text output. The pretty walker carries the depth along
 * and must add line breaks only where they cannot become part of a text value.
 */
#include "Zentu/Serialization/XmlPrinter.h"

#include "Zentu/Serialization/XmlEntities.h"

#include <cctype>

namespace Zentu {
namespace Serialization {

namespace {

const char kIndent[] = "    ";

void Indent(std::string& out, int depth)
{
  for (int i = 0; i < depth; ++i)
    out += kIndent;
}

void PrintDeclaration(std::string& out, const TiXmlDeclaration& declaration)
{
  out += "<?xml ";
  // Skips absent or empty values. Each one written leaves a blank behind it, which gives
  // version="1.0" encoding="utf-8" and then a blank before the closing "?>".
  const auto attribute = [&out](const char* name, const char* value) {
    if (value != nullptr && *value != '\0')
    {
      out += name;
      out += "=\"";
      AppendXmlEscaped(out, value);
      out += "\" ";
    }
  };
  attribute("version", declaration.Version());
  attribute("encoding", declaration.Encoding());
  attribute("standalone", declaration.Standalone());
  out += "?>";
}

void PrintAttributes(std::string& out, const TiXmlElement& element)
{
  for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next())
  {
    out += ' ';
    AppendXmlEscaped(out, a->Name());
    out += "=\"";
    AppendXmlEscaped(out, a->Value());
    out += '"';
  }
}

void PrintText(std::string& out, const TiXmlText& text)
{
  // CDATA content is copied raw, because a parser does not decode entities inside such a section
  // and would hand back "&amp;" literally.
  if (text.CDATA())
  {
    out += "<![CDATA[";
    out += text.ValueStr();
    out += "]]>";
  }
  else
    AppendXmlEscaped(out, text.Value());
}

// Any node but an element; depth < 0 prints without indentation.
void PrintLeaf(std::string& out, const TiXmlNode& node, int depth)
{
  // Text leaves before the indentation is added, since blanks put in front of it would be read
  // back as part of the value.
  if (const TiXmlText* text = node.ToText())
  {
    PrintText(out, *text);
    return;
  }
  Indent(out, depth);
  if (const TiXmlDeclaration* declaration = node.ToDeclaration())
    PrintDeclaration(out, *declaration);
  else if (node.ToComment() != nullptr)
    out += "<!--" + node.ValueStr() + "-->";
  else if (node.ToUnknown() != nullptr)
    out += "<" + node.ValueStr() + ">";
}

// Calls itself once per element level, so stack use grows with the nesting depth of the tree.
void PrintCompactNode(std::string& out, const TiXmlNode& node)
{
  const TiXmlElement* element = node.ToElement();
  if (element == nullptr)
  {
    // Depth 0 means no indentation, so comments and declarations come out without added blanks.
    PrintLeaf(out, node, 0);
    return;
  }
  out += '<';
  out += element->ValueStr();
  PrintAttributes(out, *element);
  if (element->FirstChild() == nullptr)
  {
    out += " />";
    return;
  }
  out += '>';
  for (const TiXmlNode* child = element->FirstChild(); child != nullptr; child = child->NextSibling())
    PrintCompactNode(out, *child);
  out += "</";
  out += element->ValueStr();
  out += '>';
}

void PrintPrettyNode(std::string& out, const TiXmlNode& node, int depth)
{
  const TiXmlElement* element = node.ToElement();
  if (element == nullptr)
  {
    PrintLeaf(out, node, depth);
    return;
  }
  Indent(out, depth);
  out += '<';
  out += element->ValueStr();
  PrintAttributes(out, *element);
  const TiXmlNode* first = element->FirstChild();
  if (first == nullptr)
  {
    out += " />";
    return;
  }
  out += '>';
  // First and last child being the same node means there is exactly one. A lone text stays between
  // its tags, as in <a>x</a>, so no line break or indentation gets into the value.
  if (first == element->LastChild() && first->ToText() != nullptr)
  {
    PrintText(out, *first->ToText());
  }
  else
  {
    for (const TiXmlNode* child = first; child != nullptr; child = child->NextSibling())
    {
      // No break goes in front of a text child, but one precedes any other child. Text "x"
      // followed by an empty element b inside a prints <a>x, then <b /> indented on the next line,
      // then </a> on its own line.
      if (child->ToText() == nullptr)
        out += '\n';
      PrintPrettyNode(out, *child, depth + 1);
    }
    out += '\n';
    Indent(out, depth);
  }
  out += "</";
  out += element->ValueStr();
  out += '>';
}

} // namespace

std::string CXmlPrinter::PrintCompact(const TiXmlDocument& document)
{
  std::string out;
  for (const TiXmlNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling())
  {
    PrintCompactNode(out, *node);
    // Stops after the root element, so comments behind it do not reach the compact form, while the
    // pretty form prints them.
    if (node->ToElement() != nullptr)
      break;
  }
  return out;
}

std::string CXmlPrinter::PrintPretty(const TiXmlDocument& document)
{
  std::string out;
  for (const TiXmlNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling())
  {
    PrintPrettyNode(out, *node, 0);
    // Every top-level node ends its line, so the text of a document that has nodes ends with a
    // line feed.
    out += '\n';
  }
  return out;
}

bool CXmlPrinter::IsBlank(const char* text)
{
  // Empty text is not blank: a true result means there is at least one character and all of them
  // are white space.
  if (text == nullptr || *text == '\0')
    return false;
  for (const char* p = text; *p != '\0'; ++p)
  {
    // std::isspace is undefined for negative values other than EOF, which a plain char above 127
    // can be, hence the unsigned conversion.
    const auto c = static_cast<unsigned char>(*p);
    // The parser's own test uses the process locale; the C-locale blanks are always included.
    const bool blank =
        c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || std::isspace(c) != 0;
    if (!blank)
      return false;
  }
  return true;
}

} // namespace Serialization
} // namespace Zentu
