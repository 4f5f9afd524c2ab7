#pragma once

// The commands that create a skin's native windows once the widget tree is built: a widget's
// window inside its parent (the host of a light parent, or a native parent), placed above the
// widget closed before it, and a window (a tooltip) owned by a widget. Run once by the builder;
// the widgets must outlive the commands, which own nothing.

#include "Zentu/Core/Command.h"
#include "Zentu/GUI/GUIObject.h"
#include "Zentu/GUI/LightWidgetInterface.h"

namespace Zentu {
namespace SkinEngine {

template <class Widget = GUI::ICreatableWidget>
class TOpenWidgetCommand : public virtual Core::ICommand
{
public:
  // Exactly one of lightParent and nativeParent is used, the light one first; reference may be
  // null.
  TOpenWidgetCommand(Widget& widget, GUI::ILightWidget* lightParent, GUI::IWidget* nativeParent,
                     GUI::IWidget* reference)
    : m_widget(widget), m_lightParent(lightParent), m_nativeParent(nativeParent), m_reference(reference)
  {
  }

  void Execute() override
  {
    bool created = false;
    if (m_lightParent != nullptr)
      created = m_widget.Create(*m_lightParent);
    else if (m_nativeParent != nullptr)
      created = m_widget.Create(*m_nativeParent);
    if (created && m_reference != nullptr && m_reference->IsCreated() &&
        m_reference->GetParentWidget() == m_widget.GetParentWidget())
      m_widget.PlaceAbove(*m_reference);
  }

private:
  Widget& m_widget;
  GUI::ILightWidget* m_lightParent;
  GUI::IWidget* m_nativeParent;
  GUI::IWidget* m_reference;
};

template <class Window = GUI::ICreatableWidget>
class TOpenWindowCommand : public virtual Core::ICommand
{
public:
  TOpenWindowCommand(Window& window, GUI::ILightWidget* lightOwner, GUI::IWidget* nativeOwner)
    : m_window(window), m_lightOwner(lightOwner), m_nativeOwner(nativeOwner)
  {
  }

  void Execute() override
  {
    if (m_lightOwner != nullptr)
      m_window.Create(*m_lightOwner);
    else if (m_nativeOwner != nullptr)
      m_window.Create(*m_nativeOwner);
  }

private:
  Window& m_window;
  GUI::ILightWidget* m_lightOwner;
  GUI::IWidget* m_nativeOwner;
};

} // namespace SkinEngine
} // namespace Zentu
