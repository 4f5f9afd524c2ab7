#pragma once

// The stream back end for everything stored as text (plug-in state, presets, global settings):
// one XML element per named entry, nested objects as nested elements, byte blocks as base64
// text, numbers in the classic "C" locale (floats with 11 significant digits, doubles with 20,
// bools as 1 / 0). An entry is the first child element whose tag is the entry's element name;
// a write removes that element and appends the new one as the last child.
// Entry names that are not plain XML names (a digit first, as the "0", "1", ... items of
// attribute sets, or characters outside [A-Za-z0-9_.-]) are stored under an escaped tag
// "_." + the name with every other byte written as ".XX" (hex), so they read back.
// An element with many children gets an index of its entries on the stream's first search, so
// each later one takes constant time. Streams over one element agree: a change made through any
// of them is seen by the others' indexes.
// Not thread-safe: one document is used by one thread at a time. Reads alone may come from
// several threads: the index is built under a lock.

#include "Zentu/Serialization/DataStream.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace Zentu {
namespace Serialization {

class CXmlEntryIndex;

// The stream over one element (not owned; a null element fails every read and write).
class CXmlBaseDataObject : public virtual IReadWriteDataStream
{
public:
  explicit CXmlBaseDataObject(TiXmlElement* element = nullptr);
  // A copy stands for the same element and makes its own index.
  CXmlBaseDataObject(const CXmlBaseDataObject& other);
  CXmlBaseDataObject& operator=(const CXmlBaseDataObject& other);
  ~CXmlBaseDataObject() override;

  TiXmlElement* GetElement() const { return m_element; }

  bool HasEntry(const char* name) const override;
  bool RemoveEntry(const char* name) override;
  void Clear() override;

  // A failed write leaves the earlier entry of that name as it was.
  bool WriteObject(const char* name, const ISerialize& object) override;
  bool WriteData(const char* name, const void* data, int size) override;
  bool WriteString(const char* name, const char* text) override;
  bool WriteDouble(const char* name, const double& value) override;
  bool WriteFloat(const char* name, const float& value) override;
  bool WriteInt(const char* name, const int& value) override;
  bool WriteBool(const char* name, const bool& value) override;

  // Reads that fail (absent entry, text that does not parse, malformed base64) return false and
  // leave the destination untouched. Numbers take the longest valid prefix after leading blanks.
  bool ReadObject(const char* name, IDeSerialize& object) const override;
  bool ReadData(const char* name, void*& data, int& size) const override;
  bool ReadString(const char* name, char*& text) const override;
  bool ReadDouble(const char* name, double& value) const override;
  bool ReadFloat(const char* name, float& value) const override;
  bool ReadInt(const char* name, int& value) const override;
  bool ReadBool(const char* name, bool& value) const override;

  // The element tag an entry name is stored under.
  static std::string MakeElementName(const char* name);

protected:
  void SetElement(TiXmlElement* element);

private:
  TiXmlElement* FindEntry(const char* name) const;
  const char* FindText(const char* name) const;
  bool WriteText(const char* name, const char* text);
  // Every change to the element's children goes through these two, which keep the index.
  void AppendEntry(std::unique_ptr<TiXmlElement> entry);
  void RemoveChild(TiXmlElement* entry);

  TiXmlElement* m_element;
  // Built on a search that walks more children than a scan is worth; null until then.
  mutable std::unique_ptr<CXmlEntryIndex> m_index;
  mutable std::mutex m_indexLock;
};

// Owns one TinyXML document.
class CXmlDocHolder
{
public:
  CXmlDocHolder();
  ~CXmlDocHolder();
  CXmlDocHolder(const CXmlDocHolder&) = delete;
  CXmlDocHolder& operator=(const CXmlDocHolder&) = delete;

  TiXmlDocument& GetDocument() { return *m_document; }
  const TiXmlDocument& GetDocument() const { return *m_document; }

protected:
  std::unique_ptr<TiXmlDocument> m_document;
};

// A whole document: an XML declaration (version 1.0, utf-8) and one root element, the level
// this stream stands for.
class CXmlDataObject : public CXmlDocHolder, public CXmlBaseDataObject
{
public:
  // Documents nested deeper than this are refused by the loaders, before the XML library sees
  // them: it walks up through every element's ancestors as it parses, so a file of small
  // elements nested hundreds deep takes seconds. What the product writes nests about ten deep.
  static constexpr int kMaxDepth = 64;

  explicit CXmlDataObject(const char* rootName);

  // The largest file LoadFromFile(path) reads.
  static constexpr std::size_t kMaxFileSize = std::size_t{16} << 20;

  // A failed load (missing file, not a regular file, larger than limit, malformed XML, no root
  // element) returns false with the reason in error ("" for a missing file) and keeps the
  // document that was there before. The root element of a loaded document may have any tag.
  // Nothing is thrown.
  bool LoadFromFile(const char* path, std::size_t limit, std::string& error);
  bool LoadFromFile(const char* path);
  // The buffer text ends at its first NUL or after length bytes.
  bool LoadFromBuffer(const char* text, int length);

  // The pretty form, LF line ends, with the UTF-8 signature when the loaded text had one,
  // replacing the file only once it is completely written (System::CFileReplacement). False,
  // with the reason in error, when the file cannot be written; the file is then as it was.
  bool SaveToFile(const char* path, std::string& error) const;
  bool SaveToFile(const char* path) const;
  // The bytes SaveToFile writes.
  std::string PrintFileText() const;
  // The compact form, NUL-terminated, made with array new; the caller frees it.
  bool SaveToBuffer(char*& text) const;

private:
  bool Adopt(std::unique_ptr<TiXmlDocument> document, bool hasSignature);

  bool m_hasSignature = false;
};

} // namespace Serialization
} // namespace Zentu
