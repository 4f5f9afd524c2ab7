// The XML reader library over the SAX2 reader of Xerces-C: the platform's set-up and tear-down,
// its panic handler and memory manager, and one reader per document with its events passed on.
//
// The process's exit: Xerces-C and the libraries it brings in (the crypto library among them)
// destroy their statics and clean up in exit handlers of their own, which they set up as the
// platform is first set up and the first document is read. An exit handler of this library's, set
// up after each of those, runs before theirs: from then on a user is refused (Enter answers false),
// a document being read stops at its next element, and the exit waits (a moment at most) for the
// users inside to leave, unless the exit was called from inside, on the user's own thread. An exit
// that comes while they set up (theirs then set up, ours not yet) would run theirs first, under
// the thread setting up: a library that may be asked for readings on a thread of its own while
// its host ends sets the reader up for good as it loads, where no exit comes meanwhile.

#include "Zentu/XmlReader/SaxReader.h"

#include "Zentu/System/ExitGate.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PanicHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <type_traits>

static_assert(std::is_same<XMLCh, char16_t>::value, "the reader's characters are passed on as UTF-16");

namespace Zentu::XmlReader {

namespace {

// The library's own handler ends the process (exit -1) when its initialisation fails, as it does
// when memory runs short there: the failure comes back to Enter instead.
class CThrowingPanicHandler : public xercesc::PanicHandler
{
public:
  void panic(const PanicReasons reason) override
  {
    throw std::runtime_error(xercesc::PanicHandler::getPanicReasonString(reason));
  }
};

// The library's memory, from the C++ heap as its own manager takes it; and its termination
// allocates as it frees, from destructors, which end the process when that fails. A reserve kept
// for the termination (under the platform lock) lets it finish short of memory.
class CReserveMemoryManager : public xercesc::MemoryManager
{
public:
  xercesc::MemoryManager* getExceptionMemoryManager() override { return this; }
  void* allocate(XMLSize_t size) override
  {
    if (void* memory = ::operator new(size, std::nothrow))
      return memory;
    if (terminating)
      if (void* kept = FromReserve(size))
        return kept;
    throw xercesc::OutOfMemoryException();
  }
  void deallocate(void* p) override
  {
    const auto* bytes = static_cast<const unsigned char*>(p);
    if (bytes >= m_reserve && bytes < m_reserve + sizeof(m_reserve))
      return;
    ::operator delete(p);
  }

  bool terminating = false;

private:
  void* FromReserve(XMLSize_t size)
  {
    const std::size_t rounded =
        (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    if (rounded > sizeof(m_reserve) - m_used)
      return nullptr;
    void* memory = m_reserve + m_used;
    m_used += rounded;
    return memory;
  }

  alignas(std::max_align_t) unsigned char m_reserve[512 * 1024];
  std::size_t m_used = 0;
};

// Thrown by the callbacks once the handler stops the reading, so that the reader reads no more.
struct CStopReading
{
};

class CAttributes final : public IAttributes
{
public:
  explicit CAttributes(const xercesc::Attributes& attributes) : m_attributes(attributes) {}
  std::size_t GetCount() const override { return m_attributes.getLength(); }
  const char16_t* GetName(std::size_t index) const override { return m_attributes.getQName(index); }
  const char16_t* GetValue(std::size_t index) const override { return m_attributes.getValue(index); }

private:
  const xercesc::Attributes& m_attributes;
};

// Passes the reader's events on; all DTD events but its start are ignored.
class CSaxHandler final : public xercesc::DefaultHandler, public IPosition
{
public:
  CSaxHandler(IContentHandler& handler, const std::atomic<bool>& ending) : m_handler(handler), m_ending(ending) {}
  ~CSaxHandler() override { m_handler.SetPosition(nullptr); }

  unsigned long long GetLine() const override { return m_locator->getLineNumber(); }
  unsigned long long GetColumn() const override { return m_locator->getColumnNumber(); }

  void setDocumentLocator(const xercesc::Locator* const locator) override
  {
    m_locator = locator;
    m_handler.SetPosition(locator != nullptr ? this : nullptr);
  }

  void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                    const xercesc::Attributes& attributes) override
  {
    if (m_ending.load() || !m_handler.OnStartElement(qname, CAttributes(attributes)))
      throw CStopReading();
  }

  void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) override
  {
    if (m_ending.load() || !m_handler.OnEndElement(qname))
      throw CStopReading();
  }

  void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) override
  {
    if (!m_handler.OnDocumentType())
      throw CStopReading();
  }

  void warning(const xercesc::SAXParseException& exception) override { Report(EReport::kWarning, exception); }
  void error(const xercesc::SAXParseException& exception) override { Report(EReport::kError, exception); }
  // Does not throw: the reader stops by itself after a fatal error.
  void fatalError(const xercesc::SAXParseException& exception) override { Report(EReport::kFatalError, exception); }
  void resetErrors() override {}

private:
  void Report(EReport report, const xercesc::SAXParseException& exception)
  {
    if (!m_handler.OnReport(report, exception.getLineNumber(), exception.getMessage()))
      throw CStopReading();
  }

  IContentHandler& m_handler;
  const std::atomic<bool>& m_ending;
  const xercesc::Locator* m_locator = nullptr;
};

