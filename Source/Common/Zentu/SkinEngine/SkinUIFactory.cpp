#include "Zentu/SkinEngine/SkinUIFactory.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/Graphics/SimpleGraphics.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/SkinUIAttributeReaders.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUIPublishedProperties.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"

#include <cstring>

namespace Zentu {
namespace SkinEngine {
namespace {

constexpr const char* kSkinElement = "SKIN";

} // namespace

CSkinUIFactory::CSkinUIFactory(ISkinWindow& window, Core::IMessageLog& log, CSkinParser& parser)
  : m_window(window), m_log(log), m_parser(parser), m_builder(window, log, parser)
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
  m_builder.RegisterPrePassHandlers();
  GetModelFactory().PublishVariables();
  m_preParsed = m_parser.ParseFile(path);
  return m_preParsed;
}

bool CSkinUIFactory::Parse(const char* path)
{
  bool ok = m_preParsed || PreParse(path);
  if (ok)
  {
    m_log.Log(Core::IMessageLog::kInfo, "Parsing the skin...", 0);
    RegisterDirectives();
    m_parser.AddBeginHandler(kSkinElement, this, &CSkinUIFactory::OnBeginSkin);
    m_parser.AddEndHandler(kSkinElement, this, &CSkinUIFactory::OnEndSkin);
    m_builder.RegisterHandlers();
    GetModelFactory().PublishVariables();
    ok = m_parser.ParseFile(path);
  }
  m_preParsed = false;
  if (!ok)
    m_log.Log(Core::IMessageLog::kError, "Fatal error: skin parsing failed", 0);
  return ok;
}

void CSkinUIFactory::Reset()
{
  m_builder.Reset();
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
  if (const char* priority = attributes.GetValue("refresh_priority"))
    m_window.SetRefreshPriority(std::strcmp(priority, "normal") == 0 ? 1
                                                                     : (std::strcmp(priority, "high") == 0 ? 2 : 0));
  Graphics::CRGBColor background(0, 0, 0);
  ReadColor(attributes, "background_color", background);
  m_window.SetGraphics(new Graphics::CColorDrawer(background));
  const Core::C2DPoint current = m_window.GetSize();
  int width = static_cast<int>(current.x);
  int height = static_cast<int>(current.y);
  const bool hasWidth = ReadInt(attributes, "width", width);
  const bool hasHeight = ReadInt(attributes, "height", height);
  if (hasWidth || hasHeight)
    m_window.SetSize(Core::C2DPoint(width, height));
  float opacity = 1.0f;
  if (ReadOpacityAttribute(attributes, opacity, "window.opacity"))
    m_window.SetSkinOpacity(opacity);
  const bool root = m_builder.BeginRoot(attributes);
  // Refresh times of the objects already in the model ("model_thread" among them).
  const bool model = GetModelFactory().OnModelElement(attributes) && root;
  return PublishWindowProperties(m_window.GetSkinUI().GetModel(), m_window, opacity) && model;
}

bool CSkinUIFactory::OnEndSkin()
{
  return m_builder.BuildWidgets();
}

} // namespace SkinEngine
} // namespace Zentu
