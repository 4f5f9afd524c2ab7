#pragma once

// The XML reader as the skin language sees it: SAX events in, nothing of the reading library out.
// The reader lives in a shared library of its own (libzentu_xmlreader.so), opened when the first
// skin or model file is read, so that a run that reads none never maps the library or what it
// needs. Only pure virtuals and plain types cross between the two; no exception does.

#include <cstddef>

namespace Zentu::XmlReader {

// Where the reader is in the file; valid while the reading that announced it lasts.
class IPosition
{
public:
  virtual unsigned long long GetLine() const = 0;
  virtual unsigned long long GetColumn() const = 0;

protected:
  ~IPosition() = default;
};

// The attributes of one element, by qualified name, as UTF-16 text.
class IAttributes
{
public:
  virtual std::size_t GetCount() const = 0;
  virtual const char16_t* GetName(std::size_t index) const = 0;
  virtual const char16_t* GetValue(std::size_t index) const = 0;

protected:
  ~IAttributes() = default;
};

enum class EReport
{
  kWarning,
  kError,
  kFatalError, // the reader stops after it by itself
};

// What a reading calls back. The handler catches what it throws: a callback that answers false
// ends the reading. Character data, processing instructions and DTD contents are not passed on.
class IContentHandler
{
public:
  virtual void SetPosition(const IPosition* position) = 0;
  virtual bool OnStartElement(const char16_t* name, const IAttributes& attributes) = 0;
  virtual bool OnEndElement(const char16_t* name) = 0;
  // A DOCTYPE declaration opens.
  virtual bool OnDocumentType() = 0;
  virtual bool OnReport(EReport report, unsigned long long line, const char16_t* message) = 0;

protected:
  ~IContentHandler() = default;
};

enum class ERead
{
  kRead,    // to the end (reports may have been made)
  kStopped, // a callback answered false
  kOutOfMemory,
  kFailed, // anything else the library threw
};

class IReader
{
public:
  // Counts a user of the library's process-wide state in, setting it up for the first; false
  // when that failed, now or once before (a set-up torn part-way is not used again).
  virtual bool Enter() = 0;
  // Counts a user out (only after an Enter that answered true); the last one tears it down.
  virtual void Leave() = 0;
  // Reads a whole document from memory. No DTD, schema, external entity or network access.
  virtual ERead Read(const char* bytes, std::size_t size, const char* name, IContentHandler& handler) = 0;

  // Sets the library's process-wide state up for the rest of the process and reads a first
  // document, so that no later reading sets up anything, then arranges the exit handler after all
  // that: what the set-up brought in (the libraries' own exit handlers) is never caught half done
  // by an exit, provided none comes meanwhile. For a library's load, on the host's thread. Once;
  // false when it failed (a first Enter then sets up as before).
  virtual bool SetUpForGood() = 0;
  // The process is ending: users are refused from now on, a reading stops at its next element,
  // and the users inside are waited for a moment. Any thread; what the exit handler does, for
  // another library's exit handler that waits for a thread reading.
  virtual void Close() = 0;
  // Whether the process is ending: a refusal or a stop then says nothing of the document.
  virtual bool IsEnding() const = 0;

protected:
  ~IReader() = default;
};

// The library's one exported function, looked up by this name.
using FGetReader = IReader* (*)();
constexpr const char* kGetReaderName = "ZentuXmlGetReader";
constexpr const char* kLibraryName = "libzentu_xmlreader.so";

} // namespace Zentu::XmlReader