// How long the process's exit waits for the users inside, whose reading stops at once.
constexpr std::chrono::seconds kExitPatience(2);

// The first document of a reader set up for good: an element with an attribute, and a DOCTYPE.
constexpr char kFirstDocument[] = "<?xml version=\"1.0\"?><!DOCTYPE first><first a=\"1\"><second/></first>";

// Takes the first document in, and nothing from it.
class CFirstContent final : public IContentHandler
{
public:
  void SetPosition(const IPosition*) override {}
  bool OnStartElement(const char16_t*, const IAttributes&) override { return true; }
  bool OnEndElement(const char16_t*) override { return true; }
  bool OnDocumentType() override { return true; }
  bool OnReport(EReport, unsigned long long, const char16_t*) override { return true; }
};

void CloseAtExit();

class CXercesReader final : public IReader
{
public:
  bool Enter() override
  {
    // Before the platform's first set-up, whose own exit handlers come after and so run before.
    System::RunAtExitOnce(m_closedFromSetUp, CloseAtExit);
    if (!m_gate.ComeIn())
      return false;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_broken)
    {
      m_gate.GoOut();
      return false;
    }
    try
    {
      xercesc::XMLPlatformUtils::Initialize("en_US", nullptr, &m_panicHandler, &m_memory);
      return true;
    }
    catch (...)
    {
      // The platform's count stays raised over an incomplete state: any later use would crash.
      m_broken = true;
      m_gate.GoOut();
      return false;
    }
  }

  void Leave() override
  {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      // The library's termination allocates, and throws when memory runs short: its state is then
      // torn part-way, and not used again.
      m_memory.terminating = true;
      try
      {
        xercesc::XMLPlatformUtils::Terminate();
      }
      catch (...)
      {
        m_broken = true;
      }
      m_memory.terminating = false;
    }
    m_gate.GoOut();
  }

  bool SetUpForGood() override
  {
    std::call_once(m_setUpOnce, [this] { m_setUpForGood = SetUpOnce(); });
    return m_setUpForGood;
  }

  // The process is ending: no user comes in from now on, a reading stops at its next element, and
  // the users inside are waited for (all but the calling thread's own).
  void Close() override { m_gate.Close(kExitPatience); }

  bool IsEnding() const override { return m_gate.Ending().load(); }

  ERead Read(const char* bytes, std::size_t size, const char* name, IContentHandler& handler) override
  {
    try
    {
      // Every Xerces object dies before the platform may be terminated.
      xercesc::SecurityManager security;
      CSaxHandler saxHandler(handler, m_gate.Ending());
      std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
      // Nothing a document says may reach the network or the file system.
      reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
      reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
      reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
      reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);
      reader->setContentHandler(&saxHandler);
      reader->setLexicalHandler(&saxHandler);
      reader->setErrorHandler(&saxHandler);
      reader->setEntityResolver(&saxHandler);
      xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), size, name);
      reader->parse(source);
      // After the statics the first reading made, whose exit handlers run before this one.
      System::RunAtExitOnce(m_closedFromRead, CloseAtExit);
      return ERead::kRead;
    }
    catch (const CStopReading&)
    {
      return ERead::kStopped;
    }
    catch (const xercesc::OutOfMemoryException&)
    {
      return ERead::kOutOfMemory;
    }
    catch (const std::bad_alloc&)
    {
      return ERead::kOutOfMemory;
    }
    catch (...)
    {
      return ERead::kFailed;
    }
  }

private:
  // A user's set-up and first reading, and one more count of the platform's, never given back: the
  // platform is not torn down when the last user leaves, nor set up again for the next one. Not a
  // user of the gate's, which the exit would wait for.
  bool SetUpOnce()
  {
    if (!Enter())
      return false;
    CFirstContent content;
    const bool read = Read(kFirstDocument, sizeof kFirstDocument - 1, "first", content) == ERead::kRead;
    bool held = false;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      try
      {
        xercesc::XMLPlatformUtils::Initialize("en_US", nullptr, &m_panicHandler, &m_memory);
        held = true;
      }
      catch (...)
      {
        // Only the count is raised, the platform being set up: nothing of it was torn.
      }
    }
    Leave();
    return read && held;
  }

  std::mutex m_lock;
  bool m_broken = false;
  CThrowingPanicHandler m_panicHandler;
  CReserveMemoryManager m_memory;

  // The users inside, and the process's exit: its handler is set up twice, once before the
  // platform's first set-up and once after the first document read.
  std::once_flag m_closedFromSetUp;
  std::once_flag m_closedFromRead;
  System::TExitGate<CXercesReader> m_gate;

  std::once_flag m_setUpOnce;
  bool m_setUpForGood = false;
};

// Never destroyed: an editor's thread may still read its skin while exit() runs the process's exit
// handlers. Made in place: the reader is asked for before anything may fail, even short of memory.
CXercesReader& Reader()
{
  alignas(CXercesReader) static unsigned char storage[sizeof(CXercesReader)];
  static CXercesReader* const reader = new (storage) CXercesReader;
  return *reader;
}

void CloseAtExit()
{
  Reader().Close();
}

} // namespace

} // namespace Zentu::XmlReader

// The process's one reader.
extern "C" __attribute__((visibility("default"))) Zentu::XmlReader::IReader* ZentuXmlGetReader()
{
  return &Zentu::XmlReader::Reader();
}
