// Skins with a 3D view: its objects load without messages and are drawn, misplaced 3D elements
// fail the load with their error, and the view and its objects publish their properties.

#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/ObjectLookup.h"

#include "Zentu/GUI/WidgetAdapter.h"

#include "Platform/Win32/User32Input.h"
#include "SkinEngine/SkinTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zentu;
using namespace Zentu::SkinEngine;

namespace {

const char* HostClass()
{
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "View3DElementsTestHost";
    RegisterClassA(&windowClass);
    return true;
  }();
  (void)registered;
  return "View3DElementsTestHost";
}

void Pump()
{
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
  {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

const char* const kModel = R"(<MODEL>
  <FORMULA_CURVE id="up" formula="x" x_min="0" x_max="1" y_min="0" y_max="1"/>
  <FORMULA_CURVE id="flat" formula="0.5" x_min="0" x_max="1" y_min="0" y_max="1"/>
  <PARAM id="axis" min="0" max="1" default="0"/>
  <FORMULA_SURFACE id="hill" formula="x*y" x_min="0" x_max="1" y_min="0" y_max="1" z_min="0" z_max="1"/>
</MODEL>)";

const char* const kAxes = R"(x_param_info_id="axis.info" y_param_info_id="axis.info" z_param_info_id="axis.info")";

class View3DElements : public ::testing::Test
{
protected:
  View3DElements()
    : m_host(CreateWindowExA(0, HostClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 150, 150, nullptr, nullptr, nullptr,
                             nullptr))
  {
    Win32StandIn::TakeMessageBoxes();
  }
  ~View3DElements() override
  {
    m_window.Destroy();
    DestroyWindow(m_host);
  }

  bool Load(const std::string& body)
  {
    m_window.Destroy();
    Win32StandIn::TakeMessageBoxes();
    m_folder.Write("skin.xml", "<SKIN width=\"150\" height=\"150\">" + std::string(kModel) + body + "</SKIN>");
    const bool loaded = m_window.Load(*GUI::WidgetFromHandle(m_host), m_folder.Join("skin.xml").c_str());
    UpdateWindow(m_host);
    Pump();
    return loaded;
  }
  std::vector<std::string> Messages()
  {
    std::vector<std::string> texts;
    for (const Win32StandIn::CMessageBoxRecord& box : Win32StandIn::TakeMessageBoxes())
      texts.push_back(box.text);
    return texts;
  }
  int Lit()
  {
    int lit = 0;
    for (uint32_t pixel : Win32StandIn::CaptureWindow(m_host).pixels)
      lit += (pixel & 0xFFFFFF) != 0 ? 1 : 0;
    return lit;
  }
  ICaptureParam* Param(const char* id) { return GetParam(id, m_window.GetSkinModel().GetObjects()); }

  ZentuTest::CSkinFolder m_folder;
  HWND m_host;
  CGUISkinWindow m_window;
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
    ASSERT_TRUE(Load(std::string(R"(<VIEW_3D width="150" height="150">)") + object + "</VIEW_3D>"));
    EXPECT_EQ(Messages(), std::vector<std::string>());
    EXPECT_GT(Lit(), 20);
  }
  // Hidden: nothing to see.
  ASSERT_TRUE(
      Load(std::string(R"(<VIEW_3D width="150" height="150"><GRID_3D visible="false" )") + kAxes + "/></VIEW_3D>"));
  EXPECT_EQ(Lit(), 0);
}

TEST_F(View3DElements, MisplacedElementsFailTheLoadWithTheirError)
{
  struct CCase
  {
    const char* body;
    const char* error;
  };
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
    EXPECT_FALSE(Load(c.body));
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.error), std::string::npos) << messages[0];
  }
  // A 3D object inside another is fine.
  EXPECT_TRUE(Load(std::string(R"(<VIEW_3D><XY_CURVES_3D x_curve_id="up" y_curve_id="up"><GRID_3D )") + kAxes +
                   "/></XY_CURVES_3D></VIEW_3D>"));
  EXPECT_EQ(Messages(), std::vector<std::string>());
}

TEST_F(View3DElements, TheViewAndItsObjectsPublishTheirProperties)
{
  ASSERT_TRUE(Load(R"(<VIEW_3D id="view" transform.rz="90" persistent_viewpoint="true" width="150" height="150">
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
    </MODEL>)"));
  EXPECT_EQ(Messages(), std::vector<std::string>());
  ICaptureParam* rz = Param("view.transform.rz");
  ASSERT_NE(rz, nullptr);
  EXPECT_NEAR(rz->GetInfo().GetDefault(), 90.0f, 1e-4f);
  // Persistent, so published though nothing else names it.
  EXPECT_NE(m_window.GetSkinModel().GetPersistentObjects().Get("view.transform.tx"), nullptr);
  ICaptureParam* tz = Param("view.transform.tz");
  ASSERT_NE(tz, nullptr);
  EXPECT_FLOAT_EQ(tz->GetInfo().GetDefault(), -2.0f);
  EXPECT_FLOAT_EQ(tz->GetInfo().GetMax(), 0.0f);
  // Points are drawn but not offered.
  ICaptureParam* style = Param("surface.draw_style");
  ASSERT_NE(style, nullptr);
  EXPECT_FLOAT_EQ(style->GetInfo().GetMin(), 1.0f);
  EXPECT_FLOAT_EQ(style->GetInfo().GetMax(), 2.0f);
  EXPECT_FLOAT_EQ(style->GetValue(), 0.0f);
  ICaptureParam* count = Param("curves.positions_count");
  ASSERT_NE(count, nullptr);
  EXPECT_FLOAT_EQ(count->GetValue(), 1024.0f);
  // Writes reach the objects.
  EXPECT_GT(Lit(), 20);
  Param("surface.opacity")->SetValue(0.0f);
  count->SetValue(1.0f);
  Pump();
  EXPECT_EQ(Lit(), 0);
}

} // namespace
