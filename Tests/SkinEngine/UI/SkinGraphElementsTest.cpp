#include "Zentu/SkinEngine/GUISkinWindow.h"

#include "Zentu/GUI/WidgetAdapter.h"

#include "Platform/Win32/User32.h"
#include "SkinEngine/SkinTestFiles.h"
#include "SkinEngine/UI/SkinElementTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zentu;
using namespace Zentu::SkinEngine;

namespace {

int CountPixels(const Win32StandIn::CWindowImage& image, uint32_t color)
{
  int count = 0;
  for (uint32_t pixel : image.pixels)
    count += pixel == color ? 1 : 0;
  return count;
}

class GraphElements : public ::testing::Test
{
protected:
  GraphElements() : m_host(ZentuTest::CreateTestHost(0, 0, 300, 200)) { Win32StandIn::TakeMessageBoxes(); }
  ~GraphElements() override { DestroyWindow(m_host); }

  // Loads a skin of the given body into a fresh window; the image is what the host shows.
  bool Load(const std::string& body)
  {
    m_window.Destroy();
    Win32StandIn::TakeMessageBoxes();
    m_folder.Write("skin.xml", "<SKIN width=\"101\" height=\"101\" background_color=\"#000000\">" + body + "</SKIN>");
    const bool loaded = m_window.Load(*GUI::WidgetFromHandle(m_host), m_folder.Join("skin.xml").c_str());
    UpdateWindow(m_host);
    ZentuTest::PumpMessages();
    return loaded;
  }
  Win32StandIn::CWindowImage Image() const { return Win32StandIn::CaptureWindow(m_host); }

  ZentuTest::CSkinFolder m_folder;
  HWND m_host;
  CGUISkinWindow m_window;
};

const char* const kCurves =
    R"(<MODEL><FORMULA_CURVE id="up" formula="x" x_min="0" x_max="1" y_min="0" y_max="1"/>
       <FORMULA_CURVE id="down" formula="1-x" x_min="0" x_max="1" y_min="0" y_max="1"/></MODEL>)";

} // namespace

TEST_F(GraphElements, AnXYGraphPlotsOneBoundCurveAgainstTheOther)
{
  struct Case
  {
    const char* attributes;
    int minGreen;
    int maxGreen;
  };
  // Dots unless the style says curve; a count that is not a number plots 1024 points.
  const Case cases[] = {
      {R"(positions_count="5")", 5, 5},
      {R"(positions_count="5" graph_style="Curve")", 5, 5},
      {R"(positions_count="5" graph_style="curve")", 101, 101},
      {R"(positions_count="many")", 101, 101},
      {R"(positions_count="2000000000")", 101, 101},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(Load(std::string(kCurves) +
                     R"(<XY_CURVES_GRAPH x_curve_id="up" y_curve_id="down" color="#00FF00" anti_alias="false" )" +
                     c.attributes + "/>"));
    const Win32StandIn::CWindowImage image = Image();
    const int green = CountPixels(image, 0x00FF00);
    EXPECT_GE(green, c.minGreen);
    EXPECT_LE(green, c.maxGreen);
    // x follows "up" and y follows "down": the plot runs from the top left to the bottom right.
    EXPECT_EQ(0x00FF00u, image.At(0, 0));
    EXPECT_EQ(0x00FF00u, image.At(100, 100));
    EXPECT_NE(0x00FF00u, image.At(0, 100));
  }
}

TEST_F(GraphElements, AnXYGraphNamingAnUnknownCurveFailsTheLoad)
{
  EXPECT_FALSE(Load(std::string(kCurves) + R"(<XY_CURVES_GRAPH x_curve_id="up" y_curve_id="none"/>)"));
  EXPECT_EQ(1u, Win32StandIn::TakeMessageBoxes().size());
}

TEST_F(GraphElements, AColourScaleRampsFromItsLowToItsHighColour)
{
  const std::string model = R"(<MODEL><PARAM id="pan" min="-1" max="1" default="0" exposed="true"/></MODEL>)";
  // Black to white without colours, from left to right.
  ASSERT_TRUE(Load(model + R"(<COLOR_SCALE param_info_id="pan.info"/>)"));
  Win32StandIn::CWindowImage image = Image();
  EXPECT_EQ(0x000000u, image.At(0, 50));
  EXPECT_EQ(0xF0F0F0u, image.At(100, 50) & 0xF0F0F0u);

  // Two positions: a low half and a high half.
  ASSERT_TRUE(Load(model + R"(<COLOR_SCALE param_info_id="pan.info" positions_count="2" low_color="#0000FF"
                                           high_color="#FF0000"/>)"));
  image = Image();
  EXPECT_EQ(0x0000FFu, image.At(10, 50));
  EXPECT_EQ(0xFF0000u, image.At(90, 50));
  EXPECT_EQ(101 * 101, CountPixels(image, 0x0000FF) + CountPixels(image, 0xFF0000));

  // Vertical: low at the bottom, high at the top.
  ASSERT_TRUE(Load(model + R"(<COLOR_SCALE param_info_id="pan.info" orientation="vertical" low_color="#0000FF"
                                           high_color="#FF0000"/>)"));
  image = Image();
  EXPECT_EQ(0x0000FFu, image.At(50, 100));
  EXPECT_EQ(0xFF0000u, image.At(50, 0));

  EXPECT_FALSE(Load(model + R"(<COLOR_SCALE param_info_id="none"/>)"));
  EXPECT_EQ(1u, Win32StandIn::TakeMessageBoxes().size());
}
