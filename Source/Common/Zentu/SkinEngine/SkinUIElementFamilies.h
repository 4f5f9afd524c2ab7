#pragma once

// The skin's widget elements, one family per file; each adds its elements to the builder.

namespace Zentu {
namespace SkinEngine {

class CSkinUIElementsHandler;

// COLUMN, ROW, CELL, LAYER_STACK, TABLE, TABLE_ROW.
void AddLayoutElements(CSkinUIElementsHandler& builder);
// IMAGE_GROUP_BOX, TEXT, TEXT_FIELD, PARAM_TEXT, PARAM_TEXT_CONTROL, PARAM_TOOLTIP, TOOLTIP,
// RULER, CURVE_XSCALE, CURVE_YSCALE.
void AddTextElements(CSkinUIElementsHandler& builder);
// IMAGE_PARAM_SLIDER, IMAGE_PARAM_METER, IMAGE_PARAM_LINEAR_METER, IMAGE_PARAM_KNOB.
void AddKnobElements(CSkinUIElementsHandler& builder);
// IMAGE_PARAM_BUTTON, IMAGE_PARAM_TOGGLE_SWITCH, INVISIBLE_PARAM_TOGGLE_SWITCH,
// IMAGE_PARAM_MENU_BUTTON, INVISIBLE_PARAM_MENU_BUTTON, INVISIBLE_PARAM_BUTTON.
void AddButtonElements(CSkinUIElementsHandler& builder);
// TEXT_EDIT_BOX, PARAM_TEXT_EDIT_BOX, IMAGE, IMAGE_ACTION_BUTTON, INVISIBLE_ACTION_BUTTON.
void AddEditElements(CSkinUIElementsHandler& builder);
// XYZ_PARAM_SCRATCH_PAD, XYZ_IMAGE_PARAM_JOYSTICK, XY_PARAM_PAD, XY_ZOOM_SELECT_PAD.
void AddPadElements(CSkinUIElementsHandler& builder);
// COLOR_SCALE, GRID, CURVE_GRAPH, XY_CURVES_GRAPH, CURVE_GRID, SURFACE_COLORMAP_2DPLOT.
void AddGraphElements(CSkinUIElementsHandler& builder);
// VIEW_3D, XY_CURVES_3D, COLOR_SURFACE_3D, GRID_3D.
void Add3DElements(CSkinUIElementsHandler& builder);
// LOAD_FONT, COLLECTION, FOREACH.
void AddCollectionElements(CSkinUIElementsHandler& builder);
// The end of COLLECTION and FOREACH: the recorded content goes to the collection's item factory.
bool EndRecordedCollection(CSkinUIElementsHandler& builder);

} // namespace SkinEngine
} // namespace Zentu
