/*
 * Builds the text-like elements of a skin: texts, text fields, parameter texts, image group boxes,
 * rulers, curve scales and tooltips. AddTextElements registers a begin handler for each tag and,
 * where the element names a model object, a pre-pass function that reports its identifier. A
 * widget handler creates its widget on one of the model's "missing" objects where it needs a
 * source, binds the real one from the attributes, applies look and size, and ends in
 * CreateWidgetContainer. Tooltips skip the container: PlaceTooltip registers them and queues their
 * opening. Text attributes must be applied before the size, because measuring depends on the font
 * and format.
 */
#include "Zentu/DataModel/GUIWidgets/GUICurveRulers.h"
#include "Zentu/DataModel/GUIWidgets/GUIRuler.h"
#include "Zentu/DataModel/GUIWidgets/GUIStringEditableViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUISysTextWidgets.h"
#include "Zentu/DataModel/GUIWidgets/GUITextWidgets.h"
#include "Zentu/DataModel/GUIWidgets/ImageGroupBox.h"
#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/GUI/Tooltip.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/FontManager.h"
#include "Zentu/Graphics/GraphicResourcesManager.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/ImageDrawers.h"
#include "Zentu/Graphics/SharedFont.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinUIAttributeReaders.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"
#include "Zentu/SkinEngine/SkinUIViewerConfigReaders.h"
#include "Zentu/SkinEngine/SkinUIWidgetContainer.h"

#include <utility>

namespace Zentu {
namespace SkinEngine {
namespace {

using Attributes = Containers::IConstNamedAttributes;
namespace Widgets = DataModel::GUIWidgets;

// A ruler whose scale follows the parameter information that param_info_id names.
class CSkinRuler : public Widgets::CGUIRuler, public virtual Core::TIConnect<DataModel::Objects::IConstParamInfo>
{
public:
  using Widgets::CGUIRuler::CGUIRuler;
  // Receives the parameter information bound by OnBeginRuler, replacing that of the missing
  // parameter the ruler was constructed with.
  void Connect(DataModel::Objects::IConstParamInfo& info) override { GetConfig().SetParamInfo(info); }
};

// Colours and delays of a tooltip's control, which exists only once the build has made it.
struct STooltipLook
{
  // Colours need separate flags because black, their initial value, is also a colour a skin may
  // ask for; the delays can use -1 for "not given".
  bool hasBackground = false;
  bool hasText = false;
  Graphics::CRGBColor background{0, 0, 0};
  Graphics::CRGBColor text{0, 0, 0};
  int delay = -1;    // ms before showing and between tips; -1 the system's
  int showTime = -1; // ms shown; -1 the system's
};

// Read when the tooltip element begins and kept by value, so that the attributes are not needed
// when the control is created later. A skin that writes -1 for a delay gets the same as one that
// leaves it out.
STooltipLook ReadTooltipLook(const Attributes& attributes)
{
  STooltipLook look;
  look.hasBackground = ReadColor(attributes, "background_color", look.background);
  look.hasText = ReadColor(attributes, "text_color", look.text);
  int value = 0;
  if (ReadInt(attributes, "delay_ms", value))
    look.delay = value;
  if (ReadInt(attributes, "show_time_ms", value))
    look.showTime = value;
  return look;
}

// A tooltip that takes the skin's colours and delays as soon as its control exists.
template <class Base>
class TSkinTooltip : public Base
{
public:
  // The look comes first and the remaining arguments go on unchanged to the constructor of Base,
  // so one template serves tooltips with different constructors.
  template <class... Args>
  explicit TSkinTooltip(const STooltipLook& look, Args&&... args) : Base(std::forward<Args>(args)...), m_look(look)
  {
  }
  // The look is applied only after Base has succeeded, since && stops at a failure and there would
  // be no control to set it on. CreateInLightWidget follows the same pattern, so both ways of
  // opening give the same look.
  bool CreateNativeWindow(GUI::IWidget& target) override { return Base::CreateNativeWindow(target) && ApplyLook(); }
  bool CreateInLightWidget(GUI::ILightWidget& target) override
  {
    return Base::CreateInLightWidget(target) && ApplyLook();
  }

private:
  bool ApplyLook()
  {
    if (m_look.hasBackground)
      this->SetBackgroundColour(m_look.background.red, m_look.background.green, m_look.background.blue);
    if (m_look.hasText)
      this->SetTextColour(m_look.text.red, m_look.text.green, m_look.text.blue);
    if (m_look.delay != -1)
      this->SetInitialDelay(m_look.delay);
    if (m_look.showTime != -1)
      this->SetAutoPopDelay(m_look.showTime);
    // A constant true keeps the result of the two create functions equal to that of Base.
    return true;
  }

