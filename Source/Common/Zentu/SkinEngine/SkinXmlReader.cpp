// The XML side of the skin parser: one SAX2 reader per file, its callbacks turned into the
// parser's element dispatch, its reports turned into log messages.

#include "Zentu/Core/MessageLog.h"
#include "Zentu/CoreUtilities/FilePath.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/XMLNamedAttributes.h"
#include "Zentu/System/RegularFileReader.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <type_traits>

static_assert(std::is_same<XMLCh, char16_t>::value, "the reader's characters are transcoded as UTF-16");

namespace Zentu::SkinEngine {

// What the parser knows of the file being read.
struct CSkinParser::CReaderContext
{
  const xercesc::Locator* locator = nullptr;
};

namespace {

std::string ToUtf8(const XMLCh* text)
{
  Core::CCharString out;
  AppendUtf8(text, out);
  return out.GetString();
}

// Thrown by the reader's callbacks once the parse is stopped, so that the reader reads no more.
struct CStopReading
{
};

// Reads a regular file whole; false for anything else (folders, devices, pipes: opened without
// waiting for a writer) and for a file past the size bound (tooLarge is then set).
bool ReadRegularFile(const char* path, std::string& content, bool& tooLarge)
{
  std::string error;
  const System::EFileRead read = System::ReadRegularFile(path, Limits::kMaxFileSize, content, error);
  struct stat status = {};
  tooLarge = read == System::EFileRead::kRefused && stat(path, &status) == 0 && S_ISREG(status.st_mode) &&
             static_cast<unsigned long long>(status.st_size) > Limits::kMaxFileSize;
  return read == System::EFileRead::kRead;
}

} // namespace

// Forwards the reader's events to the parser. Character data, processing instructions and
// all DTD events are ignored.
class CSkinSaxHandler : public xercesc::DefaultHandler
{
public:
  CSkinSaxHandler(CSkinParser& parser, CSkinParser::CReaderContext& context,
                  std::function<void(int, const xercesc::SAXParseException&)> report)
    : m_parser(parser), m_context(context), m_report(std::move(report))
  {
  }

  void setDocumentLocator(const xercesc::Locator* const locator) override { m_context.locator = locator; }

  // Checked as the element opens, so that the reader never goes deeper.
  void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                    const xercesc::Attributes& attributes) override
  {
    if (!m_parser.EnterXmlElement())
      throw CStopReading();
    {
      CXMLNamedAttributes named;
      const XMLSize_t count = attributes.getLength();
      for (XMLSize_t i = 0; i < count; ++i)
        named.AddXMLAttribute(attributes.getQName(i), attributes.getValue(i));
      m_parser.OnStartElement(ToUtf8(qname).c_str(), named);
    }
    if (m_parser.m_stopped)
      throw CStopReading();
  }

  void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) override
  {
    m_parser.LeaveXmlElement();
    m_parser.OnEndElement(ToUtf8(qname).c_str());
    if (m_parser.m_stopped)
      throw CStopReading();
  }

  // Skins carry no DTD: refusing it keeps internal entities, and their expansion, out.
  void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) override
  {
    m_parser.m_ok = false;
    m_parser.LogAtCurrentLine(Core::IMessageLog::kError,
                              "a DOCTYPE declaration is not allowed in skin and model files");
    m_parser.m_stopped = true;
    throw CStopReading();
  }

  void warning(const xercesc::SAXParseException& exception) override
  {
    m_report(Core::IMessageLog::kWarning, exception);
  }
  void error(const xercesc::SAXParseException& exception) override { m_report(Core::IMessageLog::kError, exception); }
  // Does not throw: the reader stops by itself after a fatal error.
  void fatalError(const xercesc::SAXParseException& exception) override { m_report(-1, exception); }
  void resetErrors() override {}

private:
  CSkinParser& m_parser;
  CSkinParser::CReaderContext& m_context;
  std::function<void(int, const xercesc::SAXParseException&)> m_report;
};

int CSkinParser::GetCurrentLine() const
{
  if (m_reader == nullptr || m_reader->locator == nullptr)
    return 0;
  return static_cast<int>(std::min<XMLFileLoc>(m_reader->locator->getLineNumber(), 0x7FFFFFFF));
}

