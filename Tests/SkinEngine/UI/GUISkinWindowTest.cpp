#include "Zentu/SkinEngine/GUISkinWindow.h"

#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/Serialization/MemDataObject.h"

#include "Platform/Win32/User32.h"
#include "SkinEngine/SkinTestFiles.h"
#include "SkinEngine/UI/SkinElementTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zentu;
using namespace Zentu::SkinEngine;

namespace {

class SkinWindow : public ::testing::Test
{
protected:
  // Takes and drops the boxes an earlier test left behind, since the tests here count them.
  SkinWindow() : m_host(ZentuTest::CreateTestHost(0, 0, 300, 200)) { Win32StandIn::TakeMessageBoxes(); }
  // Runs after the test body, so a CGUISkinWindow local to the test is gone before its host is
  // destroyed.
  ~SkinWindow() override { DestroyWindow(m_host); }

  GUI::IWidget& Host() { return *GUI::WidgetFromHandle(m_host); }

  ZentuTest::CSkinFolder m_folder;
  HWND m_host;
};

// Listener for an event provider; the count tells how often the event was raised, including not at
// all.
class CCountCommand : public virtual Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

// Counts the undo points, and logs where each step began ('T') and was recorded ('P').
class CPushCounter : public virtual Serialization::IHistoryManager
{
public:
  bool CanRedo() const override { return false; }
  // False until the first Push, which lets a test ask whether a gesture left an undo point.
  bool CanUndo() const override { return pushes > 0; }
  void Redo() override {}
  void Undo() override {}
  void Push() override
  {
    ++pushes;
    log += 'P';
  }
  // Leaves no mark in the log, so the log's order speaks of TakePresentState and Push alone.
  void UpdateCurrent() override {}
  void Clear() override {}
  void TakePresentState() override { log += 'T'; }
  Core::IEventProvider& GetRedoEvents() override { return events; }
  Core::IEventProvider& GetUndoEvents() override { return events; }
  int pushes = 0;
  std::string log;
  Core::CEventProvider events;
};

// The default of 0.25 differs from the 0.75 that the persistence test writes, so a restored value
// cannot be mistaken for a default one.
const char* const kSkin = R"(<SKIN name="tiny" author="me" show_info="false">
  <MODEL><PARAM id="gain" min="0" max="1" persistent="true" default="0.25"/></MODEL>
</SKIN>)";

// Gives -1 when the id yields no readable parameter; that lies outside gain's range of 0 to 1, so
// a missing object fails the comparison.
float ParamValue(CGUISkinWindow& window, const char* id)
{
  auto* param = GetInterface<IConstCaptureParam>(window.GetSkinModel().GetObjects().Get(id));
  return param != nullptr ? param->GetValue() : -1.0f;
}

} // namespace

TEST_F(SkinWindow, LoadsAnAlmostEmptySkinAndUnloadsOnDestroy)
{
  m_folder.Write("skin.xml", kSkin);
  CGUISkinWindow window;
  CCountCommand loaded;
  window.GetLoadedEvent().AddListener(loaded);
  ASSERT_TRUE(window.Load(Host(), m_folder.Join("skin.xml").c_str()));
  EXPECT_TRUE(window.IsLoaded());
  EXPECT_NE(nullptr, window.GetHandle());
  EXPECT_STREQ("tiny", window.GetName());
  EXPECT_STREQ("me", window.GetAuthor());
  // kSkin declares no such object: loading adds it beside the skin's own.
  EXPECT_NE(nullptr, window.GetSkinModel().GetObjects().Get("model_thread"));
  // kSkin states no width, and the window still comes out 20 pixels wide.
  EXPECT_EQ(20, window.GetClientSize().x);
  EXPECT_TRUE(Win32StandIn::TakeMessageBoxes().empty());

  window.Destroy();
  EXPECT_FALSE(window.IsLoaded());
  // One load and one Destroy add up to 2: the event also reports the unload, so a listener has to
  // ask IsLoaded which of the two it hears.
  EXPECT_EQ(2, loaded.count);
  // The skin's objects go with it, so a pointer taken from Get must not be kept across Destroy.
  EXPECT_EQ(nullptr, window.GetSkinModel().GetObjects().Get("gain"));
  window.GetLoadedEvent().RemoveListener(&loaded);
}

