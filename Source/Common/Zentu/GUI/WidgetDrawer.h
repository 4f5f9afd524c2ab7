#pragma once
// The default drawer of a native widget: renders the widget's window into any surface through
// WM_PRINT, blended at the widget's opacity through a cached 32-bit image when below 1.

#include "Zentu/Core/Command.h"
#include "Zentu/GUI/GUIObject.h"

#include <memory>

namespace Zentu {
namespace Graphics {
class CDIBBitmap;
}
namespace GUI {

class CWidgetDrawer : public virtual Graphics::I2DDrawer
{
public:
  explicit CWidgetDrawer(IWidget& widget);
  ~CWidgetDrawer() override;

  CWidgetDrawer(CWidgetDrawer const&) = delete;
  CWidgetDrawer& operator=(CWidgetDrawer const&) = delete;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  // Whether the window answers WM_NCHITTEST with a place of its own.
  bool HitTest(Core::C2DPoint const& point) const override;

  // Listens to the widget's opacity from now on (once the widget is fully constructed).
  void Connect();
  bool HasCache() const { return m_cache != nullptr; }

private:
  void OnOpacityChanged();

  IWidget& m_widget;
  mutable std::unique_ptr<Graphics::CDIBBitmap> m_cache;
  Core::TCommand<CWidgetDrawer> m_opacityListener;
  bool m_connected = false;
};

} // namespace GUI
} // namespace Zentu
