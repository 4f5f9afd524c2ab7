// Skins with a 3D view: its objects load without messages and are drawn, misplaced 3D elements
// fail the load with their error, and the view and its objects publish their properties.

#include "SkinElementTestSupport.h"

#include <string>

using namespace Zentu;
using namespace Zentu::SkinEngine;

namespace {

// Shared by the tests: two curves for the XY plot, a surface rising from 0 to x*y = 1, and a
// parameter whose info supplies a 0 to 1 range for the grid's axes.
const char* const kModel = R"(<MODEL>
  <FORMULA_CURVE id="up" formula="x" x_min="0" x_max="1" y_min="0" y_max="1"/>
  <FORMULA_CURVE id="flat" formula="0.5" x_min="0" x_max="1" y_min="0" y_max="1"/>
  <PARAM id="axis" min="0" max="1" default="0"/>
  <FORMULA_SURFACE id="hill" formula="x*y" x_min="0" x_max="1" y_min="0" y_max="1" z_min="0" z_max="1"/>
</MODEL>)";

const char* const kAxes = R"(x_param_info_id="axis.info" y_param_info_id="axis.info" z_param_info_id="axis.info")";

class View3DElements : public ZentuTest::CSkinElementTest
{
protected:
  // The load's first message, "" when there was none.
  std::string Load3D(const std::string& body) { return Reload(std::string(kModel) + body); }
  // Counts the host's pixels that are not black, ignoring the top byte. Waiting paints are handled
  // first, so it shows the state after the latest change. A result of 0 needs everything around
  // the view to be black too.
  int Lit()
  {
    ZentuTest::PumpMessages();
    int lit = 0;
    for (uint32_t pixel : Win32StandIn::CaptureWindow(m_host).pixels)
      lit += (pixel & 0xFFFFFF) != 0 ? 1 : 0;
    return lit;
  }
  ICaptureParam* Param(const char* id) { return GetParam(id, Objects()); }
};

TEST_F(View3DElements, EachObjectLoadsWithoutAMessageAndIsDrawn)
{
  const char* const objects[] = {
      R"(<GRID_3D x_param_info_id="axis.info" y_param_info_id="axis.info" z_param_info_id="axis.info" x_position="-0.5"
           y_position="-0.5" z_position="-0.5"/>)",
      R"(<XY_CURVES_3D x_curve_id="up" y_curve_id="flat" color="#FF0000" positions_count="64" x_position="-0.5"
           y_position="-0.5" z_position="-0.5"/>)",
      R"(<COLOR_SURFACE_3D surface_id="hill" draw_style="wireframe" low_color="#00FF00" x_position="-0.5" y_position="-0.5"/>)",
  };
  for (const char* object : objects)
  {
    SCOPED_TRACE(object);
    // One object to a view, so the lit pixels can be put down to it alone.
    ASSERT_EQ(Load3D(std::string(R"(<VIEW_3D width="100" height="100">)") + object + "</VIEW_3D>"), "");
    EXPECT_GT(Lit(), 20);
  }
  // Hidden: nothing to see.
  ASSERT_EQ(
      Load3D(std::string(R"(<VIEW_3D width="100" height="100"><GRID_3D visible="false" )") + kAxes + "/></VIEW_3D>"),
      "");
  EXPECT_EQ(Lit(), 0);
}