TEST_F(SkinWindow, ABrokenSkinIsRefusedWithOneErrorBox)
{
  // Wrong in two ways: the id "a" is declared twice and SKIN is not closed. One box is still
  // expected, so the load has to stop at its first error.
  m_folder.Write("broken.xml", "<SKIN><MODEL><PARAM id=\"a\"/><PARAM id=\"a\"/></MODEL>");
  CGUISkinWindow window;
  CCountCommand loaded;
  window.GetLoadedEvent().AddListener(loaded);
  EXPECT_FALSE(window.Load(Host(), m_folder.Join("broken.xml").c_str()));
  EXPECT_FALSE(window.IsLoaded());
  // A refused load leaves no native window behind, which is what lets the same object load a good
  // skin below.
  EXPECT_FALSE(window.IsCreated());
  EXPECT_EQ(0, loaded.count);
  const auto boxes = Win32StandIn::TakeMessageBoxes();
  // An assertion that ends the test, because the next line reads the first box.
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("Skin Parsing Error", boxes[0].caption);

  // The window loads again afterwards.
  m_folder.Write("skin.xml", kSkin);
  EXPECT_TRUE(window.Load(Host(), m_folder.Join("skin.xml").c_str()));
  window.GetLoadedEvent().RemoveListener(&loaded);
}

TEST_F(SkinWindow, PersistentValuesSurviveAReloadAndTheWindowState)
{
  m_folder.Write("skin.xml", kSkin);
  CGUISkinWindow window;
  ASSERT_TRUE(window.Load(Host(), m_folder.Join("skin.xml").c_str()));
  auto* gain = GetInterface<ICaptureParam>(window.GetSkinModel().GetObjects().Get("gain"));
  ASSERT_NE(nullptr, gain);
  gain->SetValue(0.75f);

  // Taken while the skin is loaded and gain holds 0.75; the same state later feeds a second
  // window.
  Serialization::CMemDataObject state;
  ASSERT_TRUE(window.Serialize(state));
  int version = 0;
  EXPECT_TRUE(state.ReadInt("version", version));
  EXPECT_EQ(2, version);

  // The model and its gain are destroyed here and the state is not handed back, so the 0.75 found
  // after the next load was kept by the window itself.
  window.Destroy();
  ASSERT_TRUE(window.Load(Host(), m_folder.Join("skin.xml").c_str()));
  EXPECT_FLOAT_EQ(0.75f, ParamValue(window, "gain"));

  // A fresh window takes the state before its first load.
  CGUISkinWindow other;
  // No skin is loaded yet, so there is no gain to write to: the window has to hold the value until
  // Load creates the parameter.
  EXPECT_TRUE(other.DeSerialize(state));
  ASSERT_TRUE(other.Load(Host(), m_folder.Join("skin.xml").c_str()));
  EXPECT_FLOAT_EQ(0.75f, ParamValue(other, "gain"));
}

