/*
 * Loads a skin file by parsing it twice with one parser. The first pass only lets the builder
 * record which model objects the elements use; the second builds the window's contents. In that
 * second pass the root element's begin handler sets the window's texts, background, size, root
 * layout cell and the builder's default state, so that child elements have something to attach to.
 * Its end handler then closes the builder's stacks and has the widgets linked, laid out and
 * opened. The builder carries the model factory from one pass to the next, so a reset between them
 * discards the first pass.
 */
#include "Zentu/SkinEngine/SkinUIFactory.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/GUI/WidgetLayoutCell.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/ImageDrawers.h"
#include "Zentu/Graphics/SimpleGraphics.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/SkinLimits.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/SkinUIAttributeReaders.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUIPublishedProperties.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"
#include "Zentu/SkinEngine/SkinUIWidgetContainer.h"

#include <cstring>
#include <string>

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

// The builder lets go of the parse's state itself: a reset would make a new one, and a
// destructor allocates nothing.
CSkinUIFactory::~CSkinUIFactory() = default;

// Clears the handlers of the previous pass, so it must run before a pass adds its own; called
// later, it would remove them.
void CSkinUIFactory::RegisterDirectives()
{
  m_parser.ClearElementHandlers();
  m_parser.RegisterDirectives();
  m_parser.SetRootElementName(kSkinElement);
}

// Adds no handler of this class for the root element, so the window's texts, size and background
// stay untouched in this pass.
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

// Runs the first pass itself unless an earlier PreParse succeeded. The path is not compared with
// the earlier one, so both calls must name the same file.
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
  // Cleared on success and failure alike, so the next Parse goes through both passes again.
  m_preParsed = false;
  if (!ok)
    m_log.Log(Core::IMessageLog::kError, "Fatal error: skin parsing failed", 0);
  return ok;
}

// The builder's own reset keeps its default state, so that state is replaced here too; otherwise
// it would still point at the previous skin's root cell. The window cell is only forgotten, not
// deleted.
void CSkinUIFactory::Reset()
{
  m_builder.RestoreHandlerState(CSkinUIElementsHandler::CHandlerState());
  m_builder.Reset();
  m_preParsed = false;
  m_rootAdapter = false;
  m_windowCell = nullptr;
}

bool CSkinUIFactory::OnBeginSkin(const Containers::IConstNamedAttributes& attributes)
{
  if (!CheckSizeLimits(m_parser, kSkinElement, attributes, true))
    return false;
  // From here on a failed step is remembered rather than returned at once: the remaining steps
  // still run, and the results are combined at the end.
  const bool model = GetModelFactory().OnModelElement(attributes);
  m_builder.PushTextStyle(attributes);
  ApplyWindowTexts(attributes);
  SBackground background = MakeBackground(attributes);
  const SWidgetSize size = ReadRootSize(attributes, background);
  // A background image's own size gives the window's when the skin names none.
  if (size.width > Limits::kMaxWindowExtent || size.height > Limits::kMaxWindowExtent)
  {
    m_parser.RefuseElement(std::string(kSkinElement) + ": the background image's size " + std::to_string(size.width) +
                           " x " + std::to_string(size.height) + " is more than the " +
                           std::to_string(Limits::kMaxWindowExtent) + " pixels a skin window may have");
    return false;
  }
  m_builder.SetDefaultWidgetSize(Core::C2DPoint(size.width, size.height));

  CSkinUIElementsHandler::CHandlerState state;
  state.lightWidgets = !IsWord(attributes, "light_mode", "false");
  // Two attributes choose the root. With light_mode "false" the root is native and so are the
  // defaults for widgets; with system_widget "true" alone the root is native while lightWidgets
  // stays true; with neither, the root is a light widget inside the window.
  m_rootAdapter = state.lightWidgets && !IsWord(attributes, "system_widget", "true");
  const bool root =
      m_rootAdapter ? BeginLightRoot(attributes, background, size) : BeginNativeRoot(attributes, background, size);

  // The window's cell is the skin's root: laid out once every widget exists.
  if (m_windowCell != nullptr)
  {
    m_window.GetSkinUI().AddRootCell(m_windowCell);
    m_windowCell->SetLayoutEnabled(false);
  }
  // Set only now because the cell is made by the root branch above. Elements that find no open
  // group fall back to this one.
  state.rootGroup = m_windowCell;
  m_builder.RestoreHandlerState(state);

  // Starts at 1 so that the published property has a value when the skin names no opacity.
  float opacity = 1.0f;
  if (ReadOpacityAttribute(attributes, opacity, "window.opacity"))
    m_window.SetSkinOpacity(opacity);
  const bool published = PublishWindowProperties(m_window.GetSkinUI().GetModel(), m_window, opacity);
  return model && root && m_windowCell != nullptr && published;
}

void CSkinUIFactory::ApplyWindowTexts(const Containers::IConstNamedAttributes& attributes)
{
  // The two defaults differ: information shows only on "true", warnings show unless "false".
  m_window.SetShowInfo(IsWord(attributes, "show_info", "true"));
  m_window.SetShowWarnings(!IsWord(attributes, "show_warnings", "false"));
  m_window.SetName(TextOf(attributes, "name"));
  m_window.SetAuthor(TextOf(attributes, "author"));
  m_window.SetComment(TextOf(attributes, "comment"));
  m_window.SetEngineVersion("1.8");
  m_window.SetLanguageVersion(TextOf(attributes, "language_version"));
  // Without the attribute the window keeps its priority. Otherwise "normal" gives 1, "high" gives
  // 2 and any other word gives 0.
  if (attributes.GetValue("refresh_priority") != nullptr)
    m_window.SetRefreshPriority(IsWord(attributes, "refresh_priority", "normal")
                                    ? 1
                                    : (IsWord(attributes, "refresh_priority", "high") ? 2 : 0));
}

