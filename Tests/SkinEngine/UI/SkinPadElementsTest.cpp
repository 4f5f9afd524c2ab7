// Skins with the pad and joystick elements: they load without messages, report a pad bound to
// nothing, and their widgets move the bound model parameters under injected mouse input.

#include "SkinElementTestSupport.h"

#include <memory>
#include <string>
#include <vector>

using namespace Zentu;
using namespace Zentu::SkinEngine;

namespace {

// A 20 x 20 red thumb.
std::string Thumb()
{
  // Each call builds the bitmap's bytes anew; 0xFF0000 is also the value that PixelAt is compared
  // with.
  return ZentuTest::SolidBMP(20, 20, 0xFF0000);
}

// All three parameters run from 0 to 1, so a value reads directly as the fraction of an axis. The
// default of 0.5 puts a joystick's thumb in the middle and leaves room to move either way.
const char* const kParams = R"(<MODEL>
  <PARAM id="px" min="0" max="1" default="0.5"/>
  <PARAM id="py" min="0" max="1" default="0.5"/>
  <PARAM id="pz" min="0" max="1" default="0.5"/>
</MODEL>)";

// The host window stands at the screen's corner, so client and screen points agree.
class PadElements : public ZentuTest::CSkinElementTest
{
protected:
  // The bitmap is written before any test body runs, because the skins name thumb.bmp and loading
  // them has to find it.
  PadElements() { m_folder.Write("thumb.bmp", Thumb()); }

  // The load's first message, "" when there was none; the pads' parameters come first.
  std::string LoadPads(const std::string& body) { return Reload(std::string(kParams) + body); }
  // The parameter is looked up anew on each call, so the value belongs to the skin loaded last.
  // The id must exist in that skin, as the result is used at once.
  float Value(const char* id) { return GetParam(id, Objects())->GetValue(); }

  // The first widget of the skin; null when there is none.
  GUI::ILightWidget* Widget()
  {
    const std::vector<GUI::ILightWidget*>& widgets = SkinData().GetLightWidgets();
    return widgets.empty() ? nullptr : widgets.front();
  }
  // Relative to the widget, which the skin's layout places.
  void MoveTo(int x, int y)
  {
    // The position is asked for on each move, so a skin with at least one widget must be loaded
    // first.
    const Core::C2DPoint origin = Widget()->GetPositionInHost();
    Win32StandIn::InjectMouseMove(origin.x + x, origin.y + y);
    ZentuTest::PumpMessages();
  }
  uint32_t PixelAt(int x, int y)
  {
    const Core::C2DPoint origin = Widget()->GetPositionInHost();
    return Win32StandIn::CaptureWindow(m_host).At(origin.x + x, origin.y + y);
  }
  static void Left(bool down)
  {
    Win32StandIn::InjectMouseButton(Win32StandIn::EMouseButton::left, down);
    ZentuTest::PumpMessages();
  }
  // The move before the press makes the button go down at the start point, and the move before the
  // release makes the whole distance count. Each step pumps its messages, so one event is handled
  // before the next is injected.
  void Drag(int fromX, int fromY, int toX, int toY)
  {
    MoveTo(fromX, fromY);
    Left(true);
    MoveTo(toX, toY);
    Left(false);
  }
};

TEST_F(PadElements, EachElementLoadsWithoutAMessage)
{
  // The list mixes complete bindings with partial ones and with odd numbers: a pixel range of -1
  // and one that is the word "many" also load without a message. The zoom select pad may even have
  // no binding, unlike the pads of the next test.
  const char* const elements[] = {
      R"(<XY_PARAM_PAD x_param_id="px" y_param_id="py" width="100" height="100"/>)",
      R"(<XY_PARAM_PAD y_param_id="py"/>)",
      R"(<XYZ_IMAGE_PARAM_JOYSTICK id="j" x_param_id="px" y_param_id="py" z_param_id="pz" thumb_image="thumb.bmp"
           h_margin="10" v_margin="10" x_enabled="false" width="100" height="100"/>)",
      R"(<XYZ_PARAM_SCRATCH_PAD id="s" x_param_id="px" z_param_id="pz" x_pixel_range="400" y_pixel_range="-1"
           z_pixel_range="many" width="50" height="50"/>)",
      R"(<XY_ZOOM_SELECT_PAD x_param_id="px" y_param_id="py" x_zoom_param_id="pz" color="#FF0000"/>)",
      R"(<XY_ZOOM_SELECT_PAD/>)",
  };
  for (const char* element : elements)
  {
    SCOPED_TRACE(element);
    EXPECT_EQ(LoadPads(element), "");
  }
}

TEST_F(PadElements, APadBoundToNothingIsReportedAndStillBuilt)
{
  struct CCase
  {
    const char* element;
    const char* warning;
  };
  // The XY pad's warning names two axes and the others' three, so the wording follows the axes
  // that an element has.
  const CCase cases[] = {
      {"<XY_PARAM_PAD/>", "XY_PARAM_PAD, not connected to any parameter (x or y)"},
      {"<XYZ_IMAGE_PARAM_JOYSTICK/>", "XYZ_IMAGE_PARAM_JOYSTICK, not connected to any parameter (x, y or z)"},
      {"<XYZ_PARAM_SCRATCH_PAD/>", "XYZ_PARAM_SCRATCH_PAD, not connected to any parameter (x, y or z)"},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.element);
    // The warning is searched for within the message, which may therefore carry other text around
    // it. The widget must exist as well: a missing binding does not stop the pad from being built.
    const std::string message = LoadPads(c.element);
    EXPECT_NE(message.find(c.warning), std::string::npos) << message;
    EXPECT_NE(Widget(), nullptr);
  }
}

