#pragma once

// The drawer of the parameter text control: the parameter's text, coloured by the pushable
// state (disabled, normal, focus, hover, pushed). Window thread only; the text source and the
// state must outlive the drawer.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/RGBColor.h"
#include "Zentu/Graphics/TextDrawer.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CTextControlGraphics : public Graphics::C2DGraphicsBase
{
public:
  CTextControlGraphics(Core::TIConstValue<char const*>& text, CPushableWidgetState& state);
  ~CTextControlGraphics() override;

  // A state index outside 0..4 is ignored; states never set draw black text.
  void SetStateTextColor(int state, Graphics::CRGBColor const& color);
  Graphics::CTextDrawer& GetTextDrawer() { return m_textDrawer; }

  void SetSize(Core::C2DPoint const& size) override;
  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const& point) const override { return m_textDrawer.HitTest(point); }
  bool IsTransparent() const override { return m_textDrawer.IsTransparent(); }

private:
  void ApplyStateColor();
  void TakeTextSize() { C2DGraphicsBase::SetSize(m_textDrawer.GetSize()); }
  // The text drawer asks for whole repaints of its rectangle, which is ours.
  void ForwardInvalidate(Core::C2DRectangle const&) { Invalidate(); }

  Graphics::CTextDrawer m_textDrawer;
  Core::TArgCommand<CTextControlGraphics, Core::C2DRectangle const&> m_invalidateForwarder;
  Core::TCommand<CTextControlGraphics> m_stateCommand;
  Core::TCommand<CTextControlGraphics> m_sizeCommand;
  static constexpr int kStates = PushableWidget::ePushed + 1;
  Graphics::CRGBColor m_stateColors[kStates];
  CPushableWidgetState& m_state;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
