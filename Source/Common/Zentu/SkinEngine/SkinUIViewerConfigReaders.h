#pragma once

// How skin elements set up the mapping between their parameters and the screen: the family of
// viewer-configuration attributes (positions_count, response_curve, reverse, zoom, offset,
// zoom_positions, scale) under a prefix ("", "x_", "y_", "z_", "x_curve.x_" ...), with what
// the configuration publishes in the skin model; the fine ratio and value of controls; the
// orientation of curve viewers; the published value of meters and pushed state of buttons; and
// the words for pen and draw styles.
//
// Publications follow the skin's use of their identifiers ("<id>.<prefix><name>"): nothing is
// published without a non-empty id or when the skin never names the property. The readers log
// nothing; a failed publication makes them return false.

#include "Zentu/Containers/NamedAttributes.h"

namespace Zentu {
namespace DataModel {
namespace Controls {
class ICurveViewer;
class IParamControl;
class IParamViewer;
class IParamViewerConfig;
class ISurfaceViewer;
} // namespace Controls
namespace GUIWidgets {
class CPushableWidgetState;
}
} // namespace DataModel

namespace SkinEngine {

class CSkinUIElementsHandler;

// Pen style codes of the draw surface, and draw styles of 3D surfaces.
namespace Styles {
constexpr int kSolidPen = 0;
constexpr int kPointsDraw = 0;
constexpr int kWireframeDraw = 1;
constexpr int kSolidDraw = 2;
} // namespace Styles

// The configuration's attributes under prefix (null counts as ""), then its "reverse",
// "positions_count", "zoom" (up to prefix + "max_zoom", 10 by default) and "offset".
bool ApplyViewerConfigAttributes(CSkinUIElementsHandler& builder, DataModel::Controls::IParamViewerConfig& config,
                                 const Containers::IConstNamedAttributes& attributes, const char* prefix);
// The same on the viewer's own configuration.
bool ApplyViewerConfigAttributes(CSkinUIElementsHandler& builder, DataModel::Controls::IParamViewer& viewer,
                                 const Containers::IConstNamedAttributes& attributes, const char* prefix);

// The configuration, prefix + "fine_ratio" (10 by default) and the published prefix + "value";
// the control's gestures join the skin's once its widget is placed (CreateWidgetContainer).
bool ApplyControlConfigAttributes(CSkinUIElementsHandler& builder, DataModel::Controls::IParamControl& control,
                                  const Containers::IConstNamedAttributes& attributes, const char* prefix);

// The viewer's horizontal configuration under prefix + "x_", its vertical one under
// prefix + "y_", and orientation ("vertical", else horizontal), published as
// prefix + "orientation".
bool ApplyOrientationAttribute(const Containers::IConstNamedAttributes& attributes, CSkinUIElementsHandler& builder,
                               DataModel::Controls::ICurveViewer& viewer, const char* prefix);

// The surface viewer's three configurations under "x_", "y_" and "z_".
bool ApplyXYZConfigAttributes(DataModel::Controls::ISurfaceViewer& viewer, CSkinUIElementsHandler& builder,
                              const Containers::IConstNamedAttributes& attributes);

// The viewer's configuration, and its value published read-only as "<id>.value".
bool ExposeValue(const Containers::IConstNamedAttributes& attributes, DataModel::Controls::IParamViewer& viewer,
                 CSkinUIElementsHandler& builder);

// "<id>.pushed": the widget's pushed state, seen by the skin as a read-only parameter.
bool ExposePushedState(const Containers::IConstNamedAttributes& attributes, CSkinUIElementsHandler& builder,
                       DataModel::GUIWidgets::CPushableWidgetState& state);

// "dash" 1, "dot" 2, "dash_dot" 3, "dash_dot_dot" 4; anything else, null included, solid (0).
int ParsePenStyle(const char* text);

// draw_style: "points" 0, "wireframe" 1; absent or any other word solid (2).
int ParseDrawStyle(const Containers::IConstNamedAttributes& attributes);

} // namespace SkinEngine
} // namespace Zentu