TEST_F(SkinWindow, OneUndoPointPerGestureThatChangedAValue)
{
  m_folder.Write("skin.xml", kSkin);
  // Declared before the window so that it outlives it; the window goes on using the pointer given
  // to SetHistory.
  CPushCounter history;
  CGUISkinWindow window;
  window.SetHistory(&history);
  ASSERT_TRUE(window.Load(Host(), m_folder.Join("skin.xml").c_str()));
  Core::CCapture knob;
  // Makes the knob's Capture and Release count as the start and end of a gesture on the skin, as a
  // held widget's would.
  window.GetSkinUI().AddCapture(&knob);
  auto* gain = GetInterface<ICaptureParam>(window.GetSkinModel().GetObjects().Get("gain"));
  ASSERT_NE(nullptr, gain);

  // Taken and let go with no value changed: the beginning is logged as 'T', but no 'P' follows.
  knob.Capture();
  knob.Release();
  EXPECT_FALSE(history.CanUndo());

  knob.Capture();
  // The step starts from the state as the knob was taken hold of, before its first value.
  EXPECT_EQ(history.log, "TT");
  // Two writes within one hold make one undo point, since the point is recorded for the gesture
  // and not for the write.
  gain->SetValue(0.5f);
  gain->SetValue(0.6f);
  knob.Release();
  EXPECT_EQ(1, history.pushes);
  EXPECT_EQ(history.log, "TTP");
  // The knob is declared after the window and so destroyed first; it has to be unregistered while
  // it still exists.
  window.GetSkinUI().RemoveCapture(&knob);
}

namespace {

// Compares whole 32-bit pixels with a 0xRRGGBB colour, so a blended shade does not count. Tests
// that use it need lines or areas in the pure colour.
int CountPixels(HWND window, uint32_t color)
{
  const Win32StandIn::CWindowImage image = Win32StandIn::CaptureWindow(window);
  int count = 0;
  for (uint32_t pixel : image.pixels)
    count += pixel == color ? 1 : 0;
  return count;
}

} // namespace

