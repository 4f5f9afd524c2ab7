// The knob, slider and meter elements: a skin with each loads without errors, the widgets take
// the sizes of their images, and injected drags and clicks on the knob and the slider move the
// bound parameter, which the two meters then show.

#include "Zentu/DataModel/GUIWidgets/GUIImageParamKnob.h"
#include "Zentu/DataModel/GUIWidgets/GUIImageParamLinearMeter.h"
#include "Zentu/DataModel/GUIWidgets/GUIImageParamMeter.h"
#include "Zentu/DataModel/GUIWidgets/LinearParamSlider.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"

#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/User32Paint.h"
#include "SkinEngine/SkinTestFiles.h"
#include "SkinEngine/UI/SkinElementTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zentu;
using namespace Zentu::SkinEngine;
namespace Widgets = Zentu::DataModel::GUIWidgets;
using Win32StandIn::EMouseButton;
using Win32StandIn::InjectMouseButton;
using Win32StandIn::InjectMouseMove;

namespace {

// The worked numbers in the tests start from the default 0.5, the middle of the range 0 to 1, so a
// drag can move the value either way.
const char* const kModel = R"(<MODEL><PARAM id="gain" min="0" max="1" default="0.5" exposed="true"/></MODEL>)";

// Fixture that holds one host window and one skin window on it. A test calls Load, looks up
// widgets with Find, injects mouse input and then reads the parameter or the widgets' graphics.
class KnobElements : public ::testing::Test
{
protected:
  KnobElements() : m_host(ZentuTest::CreateTestHost(0, 0, 300, 200))
  {
    // Input state and message boxes live outside the fixture, so leftovers from an earlier test
    // are dropped before this one starts.
    Win32StandIn::ResetInput();
    Win32StandIn::TakeMessageBoxes();
    // Film strips stack their frames vertically: 20x60 with three images gives 20x20 knob frames,
    // and 10x50 with five gives 10x10 meter frames. The size checks depend on these numbers.
    m_folder.Write("knob.bmp", ZentuTest::SolidBMP(20, 60, 0x808080));
    m_folder.Write("meter.bmp", ZentuTest::SolidBMP(10, 50, 0x404040));
    // Track, fill and thumb have distinct plain colours, so a single captured pixel tells which of
    // them was drawn there.
    m_folder.Write("track.bmp", ZentuTest::SolidBMP(120, 5, 0x0000FF));
    m_folder.Write("fill.bmp", ZentuTest::SolidBMP(120, 5, 0x00FF00));
    m_folder.Write("thumb.bmp", ZentuTest::SolidBMP(21, 21, 0xFF0000));
    m_folder.Write("bar.bmp", ZentuTest::SolidBMP(6, 40, 0x000080));
    m_folder.Write("bar_selected.bmp", ZentuTest::SolidBMP(6, 40, 0x008000));
  }
  ~KnobElements() override
  {
    // The skin window was loaded onto the host, so it is taken down while the host handle is still
    // valid.
    m_window.Destroy();
    DestroyWindow(m_host);
    Win32StandIn::ResetInput();
  }

  // Replaces the current skin with one whose elements sit in a single row beside the shared model.
  // The result is returned rather than asserted, so that tests of failing loads can use it too.
  // Widget pointers from an earlier load must be looked up again afterwards.
  bool Load(const std::string& body)
  {
    m_window.Destroy();
    // Emptied before loading, so boxes counted afterwards come from this load alone.
    Win32StandIn::TakeMessageBoxes();
    m_folder.Write("skin.xml",
                   "<SKIN width=\"300\" height=\"200\">" + std::string(kModel) + "<ROW>" + body + "</ROW></SKIN>");
    const bool loaded = m_window.Load(*GUI::WidgetFromHandle(m_host), m_folder.Join("skin.xml").c_str());
    // Painting and pending messages are finished here, so a test can capture pixels or inject
    // input straight away.
    UpdateWindow(m_host);
    ZentuTest::PumpMessages();
    return loaded;
  }

  // Picks a child of the light root by its dynamic type. With several matches the last one visited
  // wins, and with none the result is null, so tests assert the pointers before use.
  template <class T>
  T* Find()
  {
    T* found = nullptr;
    dynamic_cast<GUI::CLightWidget&>(m_window.GetLightRoot()).ForEachChild([&](GUI::ILightWidget& child) {
      if (auto* widget = dynamic_cast<T*>(&child))
        found = widget;
    });
    return found;
  }

  // Looks the parameter up in the current model on each call, so the reference is not carried over
  // a reload. It needs a loaded skin, as the result is dereferenced unchecked.
  ICaptureParam& Gain() { return *GetParam("gain", m_window.GetSkinUI().GetModel().GetObjects()); }

