/*
 * Turns the text attributes shared by skin elements into widget and font settings: sizes, colour,
 * cursor, opacity, visibility, focus and buffering. Light and native widgets have separate entry
 * points, which share the same helpers and differ in how they set up buffering. Both apply cursor
 * and visibility first, then the enabled state and opacity, and publish the common properties
 * last, so that publication sees a configured widget. Numbers are read leniently, with trailing
 * text ignored and results clamped, whereas CheckSizeLimits refuses an element whose plain sizes
 * are too large.
 */
#include "Zentu/SkinEngine/SkinUIAttributeReaders.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/MessageLog.h"
#include "Zentu/GUI/LightWidgetInterface.h"
#include "Zentu/GUI/ResourcesManager.h"
#include "Zentu/Graphics/FontDescription.h"
#include "Zentu/SkinEngine/PublishedPropertyRegistration.h"
#include "Zentu/SkinEngine/SkinLimits.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/SkinUILimits.h"
#include "Zentu/SkinEngine/SkinUIPublishedProperties.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace Zentu {
namespace SkinEngine {

namespace {

using Attributes = Containers::IConstNamedAttributes;

bool IsWord(const char* text, const char* word)
{
  // A null text matches no word, so callers can pass an absent attribute directly.
  return text != nullptr && std::strcmp(text, word) == 0;
}

// strtol base 10, saturated to the pixel bounds; false when nothing is a number.
bool ReadNumber(const char* text, std::int64_t& value)
{
  if (text == nullptr)
    return false;
  char* end = nullptr;
  // Trailing text is ignored, which is how "50%" yields 50 for the percentage readers. Where long
  // has 64 bits, the value is saturated to 32 bits before the narrowing cast.
  const long read = std::strtol(text, &end, 10);
  if (end == text)
    return false;
  value = Limits::ClampPixels(read < INT32_MIN ? INT32_MIN : (read > INT32_MAX ? INT32_MAX : static_cast<int>(read)));
  return true;
}

// A font height or width (negative: the character height), within the font bound.
int FontPixels(std::int64_t value)
{
  const std::int64_t bound = Limits::kMaxFontPixels;
  return static_cast<int>(value < -bound ? -bound : (value > bound ? bound : value));
}

bool HasPercent(const char* text)
{
  return std::strchr(text, '%') != nullptr;
}
bool HasSign(const char* text)
{
  return std::strpbrk(text, "+-") != nullptr;
}

void ApplyFontSize(Graphics::IFontDescription& font, const char* text)
{
  std::int64_t n = 0;
  if (!ReadNumber(text, n))
    return;
  // A plain number sets the height and resets the width to 0, whereas a percentage scales both:
  // "150%" turns a height of 20 into 30.
  std::int64_t height = n;
  std::int64_t width = 0;
  if (HasPercent(text))
  {
    height = font.GetHeight() * n / 100;
    width = font.GetWidth() * n / 100;
  }
  if (HasSign(text))
  {
    // A signed number is relative to the current height: 20 with "-2" gives 18. A result below
    // zero is cut to 0, so 20 with "-25" gives 0.
    height = font.GetHeight() + n;
    if (height < 0)
      height = 0;
    width = 0;
  }
  font.SetHeight(FontPixels(height));
  font.SetWidth(FontPixels(width));
}

// font_height and font_width: n, a percentage of current, and with a sign current added.
bool ReadRelativeSize(const char* text, std::int64_t current, int& size)
{
  std::int64_t n = 0;
  if (!ReadNumber(text, n))
    return false;
  // With a current size of 20, "50%" gives 10, "+50%" gives 30, "-25%" gives 15, "+3" gives 23 and
  // "8" gives 8. The work is done in 64 bits, so the product cannot overflow before FontPixels
  // limits it.
  std::int64_t value = HasPercent(text) ? current * n / 100 : n;
  if (HasSign(text))
    value += current;
  size = FontPixels(value);
  return true;
}

int SystemCursorIndex(const char* name)
{
  // The position in this table is the number handed to CreateSystemCursor, so entries must not be
  // reordered. The comparison is exact, including case: "hand" gives 1 and "ibeam" is unknown.
  static const char* const kNames[] = {"normal", "hand",    "cross",  "wait",         "up",
                                       "size",   "size_h",  "size_v", "size_up_left", "size_up_right",
                                       "no",     "working", "Ibeam",  "open_hand"};
  for (int i = 0; i < static_cast<int>(sizeof kNames / sizeof kNames[0]); ++i)
    if (std::strcmp(name, kNames[i]) == 0)
      return i;
  return -1;
}

void Warn(CSkinParser& parser, const std::string& text)
{
  if (Core::IMessageLog* log = parser.GetMessageLog())
    log->Log(Core::IMessageLog::kWarning, text.c_str(), 0);
}

// Cursor, visible and auto_focus: what both kinds of widget read first.
void ApplyCursorAndVisibility(CSkinParser& parser, GUI::IWidgetBase& widget, const Attributes& attributes)
{
  // ApplyCursorAttribute returns an object owned by the caller, and it is destroyed when this
  // function ends. Null means that the widget's cursor is left alone.
  std::unique_ptr<GUI::ICursor> cursor(ApplyCursorAttribute(parser, attributes));
  if (cursor)
    widget.SetCursor(cursor.get());
  // Visibility and auto_focus are changed just when the attribute is present, and there anything
  // but "false" means true.
  if (const char* visible = attributes.GetValue("visible"))
    widget.SetVisible(!IsWord(visible, "false"));
  if (const char* autoFocus = attributes.GetValue("auto_focus"))
    widget.SetAutoFocus(!IsWord(autoFocus, "false"));
}

// enabled, published as "<id>.enabled" (whose result the readers do not take), then opacity.
void ApplyEnabledAndOpacity(ISkinModel& model, GUI::IWidgetBase& widget, const Attributes& attributes)
{
  // Unlike visible, this is set even without the attribute, which then means enabled. It is done
  // before PublishEnabledState, so the state is in place when it is published.
  widget.Enable(!IsWord(attributes.GetValue("enabled"), "false"));
  if (const char* id = attributes.GetValue("id"); id != nullptr && id[0] != '\0')
    PublishEnabledState(model, id, nullptr, widget);
  float opacity = 1.0f;
  if (ReadOpacityAttribute(attributes, opacity))
    widget.SetOpacity(opacity);
}

bool PublishCommonProperties(ISkinModel& model, GUI::IWidgetBase& widget, const Attributes& attributes)
{
  const char* id = attributes.GetValue("id");
  // The chain stops at the first failure, so the later properties are then not published.
  return PublishMouseOver(model, id, widget) && PublishFocus(model, id, widget) && PublishOpacity(model, id, widget);
}

} // namespace

bool CheckSizeLimits(CSkinParser& parser, const char* element, const Attributes& attributes, bool window)
{
  struct SBound
  {
    const char* name;
    long long limit;
    const char* holder;
  };
  // The extent limit depends on whether the element is a window; the font limit is the same for
  // both.
  const long long extent = window ? Limits::kMaxWindowExtent : Limits::kMaxWidgetExtent;
  const char* const sized = window ? "a skin window" : "a widget";
  const SBound bounds[] = {{"width", extent, sized},
                           {"height", extent, sized},
                           {"font_size", Limits::kMaxFontPixels, "a font"},
                           {"font_height", Limits::kMaxFontPixels, "a font"},
                           {"font_width", Limits::kMaxFontPixels, "a font"}};
  for (const SBound& bound : bounds)
  {
    const char* text = attributes.GetValue(bound.name);
    // Absent sizes and percentages are passed over, and so is text that does not start with a
    // number. A percentage has no pixel value to compare until the current size is known.
    if (text == nullptr || HasPercent(text))
      continue;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // The magnitude is compared, so a large negative size is refused like a large positive one,
    // and a value equal to the limit is accepted. The first size over its limit refuses the
    // element and ends the check.
    if (end == text || std::llabs(value) <= bound.limit)
      continue;
    parser.RefuseElement(std::string(element) + ": " + bound.name + " " + std::to_string(value) + " is more than the " +
                         std::to_string(bound.limit) + " pixels " + bound.holder + " may have");
    return false;
  }
  return true;
}

void ApplyFontAttributes(Graphics::IFontDescription& font, const Attributes& attributes)
{
  if (const char* face = attributes.GetValue("font_face"))
    font.SetFaceName(face);
  // font_size is applied first because font_height and font_width are relative to what the font
  // holds by then. With a height of 20, a font_size of "30" and a font_height of "50%", the result
  // is 15.
  if (const char* size = attributes.GetValue("font_size"))
    ApplyFontSize(font, size);
  int value = 0;
  if (ReadRelativeSize(attributes.GetValue("font_height"), font.GetHeight(), value))
    font.SetHeight(value);
  if (ReadRelativeSize(attributes.GetValue("font_width"), font.GetWidth(), value))
    font.SetWidth(value);
  // For this and the three attributes below, a word that is not recognised leaves the font as it
  // was, so inherited settings survive.
  const char* weight = attributes.GetValue("font_weight");
  if (IsWord(weight, "bold"))
    font.SetWeight(700);
  else if (IsWord(weight, "normal"))
    font.SetWeight(400);
  const char* decoration = attributes.GetValue("text_decoration");
  if (IsWord(decoration, "underline"))
    font.SetUnderline(true);
  else if (IsWord(decoration, "none"))
    font.SetUnderline(false);
  const char* style = attributes.GetValue("font_style");
  if (IsWord(style, "italic"))
    font.SetItalic(true);
  else if (IsWord(style, "normal"))
    font.SetItalic(false);
  const char* quality = attributes.GetValue("font_quality");
  if (IsWord(quality, "cleartype"))
    font.SetQuality(2);
  else if (IsWord(quality, "anti_alias"))
    font.SetQuality(1);
  else if (IsWord(quality, "no_anti_alias"))
    font.SetQuality(3);
  else if (IsWord(quality, "default"))
    font.SetQuality(0);
  if (const char* escapement = attributes.GetValue("font_escapement"))
  {
    const double degrees = std::strtod(escapement, nullptr);
    // Text that is not a number reads as 0, and an infinity or NaN also becomes 0.
    font.SetEscapement(std::isfinite(degrees) ? static_cast<float>(degrees) : 0.0f);
  }
}

Graphics::CRGBColor ReadTextColor(const Attributes& attributes, const Graphics::CRGBColor& current)
{
  const char* text = attributes.GetValue("text_color");
  if (text == nullptr || std::strchr(text, '#') == nullptr)
    return current;
  // The first character is skipped and the rest is read as hexadecimal. "#FF8000" gives 0xFF8000,
  // which the shifts and byte casts split into 255, 128 and 0.
  const unsigned long rgb = std::strtoul(text + 1, nullptr, 16);
  return Graphics::CRGBColor(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                             static_cast<std::uint8_t>(rgb));
}

GUI::ICursor* ApplyCursorAttribute(CSkinParser& parser, const Attributes& attributes)
{
  const char* value = attributes.GetValue("cursor");
  if (value == nullptr || value[0] == '\0')
    return nullptr;
  // System names are looked for before the path is confined: "system::" is not a file.
  if (const char* system = std::strstr(value, "system::"))
  {
    // "system::hand" leaves "hand", which is index 1. An unknown name is logged and gives null
    // instead of being tried as a file.
    const char* name = system + std::strlen("system::");
    const int index = SystemCursorIndex(name);
    if (index < 0)
    {
      Warn(parser, std::string("'") + name + "': unknown system cursor. Using default cursor instead.");
      return nullptr;
    }
    return GUI::CResourcesManager::CreateSystemCursor(index);
  }
  std::unique_ptr<char[]> path(parser.GetFilePathAttribute(attributes, "cursor"));
  if (!path)
    return nullptr; // refused: the parser has logged why
  // The caller owns the returned cursor. A file that cannot be loaded gives a warning and null, so
  // the widget keeps the cursor it has.
  GUI::ICursor* cursor = GUI::CResourcesManager::CreateCursorFromFile(path.get());
  if (cursor == nullptr)
    Warn(parser, std::string("'") + path.get() + "': could not load cursor. Using default cursor instead.");
  return cursor;
}

bool ReadOpacityAttribute(const Attributes& attributes, float& opacity, const char* name)
{
  const char* text = attributes.GetValue(name);
  // An absent or empty attribute leaves opacity untouched, and false tells the caller not to set
  // it.
  if (text == nullptr || text[0] == '\0')
    return false;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  const bool parsed = end != text;
  // "50%" gives 0.5 and "%" alone counts as 100%, giving 1. Text without a number also gives 1,
  // NaN gives 0, and the rest is limited to 0 to 1, so "2" gives 1.
  if (HasPercent(text))
    value = (parsed ? value : 100.0) * 0.01;
  else if (!parsed)
    value = 1.0;
  if (std::isnan(value))
    value = 0.0;
  opacity = static_cast<float>(value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value));
  return true;
}

