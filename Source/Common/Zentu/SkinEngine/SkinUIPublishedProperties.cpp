/*
 * Wraps getters and setters of widgets, layout cells and the skin window as parameters and adds
 * them to the skin model. Each publishing function passes Publish or PublishConst a lambda that
 * builds a CParamInfo (type, range, default, text converter) and a wrapper bound to the owner;
 * these helpers form the identifier and hand the lambda on to the model. Layout type, margins and
 * spacing go through TBoundedIntProperty, which clamps a write before the owner's setter sees it.
 * Defaults are read from the owner when the lambda runs, so what the skin's attributes set should
 * be applied by then.
 */
#include "Zentu/SkinEngine/SkinUIPublishedProperties.h"

#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/DataModel/Objects/ParamValueToText.h"
#include "Zentu/GUI/GUIObject.h"
#include "Zentu/GUI/WidgetLayoutCell.h"
#include "Zentu/Layout/GroupLayoutCell.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/PublishedPropertyRegistration.h"
#include "Zentu/SkinEngine/SkinUILimits.h"

#include <algorithm>

namespace Zentu {
namespace SkinEngine {

using DataModel::IConstParamWrapper;
using DataModel::IParamWrapper;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::IConstParamInfo;

namespace {

// Type codes given to CParamInfo. Whole-number pixel values such as margins and spacing use
// kTypeList as well as the named choices; flex and opacity are continuous.
constexpr int kTypeSwitch = 0;
constexpr int kTypeList = 1;
constexpr int kTypeContinuous = 2;

const char* const kHAlignTexts = "left;center;right";
const char* const kVAlignTexts = "top;center;bottom";

// The texts are separated by semicolons, one for each code from min to max: the range 0 to 2 goes
// with the three texts of "left;center;right". A change to one must be matched in the other. The
// new converter is handed to the info and not kept here.
CParamInfo MakeTextsInfo(const char* name, int type, float min, float max, float defaultValue, const char* texts)
{
  return CParamInfo(name, type, min, max, defaultValue, nullptr, nullptr, new CEnumToText(texts, 0));
}

// The printf-like format sets the decimals of the displayed number: "%.0f" shows whole numbers,
// "%.2f" two decimals.
CParamInfo MakeNumberInfo(const char* name, int type, float min, float max, float defaultValue, const char* format)
{
  return CParamInfo(name, type, min, max, defaultValue, nullptr, nullptr, new CParamValueToText(format, "{value}"));
}

bool HasId(const char* id)
{
  return id != nullptr && id[0] != '\0';
}

// An integer property whose writes are kept inside [min, max] before they reach the owner: an
// enumeration stays one of its codes, a pixel value stays within what the layout can add up.
template <class Owner, class T>
class TBoundedIntProperty
{
public:
  TBoundedIntProperty(Owner& owner, T (Owner::*getter)() const, void (Owner::*setter)(T), int min, int max)
    : m_owner(owner), m_getter(getter), m_setter(setter), m_min(min), m_max(max)
  {
  }
  // Not clamped: a value the owner already holds outside the bounds is reported as it is.
  int Get() const { return static_cast<int>((m_owner.*m_getter)()); }
  // With bounds 0 and 2 a write of 7 reaches the setter as 2 and a write of -1 as 0. Clamping
  // comes before the cast, so T gets no value outside the bounds. std::clamp needs min to be no
  // greater than max.
  void Set(int value) { (m_owner.*m_setter)(static_cast<T>(std::clamp(value, m_min, m_max))); }

private:
  // A plain reference, so the owner has to outlive each wrapper that holds this property.
  Owner& m_owner;
  T (Owner::*m_getter)() const;
  void (Owner::*m_setter)(T);
  int m_min;
  int m_max;
};

// Constructed before the wrapper base that points at it.
template <class Owner, class T>
struct TBoundedIntPropertyHolder
{
  TBoundedIntProperty<Owner, T> property;
};

// A parameter wrapper that carries the bounded property it reads and writes, so that one
// allocation holds both and they end together. The holder is a base rather than a member because
// bases are built in the order they are listed and before members: as a member, the property would
// not yet exist when the wrapper base receives its address. Keep the holder first in the list.
template <class Owner, class T>
class TBoundedIntWrapper
  : private TBoundedIntPropertyHolder<Owner, T>,
    public DataModel::TCaptureValueWrapper<TBoundedIntProperty<Owner, T>, IConstParamInfo, CParamInfo, int, int>
{
  using Property = TBoundedIntProperty<Owner, T>;
  using Base = DataModel::TCaptureValueWrapper<Property, IConstParamInfo, CParamInfo, int, int>;

public:
  TBoundedIntWrapper(Owner& owner, T (Owner::*getter)() const, void (Owner::*setter)(T), int min, int max)
    : TBoundedIntPropertyHolder<Owner, T>{Property(owner, getter, setter, min, max)},
      Base(&this->property, &Property::Get, &Property::Set)
  {
  }
};

template <class Owner, class T>
IParamWrapper* CreateBoundedIntParam(Owner& owner, const IConstParamInfo& info, T (Owner::*getter)() const,
                                     void (Owner::*setter)(T), int min, int max)
{
  auto* wrapper = new TBoundedIntWrapper<Owner, T>(owner, getter, setter, min, max);
  // The constructor takes no info, so name, type, range and default are copied in afterwards. The
  // range in the info is what the property shows; the limits applied to writes are the min and max
  // given to the wrapper, and the two may differ.
  wrapper->GetInfo().CopyFrom(info);
  return wrapper;
}

// Negative extents are allowed, since margins and spacing may be negative. The limits here are the
// fixed ones of the layout, not the range that the skin gives for the element.
template <class Owner>
IParamWrapper* CreatePixelParam(Owner& owner, const IConstParamInfo& info, int (Owner::*getter)() const,
                                void (Owner::*setter)(int))
{
  return CreateBoundedIntParam(owner, info, getter, setter, -Limits::kMaxPixelExtent, Limits::kMaxPixelExtent);
}

// Writable property "<id>.<word>"; make(name) gives the new wrapper.
template <class Make>
bool Publish(ISkinModel& model, const char* id, const char* word, Make make)
{
  // Having no id counts as success, so a caller that publishes several properties in a row goes on
  // and an element without an id does not fail the build.
  if (!HasId(id))
    return true;
  // The name is a local, and the callers' lambdas capture their own locals by reference, so make
  // has to run before this call returns and must not be stored for later use.
  const Core::CCharString name = MakePropertyId(id, nullptr, word);
  return PublishParamProperty(model, name.GetString(), make);
}

// Counterpart of Publish for values that the skin may read but not write; make has to return a
// const wrapper.
template <class Make>
bool PublishConst(ISkinModel& model, const char* id, const char* word, Make make)
{
  if (!HasId(id))
    return true;
  const Core::CCharString name = MakePropertyId(id, nullptr, word);
  return PublishConstParamProperty(model, name.GetString(), make);
}

} // namespace

bool PublishMouseOver(ISkinModel& model, const char* id, GUI::IWidgetBase& widget)
{
  return PublishConst(model, id, "mouse_over", [&](const char* name) {
    CParamInfo info(name, kTypeSwitch, 0.0f, 1.0f, 0.0f);
    // The event is passed along with the getter so that the wrapper can follow changes that come
    // from the mouse rather than from the model.
    return DataModel::CreateConstParamWrapper<GUI::IWidgetBase>(&widget, info, &GUI::IWidgetBase::IsMouseOver,
                                                                &widget.GetMouseOverEvent());
  });
}

bool PublishFocus(ISkinModel& model, const char* id, GUI::IObject& object)
{
  return Publish(model, id, "focus", [&](const char* name) {
    CParamInfo info(name, kTypeSwitch, 0.0f, 1.0f, 0.0f);
    // Readable and writable: a write goes to SetFocus, while focus changes made by the user arrive
    // through the focus event.
    return DataModel::CreateParamWrapper<GUI::IObject>(&object, info, &GUI::IObject::HasFocus, &GUI::IObject::SetFocus,
                                                       nullptr, nullptr, &object.GetFocusEvent());
  });
}

bool PublishOpacity(ISkinModel& model, const char* id, GUI::IObject& object)
{
  return Publish(model, id, "opacity", [&](const char* name) {
    // The default is the opacity the object has at this moment, so resetting the parameter leads
    // back to the value in force when it was published.
    CParamInfo info(name, kTypeContinuous, 0.0f, 1.0f, object.GetOpacity());
    return DataModel::CreateParamWrapper<GUI::IObject>(&object, info, &GUI::IObject::GetOpacity,
                                                       &GUI::IObject::SetOpacity, nullptr, nullptr,
                                                       &object.GetOpacityEvent());
  });
}

bool PublishAlignmentProperties(ISkinModel& model, const char* id, Layout::ILayoutOptions& options)
{
  using Options = Layout::ILayoutOptions;
  // The lambda ignores the identifier it is given and uses a readable display name instead. A
  // failure here returns at once, and nothing takes back a property that was already added.
  if (!Publish(model, id, "h_align", [&](const char*) {
        CParamInfo info =
            MakeTextsInfo("H Align", kTypeList, 0.0f, 2.0f, static_cast<float>(options.GetHAlign()), kHAlignTexts);
        return DataModel::CreateParamWrapper<Options>(&options, info, &Options::GetHAlign, &Options::SetHAlign);
      }))
    return false;
  if (!Publish(model, id, "v_align", [&](const char*) {
        CParamInfo info =
            MakeTextsInfo("V Align", kTypeList, 0.0f, 2.0f, static_cast<float>(options.GetVAlign()), kVAlignTexts);
        return DataModel::CreateParamWrapper<Options>(&options, info, &Options::GetVAlign, &Options::SetVAlign);
      }))
    return false;
  return Publish(model, id, "flex", [&](const char*) {
    CParamInfo info = MakeNumberInfo("Flex", kTypeContinuous, 0.0f, 100.0f, options.GetFlex(), "%.0f");
    return DataModel::CreateParamWrapper<Options>(&options, info, &Options::GetFlex, &Options::SetFlex);
  });
}

bool PublishGroupProperties(ISkinModel& model, const char* id, Layout::IGroupLayoutCell& group,
                            const CLayoutPropertyRanges& ranges)
{
  using Group = Layout::IGroupLayoutCell;
  // CParamInfo takes its range and default as floats; this shortens the conversion for the pixel
  // values and alignment codes below.
  const auto range = [](int value) { return static_cast<float>(value); };
  if (!Publish(model, id, "h_margin", [&](const char*) {
        // The element's min and max go only into the info. The clamp on a write is the wider
        // layout limit set by CreatePixelParam.
        CParamInfo info = MakeNumberInfo("H Margin", kTypeList, range(ranges.minHMargin), range(ranges.maxHMargin),
                                         range(group.GetHMargin()), "%.0f");
        return CreatePixelParam<Group>(group, info, &Group::GetHMargin, &Group::SetHMargin);
      }))
    return false;
  if (!Publish(model, id, "v_margin", [&](const char*) {
        CParamInfo info = MakeNumberInfo("V Margin", kTypeList, range(ranges.minVMargin), range(ranges.maxVMargin),
                                         range(group.GetVMargin()), "%.0f");
        return CreatePixelParam<Group>(group, info, &Group::GetVMargin, &Group::SetVMargin);
      }))
    return false;
  if (!Publish(model, id, "internal_h_align", [&](const char*) {
        CParamInfo info =
            MakeTextsInfo("Internal H-Align", kTypeList, 0.0f, 2.0f, range(group.GetInternalHAlign()), kHAlignTexts);
        return DataModel::CreateParamWrapper<Group>(&group, info, &Group::GetInternalHAlign, &Group::SetInternalHAlign);
      }))
    return false;
  if (!Publish(model, id, "internal_v_align", [&](const char*) {
        CParamInfo info =
            MakeTextsInfo("Internal V-Align", kTypeList, 0.0f, 2.0f, range(group.GetInternalVAlign()), kVAlignTexts);
        return DataModel::CreateParamWrapper<Group>(&group, info, &Group::GetInternalVAlign, &Group::SetInternalVAlign);
      }))
    return false;
  return Publish(model, id, "display", [&](const char*) {
    using Cell = Layout::ILayoutCell;
    // The current visibility becomes the default: 1, shown as "true", for a visible group and 0,
    // shown as "false", for a hidden one.
    CParamInfo info = MakeTextsInfo("Display", kTypeSwitch, 0.0f, 1.0f, group.IsVisible() ? 1.0f : 0.0f, "false;true");
    // Visibility is accessed through the ILayoutCell base, so the wrapper is made for that type
    // and &group converts to it implicitly.
    return DataModel::CreateParamWrapper<Cell>(&group, info, &Cell::IsVisible, &Cell::SetVisible);
  });
}

bool PublishLayoutTypeProperties(ISkinModel& model, const char* id, Layout::CGroupLayoutCell& group,
                                 const CLayoutPropertyRanges& ranges)
{
  using Group = Layout::CGroupLayoutCell;
  if (!Publish(model, id, "layout_type", [&](const char*) {
        CParamInfo info = MakeTextsInfo("Layout", kTypeList, 0.0f, 2.0f, static_cast<float>(group.GetLayoutType()),
                                        "horizontal;vertical;stack");
        // The bounds are the first and last enumerators, so a number written by a link or formula
        // is brought to a valid ELayoutType before the cast. A new layout type needs the upper
        // bound, the info's maximum and the list of texts changed together.
        return CreateBoundedIntParam<Group, Layout::ELayoutType>(
            group, info, &Group::GetLayoutType, &Group::SetLayoutType, Layout::kHorizontal, Layout::kStack);
      }))
    return false;
  return Publish(model, id, "spacing", [&](const char*) {
    CParamInfo info =
        MakeNumberInfo("Spacing", kTypeList, static_cast<float>(ranges.minSpacing),
                       static_cast<float>(ranges.maxSpacing), static_cast<float>(group.GetSpacing()), "%.0f");
    return CreatePixelParam<Group>(group, info, &Group::GetSpacing, &Group::SetSpacing);
  });
}

namespace {

// Shared by the two public overloads: it needs nothing of a cell type but GetWidgetVisible and
// SetWidgetVisible, so no common base is required.
template <class Cell>
bool PublishCellVisible(ISkinModel& model, const char* id, Cell& cell)
{
  return Publish(model, id, "visible", [&](const char* name) {
    CParamInfo info = MakeTextsInfo(name, kTypeSwitch, 0.0f, 1.0f, cell.GetWidgetVisible() ? 1.0f : 0.0f, "Hide;Show");
    return DataModel::CreateParamWrapper<Cell>(&cell, info, &Cell::GetWidgetVisible, &Cell::SetWidgetVisible);
  });
}

} // namespace

bool PublishWidgetCellVisible(ISkinModel& model, const char* id, GUI::CWidgetLayoutCell& cell)
{
  return PublishCellVisible(model, id, cell);
}

bool PublishWidgetCellVisible(ISkinModel& model, const char* id, GUI::CLightWidgetLayoutCell& cell)
{
  return PublishCellVisible(model, id, cell);
}

bool PublishWindowProperties(ISkinModel& model, ISkinWindow& window, float opacity)
{
  // The window has no element id, so the fixed name goes straight to the model without Publish and
  // its check for an empty id.
  const bool published = PublishParamProperty(model, "window.opacity", [&](const char*) {
    CParamInfo info = MakeNumberInfo("Window Opacity", kTypeContinuous, 0.0f, 1.0f, opacity, "%.2f");
    return DataModel::CreateParamWrapper<ISkinWindow>(&window, info, &ISkinWindow::GetSkinOpacity,
                                                      &ISkinWindow::SetSkinOpacity);
  });
  if (!published)
    return false;
  return PublishConstParamProperty(model, "window.loaded", [&](const char*) {
    // The default is 0, "Not loaded"; the getter and the loaded event supply the actual state.
    CParamInfo info = MakeTextsInfo("Window Loaded", kTypeSwitch, 0.0f, 1.0f, 0.0f, "Not loaded;Loaded");
    return DataModel::CreateConstParamWrapper<ISkinWindow>(&window, info, &ISkinWindow::IsLoaded,
                                                           &window.GetLoadedEvent());
  });
}

} // namespace SkinEngine
} // namespace Zentu
