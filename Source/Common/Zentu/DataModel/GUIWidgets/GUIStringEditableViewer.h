#pragma once

// A string of the data model shown as text: a left click opens the string's fine-edit dialog at
// the pointer, a right click resets the string to its default text. Window thread only; the
// string must outlive the widget or be replaced through Connect.

#include "Zentu/DataModel/Controls/StringViewer.h"
#include "Zentu/DataModel/GUIWidgets/FineEditDialogs.h"
#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/Graphics/TextDrawer.h"

#include <memory>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUIStringEditableViewer : public GUI::CLightWidget
{
public:
  class CMouseEvents : public GUI::CMouseTarget
  {
  public:
    CMouseEvents(GUI::IMouseTarget& next, CGUIStringEditableViewer& viewer);
    ~CMouseEvents() override;

    void LeftClick(GUI::IMouseEvent const& event) override;
    void RightDown(GUI::IMouseEvent const& event) override;

    // The last dialog opened (its window may be closed already), or null.
    CGUISysStringFineEditDialog* GetDialog() const { return m_dialog.get(); }

  private:
    CGUIStringEditableViewer& m_viewer;
    std::unique_ptr<CGUISysStringFineEditDialog> m_dialog;
  };

  explicit CGUIStringEditableViewer(Controls::ICaptureString& string);
  ~CGUIStringEditableViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_text; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouse; }

  Controls::CStringControl& GetControl() { return m_control; }
  Graphics::CTextDrawer& GetTextDrawer() { return m_text; }
  CMouseEvents& GetMouseEvents() { return m_mouse; }

private:
  Controls::CStringControl m_control;
  Graphics::CTextDrawer m_text;
  CMouseEvents m_mouse;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