TEST_F(View3DElements, MisplacedElementsFailTheLoadWithTheirError)
{
  struct CCase
  {
    const char* body;
    const char* error;
  };
  // The last two cases nest a view directly and through a grid, so the search for an outer view
  // has to go beyond the immediate parent.
  const CCase cases[] = {
      {"<GRID_3D/>", "Cannot create 3D Object outside of a 3D Viewer"},
      {R"(<XY_CURVES_3D x_curve_id="up" y_curve_id="up"/>)", "Cannot create 3D Object outside of a 3D Viewer"},
      {R"(<COLOR_SURFACE_3D surface_id="hill"/>)", "Cannot create 3D Object outside of a 3D Viewer"},
      {"<VIEW_3D><VIEW_3D/></VIEW_3D>", "Cannot instantiate a 3D viewer within another"},
      {"<VIEW_3D><GRID_3D><VIEW_3D/></GRID_3D></VIEW_3D>", "Cannot instantiate a 3D viewer within another"},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.body);
    const std::string message = Load3D(c.body);
    // Looks for the error within the message, which may carry more text around it.
    EXPECT_NE(message.find(c.error), std::string::npos) << message;
    EXPECT_FALSE(m_window.IsLoaded());
  }
  // A 3D object inside another belongs to it: hiding the outer one hides both.
  ASSERT_EQ(Load3D(std::string(R"(<VIEW_3D width="100" height="100"><XY_CURVES_3D x_curve_id="up" y_curve_id="up"
                                  visible="false"><GRID_3D )") +
                   kAxes + "/></XY_CURVES_3D></VIEW_3D>"),
            "");
  // The grid does not ask to be hidden itself; a single lit pixel would mean that it ignored its
  // parent.
  EXPECT_EQ(Lit(), 0);
}

TEST_F(View3DElements, TheViewAndItsObjectsPublishTheirProperties)
{
  // This second MODEL comes after the view, because its links name properties of elements that
  // must exist by then. Being named by a link is what gets a property published, so the links are
  // there for the lookups below; watch is just a target for them to end in.
  ASSERT_EQ(Load3D(R"(<VIEW_3D id="view" transform.rz="90" persistent_viewpoint="true" width="100" height="100">
      <COLOR_SURFACE_3D id="surface" surface_id="hill" draw_style="points"/>
      <XY_CURVES_3D id="curves" x_curve_id="up" y_curve_id="up" positions_count="many"/>
    </VIEW_3D>
    <MODEL>
      <PARAM id="watch" min="-1000" max="1000"/>
      <PARAM_LINK from="view.transform.rz" to="watch"/>
      <PARAM_LINK from="view.transform.tz" to="watch"/>
      <PARAM_LINK from="surface.draw_style" to="watch"/>
      <PARAM_LINK from="surface.opacity" to="watch"/>
      <PARAM_LINK from="curves.positions_count" to="watch"/>
    </MODEL>)"),
            "");
  ICaptureParam* rz = Param("view.transform.rz");
  ASSERT_NE(rz, nullptr);
  // The 90 written in the skin becomes the parameter's default, compared with a small tolerance.
  EXPECT_NEAR(rz->GetInfo().GetDefault(), 90.0f, 1e-4f);
  // Persistent, so published though nothing else names it.
  EXPECT_NE(m_window.GetSkinModel().GetPersistentObjects().Get("view.transform.tx"), nullptr);
  ICaptureParam* tz = Param("view.transform.tz");
  ASSERT_NE(tz, nullptr);
  // The skin leaves tz out, so this is the view's own starting value; together with the maximum of
  // 0 it keeps the offset from going positive.
  EXPECT_FLOAT_EQ(tz->GetInfo().GetDefault(), -2.0f);
  EXPECT_FLOAT_EQ(tz->GetInfo().GetMax(), 0.0f);
  // Points are drawn but not offered.
  ICaptureParam* style = Param("surface.draw_style");
  ASSERT_NE(style, nullptr);
  EXPECT_FLOAT_EQ(style->GetInfo().GetMin(), 1.0f);
  EXPECT_FLOAT_EQ(style->GetInfo().GetMax(), 2.0f);
  // Points has the value 0, below the minimum of 1: the style given in the skin is kept and not
  // clamped into the offered range.
  EXPECT_FLOAT_EQ(style->GetValue(), 0.0f);
  ICaptureParam* count = Param("curves.positions_count");
  ASSERT_NE(count, nullptr);
  // "many" is not a number; the load stays silent about it and the count becomes 1024.
  EXPECT_FLOAT_EQ(count->GetValue(), 1024.0f);
  // Writes reach the objects.
  EXPECT_GT(Lit(), 20);
  Param("surface.opacity")->SetValue(0.0f);
  // A single position has no second point to draw a line to, so the curve vanishes, while the zero
  // opacity above takes care of the surface. The view is black once both writes have arrived.
  count->SetValue(1.0f);
  EXPECT_EQ(Lit(), 0);
}

} // namespace
