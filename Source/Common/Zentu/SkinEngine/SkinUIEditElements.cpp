/*
 * Turns the attributes of edit boxes, pictures and action buttons into widgets. AddEditElements
 * hands the builder a begin function per element name and, where the element binds a model object,
 * a pre-pass function that records the identifiers. In the main pass a begin function makes its
 * widget on one of the model's missing-object placeholders, binds it, applies the attributes and
 * places it through one of the shared placing functions. The builder supplies the current font,
 * text colour and parents, so the results depend on the elements around. A false result reports a
 * failed step, and the later steps still run.
 */
#include "Zentu/DataModel/GUIWidgets/GUISysTextWidgets.h"
#include "Zentu/DataModel/GUIWidgets/ImageActionButton.h"
#include "Zentu/DataModel/GUIWidgets/InvisibleActionButton.h"
#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/ImageDrawers.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinUIAttributeReaders.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"
#include "Zentu/SkinEngine/SkinUIViewerConfigReaders.h"
#include "Zentu/SkinEngine/SkinUIWidgetContainer.h"

#include <memory>

namespace Zentu {
namespace SkinEngine {
namespace {

using Attributes = Containers::IConstNamedAttributes;
namespace Widgets = DataModel::GUIWidgets;
using DataModel::Objects::IConstAction;

// The action buttons, bound like every other widget to the action their element names.
class CSkinImageActionButton : public Widgets::CGUIImageActionButton, public virtual Core::TIConnect<IConstAction>
{
public:
  using Widgets::CGUIImageActionButton::CGUIImageActionButton;
  void Connect(IConstAction& action) override { SetAction(action); }
};

class CSkinInvisibleActionButton : public Widgets::CGUIInvisibleActionButton,
                                   public virtual Core::TIConnect<IConstAction>
{
public:
  using Widgets::CGUIInvisibleActionButton::CGUIInvisibleActionButton;
  void Connect(IConstAction& action) override { SetAction(action); }
};

// A size attribute of an edit box: its default when absent or not a number.
int ReadSizeOr(const Attributes& attributes, const char* name, int fallback)
{
  // The fallback is returned explicitly on failure, so whatever ReadInt may have left in value
  // does not count. An edit box with width="150" and no height becomes 150 by 20.
  int value = fallback;
  return ReadInt(attributes, name, value) ? value : fallback;
}

// Colours, edges, font and typing mode of a native edit box, which is then placed with its
// size (100 by 20 unless given) whatever the layout would give it.
bool ApplyEditBoxAttributes(CSkinUIElementsHandler& builder, GUI::Widgets::CTextEditBoxBase& box,
                            const Attributes& attributes)
{
  const Graphics::CRGBColor text = builder.GetCurrentTextColor();
  box.SetTextColour(text.red, text.green, text.blue);
  // One variable serves both colours. background_color sets the box and the text background;
  // background_edit_color, read last into the same variable, then replaces it for the text
  // background alone. With neither attribute both setters are skipped and the black start value is
  // not used.
  Graphics::CRGBColor background(0, 0, 0);
  if (ReadColor(attributes, "background_color", background))
    box.SetBackgroundColour(background.red, background.green, background.blue);
  bool editing = ReadColor(attributes, "background_color", background);
  // ReadColor stands before the "or" so that it runs even when background_color was already found;
  // the other way round the short circuit would skip the edit colour.
  editing = ReadColor(attributes, "background_edit_color", background) || editing;
  if (editing)
    box.SetTextBackgroundColour(background.red, background.green, background.blue);
  // The two switches have opposite defaults: edges go only when the attribute says false, updating
  // on each change has to be asked for with true.
  box.SetClientEdge(!IsWord(attributes, "show_edges", "false"));
  box.SetFont(builder.GetCurrentFont());
  box.SetUpdateOnChange(IsWord(attributes, "change_on_type", "true"));
  ISkinUI& skin = builder.GetSkinUI();
  // The result is kept and joined after PlaceNativeWidget in the return, so a bad common attribute
  // is reported but the box is still placed.
  const bool common = ApplyNativeWidgetCommonAttributes(builder.GetModel(), builder.GetParser(), box, attributes,
                                                        skin.GetRefreshPriority());
  SWidgetSize size;
  size.width = ReadSizeOr(attributes, "width", 100);
  size.height = ReadSizeOr(attributes, "height", 20);
  size.widthUnset = false;
  size.heightUnset = false;
  return PlaceNativeWidget(builder, box, attributes, size) && common;
}

bool OnBeginTextEditBox(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  // The box starts on the model's placeholder string and is given to the model at once, before
  // binding and placing, so that it already has an owner when one of those steps fails.
  auto* box = new Widgets::CGUISysStringEditBox(builder.GetModel().GetMissingString());
  GiveToModel(builder.GetModel(), box);
  builder.GetBindings().WritableString(box->GetTextObject(), attributes);
  const bool placed = ApplyEditBoxAttributes(builder, *box, attributes);
  // The text object is the gesture source, not the box. It is listed with the skin even when
  // placing returned false, since the box stays with the model either way.
  builder.GetSkinUI().AddCapture(&box->GetTextObject());
  return placed;
}

bool OnBeginParamTextEditBox(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* box = new Widgets::CGUISysParamTextEditBox(builder.GetModel().GetMissingParam());
  GiveToModel(builder.GetModel(), box);
  builder.GetBindings().WritableParam(box->GetTextObject(), attributes);
  // The format goes to the converter of the box's own text object. A format that fails to parse
  // makes the element return false at the end, after the box was placed and its capture listed.
  const bool format = builder.GetModelFactory().ParseValueFormat(attributes, box->GetTextObject().GetConverter());
  const bool placed = ApplyEditBoxAttributes(builder, *box, attributes);
  builder.GetSkinUI().AddCapture(&box->GetTextObject());
  return format && placed;
}

bool OnBeginInvisibleActionButton(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* button = new CSkinInvisibleActionButton(builder.GetModel().GetMissingAction());
  builder.GetBindings().Action(*button, attributes);
  return PlaceClickArea(builder, button, attributes);
}

bool OnBeginImageActionButton(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* button = new CSkinImageActionButton(builder.GetModel().GetMissingAction());
  builder.GetBindings().Action(*button, attributes);
  Widgets::CPushableImageWidgetGraphics& graphics = button->GetImageGraphics();
  // The order matters: the images fill the catalog, the graphics are then fitted to them, and only
  // then is the size read. Images of 32 by 16 give a container size of 32 by 16 with neither
  // dimension left open.
  ApplyImageStates(builder.GetImageSource(), attributes, graphics.GetCatalog());
  graphics.FitSizeToImages();
  const bool pushed = ExposePushedState(attributes, builder, button->GetPushedState());
  SWidgetSize size;
  size.width = static_cast<int>(graphics.GetSize().x);
  size.height = static_cast<int>(graphics.GetSize().y);
  size.widthUnset = false;
  size.heightUnset = false;
  return CreateWidgetContainer(builder, attributes, button, true, size) && pushed;
}

bool OnBeginImage(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* picture = new GUI::LightWidgets::CBitmapLightWidget();
  Graphics::CImageGraphics& drawer = picture->GetDrawer();
  std::unique_ptr<Graphics::ISharedImage> image;
  std::unique_ptr<Graphics::ISharedBitmap> mask;
  const bool alpha = LoadNamedImageAttribute(builder.GetImageSource(), attributes, "image", image, mask);
  // A picture that could not be loaded does not refuse the element: the widget is made and placed
  // with an empty drawer. The mask may be null in both calls.
  if (image != nullptr)
  {
    if (alpha)
      drawer.SetAlphaImage(*image, mask.get());
    else
      drawer.SetNormalImage(*image, mask.get());
  }
  // Stretch is set after repeat and so wins when both are true, but repeat still decides below
  // whether an open dimension may grow.
  const bool repeat = IsWord(attributes, "repeat", "true");
  if (repeat)
    drawer.SetMode(Graphics::CImageGraphics::kRepeat);
  if (IsWord(attributes, "stretch", "true"))
    drawer.SetMode(Graphics::CImageGraphics::kStretch);
  drawer.SizeToImage();
  // A tiled picture fills what its cell gets in a dimension the element leaves open.
  SWidgetSize size = ReadWidgetSize(attributes);
  const Core::C2DPoint own = drawer.GetSize();
  // Taken before the flags are overwritten below. For a 64 by 32 image with width="200", the size
  // becomes 200 by 32; with repeat the height stays marked unset, so 32 is just a starting value,
  // without it 32 is fixed.
  const bool widthGiven = !size.widthUnset;
  const bool heightGiven = !size.heightUnset;
  if (!widthGiven)
    size.width = static_cast<int>(own.x);
  if (!heightGiven)
    size.height = static_cast<int>(own.y);
  size.widthUnset = !widthGiven && repeat;
  size.heightUnset = !heightGiven && repeat;
  return CreateWidgetContainer(builder, attributes, picture, false, size);
}

bool UsesString(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  // GetValue's null for an absent attribute can be passed straight on, because AddUsedId ignores
  // null.
  builder.AddUsedId(attributes.GetValue("string_id"));
  return true;
}

bool UsesParam(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  builder.AddUsedId(attributes.GetValue("param_id"));
  return true;
}

bool UsesAction(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  // Both spellings are recorded when both are present; neither takes precedence here.
  builder.AddUsedId(attributes.GetValue("action"));
  builder.AddUsedId(attributes.GetValue("action_id"));
  return true;
}

} // namespace

void AddEditElements(CSkinUIElementsHandler& builder)
{
  // The end kind kWidget gives the element a text style of its own and makes its end restore the
  // parents, groups and style found at its begin. IMAGE binds no model object and therefore has no
  // pre-pass function.
  builder.AddElement({"TEXT_EDIT_BOX", OnBeginTextEditBox, EElementEnd::kWidget, UsesString});
  builder.AddElement({"PARAM_TEXT_EDIT_BOX", OnBeginParamTextEditBox, EElementEnd::kWidget, UsesParam});
  builder.AddElement({"IMAGE", OnBeginImage, EElementEnd::kWidget, nullptr});
  builder.AddElement({"IMAGE_ACTION_BUTTON", OnBeginImageActionButton, EElementEnd::kWidget, UsesAction});
  builder.AddElement({"INVISIBLE_ACTION_BUTTON", OnBeginInvisibleActionButton, EElementEnd::kWidget, UsesAction});
}

} // namespace SkinEngine
} // namespace Zentu
