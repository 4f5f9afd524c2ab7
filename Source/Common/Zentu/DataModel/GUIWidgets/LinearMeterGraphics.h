#pragma once

// The drawer of the linear meter and the linear slider: a bar cut from an empty and a full
// image at the parameter's position, and a thumb image centred on the end of the fill. The bar
// is moved inside the graphics so that the thumb never sticks out. N image states, picked from
// the light widget's state. Window thread only; the viewer and the state value must outlive
// the graphics.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/MultiBitmapLinearDrawer.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/GUI/GUIObject.h"
#include "Zentu/Graphics/ImageDrawers.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

template <class TState, int N, class TWidgetState>
class TGUISkinParamLinearMeterGraphics : public Graphics::C2DGraphicsBase
{
public:
  using StateSource = Core::TIConstValue<int>;
  static constexpr int kStateCount = N;

  TGUISkinParamLinearMeterGraphics(Controls::IParamViewer& viewer, StateSource& state);
  ~TGUISkinParamLinearMeterGraphics() override;

  // The image index shown for a widget state.
  virtual TState GetStateIndex(TWidgetState state) const = 0;

  CMultiBitmapLinearDrawer& GetBar() { return m_bar; }
  CMultiBitmapLinearDrawer const& GetBar() const { return m_bar; }
  Graphics::CMultiImageDrawer& GetThumb() { return m_thumb; }
  Graphics::CMultiImageDrawer const& GetThumb() const { return m_thumb; }

  // Track-centre and thumb-centre coordinates; -1 is the middle of the image.
  void SetBarCenter(int x, int y);
  void SetThumbCenter(int x, int y);
  Core::C2DPoint GetBarCenter() const;
  Core::C2DPoint GetThumbCenter() const;
  // How far the bar lies inside the graphics, and where the thumb's top-left corner is.
  Core::C2DPoint GetThumbOffset() const;
  Core::C2DPoint GetThumbPosition() const;
  // The size that holds the bar and the thumb at every position.
  Core::C2DPoint GetNaturalSize() const;
  // The bar and the thumb take their largest images' sizes, the graphics the natural size.
  void UpdateSizes();

  void FollowPosition();
  void FollowState();

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const& point) const override;
  bool HitTestThumb(Core::C2DPoint const& point) const;
  // Resizes the bar along its axis so that the thumb fits at both ends.
  void SetSize(Core::C2DPoint const& size) override;
  bool IsTransparent() const override;

private:
  void ForwardInvalidate(Core::C2DRectangle const&) { Invalidate(); }
  // The thumb's extent before its centre (tc) and its size along the bar's axis.
  Core::C2DPoint ThumbAlongAxis() const;

  int m_barCenterX = -1;
  int m_barCenterY = -1;
  int m_thumbCenterX = -1;
  int m_thumbCenterY = -1;
  CMultiBitmapLinearDrawer m_bar;
  Graphics::CMultiImageDrawer m_thumb;
  Controls::IParamViewer& m_viewer;
  StateSource& m_state;
  Core::TCommand<TGUISkinParamLinearMeterGraphics> m_positionCommand;
  Core::TCommand<TGUISkinParamLinearMeterGraphics> m_stateCommand;
  Core::TArgCommand<TGUISkinParamLinearMeterGraphics, Core::C2DRectangle const&> m_forwardCommand;
};

using CLinearMeterGraphicsBase =
    TGUISkinParamLinearMeterGraphics<InactiveWidget::EStateValue, 2, GUI::IWidgetBase::EWidgetState>;
using CLinearSliderGraphicsBase =
    TGUISkinParamLinearMeterGraphics<GUI::IWidgetBase::EWidgetState, 4, GUI::IWidgetBase::EWidgetState>;

extern template class TGUISkinParamLinearMeterGraphics<InactiveWidget::EStateValue, 2, GUI::IWidgetBase::EWidgetState>;
extern template class TGUISkinParamLinearMeterGraphics<GUI::IWidgetBase::EWidgetState, 4,
                                                       GUI::IWidgetBase::EWidgetState>;

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
