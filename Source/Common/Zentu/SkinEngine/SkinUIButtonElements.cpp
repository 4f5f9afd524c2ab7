#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/DataModel/GUIWidgets/GUIImageParamButton.h"
#include "Zentu/DataModel/GUIWidgets/GUIParamDropDownList.h"
#include "Zentu/DataModel/GUIWidgets/GUIParamSwitches.h"
#include "Zentu/GUI/ResourcesManager.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinUIBindings.h"
#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUIImageReaders.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"
#include "Zentu/SkinEngine/SkinUIViewerConfigReaders.h"

#include <memory>
#include <string>

namespace Zentu {
namespace SkinEngine {
namespace {

using Attributes = Containers::IConstNamedAttributes;
namespace Widgets = DataModel::GUIWidgets;

// The state images in the order the image button loads them: the attribute suffix after
// "image" and the catalog slot.
struct SStateImage
{
  const char* suffix;
  int slot;
};

const SStateImage kStateImages[] = {{nullptr, kImageSlotNormal},
                                    {"_disabled", kImageSlotDisabled},
                                    {"_hover", kImageSlotHover},
                                    {"_focus", kImageSlotFocus},
                                    {"_pushed", kImageSlotPushed}};

CSkinBindings Bindings(CSkinUIElementsHandler& builder)
{
  return CSkinBindings(builder.GetModelFactory(), builder.GetSkinUI());
}

// Each state's image (a state without one of its own shows the base image) handed to
// set(slot, image, mask, alpha); a missing image leaves its slot empty.
template <class Set>
void LoadStateImages(CSkinUIElementsHandler& builder, const Attributes& attributes, Set set)
{
  const CImageSource source{builder.GetParser(), GUI::CResourcesManager::GetInstance().GetGraphics()};
  for (const SStateImage& state : kStateImages)
  {
    std::unique_ptr<Graphics::ISharedImage> image;
    std::unique_ptr<Graphics::ISharedBitmap> mask;
    const bool alpha = state.suffix != nullptr
                           ? LoadImageAttribute(source, attributes, {"image", state.suffix}, image, mask)
                           : LoadImageAttribute(source, attributes, {"image"}, image, mask);
    if (image != nullptr)
      set(state.slot, *image, mask.get(), alpha);
  }
}

void LoadPushableImages(CSkinUIElementsHandler& builder, const Attributes& attributes,
                        Widgets::CPushableImageWidgetGraphics& graphics)
{
  LoadStateImages(builder, attributes,
                  [&](int slot, const Graphics::ISharedImage& image, const Graphics::ISharedBitmap*, bool alpha) {
                    if (alpha)
                      graphics.SetAlphaImage(slot, image);
                    else
                      graphics.SetNormalImage(slot, image);
                  });
  graphics.FitSizeToImages();
}

// Places an image form at the size of its images: the element gives no width or height.
bool PlaceAtOwnSize(CSkinUIElementsHandler& builder, GUI::CLightWidget* widget, const Attributes& attributes)
{
  Containers::CNamedAttributes sized;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNameIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes.CreateValueIterator());
  for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    sized.SetValue(names->Get(), values->Get());
  const Core::C2DPoint size = widget->GetSize();
  sized.SetValue("width", std::to_string(size.x).c_str());
  sized.SetValue("height", std::to_string(size.y).c_str());
  return builder.AddLightWidget(widget, sized);
}

// Only the word "false" turns wrapping off.
bool ReadLoop(const Attributes& attributes)
{
  return !IsWord(attributes, "loop", "false");
}

bool OnBeginImageParamButton(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* button = new Widgets::CGUIImageParamButton(builder.GetModel().GetMissingParam());
  Bindings(builder).WritableParam(button->GetControl(), attributes);
  Widgets::CParamKnobGraphics& graphics = button->GetKnobGraphics();
  int count = 2;
  graphics.SetImagesCount(ReadInt(attributes, "images_count", count) ? count : 2);
  graphics.SetHorizontalStrip(IsWord(attributes, "image_orientation", "horizontal"));
  button->SetLoop(ReadLoop(attributes));
  const bool configured = ApplyControlConfigAttributes(builder, button->GetControl(), attributes, "");
  LoadStateImages(builder, attributes,
                  [&](int slot, const Graphics::ISharedImage& image, const Graphics::ISharedBitmap* mask, bool alpha) {
                    if (alpha)
                      graphics.SetAlphaImage(slot, image, mask);
                    else
                      graphics.SetNormalImage(slot, image, mask);
                  });
  graphics.UpdateSize();
  graphics.Update();
  const bool pushed = ExposePushedState(attributes, builder, button->GetPushableState());
  return PlaceAtOwnSize(builder, button, attributes) && configured && pushed;
}

bool OnBeginInvisibleParamButton(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* button = new Widgets::CGUIInvisibleParamButton(builder.GetModel().GetMissingParam());
  Bindings(builder).WritableParam(button->GetControl(), attributes);
  button->SetLoop(ReadLoop(attributes));
  const bool configured = ApplyControlConfigAttributes(builder, button->GetControl(), attributes, "");
  return builder.AddLightWidget(button, attributes) && configured;
}

bool OnBeginImageParamToggleSwitch(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* toggle = new Widgets::CGUIImageParamToggleSwitch(builder.GetModel().GetMissingParam());
  const bool configured = ApplyControlConfigAttributes(builder, toggle->GetControl(), attributes, "");
  Bindings(builder).WritableParam(toggle->GetControl(), attributes);
  LoadPushableImages(builder, attributes, toggle->GetImageGraphics());
  const bool pushed = ExposePushedState(attributes, builder, toggle->GetPushableState());
  return PlaceAtOwnSize(builder, toggle, attributes) && configured && pushed;
}

bool OnBeginInvisibleParamToggleSwitch(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* toggle = new Widgets::CGUIInvisibleParamToggleSwitch(builder.GetModel().GetMissingParam());
  const bool configured = ApplyControlConfigAttributes(builder, toggle->GetControl(), attributes, "");
  Bindings(builder).WritableParam(toggle->GetControl(), attributes);
  return builder.AddLightWidget(toggle, attributes) && configured;
}

// The control configuration and the value texts of a menu button's action, then its binding;
// the configuration's result.
bool ConfigureMenuAction(CSkinUIElementsHandler& builder, const Attributes& attributes,
                         Widgets::CDropDownListButtonAction& action)
{
  const bool configured = ApplyControlConfigAttributes(builder, action.GetControl(), attributes, "");
  builder.GetModelFactory().ParseValueFormat(attributes, action.GetTextViewer().GetConverter());
  Bindings(builder).WritableParam(action.GetControl(), attributes);
  return configured;
}

bool OnBeginImageParamMenuButton(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* menu = new Widgets::CGUIImageParamDropDownList(builder.GetModel().GetMissingParam());
  const bool configured = ConfigureMenuAction(builder, attributes, menu->GetDropDownAction());
  LoadPushableImages(builder, attributes, menu->GetImageGraphics());
  const bool pushed = ExposePushedState(attributes, builder, menu->GetPushedState());
  return PlaceAtOwnSize(builder, menu, attributes) && configured && pushed;
}

bool OnBeginInvisibleParamMenuButton(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* menu = new Widgets::CGUIInvisibleParamDropDownList(builder.GetModel().GetMissingParam());
  const bool configured = ConfigureMenuAction(builder, attributes, menu->GetDropDownAction());
  return builder.AddLightWidget(menu, attributes) && configured;
}

bool OnPrePassParam(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  builder.AddUsedId(attributes.GetValue("param_id"));
  return true;
}

} // namespace

void AddButtonElements(CSkinUIElementsHandler& builder)
{
  builder.AddElement({"IMAGE_PARAM_BUTTON", &OnBeginImageParamButton, EElementEnd::kWidget, &OnPrePassParam});
  builder.AddElement({"INVISIBLE_PARAM_BUTTON", &OnBeginInvisibleParamButton, EElementEnd::kWidget, &OnPrePassParam});
  builder.AddElement(
      {"IMAGE_PARAM_TOGGLE_SWITCH", &OnBeginImageParamToggleSwitch, EElementEnd::kWidget, &OnPrePassParam});
  builder.AddElement(
      {"INVISIBLE_PARAM_TOGGLE_SWITCH", &OnBeginInvisibleParamToggleSwitch, EElementEnd::kWidget, &OnPrePassParam});
  builder.AddElement({"IMAGE_PARAM_MENU_BUTTON", &OnBeginImageParamMenuButton, EElementEnd::kWidget, &OnPrePassParam});
  builder.AddElement(
      {"INVISIBLE_PARAM_MENU_BUTTON", &OnBeginInvisibleParamMenuButton, EElementEnd::kWidget, &OnPrePassParam});
}

} // namespace SkinEngine
} // namespace Zentu