bool ApplyWidgetCommonAttributes(ISkinModel& model, CSkinParser& parser, GUI::ILightWidget& widget,
                                 const Attributes& attributes)
{
  ApplyCursorAndVisibility(parser, widget, attributes);
  ApplyEnabledAndOpacity(model, widget, attributes);
  // anti_flicker is consulted just when buffered is absent, so buffered decides when both are
  // given. Buffering is turned off unless the chosen text is exactly "true".
  const char* buffered = attributes.GetValue("buffered");
  if (buffered == nullptr)
    buffered = attributes.GetValue("anti_flicker");
  widget.SetBuffered(IsWord(buffered, "true"));
  return PublishCommonProperties(model, widget, attributes);
}

bool ApplyNativeWidgetCommonAttributes(ISkinModel& model, CSkinParser& parser, GUI::IWidget& widget,
                                       const Attributes& attributes, int refreshPriority)
{
  ApplyCursorAndVisibility(parser, widget, attributes);
  const char* offscreen = attributes.GetValue("offscreen_type");
  // "card" selects 1, "none" selects 0, and an absent or different word selects 2. If anti_flicker
  // or buffered is present with a value other than "true", the mode is forced to 0, so "card" with
  // buffered="false" ends as 0. The value "true" leaves the mode as chosen.
  int mode = IsWord(offscreen, "card") ? 1 : (IsWord(offscreen, "none") ? 0 : 2);
  for (const char* name : {"anti_flicker", "buffered"})
    if (const char* text = attributes.GetValue(name); text != nullptr && !IsWord(text, "true"))
      mode = 0;
  widget.SetOffscreenMode(mode);
  if (refreshPriority > 1)
    widget.SetUpdateAfterInvalidate(true);
  // Opacity is set here, ahead of the publication below, which includes the opacity property.
  ApplyEnabledAndOpacity(model, widget, attributes);
  return PublishCommonProperties(model, widget, attributes);
}

} // namespace SkinEngine
} // namespace Zentu