TEST_F(SkinWindow, ACurveGraphDrawsTheCurveItNames)
{
  // Without anti-aliasing the curve is drawn in pure green, which CountPixels can match.
  m_folder.Write("curve.xml", R"(<SKIN width="120" height="80" background_color="#000000">
  <MODEL><FORMULA_CURVE id="ramp" formula="x"/></MODEL>
  <CURVE_GRAPH curve_id="ramp" color="#00FF00" anti_alias="false"/>
</SKIN>)");
  CGUISkinWindow window;
  ASSERT_TRUE(window.Load(Host(), m_folder.Join("curve.xml").c_str()));
  EXPECT_EQ(120, window.GetClientSize().x);
  EXPECT_EQ(80, window.GetClientSize().y);
  UpdateWindow(m_host);
  ZentuTest::PumpMessages();
  // Asks for a clearly visible line rather than an exact number, which would tie the test to how
  // the line is rasterised.
  EXPECT_GT(CountPixels(m_host, 0x00FF00), 40);

  // A graph that names no object of the skin fails the load.
  m_folder.Write("nocurve.xml",
                 R"(<SKIN width="120" height="80"><CURVE_GRAPH curve_id="none" color="#00FF00"/></SKIN>)");
  window.Destroy();
  // Empties the queue so that the single box counted below can come from the failing load alone.
  Win32StandIn::TakeMessageBoxes();
  EXPECT_FALSE(window.Load(Host(), m_folder.Join("nocurve.xml").c_str()));
  ASSERT_EQ(1u, Win32StandIn::TakeMessageBoxes().size());
  UpdateWindow(m_host);
  ZentuTest::PumpMessages();
  // The earlier graph was drawn on this same host, so this also shows that none of its picture
  // remains.
  EXPECT_EQ(0, CountPixels(m_host, 0x00FF00));
}

TEST_F(SkinWindow, OpacityNeverReachesAWindowThePlugInDoesNotOwn)
{
  m_folder.Write("skin.xml", kSkin);
  CGUISkinWindow window;
  ASSERT_TRUE(window.Load(Host(), m_folder.Join("skin.xml").c_str()));
  CCountCommand changed;
  window.GetOpacityChangedEvent().AddListener(changed);
  // The skin sits in a host made by someone else, so the request is turned down: the host gets no
  // layered style and the opacity still reads 1.
  window.SetSkinOpacity(0.0f);
  EXPECT_EQ(0, GetWindowLongA(m_host, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_FLOAT_EQ(1.0f, window.GetSkinOpacity());
  // Listeners are told even though the opacity stayed at 1, so a control showing it can return to
  // the real value.
  EXPECT_EQ(1, changed.count);
  window.GetOpacityChangedEvent().RemoveListener(&changed);
}

TEST_F(SkinWindow, ACurveGridDrawsLinesAlongTheCurveAxes)
{
  // A skin's outsized subdivision count is capped, not drawn line by line.
  m_folder.Write("grid.xml", R"(<SKIN width="121" height="81" background_color="#000000">
  <MODEL><FORMULA_CURVE id="ramp" formula="x"/></MODEL>
  <CURVE_GRID curve_id="ramp" x_positions_count="5" y_positions_count="3" color="#FF0000"
              origin_color="#0000FF" subdiv_color="#00FF00" subdiv_pen_style="dot" x_subdiv_count="1"
              y_subdiv_count="2000000000"/>
</SKIN>)");
  CGUISkinWindow window;
  ASSERT_TRUE(window.Load(Host(), m_folder.Join("grid.xml").c_str()));
  UpdateWindow(m_host);
  ZentuTest::PumpMessages();
  // Four columns with at least 60 red pixels each, in a window 81 high; the slack leaves room for
  // crossings painted in another colour.
  EXPECT_GE(CountPixels(m_host, 0xFF0000), 4 * 60);
  // The window is 81 pixels high, so this takes at least as much blue as one full-height origin
  // line.
  EXPECT_GT(CountPixels(m_host, 0x0000FF), 80);
  EXPECT_GT(CountPixels(m_host, 0x00FF00), 0);
}

TEST_F(SkinWindow, ASurfaceColourMapDrawsTheSurfaceItNames)
{
  // A sample rate that is not a number samples once per pixel.
  m_folder.Write("map.xml", R"(<SKIN width="100" height="50" background_color="#00FF00">
  <MODEL><FORMULA_SURFACE id="s" formula="x" x_min="0" x_max="1" y_min="0" y_max="1" z_min="0" z_max="1"/></MODEL>
  <SURFACE_COLORMAP_2DPLOT surface_id="s" low_color="#000000" high_color="#FF0000" sample_rate="many"/>
</SKIN>)");
  CGUISkinWindow window;
  ASSERT_TRUE(window.Load(Host(), m_folder.Join("map.xml").c_str()));
  UpdateWindow(m_host);
  ZentuTest::PumpMessages();
  // The background is green while the map runs from black to red, so a single green pixel would be
  // a spot the map left uncovered.
  EXPECT_EQ(0, CountPixels(m_host, 0x00FF00));
  EXPECT_GT(CountPixels(m_host, 0xFF0000), 0);
  EXPECT_GT(CountPixels(m_host, 0x000000), 0);
}

TEST_F(SkinWindow, AGridFollowsTheRangeOfItsParameterAndDrawsNoLinesForAMissingAxis)
{
  // Five positions over -1 to 1 fall on -1, -0.5, 0, 0.5 and 1; in 101 pixels that is a column
  // every 25 pixels, with 0 at column 50.
  m_folder.Write("pgrid.xml", R"(<SKIN width="101" height="41" background_color="#000000">
  <MODEL><PARAM id="pan" min="-1" max="1" default="0" exposed="true"/></MODEL>
  <GRID x_param_info_id="pan.info" x_positions_count="5" color="#FF0000" origin_color="#0000FF"/>
</SKIN>)");
  CGUISkinWindow window;
  ASSERT_TRUE(window.Load(Host(), m_folder.Join("pgrid.xml").c_str()));
  UpdateWindow(m_host);
  ZentuTest::PumpMessages();
  // Origin at the middle column, four major columns around it, no horizontal line.
  EXPECT_EQ(41, CountPixels(m_host, 0x0000FF));
  // An exact count is possible because no horizontal line crosses the columns: 4 x 41 = 164 red
  // pixels.
  EXPECT_EQ(4 * 41, CountPixels(m_host, 0xFF0000));
}
