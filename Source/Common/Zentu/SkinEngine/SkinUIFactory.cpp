#include "Zentu/SkinEngine/SkinUIFactory.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/SkinUIData.h"

#include <cstring>

namespace Zentu {
namespace SkinEngine {
namespace {

constexpr const char* kSkinElement = "SKIN";

const char* TextOf(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  const char* value = attributes.GetValue(name);
  return value != nullptr ? value : "";
}

} // namespace

CSkinUIFactory::CSkinUIFactory(ISkinWindow& window, Core::IMessageLog& log, CSkinParser& parser)
  : m_window(window), m_log(log), m_parser(parser)
{
  Reset();
}

CSkinUIFactory::~CSkinUIFactory()
{
  Reset();
}

void CSkinUIFactory::RegisterDirectives()
{
  m_parser.ClearElementHandlers();
  m_parser.RegisterDirectives();
  m_parser.SetRootElementName(kSkinElement);
}

bool CSkinUIFactory::PreParse(const char* path)
{
  m_preParsed = true;
  RegisterDirectives();
  m_log.Log(Core::IMessageLog::kInfo, "Pre-Parsing the model...", 0);
  m_modelFactory->RegisterPreParseHandlers();
  m_modelFactory->PublishVariables();
  m_preParsed = m_parser.ParseFile(path);
  return m_preParsed;
}

bool CSkinUIFactory::Parse(const char* path)
{
  bool ok = m_preParsed || PreParse(path);
  if (ok) {
    m_log.Log(Core::IMessageLog::kInfo, "Parsing the skin...", 0);
    RegisterDirectives();
    m_parser.AddBeginHandler(kSkinElement, this, &CSkinUIFactory::OnBeginSkin);
    m_parser.AddEndHandler(kSkinElement, this, &CSkinUIFactory::OnEndSkin);
    m_modelFactory->RegisterParseHandlers();
    m_modelFactory->PublishVariables();
    ok = m_parser.ParseFile(path);
  }
  m_preParsed = false;
  if (!ok)
    m_log.Log(Core::IMessageLog::kError, "Fatal error: skin parsing failed", 0);
  return ok;
}

void CSkinUIFactory::Reset()
{
  m_modelFactory.reset();
  m_modelFactory = std::make_unique<CSkinModelFactory>(nullptr, &m_log, m_parser, m_window.GetSkinUI().GetModel());
  m_preParsed = false;
}

bool CSkinUIFactory::OnBeginSkin(const Containers::IConstNamedAttributes& attributes)
{
  m_window.SetAuthor(TextOf(attributes, "author"));
  m_window.SetName(TextOf(attributes, "name"));
  m_window.SetComment(TextOf(attributes, "comment"));
  m_window.SetLanguageVersion(TextOf(attributes, "language_version"));
  m_window.SetEngineVersion("1.8");
  const char* warnings = attributes.GetValue("show_warnings");
  m_window.SetShowWarnings(warnings == nullptr || std::strcmp(warnings, "false") != 0);
  const char* info = attributes.GetValue("show_info");
  m_window.SetShowInfo(info != nullptr && std::strcmp(info, "true") == 0);
  // Refresh times of the objects already in the model ("model_thread" among them).
  return m_modelFactory->OnModelElement(attributes);
}

bool CSkinUIFactory::OnEndSkin()
{
  const bool linked = m_modelFactory->LinkObjects();
  m_log.Log(Core::IMessageLog::kInfo, "Building widgets...", 0);
  return linked;
}

} // namespace SkinEngine
} // namespace Zentu
