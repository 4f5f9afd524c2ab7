// The XML side of the skin parser: one reading per file by the XML reader's library, its
// callbacks turned into the parser's element dispatch, its reports turned into log messages.

#include "Zentu/Core/MessageLog.h"
#include "Zentu/CoreUtilities/FilePath.h"
#include "Zentu/SkinEngine/ParseEnvironment.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/XMLNamedAttributes.h"
#include "Zentu/System/RegularFileReader.h"
#include "Zentu/XmlReader/SaxReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <sys/stat.h>

namespace Zentu::SkinEngine {

// What the parser knows of the file being read.
struct CSkinParser::CReaderContext
{
  const XmlReader::IPosition* position = nullptr;
};

namespace {

std::string ToUtf8(const char16_t* text)
{
  Core::CCharString out;
  AppendUtf8(text, out);
  return out.GetString();
}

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

// Forwards the reader's events to the parser. What a callback throws ends the reading here: out of
// memory is told apart, anything else is an internal error.
class CSkinSaxHandler final : public XmlReader::IContentHandler
{
public:
  enum class EThrown
  {
    kNothing,
    kOutOfMemory,
    kOther,
  };

  CSkinSaxHandler(CSkinParser& parser, CSkinParser::CReaderContext& context) : m_parser(parser), m_context(context) {}

  EThrown GetThrown() const { return m_thrown; }

  void SetPosition(const XmlReader::IPosition* position) override { m_context.position = position; }

  // Checked as the element opens, so that the reader never goes deeper.
  bool OnStartElement(const char16_t* name, const XmlReader::IAttributes& attributes) override
  {
    return Guarded([&] {
      if (!m_parser.EnterXmlElement())
        return false;
      {
        CXMLNamedAttributes named;
        const std::size_t count = attributes.GetCount();
        for (std::size_t i = 0; i < count; ++i)
          named.AddXMLAttribute(attributes.GetName(i), attributes.GetValue(i));
        m_parser.OnStartElement(ToUtf8(name).c_str(), named);
      }
      return !m_parser.m_stopped;
    });
  }

  bool OnEndElement(const char16_t* name) override
  {
    return Guarded([&] {
      m_parser.LeaveXmlElement();
      m_parser.OnEndElement(ToUtf8(name).c_str());
      return !m_parser.m_stopped;
    });
  }

  // Skins carry no DTD: refusing it keeps internal entities, and their expansion, out.
  bool OnDocumentType() override
  {
    return Guarded([&] {
      m_parser.m_ok = false;
      m_parser.LogAtCurrentLine(Core::IMessageLog::kError,
                                "a DOCTYPE declaration is not allowed in skin and model files");
      m_parser.m_stopped = true;
      return false;
    });
  }

  bool OnReport(XmlReader::EReport report, unsigned long long line, const char16_t* message) override
  {
    return Guarded([&] {
      Report(report, static_cast<int>(std::min<unsigned long long>(line, 0x7FFFFFFF)), message);
      return true;
    });
  }

private:
  void Report(XmlReader::EReport report, int line, const char16_t* message)
  {
    char prefix[64];
    if (report == XmlReader::EReport::kWarning)
      std::snprintf(prefix, sizeof prefix, "%d: ", line);
    else if (report == XmlReader::EReport::kError)
      std::snprintf(prefix, sizeof prefix, "line %d: ", line);
    else
      std::snprintf(prefix, sizeof prefix, "Fatal error line %d: ", line);
    Core::CCharString file(m_parser.m_currentFile);
    CoreUtilities::MakeRelativePath(file, m_parser.m_rootFolder.GetString());
    const bool warning = report == XmlReader::EReport::kWarning;
    m_parser.Log(warning ? Core::IMessageLog::kWarning : Core::IMessageLog::kError,
                 prefix + ToUtf8(message) + " (" + file.GetString() + ")");
    if (!warning)
      m_parser.m_ok = false;
  }

  template <class Callback>
  bool Guarded(const Callback& callback)
  {
    try
    {
      return callback();
    }
    catch (const std::bad_alloc&)
    {
      m_thrown = EThrown::kOutOfMemory;
    }
    catch (...)
    {
      m_thrown = EThrown::kOther;
    }
    return false;
  }

  CSkinParser& m_parser;
  CSkinParser::CReaderContext& m_context;
  EThrown m_thrown = EThrown::kNothing;
};

int CSkinParser::GetCurrentLine() const
{
  if (m_reader == nullptr || m_reader->position == nullptr)
    return 0;
  return static_cast<int>(std::min<unsigned long long>(m_reader->position->GetLine(), 0x7FFFFFFF));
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
    Log(Core::IMessageLog::kError, environment.GetFailure());
    return false;
  }

  CReaderContext context;
  m_reader = &context;
  // A file cut short must not leave its open elements counted against the rest.
  const int xmlDepth = m_xmlDepth;
  CSkinSaxHandler handler(*this, context);
  const XmlReader::ERead read = environment.GetReader()->Read(content.data(), content.size(), path, handler);
  m_xmlDepth = xmlDepth;
  m_reader = nullptr;
  const bool outOfMemory =
      read == XmlReader::ERead::kOutOfMemory || handler.GetThrown() == CSkinSaxHandler::EThrown::kOutOfMemory;
  if (outOfMemory)
    Log(Core::IMessageLog::kError, "Out of memory");
  else if (read == XmlReader::ERead::kFailed || handler.GetThrown() == CSkinSaxHandler::EThrown::kOther)
    Log(Core::IMessageLog::kError, "Internal error");
  return read == XmlReader::ERead::kRead && m_ok;
}

} // namespace Zentu::SkinEngine
