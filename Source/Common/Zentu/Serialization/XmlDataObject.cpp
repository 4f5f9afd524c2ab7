#include "Zentu/Serialization/XmlDataObject.h"

#include "Zentu/Serialization/Base64.h"
#include "Zentu/Serialization/XmlEntryIndex.h"
#include "Zentu/Serialization/XmlPrinter.h"
#include "Zentu/Serialization/XmlText.h"
#include "Zentu/System/FileReplacement.h"
#include "Zentu/System/Interruption.h"
#include "Zentu/System/RegularFileReader.h"

#include <tinyxml.h>

#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

namespace Zentu {
namespace Serialization {

namespace {

char* CopyText(const char* text)
{
  const std::size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

bool IsNameStart(char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c)
{
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-';
}

const char kEscapePrefix[] = "_.";

// Children a search walks before the element gets an index: a few entries are found faster by
// a scan than through a hash.
constexpr int kScanLimit = 16;

// Text keeps its blanks, tabs and line breaks. The switch is process-wide; it is set once so
// that documents parsed on different threads never race on it.
void KeepWhiteSpace()
{
  static const bool set = (TiXmlBase::SetCondenseWhiteSpace(false), true);
  (void)set;
}

// Parses text (up to its first NUL) into a new document. Bytes are read one by one (TinyXML's
// legacy encoding), so text that is not valid UTF-8 reads back exactly as it was written instead
// of swallowing the markup that follows a truncated sequence. Character references above 127 are
// turned into their UTF-8 bytes beforehand, as a UTF-8 parse would decode them. The copy the
// parser reads ends in padding.
std::unique_ptr<TiXmlDocument> ParseDocument(const char* text, std::size_t length)
{
  const void* nul = std::memchr(text, '\0', length);
  if (nul != nullptr)
    length = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
  if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
  {
    text += 3;
    length -= 3;
  }
  // One copy of the text in the common case: a large state is tens of megabytes.
  std::string prepared;
  if (std::string_view(text, length).find("&#") == std::string_view::npos)
  {
    prepared.reserve(length + 8);
    prepared.assign(text, length);
  }
  else
    prepared = DecodeWideCharacterReferences(std::string(text, length));
  prepared.append(8, '\0');
  KeepWhiteSpace();
  auto document = std::make_unique<TiXmlDocument>();
  document->Parse(prepared.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  return document;
}

// Whether text holds a control character that no XML document does (a tab, a line end or a NUL
// may stand in text of another encoding): audio, pictures and programs are full of them.
bool HoldsBinary(std::string_view text)
{
  for (const char c : text)
  {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != 0 && byte < 0x20 && c != '\t' && c != '\n' && c != '\r')
      return true;
  }
  return false;
}

} // namespace

// --- CXmlBaseDataObject -------------------------------------------------------------------------

std::string CXmlBaseDataObject::MakeElementName(const char* name)
{
  if (name == nullptr)
    name = "";
  bool plain = IsNameStart(name[0]) && std::strncmp(name, kEscapePrefix, 2) != 0;
  for (const char* p = name; plain && *p != '\0'; ++p)
    plain = IsNameChar(*p) || *p == '.';
  if (plain)
    return name;

  // '.' only ever introduces an escape here, which keeps the mapping one-to-one.
  static const char kHex[] = "0123456789ABCDEF";
  std::string tag(kEscapePrefix);
  for (const char* p = name; *p != '\0'; ++p)
  {
    if (IsNameChar(*p))
      tag += *p;
    else
    {
      const auto c = static_cast<unsigned char>(*p);
      tag += '.';
      tag += kHex[c >> 4];
      tag += kHex[c & 15];
    }
  }
  return tag;
}

CXmlBaseDataObject::CXmlBaseDataObject(TiXmlElement* element) : m_element(element) {}

CXmlBaseDataObject::CXmlBaseDataObject(const CXmlBaseDataObject& other) : m_element(other.m_element) {}

CXmlBaseDataObject& CXmlBaseDataObject::operator=(const CXmlBaseDataObject& other)
{
  SetElement(other.m_element);
  return *this;
}

CXmlBaseDataObject::~CXmlBaseDataObject() = default;

void CXmlBaseDataObject::SetElement(TiXmlElement* element)
{
  const std::lock_guard<std::mutex> lock(m_indexLock);
  m_element = element;
  m_index.reset();
}

TiXmlElement* CXmlBaseDataObject::FindEntry(const char* name) const
{
  if (m_element == nullptr)
    return nullptr;
  const std::string tag = MakeElementName(name);
  const std::lock_guard<std::mutex> lock(m_indexLock);
  if (m_index != nullptr && m_index->IsCurrent(*m_element))
    return m_index->Find(tag);
  m_index.reset();
  int walked = 0;
  for (TiXmlElement* child = m_element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
  {
    if (child->ValueStr() == tag)
      return child;
    if (++walked == kScanLimit)
    {
      m_index = std::make_unique<CXmlEntryIndex>(*m_element);
      return m_index->Find(tag);
    }
  }
  return nullptr;
}

void CXmlBaseDataObject::AppendEntry(std::unique_ptr<TiXmlElement> entry)
{
  const std::lock_guard<std::mutex> lock(m_indexLock);
  if (m_index != nullptr && m_index->IsCurrent(*m_element))
    m_index->Append(*m_element, entry.release());
  else
  {
    m_index.reset();
    m_element->LinkEndChild(entry.release());
    CXmlEntryIndex::NoteChange(*m_element);
  }
}

void CXmlBaseDataObject::RemoveChild(TiXmlElement* entry)
{
  const std::lock_guard<std::mutex> lock(m_indexLock);
  if (m_index != nullptr && m_index->IsCurrent(*m_element))
    m_index->Remove(*m_element, entry);
  else
  {
    m_index.reset();
    m_element->RemoveChild(entry);
    CXmlEntryIndex::NoteChange(*m_element);
  }
}

const char* CXmlBaseDataObject::FindText(const char* name) const
{
  const TiXmlElement* entry = FindEntry(name);
  return entry != nullptr ? entry->GetText() : nullptr;
}

bool CXmlBaseDataObject::HasEntry(const char* name) const
{
  return FindEntry(name) != nullptr;
}

bool CXmlBaseDataObject::RemoveEntry(const char* name)
{
  if (m_element == nullptr)
    return false;
  if (TiXmlElement* entry = FindEntry(name))
    RemoveChild(entry);
  return true;
}

void CXmlBaseDataObject::Clear()
{
  const std::lock_guard<std::mutex> lock(m_indexLock);
  m_index.reset();
  if (m_element != nullptr)
  {
    m_element->Clear();
    CXmlEntryIndex::NoteChange(*m_element);
  }
}

bool CXmlBaseDataObject::WriteObject(const char* name, const ISerialize& object)
{
  if (m_element == nullptr)
    return false;
  auto entry = std::make_unique<TiXmlElement>(MakeElementName(name));
  CXmlBaseDataObject nested(entry.get());
  if (!object.Serialize(nested))
    return false;
  RemoveEntry(name);
  AppendEntry(std::move(entry));
  return true;
}

bool CXmlBaseDataObject::WriteText(const char* name, const char* text)
{
  if (m_element == nullptr)
    return false;
  auto entry = std::make_unique<TiXmlElement>(MakeElementName(name));
  auto node = std::make_unique<TiXmlText>(text);
  // The parser drops text made only of white space; a CDATA section keeps it.
  node->SetCDATA(CXmlPrinter::IsBlank(text));
  entry->LinkEndChild(node.release());
  RemoveEntry(name);
  AppendEntry(std::move(entry));
  return true;
}

bool CXmlBaseDataObject::WriteData(const char* name, const void* data, int size)
{
  if (size < 0 || (size > 0 && data == nullptr))
    return false;
  std::unique_ptr<char[]> text(EncodeBase64(data, size));
  return WriteText(name, text.get());
}

bool CXmlBaseDataObject::WriteString(const char* name, const char* text)
{
  return WriteText(name, text != nullptr ? text : "");
}

bool CXmlBaseDataObject::WriteDouble(const char* name, const double& value)
{
  std::string text;
  return FormatDouble(value, text) && WriteText(name, text.c_str());
}

bool CXmlBaseDataObject::WriteFloat(const char* name, const float& value)
{
  std::string text;
  return FormatFloat(value, text) && WriteText(name, text.c_str());
}

bool CXmlBaseDataObject::WriteInt(const char* name, const int& value)
{
  std::string text;
  return FormatInt(value, text) && WriteText(name, text.c_str());
}

bool CXmlBaseDataObject::WriteBool(const char* name, const bool& value)
{
  return WriteText(name, value ? "1" : "0");
}

bool CXmlBaseDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
  TiXmlElement* entry = FindEntry(name);
  if (entry == nullptr)
    return false;
  CXmlBaseDataObject nested(entry);
  return object.DeSerialize(nested);
}

bool CXmlBaseDataObject::ReadData(const char* name, void*& data, int& size) const
{
  const TiXmlElement* entry = FindEntry(name);
  if (entry == nullptr)
    return false;
  const char* text = entry->GetText();
  if (text == nullptr)
  {
    // An empty block is written as an empty text, which the parser does not keep.
    data = nullptr;
    size = 0;
    return true;
  }
  int decodedSize = 0;
  unsigned char* decoded = DecodeBase64(text, decodedSize);
  if (decoded == nullptr)
    return false;
  data = decoded;
  size = decodedSize;
  return true;
}

bool CXmlBaseDataObject::ReadString(const char* name, char*& text) const
{
  const TiXmlElement* entry = FindEntry(name);
  if (entry == nullptr)
    return false;
  const char* value = entry->GetText();
  text = CopyText(value != nullptr ? value : "");
  return true;
}

bool CXmlBaseDataObject::ReadDouble(const char* name, double& value) const
{
  return ParseDouble(FindText(name), value);
}

bool CXmlBaseDataObject::ReadFloat(const char* name, float& value) const
{
  return ParseFloat(FindText(name), value);
}

bool CXmlBaseDataObject::ReadInt(const char* name, int& value) const
{
  return ParseInt(FindText(name), value);
}

bool CXmlBaseDataObject::ReadBool(const char* name, bool& value) const
{
  return ParseBool(FindText(name), value);
}

// --- CXmlDocHolder ------------------------------------------------------------------------------

CXmlDocHolder::CXmlDocHolder() : m_document(std::make_unique<TiXmlDocument>())
{
  KeepWhiteSpace();
}

CXmlDocHolder::~CXmlDocHolder() = default;

// --- CXmlDataObject -----------------------------------------------------------------------------

CXmlDataObject::CXmlDataObject(const char* rootName)
{
  m_document->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
  auto root = std::make_unique<TiXmlElement>(MakeElementName(rootName));
  SetElement(root.get());
  m_document->LinkEndChild(root.release());
}

bool CXmlDataObject::Adopt(std::unique_ptr<TiXmlDocument> document, bool hasSignature)
{
  TiXmlElement* root = document->FirstChildElement();
  if (document->Error() || root == nullptr)
    return false;
  m_document = std::move(document);
  m_hasSignature = hasSignature;
  SetElement(root);
  return true;
}

bool CXmlDataObject::LoadFromFile(const char* path, std::size_t limit, std::string& error)
{
  std::string text;
  switch (System::ReadRegularFile(path, limit, text, error))
  {
  case System::EFileRead::kRead:
    break;
  case System::EFileRead::kMissing:
    error.clear();
    return false;
  case System::EFileRead::kRefused:
    return false;
  }
  const std::string prefix = std::string("cannot read '") + path + "': ";
  try
  {
    if (HoldsBinary(text))
    {
      error = prefix + "not a text file (it holds binary data)";
      return false;
    }
    NormalizeLineEnds(text);
    if (!IsWithinNestingLimit(text.data(), text.size(), kMaxDepth))
    {
      error = prefix + "elements nested deeper than " + std::to_string(kMaxDepth);
      return false;
    }
    if (!Adopt(ParseDocument(text.data(), text.size()), HasUtf8Signature(text)))
    {
      error = prefix + "not an XML document";
      return false;
    }
  }
  catch (const std::bad_alloc&)
  {
    error = prefix + "not enough memory";
    return false;
  }
  catch (const std::exception& exception)
  {
    error = prefix + exception.what();
    return false;
  }
  return true;
}

bool CXmlDataObject::LoadFromFile(const char* path)
{
  std::string error;
  return LoadFromFile(path, kMaxFileSize, error);
}

bool CXmlDataObject::LoadFromBuffer(const char* text, int length)
{
  if (text == nullptr || length < 0)
    return false;
  // The text ends at its first NUL: a stored state may count its terminator.
  const void* nul = std::memchr(text, '\0', static_cast<std::size_t>(length));
  const std::size_t size = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text)
                                          : static_cast<std::size_t>(length);
  if (!IsWithinNestingLimit(text, size, kMaxDepth))
    return false;
  // The document parser, not the stream reader, which spins or asserts on some malformed input.
  // A second root element is parsed too; the first one is used.
  std::unique_ptr<TiXmlDocument> document = ParseDocument(text, size);
  // What an interrupted load read is not taken.
  if (System::CInterruption::IsRequested())
    return false;
  return Adopt(std::move(document), size >= 3 && HasUtf8Signature(std::string(text, 3)));
}

std::string CXmlDataObject::PrintFileText() const
{
  std::string text = m_hasSignature ? "\xEF\xBB\xBF" : "";
  return text + CXmlPrinter::PrintPretty(*m_document);
}

bool CXmlDataObject::SaveToFile(const char* path, std::string& error) const
{
  if (path == nullptr)
  {
    error = "cannot write a file without a name";
    return false;
  }
  std::string text;
  try
  {
    text = PrintFileText();
  }
  catch (const std::bad_alloc&)
  {
    error = std::string("cannot write '") + path + "': not enough memory";
    return false;
  }
  return System::WriteFileReplacing(path, text, error);
}

bool CXmlDataObject::SaveToFile(const char* path) const
{
  std::string error;
  return SaveToFile(path, error);
}

bool CXmlDataObject::SaveToBuffer(char*& text) const
{
  const std::string printed = CXmlPrinter::PrintCompact(*m_document);
  char* buffer = new char[printed.size() + 1];
  std::memcpy(buffer, printed.c_str(), printed.size() + 1);
  text = buffer;
  return true;
}

} // namespace Serialization
} // namespace Zentu