CSkinUIFactory::SBackground CSkinUIFactory::MakeBackground(const Containers::IConstNamedAttributes& attributes)
{
  SBackground background;
  std::unique_ptr<Graphics::ISharedImage> image;
  std::unique_ptr<Graphics::ISharedBitmap> mask;
  const bool alpha = LoadNamedImageAttribute(m_builder.GetImageSource(), attributes, "background_image", image, mask);
  if (image != nullptr)
  {
    auto* graphics = new Graphics::CImageGraphics();
    if (alpha)
      graphics->SetAlphaImage(*image, mask.get());
    else
      graphics->SetNormalImage(*image, mask.get());
    int mode = Graphics::CImageGraphics::kNormal;
    if (IsWord(attributes, "repeat", "true"))
      mode = Graphics::CImageGraphics::kRepeat;
    // Tested after repeat, so stretch wins when both are "true", and the image then keeps its
    // natural size.
    if (IsWord(attributes, "stretch", "true"))
      mode = Graphics::CImageGraphics::kStretch;
    graphics->SetMode(mode);
    graphics->SizeToImage();
    // A tiled image has no size of its own.
    background.hasNaturalSize = mode != Graphics::CImageGraphics::kRepeat;
    background.naturalSize = graphics->GetImageSize();
    background.graphics.reset(graphics);
    return background;
  }
  // Without an image the background is a plain colour, black unless background_color changes it.
  Graphics::CRGBColor color(0, 0, 0);
  ReadColor(attributes, "background_color", color);
  background.graphics = std::make_unique<Graphics::CColorDrawer>(color);
  return background;
}

// With neither side given, the size is the background's natural one, or 0 x 0 without one: an 800
// x 600 stretched image gives 800 x 600. With only width 400 given, the height comes from the
// window's current size, not from the image.
SWidgetSize CSkinUIFactory::ReadRootSize(const Containers::IConstNamedAttributes& attributes,
                                         const SBackground& background)
{
  SWidgetSize size = ReadWidgetSize(attributes);
  const bool widthMissing = size.widthUnset;
  const bool heightMissing = size.heightUnset;
  const Core::C2DPoint current = m_window.GetSize();
  if (widthMissing && heightMissing)
  {
    const Core::C2DPoint natural = background.hasNaturalSize ? background.naturalSize : Core::C2DPoint(0, 0);
    size.width = static_cast<int>(natural.x);
    size.height = static_cast<int>(natural.y);
  }
  else
  {
    if (widthMissing)
      size.width = static_cast<int>(current.x);
    if (heightMissing)
      size.height = static_cast<int>(current.y);
  }
  // A missing side counts as unset only when the background has no natural size. A tiled image
  // with no sides given thus yields 0 x 0 with both flags set, which keeps BeginLightRoot from
  // applying that size.
  size.widthUnset = widthMissing && !background.hasNaturalSize;
  size.heightUnset = heightMissing && !background.hasNaturalSize;
  size.apply = true;
  return size;
}

bool CSkinUIFactory::BeginLightRoot(const Containers::IConstNamedAttributes& attributes, SBackground& background,
                                    const SWidgetSize& size)
{
  // The window only holds the root widget's adapter and follows its size.
  const Containers::CNamedAttributes none;
  SWidgetSize automatic;
  // The window's cell gets empty attributes and a default size; the skin's own go to the root
  // widget's container below.
  m_windowCell = CreateWidgetLayoutCell(m_builder, m_window, none, automatic);
  m_builder.PushWidgetParents(&m_window, nullptr);
  // The root light widget draws the background, so the window itself draws none.
  m_window.SetGraphics(nullptr);
  auto* root = new GUI::LightWidgets::CGraphicsLightWidget(background.graphics.release());
  if (size.apply && !size.widthUnset && !size.heightUnset)
    root->SetSize(Core::C2DPoint(size.width, size.height));
  m_window.SetLightRoot(root);
  // Clicks on the bare background reach the window (its menu), unless the skin asks otherwise.
  return CreateWidgetContainer(m_builder, attributes, root, /*mouseSensitive*/ false, size);
}

// Here the window is the root widget itself: it takes over the background drawer, and the skin's
// attributes and size apply directly to it and its cell.
bool CSkinUIFactory::BeginNativeRoot(const Containers::IConstNamedAttributes& attributes, SBackground& background,
                                     const SWidgetSize& size)
{
  m_window.SetGraphics(background.graphics.release());
  const bool common = ApplyNativeWidgetCommonAttributes(m_window.GetSkinUI().GetModel(), m_parser, m_window, attributes,
                                                        m_window.GetSkinUI().GetRefreshPriority());
  m_windowCell = CreateWidgetLayoutCell(m_builder, m_window, attributes, size);
  m_builder.PushWidgetParents(&m_window, nullptr);
  return common;
}

bool CSkinUIFactory::OnEndSkin()
{
  // The stacks are emptied before building, and the result of linking the model becomes the result
  // of the root element.
  m_builder.CloseRoot();
  return m_builder.BuildWidgets();
}

} // namespace SkinEngine
} // namespace Zentu