TEST_F(PadElements, TheXYPadWritesThePointerPlace)
{
  // With 101 pixels there are 100 steps from the first pixel to the last, so pixel 25 is exactly
  // 0.25 across. The vertical axis grows upwards: 25 pixels down gives 1 - 0.25 = 0.75.
  ASSERT_EQ("", LoadPads(R"(<XY_PARAM_PAD x_param_id="px" y_param_id="py" width="101" height="101"/>)"));
  MoveTo(20, 20); // the pointer enters
  MoveTo(25, 25);
  EXPECT_FLOAT_EQ(Value("px"), 0.25f);
  EXPECT_FLOAT_EQ(Value("py"), 0.75f);
  // No button is pressed in this test: moving the pointer over the pad is enough to write both
  // parameters.
  MoveTo(75, 50);
  EXPECT_FLOAT_EQ(Value("px"), 0.75f);
  EXPECT_FLOAT_EQ(Value("py"), 0.5f);
}

TEST_F(PadElements, TheJoystickThumbFollowsTheDragOneToOne)
{
  ASSERT_EQ("", LoadPads(R"(<XYZ_IMAGE_PARAM_JOYSTICK x_param_id="px" y_param_id="py" thumb_image="thumb.bmp"
                        h_margin="10" v_margin="10" width="100" height="100"/>)"));
  // The 20 pixel thumb centred in 100 pixels covers 40 to 60 on both axes, so (45, 45) lies inside
  // it.
  EXPECT_EQ(PixelAt(45, 45), 0xFF0000u) << "the thumb at the middle";
  // The thumb moves 20 pixels right and 20 up. Each axis gains 0.25, from 0.5 to 0.75, so the full
  // range corresponds to 80 pixels of travel.
  Drag(50, 50, 70, 30);
  EXPECT_FLOAT_EQ(Value("px"), 0.75f);
  EXPECT_FLOAT_EQ(Value("py"), 0.75f);
  // The thumb's middle is now at (70, 30), so it covers 60 to 80 across and 20 to 40 down. The
  // point (65, 25) was outside it before the drag.
  EXPECT_EQ(PixelAt(65, 25), 0xFF0000u);
  // Beside the thumb nothing moves.
  Drag(10, 90, 30, 70);
  // This drag has the same length and direction as the first. Had it taken hold of the thumb, x
  // would have gone up by another 0.25 to 1.
  EXPECT_FLOAT_EQ(Value("px"), 0.75f);
}

TEST_F(PadElements, AScratchPadsPublishedPixelRangeScalesTheDrag)
{
  ASSERT_EQ("",
            LoadPads(R"(<XYZ_PARAM_SCRATCH_PAD id="pad" x_param_id="px" x_pixel_range="400" width="100" height="100"/>
                      <MODEL><PARAM id="range" min="0" max="1000" default="400"/>
                        <PARAM_LINK from="pad.x_pixel_range" to="range"/></MODEL>)"));
  // The parameter is found under the pad's id, a dot and the attribute's name, the same name the
  // link uses.
  ICaptureParam* range = GetParam("pad.x_pixel_range", Objects());
  ASSERT_NE(range, nullptr);
  EXPECT_FLOAT_EQ(range->GetValue(), 400.0f);
  // Starting from 0 keeps the sum plain: 40 pixels over a range of 400 add 0.1.
  GetParam("px", Objects())->SetValue(0.0f);
  Drag(10, 50, 50, 50);
  EXPECT_FLOAT_EQ(Value("px"), 0.1f);
  // At a range of 200 the same 40 pixels add 0.2, which on top of 0.1 gives 0.3. The second drag
  // starts at another place, which shows that only the distance counts and that the value goes on
  // from where it was.
  range->SetValue(200.0f);
  Drag(20, 60, 60, 60);
  EXPECT_FLOAT_EQ(Value("px"), 0.3f);
}

} // namespace

namespace {

TEST_F(PadElements, AJoystickAxisSwitchedOffStaysStillAndSaysSo)
{
  ASSERT_EQ("", LoadPads(R"(<XYZ_IMAGE_PARAM_JOYSTICK id="j" x_param_id="px" y_param_id="py" x_enabled="false"
                        thumb_image="thumb.bmp" h_margin="10" v_margin="10" width="100" height="100"/>
                      <MODEL><PARAM id="watch" min="0" max="2"/>
                        <PARAM_LINK from="j.x_enabled" to="watch"/><PARAM_LINK from="j.pushed" to="watch"/></MODEL>)"));
  // The switch is published as a number, so x_enabled="false" reads as 0.
  ICaptureParam* enabled = GetParam("j.x_enabled", Objects());
  ASSERT_NE(enabled, nullptr);
  EXPECT_FLOAT_EQ(enabled->GetValue(), 0.0f);
  EXPECT_NE(GetConstParam("j.pushed", Objects()), nullptr);
  // The same drag moves both axes in the joystick test above. Here x keeps its default of 0.5
  // while y still gains 0.25.
  Drag(50, 50, 70, 30);
  EXPECT_FLOAT_EQ(Value("px"), 0.5f);
  EXPECT_FLOAT_EQ(Value("py"), 0.75f);
}

} // namespace