  // Presses at a point of the widget, moves by (dx, dy) and releases.
  static void Drag(GUI::ILightWidget const& widget, Core::C2DPoint const& at, int dx, int dy)
  {
    // The point is converted once, before the press, so the move is an exact offset from it.
    // Messages are pumped after each event so that the widget handles them in order. With dx and
    // dy both 0 this is a plain click.
    Core::C2DPoint const p = GUI::LightWidgetPointToScreen(at, widget);
    InjectMouseMove(p.x, p.y);
    ZentuTest::PumpMessages();
    InjectMouseButton(EMouseButton::left, true);
    ZentuTest::PumpMessages();
    InjectMouseMove(p.x + dx, p.y + dy);
    ZentuTest::PumpMessages();
    InjectMouseButton(EMouseButton::left, false);
    ZentuTest::PumpMessages();
  }

  ZentuTest::CSkinFolder m_folder;
  HWND m_host;
  CGUISkinWindow m_window;
};

const char* const kAllElements =
    R"(<IMAGE_PARAM_KNOB param_id="gain" image="knob.bmp" images_count="3"/>
       <IMAGE_PARAM_METER param_id="gain" image="meter.bmp" images_count="5"/>
       <IMAGE_PARAM_SLIDER param_id="gain" orientation="horizontal" image="track.bmp" image_selected="fill.bmp"
                           thumb_image="thumb.bmp" margin_before="10" margin_after="10"/>
       <IMAGE_PARAM_LINEAR_METER param_id="gain" image="bar.bmp" margin_before="0"/>)";

TEST_F(KnobElements, EachElementLoadsWithoutErrorsAtTheSizeOfItsImages)
{
  ASSERT_TRUE(Load(kAllElements));
  EXPECT_TRUE(Win32StandIn::TakeMessageBoxes().empty());
  auto* knob = Find<Widgets::CGUIImageParamKnob>();
  auto* meter = Find<Widgets::CGUIImageParamMeter>();
  auto* slider = Find<Widgets::CSkinLinearParamSlider>();
  auto* bar = Find<Widgets::CGUIImageParamLinearMeter>();
  ASSERT_TRUE(knob && meter && slider && bar);
  EXPECT_EQ(knob->GetSize(), Core::C2DPoint(20, 20));
  EXPECT_EQ(meter->GetSize(), Core::C2DPoint(10, 10));
  EXPECT_EQ(slider->GetSize(), Core::C2DPoint(120, 21));
  EXPECT_EQ(bar->GetSize(), Core::C2DPoint(6, 40));
  EXPECT_EQ(meter->GetViewer().GetPositionsCount(), 5);
  // The track is 120 pixels wide, and the margins of 10 at each end leave 100 for the thumb's
  // course.
  EXPECT_FLOAT_EQ(slider->GetMouseControl().GetPixelRange(), 100.0f);
  // At 0.5 the knob shows the middle of its frames 0, 1 and 2.
  EXPECT_EQ(knob->GetKnobGraphics().GetFrame(), 1);
  EXPECT_FALSE(meter->IsMouseSensitive());
  EXPECT_FALSE(bar->IsMouseSensitive());

  // The slider's fill is drawn from the start of its track to the position.
  Win32StandIn::CWindowImage const image = Win32StandIn::CaptureWindow(m_host);
  // Row 10 is the middle of the 21 pixel high slider, where the 5 pixel high track runs. At 0.5
  // the position is 10 + 50 = 60, so x = 20 lies in the fill and x = 100 beyond it, both clear of
  // the 21 pixel wide thumb.
  Core::C2DPoint const track = GUI::LightWidgetPointToScreen(Core::C2DPoint(0, 10), *slider);
  EXPECT_EQ(image.At(track.x + 20, track.y), 0x00FF00u);
  EXPECT_EQ(image.At(track.x + 100, track.y), 0x0000FFu);
}

TEST_F(KnobElements, TheKnobAndTheSliderMoveTheParameterThatTheMetersShow)
{
  ASSERT_TRUE(Load(kAllElements));
  auto* knob = Find<Widgets::CGUIImageParamKnob>();
  auto* meter = Find<Widgets::CGUIImageParamMeter>();
  auto* slider = Find<Widgets::CSkinLinearParamSlider>();
  auto* bar = Find<Widgets::CGUIImageParamLinearMeter>();
  ASSERT_TRUE(knob && meter && slider && bar);

  // Three frames make three positions: half the drag range up reaches the top.
  Drag(*knob, Core::C2DPoint(10, 10), 0, -30);
  EXPECT_FLOAT_EQ(Gain().GetValue(), 1.0f);
  // Releasing the button must also end the capture that the drag took on the parameter.
  EXPECT_FALSE(Gain().IsCaptured());
  EXPECT_EQ(knob->GetKnobGraphics().GetFrame(), 2);
  EXPECT_EQ(meter->GetMeterGraphics().GetFrame(), 4);
  EXPECT_FLOAT_EQ(bar->GetMeterGraphics().GetBar().GetFraction(), 1.0f);

  // A click on the slider's track at a quarter of its course.
  Drag(*slider, Core::C2DPoint(10 + 25, 10), 0, 0);
  // The click at x = 35 is 25 pixels past the margin, and 25 / 100 gives 0.25. On the five-frame
  // meter that is frame 0.25 * 4 = 1.
  EXPECT_FLOAT_EQ(Gain().GetValue(), 0.25f);
  EXPECT_EQ(meter->GetMeterGraphics().GetFrame(), 1);
  EXPECT_FLOAT_EQ(bar->GetMeterGraphics().GetBar().GetFraction(), 0.25f);
}