  // Kept for the whole life of the tooltip, so each creation of the control can apply it again.
  STooltipLook m_look;
};

// The current font and text colour on a transparent background, and the layout words.
void ApplyTextAttributes(CSkinUIElementsHandler& builder, Graphics::CTextDrawer& drawer, const Attributes& attributes)
{
  drawer.SetFont(builder.GetCurrentFont());
  drawer.SetTextColor(builder.GetCurrentTextColor());
  drawer.SetTransparent(true);
  // Starts from the format the drawer already has, so flags without an attribute here keep their
  // value.
  Graphics::CTextFormat format = drawer.GetFormat();
  // Only the word "true" changes these flags: without it the text keeps its single-line setting
  // and gains no word break.
  if (IsWord(attributes, "multiline", "true"))
    format.flags &= ~Graphics::CTextFormat::kSingleLine;
  if (IsWord(attributes, "word_break", "true"))
    format.flags |= Graphics::CTextFormat::kWordBreak;
  // A missing or unknown word falls through to centre, horizontally here and vertically below.
  format.horizontalAlignment = IsWord(attributes, "text_h_align", "left")    ? Core::Align::kLeft
                               : IsWord(attributes, "text_h_align", "right") ? Core::Align::kRight
                                                                             : Core::Align::kCenter;
  format.verticalAlignment = IsWord(attributes, "text_v_align", "top")      ? Core::Align::kTop
                             : IsWord(attributes, "text_v_align", "bottom") ? Core::Align::kBottom
                                                                            : Core::Align::kVCenter;
  drawer.SetFormat(format);
}

// The text measured in the drawer's font within the given width; a given width or height wins.
// A text of automatic width never wraps. Both dimensions end up set.
SWidgetSize ApplyTextSize(Graphics::CTextDrawer& drawer, const Attributes& attributes)
{
  SWidgetSize size = ReadWidgetSize(attributes);
  if (size.widthUnset)
  {
    // Word break has to go before the measurement: with no width given there is no edge at which
    // to wrap, even if the skin asked for word_break.
    Graphics::CTextFormat format = drawer.GetFormat();
    format.flags &= ~Graphics::CTextFormat::kWordBreak;
    drawer.SetFormat(format);
  }
  drawer.SetAutoSize(size.widthUnset, size.heightUnset);
  // With width 120 and no height, the text is laid out within 120 and the measured height is
  // taken, so 31.6 becomes 31. With no width, 0 is passed and the width comes from the measurement
  // too.
  const Core::C2DPoint measured = drawer.Measure(size.widthUnset ? 0 : size.width);
  if (size.widthUnset)
    size.width = static_cast<int>(measured.x);
  if (size.heightUnset)
    size.height = static_cast<int>(measured.y);
  const bool widthGiven = !size.widthUnset;
  size.widthUnset = false;
  size.heightUnset = false;
  // True only if the skin gave the width. The flag is saved before the unset marks are cleared,
  // since after that a measured width looks like a given one. OnBeginText and OnBeginTextField
  // overwrite this with true.
  size.apply = widthGiven;
  return size;
}

bool ApplyValueFormat(CSkinUIElementsHandler& builder, DataModel::Controls::CParamTextViewer& viewer,
                      const Attributes& attributes)
{
  return builder.GetModelFactory().ParseValueFormat(attributes, viewer.GetConverter());
}

bool OnBeginText(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  // Both branches create a different class, but the steps after them need only the widget to place
  // and the drawer to style, so these two pointers carry on for either.
  GUI::CLightWidget* widget = nullptr;
  Graphics::CTextDrawer* drawer = nullptr;
  if (attributes.GetValue("string_id") != nullptr)
  {
    // The missing string stands in as the source until the binding below connects the one that
    // string_id names.
    auto* viewer = new Widgets::CGUIStringViewer(builder.GetModel().GetMissingString());
    builder.GetBindings().String(viewer->GetStringViewer(), attributes);
    widget = viewer;
    drawer = &viewer->GetTextDrawer();
  }
  else
  {
    auto* text = new GUI::LightWidgets::CTextLightWidget(true);
    // The text is set before ApplyTextSize, which measures what the drawer holds.
    text->GetText().SetValue(TextOf(attributes, "value"));
    widget = text;
    drawer = &text->GetDrawer();
  }
  ApplyTextAttributes(builder, *drawer, attributes);
  SWidgetSize size = ApplyTextSize(*drawer, attributes);
  // Also applies a size that came from measuring, where ApplyTextSize would leave the flag off for
  // an automatic width.
  size.apply = true;
  return CreateWidgetContainer(builder, attributes, widget, false, size);
}

bool OnBeginTextField(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* field = new Widgets::CGUIStringEditableViewer(builder.GetModel().GetMissingString());
  // A writable binding, since the user can edit the string in place; OnBeginText binds its viewer
  // for display.
  builder.GetBindings().WritableString(field->GetControl(), attributes);
  ApplyTextAttributes(builder, field->GetTextDrawer(), attributes);
  SWidgetSize size = ApplyTextSize(field->GetTextDrawer(), attributes);
  size.apply = true;
  const bool placed = CreateWidgetContainer(builder, attributes, field, true, size);
  // The editing control is made known to the skin as a capture besides being placed as a widget.
  // The result of the placing is held in a variable so that this step can come after it.
  builder.GetSkinUI().AddCapture(&field->GetControl());
  return placed;
}

bool OnBeginParamText(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* text = new Widgets::CGUIParamTextWidget(builder.GetModel().GetMissingParam());
  builder.GetBindings().ReadOnlyParam(text->GetTextViewer(), attributes);
  ApplyTextAttributes(builder, text->GetTextDrawer(), attributes);
  // The value format is parsed before the size is computed, so the measurement comes after both
  // the binding and the format. Its result is kept rather than returned at once, so that the
  // widget is still placed.
  const bool format = ApplyValueFormat(builder, text->GetTextViewer(), attributes);
  const SWidgetSize size = ApplyTextSize(text->GetTextDrawer(), attributes);
  // CreateWidgetContainer stands first in the condition on purpose: with format first, a failed
  // format would stop the && and the new widget would never be handed over.
  return CreateWidgetContainer(builder, attributes, text, false, size) && format;
}

// The normal colour is the current one; each other state falls back along
// disabled <- normal, hover <- normal, focus <- hover, pushed <- focus.
void ApplyStateTextColors(CSkinUIElementsHandler& builder, Widgets::CTextControlGraphics& graphics,
                          const Attributes& attributes)
{
  // Each fallback is copied only after the state before it has been read, so the order of these
  // lines matters. With nothing but text_color_hover given, hover, focus and pushed take that
  // colour while normal and disabled keep the current one.
  const Graphics::CRGBColor normal = builder.GetCurrentTextColor();
  Graphics::CRGBColor disabled = normal;
  ReadColor(attributes, "text_color_disabled", disabled);
  Graphics::CRGBColor hover = normal;
  ReadColor(attributes, "text_color_hover", hover);
  Graphics::CRGBColor focus = hover;
  ReadColor(attributes, "text_color_focus", focus);
  Graphics::CRGBColor pushed = focus;
  ReadColor(attributes, "text_color_pushed", pushed);
  graphics.SetStateTextColor(Widgets::PushableWidget::eNormal, normal);
  graphics.SetStateTextColor(Widgets::PushableWidget::eDisabled, disabled);
  graphics.SetStateTextColor(Widgets::PushableWidget::eMouseOver, hover);
  graphics.SetStateTextColor(Widgets::PushableWidget::eFocus, focus);
  graphics.SetStateTextColor(Widgets::PushableWidget::ePushed, pushed);
}

bool OnBeginParamTextControl(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* control = new Widgets::CGUIParamTextControl(builder.GetModel().GetMissingParam(), true);
  CSkinBindings bindings = builder.GetBindings();
  // The same attributes are bound twice: the control gets write access for dragging, the viewer
  // gets read access for the displayed text. Both therefore refer to the same parameter.
  bindings.WritableParam(control->GetControl(), attributes);
  bindings.ReadOnlyParam(control->GetTextViewer(), attributes);
  Graphics::CTextDrawer& drawer = control->GetTextGraphics().GetTextDrawer();
  ApplyTextAttributes(builder, drawer, attributes);
  const bool format = ApplyValueFormat(builder, control->GetTextViewer(), attributes);
  const SWidgetSize size = ApplyTextSize(drawer, attributes);
  ApplyStateTextColors(builder, control->GetTextGraphics(), attributes);
  // -1 means "not given", so the control keeps its own pixel range both when the attribute is
  // absent and when the skin writes -1.
  int pixels = -1;
  if (ReadInt(attributes, "pixel_range", pixels) && pixels != -1)
    control->SetPixelRange(pixels);
  // Any other word, or no orientation at all, gives a vertical drag.
  control->SetHorizontalDrag(IsWord(attributes, "orientation", "horizontal"));
  const bool configured = ApplyControlConfigAttributes(builder, control->GetControl(), attributes, "");
  // The widget is placed first, then the results of the format and the control configuration
  // decide whether the element succeeded.
  return CreateWidgetContainer(builder, attributes, control, true, size) && format && configured;
}

// Slots of the nine frame images, in the order they are read.
struct SGroupBoxPart
{
  const char* suffix;
  int slot;
};
// Read row by row as the parts lie in the frame, while the slots group them by kind: corners 0 to
// 3, edges 4 to 7, centre 8. The slot is therefore stated for each part and cannot be taken from
// its position in the table.
constexpr SGroupBoxPart kGroupBoxParts[] = {
    {"_top_left", 0}, {"_top", 4},         {"_top_right", 1}, {"_left", 5},         {"_center", 8},
    {"_right", 6},    {"_bottom_left", 2}, {"_bottom", 7},    {"_bottom_right", 3},
};

bool OnBeginImageGroupBox(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* box = new Widgets::CGUIImageGroupBox();
  const CImageSource source = builder.GetImageSource();
  for (const SGroupBoxPart& part : kGroupBoxParts)
  {
    std::unique_ptr<Graphics::ISharedImage> image;
    std::unique_ptr<Graphics::ISharedBitmap> mask;
    // The attribute name is made of "image" and the suffix, such as image_top_left. The result
    // tells whether the image is to be drawn with alpha, which selects the setter below.
    const bool alpha = LoadImageAttribute(source, attributes, {"image", part.suffix}, image, mask);
    // A part without an image is skipped, so a skin may give just some of the nine, for instance
    // only the left and right edges.
    if (image == nullptr)
      continue;
    Graphics::CImageGraphics& drawer = box->GetBoxGraphics().GetPart(part.slot);
    if (alpha)
      drawer.SetAlphaImage(*image, mask.get());
    else
      drawer.SetNormalImage(*image, mask.get());
  }
  // Dimensions not given become 0 but stay marked as unset for the container. The box is sized
  // here only if both are known: a width of 200 without a height is passed on as 200 by 0, height
  // unset, and SetSize is not called.
  SWidgetSize size = ReadWidgetSize(attributes);
  if (size.widthUnset)
    size.width = 0;
  if (size.heightUnset)
    size.height = 0;
  if (!size.widthUnset && !size.heightUnset)
    box->SetSize(Core::C2DPoint(size.width, size.height));
  return CreateWidgetContainer(builder, attributes, box, false, size);
}

// The label colour, margin, centring and font shared by the rulers.
void ApplyRulerLook(CSkinUIElementsHandler& builder, Widgets::CGUIRulerGraphics& graphics, const Attributes& attributes,
                    bool vertical, int margin)
{
  // The builder's current text colour is the fallback; the element's own "color" attribute
  // replaces it when present.
  Graphics::CRGBColor color = builder.GetCurrentTextColor();
  ReadColor(attributes, "color", color);
  graphics.SetTextColor(color.red, color.green, color.blue);
  graphics.SetOrientation(vertical ? 1 : 0);
  graphics.SetMargin(margin);
  // Centring is read from the attribute of the ruler's own axis: text_v_align for a vertical
  // ruler, text_h_align for a horizontal one.
  graphics.SetCentered(IsWord(attributes, vertical ? "text_v_align" : "text_h_align", "center"));
  // "auto": one SI prefix for every label, as the visible range suits it (the value format's
  // decimals then follow the labels' step).
  graphics.SetUnitPrefix(IsWord(attributes, "unit_prefix", "auto"));
  graphics.SetFont(builder.GetCurrentFont());
}

bool OnBeginRuler(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* ruler = new CSkinRuler(builder.GetModel().GetMissingParam().GetInfo());
  // Binds the ruler itself, through its IConstParamInfo connection, so that CSkinRuler::Connect
  // passes the information on to the configuration.
  builder.GetBindings().ParamInfo(*ruler, attributes);
  const bool configured = ApplyViewerConfigAttributes(builder, ruler->GetConfig(), attributes, "");
  Widgets::CGUIRulerGraphics& graphics = ruler->GetRulerGraphics();
  const bool format = builder.GetModelFactory().ParseValueFormat(attributes, graphics.GetLabelText().GetConverter());
  const bool vertical = IsWord(attributes, "orientation", "vertical");
  // The general margin is the fallback for the one of the ruler's axis. A vertical ruler with
  // margin 4 and v_margin 10 uses 10; without v_margin it uses 4, and with neither it uses 0.
  const int margin = ReadPixelsOr(attributes, "margin", 0);
  ApplyRulerLook(builder, graphics, attributes, vertical,
                 ReadPixelsOr(attributes, vertical ? "v_margin" : "h_margin", margin));
  SWidgetSize size = ReadWidgetSize(attributes);
  // The ruler's present size fills in what the skin left out. The height then counts as given,
  // while a missing width stays marked as unset for the container even though a number has been
  // filled in.
  const Core::C2DPoint current = ruler->GetSize();
  const bool widthUnset = size.widthUnset;
  if (size.widthUnset)
    size.width = static_cast<int>(current.x);
  if (size.heightUnset)
    size.height = static_cast<int>(current.y);
  ruler->SetSize(Core::C2DPoint(size.width, size.height));
  size.widthUnset = widthUnset;
  size.heightUnset = false;
  return CreateWidgetContainer(builder, attributes, ruler, false, size) && configured && format;
}

// Common part of the two curve scales; the caller supplies the ruler for its axis and the matching
// direction. The order follows OnBeginRuler, but the source is a curve, the general margin
// attribute is not consulted, and a missing dimension becomes 0 instead of the ruler's present
// size.
bool BuildCurveRuler(CSkinUIElementsHandler& builder, const Attributes& attributes, Widgets::CGUICurveRuler* ruler,
                     bool vertical)
{
  builder.GetBindings().Curve(ruler->GetCurveViewer(), attributes);
  // The orientation attribute goes to the curve viewer. The ruler's own direction comes from the
  // vertical argument and is not read from the skin.
  const bool axes = ApplyOrientationAttribute(attributes, builder, ruler->GetCurveViewer(), "");
  Widgets::CGUIRulerGraphics& graphics = ruler->GetRulerGraphics();
  const bool format = builder.GetModelFactory().ParseValueFormat(attributes, graphics.GetLabelText().GetConverter());
  ApplyRulerLook(builder, graphics, attributes, vertical,
                 ReadPixelsOr(attributes, vertical ? "v_margin" : "h_margin", 0));
  SWidgetSize size = ReadWidgetSize(attributes);
  const bool widthUnset = size.widthUnset;
  const bool heightUnset = size.heightUnset;
  if (widthUnset)
    size.width = 0;
  if (heightUnset)
    size.height = 0;
  ruler->SetSize(Core::C2DPoint(size.width, size.height));
  // Unlike in OnBeginRuler, both unset marks reach the container as read, so it can still tell a
  // missing height from a height of 0.
  return CreateWidgetContainer(builder, attributes, ruler, false, size) && axes && format;
}

bool OnBeginCurveXScale(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  return BuildCurveRuler(builder, attributes, new Widgets::CGUIXCurveRuler(builder.GetModel().GetMissingCurve()),
                         false);
}

bool OnBeginCurveYScale(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  return BuildCurveRuler(builder, attributes, new Widgets::CGUIYCurveRuler(builder.GetModel().GetMissingCurve()), true);
}

// show_on_click and the font attributes over the default font; the tooltip is registered with
// the skin and opened for the current parent when the widgets are built.
void PlaceTooltip(CSkinUIElementsHandler& builder, GUI::Widgets::CTooltipBase* tooltip, const Attributes& attributes)
{
  // The tooltip is handed to the model and listed with the skin before it is queued, because its
  // control is created only later, when the queued window is opened.
  GiveToModel(builder.GetModel(), tooltip);
  builder.GetSkinUI().AddNativeWidget(tooltip);
  tooltip->SetActiveWhilePressed(IsWord(attributes, "show_on_click", "true"));
  // Starts from the default font, not from the builder's current font, so font settings around the
  // element do not affect the tooltip.
  Graphics::CSharedFont font(Graphics::GetDefaultFont(), Graphics::CFontManager::Instance());
  ApplyFontAttributes(font, attributes);
  tooltip->SetFont(font);
  builder.QueueOpenWindow(*tooltip);
}

bool OnBeginTooltip(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  const bool balloon = IsWord(attributes, "tip_style", "balloon");
  // The presence of string_id decides between a tooltip that follows a model string and one with a
  // fixed text. If both string_id and text are given, text is ignored.
  if (attributes.GetValue("string_id") != nullptr)
  {
    // Always the standard style.
    auto* tooltip = new TSkinTooltip<Widgets::CGUISysStringTooltip>(ReadTooltipLook(attributes),
                                                                    builder.GetModel().GetMissingString());
    builder.GetBindings().String(tooltip->GetTextObject(), attributes);
    PlaceTooltip(builder, tooltip, attributes);
  }
  else
  {
    // The tip style is a constructor argument, so it is settled before the control exists, whereas
    // colours and delays wait in the look until creation.
    auto* tooltip = new TSkinTooltip<GUI::Widgets::CTooltip>(ReadTooltipLook(attributes), balloon ? 1 : 0);
    tooltip->GetText().SetValue(TextOf(attributes, "text"));
    PlaceTooltip(builder, tooltip, attributes);
  }
  return true;
}

bool OnBeginParamTooltip(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  // Built without the TSkinTooltip wrapper, so the colour and delay attributes are not read for
  // this element; tip_style, font and show_on_click are.
  auto* tooltip = new Widgets::CGUISysParamTooltip(builder.GetModel().GetMissingParam(),
                                                   IsWord(attributes, "tip_style", "balloon"));
  builder.GetBindings().ReadOnlyParam(tooltip->GetTextObject(), attributes);
  const bool format = ApplyValueFormat(builder, tooltip->GetTextObject(), attributes);
  PlaceTooltip(builder, tooltip, attributes);
  // A format that fails to parse is reported only now, after the tooltip has been registered and
  // queued.
  return format;
}

// Pre-pass: the model objects the elements name.
bool UsesParam(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  // Reports the identifier ahead of the build, so that the model can know which objects the skin
  // uses. GetValue gives null for an element without the attribute, and that null is passed on as
  // it is; the three functions below work the same way.
  builder.AddUsedId(attributes.GetValue("param_id"));
  return true;
}

bool UsesString(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  builder.AddUsedId(attributes.GetValue("string_id"));
  return true;
}

bool UsesParamInfo(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  builder.AddUsedId(attributes.GetValue("param_info_id"));
  return true;
}

bool UsesCurve(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  builder.AddUsedId(attributes.GetValue("curve_id"));
  return true;
}

} // namespace

// Each entry gives the tag, its begin handler, the kind of end and the pre-pass function. The
// pre-pass must report the same attribute that the handler binds. Tooltips have an end kind of
// their own because their handlers open no widget container, and the group box has no pre-pass
// because it names no model object.
void AddTextElements(CSkinUIElementsHandler& builder)
{
  builder.AddElement({"IMAGE_GROUP_BOX", OnBeginImageGroupBox, EElementEnd::kWidget, nullptr});
  builder.AddElement({"TEXT", OnBeginText, EElementEnd::kWidget, UsesString});
  builder.AddElement({"TEXT_FIELD", OnBeginTextField, EElementEnd::kWidget, UsesString});
  builder.AddElement({"PARAM_TEXT", OnBeginParamText, EElementEnd::kWidget, UsesParam});
  builder.AddElement({"PARAM_TEXT_CONTROL", OnBeginParamTextControl, EElementEnd::kWidget, UsesParam});
  builder.AddElement({"PARAM_TOOLTIP", OnBeginParamTooltip, EElementEnd::kTooltip, UsesParam});
  builder.AddElement({"TOOLTIP", OnBeginTooltip, EElementEnd::kTooltip, UsesString});
  builder.AddElement({"RULER", OnBeginRuler, EElementEnd::kWidget, UsesParamInfo});
  builder.AddElement({"CURVE_XSCALE", OnBeginCurveXScale, EElementEnd::kWidget, UsesCurve});
  builder.AddElement({"CURVE_YSCALE", OnBeginCurveYScale, EElementEnd::kWidget, UsesCurve});
}

} // namespace SkinEngine
} // namespace Zentu