bool CSkinParser::ParseOneFile(const char* path)
{
  const Core::CCharString savedFile(m_currentFile);
  CReaderContext* const savedReader = m_reader;
  m_currentFile.Assign(path);
  CoreUtilities::NormalizePath(m_currentFile);
  // Cycles are found by the file itself, whatever way its path is written.
  std::string current = m_currentFile.GetString();
  if (path != nullptr)
  {
    if (char* resolved = realpath(path, nullptr))
    {
      current = resolved;
      std::free(resolved);
    }
  }

  bool result = false;
  if (!FileExists(path))
  {
    Log(Core::IMessageLog::kError, std::string(path != nullptr ? path : "") + ": file does not exist");
  }
  else if (std::find(m_openFiles.begin(), m_openFiles.end(), current) != m_openFiles.end())
  {
    Log(Core::IMessageLog::kError, std::string(path) + ": file includes itself (include cycle)");
  }
  else if (static_cast<int>(m_openFiles.size()) >= kMaxIncludeDepth)
  {
    Log(Core::IMessageLog::kError,
        std::string(path) + ": includes nested more than " + std::to_string(kMaxIncludeDepth) + " levels deep");
  }
  else
  {
    m_openFiles.push_back(current);
    result = ReadXmlFile(path);
    m_openFiles.pop_back();
  }
  if (!result)
    m_ok = false;

  m_currentFile = savedFile;
  m_reader = savedReader;
  return result;
}

bool CSkinParser::ReadXmlFile(const char* path)
{
  std::string content;
  bool tooLarge = false;
  if (!ReadRegularFile(path, content, tooLarge))
  {
    Log(Core::IMessageLog::kError,
        std::string(path) + (tooLarge ? ": the file is larger than " + std::to_string(Limits::kMaxFileSize) + " bytes"
                                      : std::string(": not a readable file")));
    return false;
  }

  // Reads outside a parse (replays of recorded content) need the platform too.
  CParseEnvironment environment;
  if (!environment.IsPlatformReady())
  {
    Log(Core::IMessageLog::kError, "Unknown internal error");
    return false;
  }

  auto report = [this](int type, const xercesc::SAXParseException& exception) {
    char prefix[64];
    const int line = static_cast<int>(std::min<XMLFileLoc>(exception.getLineNumber(), 0x7FFFFFFF));
    if (type == Core::IMessageLog::kWarning)
      std::snprintf(prefix, sizeof prefix, "%d: ", line);
    else if (type == Core::IMessageLog::kError)
      std::snprintf(prefix, sizeof prefix, "line %d: ", line);
    else
      std::snprintf(prefix, sizeof prefix, "Fatal error line %d: ", line);
    Core::CCharString file(m_currentFile);
    CoreUtilities::MakeRelativePath(file, m_rootFolder.GetString());
    Log(type == Core::IMessageLog::kWarning ? Core::IMessageLog::kWarning : Core::IMessageLog::kError,
        prefix + ToUtf8(exception.getMessage()) + " (" + file.GetString() + ")");
    if (type != Core::IMessageLog::kWarning)
      m_ok = false;
  };

  CReaderContext context;
  m_reader = &context;
  // A file cut short must not leave its open elements counted against the rest.
  const int xmlDepth = m_xmlDepth;
  bool result = false;
  try
  {
    // Every Xerces object dies before the environment terminates the platform.
    xercesc::SecurityManager security;
    CSkinSaxHandler handler(*this, context, report);
    std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
    // Skins carry no DTD or schema, and nothing a skin says may reach the network.
    reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);
    reader->setContentHandler(&handler);
    reader->setLexicalHandler(&handler);
    reader->setErrorHandler(&handler);
    reader->setEntityResolver(&handler);

    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(content.data()), content.size(), path);
    reader->parse(source);
    result = m_ok;
  }
  catch (const CStopReading&)
  {
    result = false;
  }
  catch (const xercesc::OutOfMemoryException&)
  {
    Log(Core::IMessageLog::kError, "Out of memory");
  }
  catch (const std::bad_alloc&)
  {
    Log(Core::IMessageLog::kError, "Out of memory");
  }
  catch (...)
  {
    Log(Core::IMessageLog::kError, "Internal error");
  }
  m_xmlDepth = xmlDepth;
  m_reader = nullptr;
  return result;
}

} // namespace Zentu::SkinEngine