TEST_F(KnobElements, CountsAndRangesFromTheSkinAreKeptSafe)
{
  ASSERT_TRUE(Load(R"(<IMAGE_PARAM_KNOB param_id="gain" image="knob.bmp" images_count="3" pixel_range="-1"
                                        positions_count="11"/>
                      <IMAGE_PARAM_METER param_id="gain" image="meter.bmp" images_count="2000000000"/>)"));
  auto* knob = Find<Widgets::CGUIImageParamKnob>();
  auto* meter = Find<Widgets::CGUIImageParamMeter>();
  ASSERT_TRUE(knob && meter);
  // The huge count is capped at the frame limit, while the negative count further down is raised
  // to 1.
  EXPECT_EQ(meter->GetMeterGraphics().GetImagesCount(), Widgets::kMaxFilmStripFrames);
  EXPECT_EQ(knob->GetControl().GetPositionsCount(), 11);
  // A pixel range of -1 is not used as given; the knob has 60 instead.
  EXPECT_FLOAT_EQ(knob->GetMouseControl().GetPixelRange(), 60.0f);
  ASSERT_TRUE(Load(R"(<IMAGE_PARAM_METER param_id="gain" image="meter.bmp" images_count="-4"/>)"));
  EXPECT_EQ(Find<Widgets::CGUIImageParamMeter>()->GetMeterGraphics().GetImagesCount(), 1);
  // A fresh load puts the parameter back at 0.5, and the knob pointer from the first load is
  // replaced below.
  ASSERT_TRUE(Load(R"(<IMAGE_PARAM_KNOB param_id="gain" image="knob.bmp" images_count="3" pixel_range="-1"
                                        positions_count="11"/>)"));
  knob = Find<Widgets::CGUIImageParamKnob>();
  Drag(*knob, Core::C2DPoint(10, 10), 0, -6);
  // Six pixels up out of 60 is 0.1, exactly one step between 11 positions, so 0.5 becomes 0.6.
  EXPECT_FLOAT_EQ(Gain().GetValue(), 0.6f);
}

TEST_F(KnobElements, TheKnobPublishesItsValueAndPushedState)
{
  // The two meters bind to the knob's own outputs through its id, "k.value" and "k.pushed",
  // instead of to the parameter.
  ASSERT_TRUE(Load(R"(<IMAGE_PARAM_KNOB id="k" param_id="gain" image="knob.bmp" images_count="3"/>
                      <IMAGE_PARAM_METER param_id="k.value" image="meter.bmp" images_count="3"/>
                      <IMAGE_PARAM_LINEAR_METER param_id="k.pushed" image="bar.bmp" image_selected="bar_selected.bmp"/>)"));
  EXPECT_TRUE(Win32StandIn::TakeMessageBoxes().empty());
  auto* knob = Find<Widgets::CGUIImageParamKnob>();
  auto* meter = Find<Widgets::CGUIImageParamMeter>();
  auto* pushed = Find<Widgets::CGUIImageParamLinearMeter>();
  ASSERT_TRUE(knob && meter && pushed);
  EXPECT_NE(meter->GetMeterGraphics().GetFrame(), 0);
  EXPECT_FLOAT_EQ(pushed->GetMeterGraphics().GetBar().GetFraction(), 0.0f);

  // The steps are injected one by one, not through Drag, because the pushed state has to be read
  // while the button is down.
  Core::C2DPoint const p = GUI::LightWidgetPointToScreen(Core::C2DPoint(10, 10), *knob);
  InjectMouseMove(p.x, p.y);
  ZentuTest::PumpMessages();
  InjectMouseButton(EMouseButton::left, true);
  ZentuTest::PumpMessages();
  EXPECT_FLOAT_EQ(pushed->GetMeterGraphics().GetBar().GetFraction(), 1.0f);
  // Forty pixels down is more than the way from the middle to the bottom, so the value stops at 0
  // and the meter shows its first frame.
  InjectMouseMove(p.x, p.y + 40);
  ZentuTest::PumpMessages();
  InjectMouseButton(EMouseButton::left, false);
  ZentuTest::PumpMessages();
  EXPECT_EQ(meter->GetMeterGraphics().GetFrame(), 0);
  EXPECT_FLOAT_EQ(pushed->GetMeterGraphics().GetBar().GetFraction(), 0.0f);
}

TEST_F(KnobElements, AnUnknownParameterFailsTheLoad)
{
  EXPECT_FALSE(Load(R"(<IMAGE_PARAM_SLIDER param_id="none" image="track.bmp"/>)"));
  // The failed load reports its error in exactly one message box.
  EXPECT_EQ(1u, Win32StandIn::TakeMessageBoxes().size());
}

} // namespace
