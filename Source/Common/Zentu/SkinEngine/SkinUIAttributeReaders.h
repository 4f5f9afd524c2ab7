#pragma once

// Attributes that many skin widget elements share: the text style their children inherit, the
// mouse cursor, and the common widget attributes (visibility, focus, enabled state, opacity,
// buffering) with the properties they publish in the skin model ("<id>.mouse_over", ".focus",
// ".opacity", ".enabled"). Absent attributes and numbers that do not parse change nothing
// unless a default is named.

#include "Zentu/Graphics/RGBColor.h"

namespace Zentu {
namespace Containers {
class IConstNamedAttributes;
}
namespace Core {
class IMessageLog;
}
namespace Graphics {
class IFontDescription;
}
namespace GUI {
class ICursor;
class ILightWidget;
class IWidget;
} // namespace GUI

namespace SkinEngine {

class CSkinParser;
class ISkinModel;

// Refuses (logged at the element's line, parse failed, false) a width or height above the
// window's or a widget's bound and a font size above the font bound; percentages are bounded
// where they are applied.
bool CheckSizeLimits(CSkinParser& parser, const char* element, const Containers::IConstNamedAttributes& attributes,
                     bool window);

// font_face, font_size, font_height, font_width, font_weight, text_decoration, font_style,
// font_quality and font_escapement applied to font. Sizes are kept within the font bounds.
void ApplyFontAttributes(Graphics::IFontDescription& font, const Containers::IConstNamedAttributes& attributes);

// text_color "#RRGGBB", or current when it holds no '#'.
Graphics::CRGBColor ReadTextColor(const Containers::IConstNamedAttributes& attributes,
                                  const Graphics::CRGBColor& current);

// The cursor attribute: "system::<name>" or a cursor file inside the skin's folders. A new
// cursor (caller deletes it), or null with a warning in the parser's log for an unknown name or
// an unloadable file; null without a message when absent or empty.
GUI::ICursor* ApplyCursorAttribute(CSkinParser& parser, const Containers::IConstNamedAttributes& attributes);

// opacity (or the attribute named): "50%" or "0.5", kept in [0, 1] (not a number gives 0). False
// when absent or empty.
bool ReadOpacityAttribute(const Containers::IConstNamedAttributes& attributes, float& opacity,
                          const char* name = "opacity");

// Common attributes and publications of a windowless widget; false when a publication failed.
bool ApplyWidgetCommonAttributes(ISkinModel& model, CSkinParser& parser, GUI::ILightWidget& widget,
                                 const Containers::IConstNamedAttributes& attributes);
// The same for a window-backed widget; refreshPriority above 1 makes it repaint promptly.
bool ApplyNativeWidgetCommonAttributes(ISkinModel& model, CSkinParser& parser, GUI::IWidget& widget,
                                       const Containers::IConstNamedAttributes& attributes, int refreshPriority);

} // namespace SkinEngine
} // namespace Zentu
