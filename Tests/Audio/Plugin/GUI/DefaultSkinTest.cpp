// The product's factory skin in an editor over a product instance: it loads without a message,
// every control moves its parameter as the host sees it, the menu button opens the editor's
// menu, and the graphs show what the instance published for a known signal.

#include "EditorInstanceFixture.h"
#include "Support/CurvePicture.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveRulers.h"
#include "Zentu/DataModel/GUIWidgets/FineEditDialogs.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUIImageParamButton.h"
#include "Zentu/DataModel/GUIWidgets/GUIImageParamKnob.h"
#include "Zentu/DataModel/GUIWidgets/GUIParamDropDownList.h"
#include "Zentu/DataModel/GUIWidgets/GUITextWidgets.h"
#include "Zentu/DataModel/GUIWidgets/ImageActionButton.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModelState.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/Serialization/MemDataObject.h"

#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/User32Menu.h"
#include "Platform/Win32/User32Paint.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace PluginTest {
namespace {

using namespace Zentu::DataModel::GUIWidgets;
using Win32StandIn::EMouseButton;

class DefaultSkin : public EditorInstance
{
protected:
  void SetUp() override
  {
    std::filesystem::copy(std::filesystem::path(ZENTU_FACTORY_DATA) / "Skins", Data() / "Skins",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    Win32StandIn::ResetInput();
    Win32StandIn::TakeMenuRecords();
    Start();
    Open();
    m_editor->Show(true);
    const Core::C2DPoint size = m_editor->GetSkinWindow().GetSize();
    MoveWindow(m_host, 0, 0, size.x, size.y, TRUE);
    Pump();
  }
  void TearDown() override { Win32StandIn::ResetInput(); }

  static void Pump() { PumpMessages(); }

  static Core::C2DPoint Centre(GUI::ILightWidget& widget)
  {
    const Core::C2DPoint origin = widget.GetPositionInHost();
    const Core::C2DPoint size = widget.GetSize();
    return Core::C2DPoint(origin.x + size.x / 2, origin.y + size.y / 2);
  }

  void Click(GUI::ILightWidget& widget)
  {
    const Core::C2DPoint at = Centre(widget);
    Win32StandIn::InjectMouseMove(at.x, at.y);
    Pump();
    Win32StandIn::InjectClick(EMouseButton::left);
    Pump();
  }

  // Presses on the widget, moves the pointer up by dy pixels (down when negative) and releases.
  void DragUp(GUI::ILightWidget& widget, int dy)
  {
    const Core::C2DPoint at = Centre(widget);
    Win32StandIn::InjectMouseMove(at.x, at.y);
    Pump();
    Win32StandIn::InjectMouseButton(EMouseButton::left, true);
    Pump();
    for (int step = 1; step <= 4; ++step)
    {
      Win32StandIn::InjectMouseMove(at.x, at.y - dy * step / 4);
      Pump();
    }
    Win32StandIn::InjectMouseButton(EMouseButton::left, false);
    Pump();
  }

  float Host(EParam param) { return m_instance->Inputs().Get(param)->GetValue(); }

  // Whether the editor's copies of the instance's curves are the ones the audio published last
  // (the editor takes them on its own timers).
  bool SkinShowsTheLastCurves()
  {
    auto& objects = m_editor->GetSkinWindow().GetSkinUI().GetModel().GetObjects();
    auto& published = Internals().GetCurveOutputs();
    for (int i = 0; i < published.GetCount(); ++i)
    {
      auto* shown = SkinEngine::GetConstCurve(("dsp.output_curve" + std::to_string(i)).c_str(), objects);
      if (shown == nullptr)
        return false;
      const std::unique_ptr<const Math::IFunction> last(published.GetElement(i).CreateValue());
      const auto& x = shown->GetInfo().GetXInfo();
      for (int k = 0; k <= 32; ++k)
      {
        const float at = x.GetMin() + (x.GetMax() - x.GetMin()) * static_cast<float>(k) / 32.0f;
        if (shown->GetValue().Evaluate(at) != last->Evaluate(at))
          return false;
      }
    }
    return true;
  }

  // Plays a second and a half of the signal, waits for the editor to take the last curves and paints.
  Win32StandIn::CWindowImage Render(std::function<float(long, int)> signal)
  {
    bool reset = true;
    Internals().SetSampleRate(44100.0, reset);
    CAudioDriver driver(Internals());
    driver.SetSignal(std::move(signal));
    EXPECT_GT(driver.Run(150, 441), 0);
    EXPECT_TRUE(PumpUntil([this] { return SkinShowsTheLastCurves(); }));
    UpdateWindow(m_host);
    Pump();
    return Win32StandIn::CaptureWindow(m_host);
  }
};

// The dark paper of the skin's window.
bool IsPaper(uint32_t pixel)
{
  return (pixel & 0xFFFFFF) == 0x101418;
}

TEST_F(DefaultSkin, LoadsWithoutAMessageAndShowsEveryControl)
{
  ASSERT_TRUE(m_editor->GetSkinWindow().IsLoaded());
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(SkinWidgets<CGUICurveViewer>().size(), 4u);
  EXPECT_EQ(SkinWidgets<CGUIImageParamKnob>().size(), 2u);
  EXPECT_EQ(SkinWidgets<CGUIImageParamButton>().size(), 2u);
  // Stereo mode, view mode, trigger direction and the time span.
  EXPECT_EQ(SkinWidgets<CGUIImageParamDropDownList>().size(), 4u);
  EXPECT_EQ(SkinWidgets<CGUIParamTextControl>().size(), 2u);
  // The menu button and the four menus are action buttons.
  EXPECT_EQ(SkinWidgets<CGUIImageActionButton>().size(), 5u);
}

TEST_F(DefaultSkin, EveryControlMovesItsParameterAsTheHostSeesIt)
{
  const std::vector<CGUIImageParamDropDownList*> menus = SkinWidgets<CGUIImageParamDropDownList>();
  const std::vector<CGUIImageParamButton*> switches = SkinWidgets<CGUIImageParamButton>();
  const std::vector<CGUIImageParamKnob*> knobs = SkinWidgets<CGUIImageParamKnob>();
  const std::vector<CGUIParamTextControl*> texts = SkinWidgets<CGUIParamTextControl>();
  // The time span's menu first, at the top.
  ASSERT_EQ(menus.size(), 4u);
  ASSERT_EQ(switches.size(), 2u);
  ASSERT_EQ(knobs.size(), 2u);
  ASSERT_EQ(texts.size(), 2u);

  // Each menu offers its parameter's texts; the second item is the second position.
  const struct
  {
    CGUIImageParamDropDownList* menu;
    EParam param;
    std::vector<std::string> items;
  } menuCases[] = {
      {menus[1], kStereoMode, {"Stereo", "Mid-Side"}},
      {menus[2], kViewMode, {"Flow", "Loop", "Trigger"}},
      {menus[3], kTriggerDirection, {"Up", "Down"}},
  };
  for (const auto& c : menuCases)
  {
    SCOPED_TRACE(c.items.front());
    EXPECT_EQ(Host(c.param), 0.0f);
    Win32StandIn::QueueMenuChoice({1});
    Click(*c.menu);
    const std::vector<Win32StandIn::CMenuRecord> shown = Win32StandIn::TakeMenuRecords();
    ASSERT_EQ(shown.size(), 1u);
    std::vector<std::string> items;
    for (const auto& item : shown[0].items)
      items.push_back(item.text);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(Host(c.param), 1.0f);
  }

  const struct
  {
    CGUIImageParamButton* button;
    EParam param;
  } switchCases[] = {{switches[0], kSync}, {switches[1], kBypass}};
  for (const auto& c : switchCases)
  {
    SCOPED_TRACE(c.param);
    EXPECT_EQ(Host(c.param), 0.0f);
    Click(*c.button);
    EXPECT_EQ(Host(c.param), 1.0f);
    Click(*c.button);
    EXPECT_EQ(Host(c.param), 0.0f);
  }

  // Knobs turn up with an upward drag; the value texts drag like them.
  DragUp(*knobs[0], 30);
  const float delay = Host(kDelay);
  EXPECT_GT(delay, 0.0f);
  DragUp(*texts[0], 10);
  EXPECT_GT(Host(kDelay), delay);
  DragUp(*knobs[1], 30);
  const float level = Host(kTriggerValue);
  EXPECT_GT(level, 0.0f);
  DragUp(*texts[1], -60);
  EXPECT_LT(Host(kTriggerValue), level);
}

// What the host changes (a control or its automation, undo and redo, a restored state) shows in
// the open editor's knob and value text.
TEST_F(DefaultSkin, HostSideChangesShowInTheControls)
{
  const std::vector<CGUIImageParamKnob*> knobs = SkinWidgets<CGUIImageParamKnob>();
  const std::vector<CGUIParamTextControl*> texts = SkinWidgets<CGUIParamTextControl>();
  ASSERT_EQ(knobs.size(), 2u);
  ASSERT_EQ(texts.size(), 2u);
  auto delayText = [&] { return std::string(texts[0]->GetTextViewer().GetValue()); };
  auto delayKnob = [&] { return knobs[0]->GetControl().GetPosition(); };
  const std::string firstText = delayText();
  const float firstPosition = delayKnob();
  const std::string firstState = m_instance->WriteState();

  m_instance->Inputs().Get(kDelay)->SetValue(120.0f);
  Internals().GetConnections().GetHistory()->Push();
  ASSERT_TRUE(PumpUntil([&] { return delayText() != firstText; }));
  EXPECT_NE(delayText().find("120"), std::string::npos) << delayText();
  EXPECT_GT(delayKnob(), firstPosition);
  const std::string movedText = delayText();
  const float movedPosition = delayKnob();

  m_editor->GetUndoAction()->Execute();
  EXPECT_TRUE(PumpUntil([&] { return delayText() == firstText; })) << delayText();
  EXPECT_EQ(delayKnob(), firstPosition);
  m_editor->GetRedoAction()->Execute();
  EXPECT_TRUE(PumpUntil([&] { return delayText() == movedText; })) << delayText();
  EXPECT_EQ(delayKnob(), movedPosition);

  ASSERT_TRUE(m_instance->ReadState(firstState));
  EXPECT_TRUE(PumpUntil([&] { return delayText() == firstText; })) << delayText();
  EXPECT_EQ(delayKnob(), firstPosition);
}

// "+" on the hovered Delay knob: each key step is an undo step of its own, later gestures are
// recorded, and a new step ends the redo branch.
TEST_F(DefaultSkin, KeyStepsOnAKnobAreUndoStepsAndEndTheRedoBranch)
{
  const std::vector<CGUIImageParamKnob*> knobs = SkinWidgets<CGUIImageParamKnob>();
  const std::vector<CGUIImageParamButton*> switches = SkinWidgets<CGUIImageParamButton>();
  ASSERT_EQ(knobs.size(), 2u);
  ASSERT_EQ(switches.size(), 2u);
  // A "+" key without Shift (the keypad's, or a layout's own): the key goes up without its character.
  const auto typePlus = [] {
    Win32StandIn::InjectKey(VK_ADD, true, "+");
    Win32StandIn::InjectKey(VK_ADD, false);
    Pump();
  };
  const auto undo = [this] {
    m_editor->GetUndoAction()->Execute();
    Pump();
  };
  SetActiveWindow(m_host);
  const Core::C2DPoint delay = Centre(*knobs[0]);
  Win32StandIn::InjectMouseMove(delay.x, delay.y);
  Pump();
  ASSERT_TRUE(knobs[0]->HasFocus());
  typePlus();
  typePlus();
  EXPECT_NEAR(Host(kDelay), 0.2f, 1e-4f);
  EXPECT_FALSE(knobs[0]->GetControl().IsCaptured());
  Click(*switches[1]);
  EXPECT_EQ(Host(kBypass), 1.0f);
  EXPECT_EQ(UndoPoints(), 4);
  ASSERT_TRUE(m_editor->GetUndoAction()->IsEnabled());

  undo();
  EXPECT_EQ(Host(kBypass), 0.0f);
  EXPECT_NEAR(Host(kDelay), 0.2f, 1e-4f);
  undo();
  EXPECT_NEAR(Host(kDelay), 0.1f, 1e-4f);
  undo();
  EXPECT_EQ(Host(kDelay), 0.0f);
  EXPECT_FALSE(m_editor->GetUndoAction()->IsEnabled());
  EXPECT_TRUE(m_editor->GetRedoAction()->IsEnabled());

  // With three steps to redo, a key step and a click are recorded and nothing is redone over them.
  // The knob steps from what it shows, which follows the instance on the editor's timers.
  ASSERT_TRUE(PumpUntil([&] { return knobs[0]->GetControl().GetPosition() == 0.0f; }));
  Win32StandIn::InjectMouseMove(delay.x, delay.y);
  Pump();
  typePlus();
  Click(*switches[0]);
  EXPECT_EQ(Host(kSync), 1.0f); // Sync has no step of its own
  Win32StandIn::InjectMouseMove(delay.x, delay.y);
  Pump();
  typePlus();
  EXPECT_FALSE(m_editor->GetRedoAction()->IsEnabled());
  EXPECT_EQ(UndoPoints(), 3);
  m_editor->GetRedoAction()->Execute();
  Pump();
  EXPECT_NEAR(Host(kDelay), 0.2f, 1e-4f);
  EXPECT_EQ(Host(kBypass), 0.0f);
  // Undo gives back the whole state just before the step it takes back, Sync on as it was then.
  undo();
  EXPECT_NEAR(Host(kDelay), 0.1f, 1e-4f);
  EXPECT_EQ(Host(kSync), 1.0f);
  undo();
  EXPECT_EQ(Host(kDelay), 0.0f);
  EXPECT_EQ(Host(kSync), 0.0f);
}

// A double click on the value under the Delay knob, at the editor's bottom edge: the box opens
// inside the editor and shows the value as the knob's text does; the host hears what is typed
// once it is entered, and Undo takes that one edit back to the value before the box opened.
TEST_F(DefaultSkin, TheValueBoxSendsItsValueOnceEnteredAsOneUndoStep)
{
  const std::vector<CGUIParamTextControl*> texts = SkinWidgets<CGUIParamTextControl>();
  ASSERT_EQ(texts.size(), 2u);
  m_instance->Inputs().Get(kDelay)->SetValue(33.3f);
  Internals().GetConnections().GetHistory()->UpdateCurrent();
  ASSERT_TRUE(PumpUntil([&] { return std::string(texts[0]->GetTextViewer().GetValue()).rfind("33.3", 0) == 0; }))
      << texts[0]->GetTextViewer().GetValue();
  const int points = UndoPoints();
  SetActiveWindow(m_host);
  const Core::C2DPoint at = Centre(*texts[0]);
  Win32StandIn::InjectMouseMove(at.x, at.y);
  Pump();
  Win32StandIn::InjectClick(EMouseButton::left);
  Win32StandIn::InjectClick(EMouseButton::left);
  Pump();
  auto* mouse = dynamic_cast<CParamKnobMouseControl*>(&texts[0]->GetUserMouseTarget());
  ASSERT_NE(mouse, nullptr);
  CGUISysParamFineEditDialog* dialog = mouse->GetFineEditDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsCreated());
  EXPECT_STREQ(dialog->GetEditBox().GetText(), "33.3");
  RECT editor{};
  RECT box{};
  GetWindowRect(m_host, &editor);
  GetWindowRect(dialog->GetHandle(), &box);
  EXPECT_GE(box.top, editor.top);
  EXPECT_LE(box.bottom, editor.bottom) << "over the editor's bottom edge";
  EXPECT_LE(box.right, editor.right);

  const auto type = [](char key) {
    Win32StandIn::InjectKey(key, true);
    Win32StandIn::InjectKey(key, false);
    Pump();
  };
  type('5');
  EXPECT_FLOAT_EQ(Host(kDelay), 33.3f) << "a keystroke reached the host";
  type('0');
  EXPECT_FLOAT_EQ(Host(kDelay), 33.3f);
  type(VK_RETURN);
  EXPECT_FALSE(dialog->IsCreated());
  EXPECT_FLOAT_EQ(Host(kDelay), 50.0f);
  EXPECT_EQ(UndoPoints(), points + 1);
  m_editor->GetUndoAction()->Execute();
  Pump();
  EXPECT_FLOAT_EQ(Host(kDelay), 33.3f);
}

TEST_F(DefaultSkin, TheMenuButtonOpensTheEditorMenu)
{
  std::vector<CGUIImageActionButton*> buttons = SkinWidgets<CGUIImageActionButton>();
  // The one action button of the skin that is no parameter's menu is the menu button.
  buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                               [](CGUIImageActionButton* button) {
                                 return dynamic_cast<CGUIImageParamDropDownList*>(button) != nullptr;
                               }),
                buttons.end());
  ASSERT_EQ(buttons.size(), 1u);
  Win32StandIn::QueueMenuChoice({});
  Click(*buttons[0]);
  std::vector<Win32StandIn::CMenuRecord> shown;
  EXPECT_TRUE(PumpUntil([&] {
    for (const Win32StandIn::CMenuRecord& menu : Win32StandIn::TakeMenuRecords())
      shown.push_back(menu);
    return !shown.empty();
  }));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_GT(shown[0].items.size(), 4u);
}

TEST_F(DefaultSkin, KnobsStepAtThePrecisionOfTheirValues)
{
  const std::vector<CGUIImageParamKnob*> knobs = SkinWidgets<CGUIImageParamKnob>();
  ASSERT_EQ(knobs.size(), 2u);
  // Delay: 0 to 300 ms shown to 0.1 ms; Trigger Value: -1 to 1 shown to 0.01.
  EXPECT_EQ(knobs[0]->GetControl().GetPositionsCount(), 3001);
  EXPECT_EQ(knobs[1]->GetControl().GetPositionsCount(), 201);
  DragUp(*knobs[0], 7);
  const float delay = Host(kDelay);
  EXPECT_GT(delay, 0.0f);
  EXPECT_LT(delay, 10.0f);
  EXPECT_NEAR(delay * 10.0f, std::round(delay * 10.0f), 1e-3f);
}

TEST_F(DefaultSkin, ATonesWaveformIsTheBandBetweenItsPeaks)
{
  // 440 Hz at half scale: about one period per pixel column, which sampling once per column
  // would alias to a slow false wave.
  const Win32StandIn::CWindowImage window = Render([](long k, int) {
    return 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(k) / 44100.0));
  });
  const std::vector<CGUICurveViewer*> graphs = SkinWidgets<CGUICurveViewer>();
  ASSERT_EQ(graphs.size(), 4u);
  for (int i : {0, 2})
  {
    SCOPED_TRACE("waveform " + std::to_string(i));
    CGUICurveViewer& graph = *graphs[static_cast<std::size_t>(i)];
    const Core::C2DPoint origin = graph.GetPositionInHost();
    const int width = graph.GetSize().x;
    const int h1 = graph.GetSize().y - 1;
    // Rows of +0.5 and -0.5 on a value axis from -1 to 1, two pixels of slack at each end.
    const int top = h1 - static_cast<int>(std::lround(0.75 * h1)) + 2;
    const int bottom = h1 - static_cast<int>(std::lround(0.25 * h1)) - 2;
    auto inked = [&](int x, int y) {
      const uint32_t pixel = window.At(origin.x + x, origin.y + y);
      const int red = (pixel >> 16) & 0xFF;
      const int green = (pixel >> 8) & 0xFF;
      const int blue = pixel & 0xFF;
      return green - blue > 30 && green - red > 30;
    };
    int full = 0;
    for (int x = 0; x < width; ++x)
    {
      bool whole = true;
      for (int y = top; y <= bottom && whole; ++y)
        whole = inked(x, y);
      full += whole ? 1 : 0;
    }
    EXPECT_GE(full * 10, width * 9) << full << " of " << width << " columns";
  }
}

// Every sample's peak on screen: each column of a waveform reaches the highest and the lowest
// sample that falls in it, however short the event and however high the tone.
TEST_F(DefaultSkin, EachColumnReachesThePeaksOfItsSamples)
{
  // The last second shown: samples 22050 .. 66149 of the one and a half played.
  constexpr long kFirst = 22050;
  constexpr long kShown = 44100;
  std::vector<long> clicks;
  std::mt19937 random(44);
  for (long stretch = kFirst; stretch + 441 <= kFirst + kShown; stretch += 441)
    clicks.push_back(stretch + std::uniform_int_distribution<long>(0, 440)(random));
  const std::set<long> clickSet(clicks.begin(), clicks.end());
  const auto tone = [](double hz) {
    return [hz](long k, int) {
      return 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * hz * static_cast<double>(k) / 44100.0));
    };
  };
  const struct
  {
    const char* name;
    std::function<float(long, int)> signal;
    bool clicks;
  } cases[] = {
      {"15 kHz", tone(15000.0), false},
      {"5 kHz", tone(5000.0), false},
      {"clicks", [&clickSet](long k, int) { return clickSet.count(k) != 0 ? 0.9f : 0.0f; }, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Win32StandIn::CWindowImage window = Render(c.signal);
    const std::vector<CGUICurveViewer*> graphs = SkinWidgets<CGUICurveViewer>();
    ASSERT_EQ(graphs.size(), 4u);
    CGUICurveViewer& graph = *graphs[0];
    const Core::C2DPoint origin = graph.GetPositionInHost();
    const int width = graph.GetSize().x;
    const int h1 = graph.GetSize().y - 1;
    const auto rowOf = [h1](double value) { return h1 - static_cast<int>(std::lround((value + 1.0) * 0.5 * h1)); };
    const auto inked = [&](int x, int y) {
      const uint32_t pixel = window.At(origin.x + x, origin.y + y);
      const int red = (pixel >> 16) & 0xFF;
      const int green = (pixel >> 8) & 0xFF;
      const int blue = pixel & 0xFF;
      return green - blue > 30 && green - red > 30;
    };
    // The topmost and bottommost inked rows of a column.
    const auto extent = [&](int x) {
      int top = h1 + 1;
      int bottom = -1;
      for (int y = 0; y <= h1; ++y)
        if (inked(x, y))
        {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      return std::make_pair(top, bottom);
    };
    int short_ = 0;
    if (c.clicks)
    {
      for (long k : clicks)
      {
        const int x = static_cast<int>(std::lround(static_cast<double>(k - kFirst) * (width - 1) / (kShown - 1)));
        short_ += extent(x).first > rowOf(0.9) + 1 ? 1 : 0;
      }
    }
    else
    {
      for (int x = 0; x < width; ++x)
      {
        const std::pair<int, int> rows = extent(x);
        short_ += rows.first > rowOf(0.5) + 1 || rows.second < rowOf(-0.5) - 1 ? 1 : 0;
      }
    }
    EXPECT_EQ(short_, 0);
  }
}

TEST_F(DefaultSkin, NoLabelIsCutAtAnEdge)
{
  const Win32StandIn::CWindowImage window = Render([](long, int) { return 0.0f; });
  ASSERT_GT(window.width, 0);
  // Nothing but paper along the window's border.
  for (int x = 0; x < window.width; ++x)
  {
    EXPECT_TRUE(IsPaper(window.At(x, 0))) << x;
    EXPECT_TRUE(IsPaper(window.At(x, window.height - 1))) << x;
  }
  for (int y = 0; y < window.height; ++y)
  {
    EXPECT_TRUE(IsPaper(window.At(0, y))) << y;
    EXPECT_TRUE(IsPaper(window.At(window.width - 1, y))) << y;
  }
  // Each scale's labels stay clear of the ends of its axis: a label cut there would touch them.
  const std::vector<CGUICurveRuler*> scales = SkinWidgets<CGUICurveRuler>();
  ASSERT_EQ(scales.size(), 6u);
  for (CGUICurveRuler* scale : scales)
  {
    const Core::C2DPoint origin = scale->GetPositionInHost();
    const Core::C2DPoint size = scale->GetSize();
    SCOPED_TRACE("scale at " + std::to_string(origin.x) + ", " + std::to_string(origin.y));
    const bool vertical = dynamic_cast<CGUIYCurveRuler*>(scale) != nullptr;
    int ink = 0;
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x)
      {
        if (IsPaper(window.At(origin.x + x, origin.y + y)))
          continue;
        ++ink;
        const bool atEnd = vertical ? (y == 0 || y == size.y - 1) : (x == 0 || x == size.x - 1);
        EXPECT_FALSE(atEnd) << "ink at " << x << ", " << y;
      }
    EXPECT_GT(ink, 0);
  }
}

// Anti-aliased curves: an expected inked pixel must have some ink within one pixel, and no ink
// may stray further than that from the expected picture.
TEST_F(DefaultSkin, TheGraphsShowThePublishedCurvesOfAKnownSignal)
{
  bool reset = true;
  Internals().SetSampleRate(44100.0, reset);
  CAudioDriver driver(Internals());
  driver.SetSignal([](long k, int channel) {
    const double hz = channel == 0 ? 3.0 : 7.0;
    return 0.6f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * hz * (static_cast<double>(k) + 0.5) / 44100.0));
  });
  EXPECT_GT(driver.Run(150, 441), 0);
  auto& objects = m_editor->GetSkinWindow().GetSkinUI().GetModel().GetObjects();
  ASSERT_TRUE(PumpUntil([&] { return PublishedCurvesCarrySignal(objects, 4); }));
  UpdateWindow(m_host);
  Pump();
  const Win32StandIn::CWindowImage window = Win32StandIn::CaptureWindow(m_host);
  const std::vector<CGUICurveViewer*> graphs = SkinWidgets<CGUICurveViewer>();
  ASSERT_EQ(graphs.size(), 4u);
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE("graph " + std::to_string(i));
    CGUICurveViewer& graph = *graphs[static_cast<std::size_t>(i)];
    const Core::C2DPoint origin = graph.GetPositionInHost();
    const int width = graph.GetSize().x;
    const int height = graph.GetSize().y;
    auto* curve = SkinEngine::GetConstCurve(("dsp.output_curve" + std::to_string(i)).c_str(), objects);
    ASSERT_NE(curve, nullptr);
    ZentuTest::SCurvePictureStyle style;
    style.bars = i % 2 == 1;
    const std::vector<uint32_t> expected =
        ZentuTest::ExpectedCurvePicture(curve->GetValue(), curve->GetInfo(), width, height, style);
    // The curves' inks (green waveform, orange histogram) against the dark paper and grey grid.
    auto inked = [&](int x, int y) {
      const uint32_t pixel = window.At(origin.x + x, origin.y + y);
      const int red = (pixel >> 16) & 0xFF;
      const int green = (pixel >> 8) & 0xFF;
      const int blue = pixel & 0xFF;
      return green - blue > 30 && (i % 2 == 1 ? red - blue > 30 : green - red > 30);
    };
    auto near = [&](int x, int y, auto&& test) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
          const int u = x + dx;
          const int v = y + dy;
          if (u >= 0 && v >= 0 && u < width && v < height && test(u, v))
            return true;
        }
      return false;
    };
    // An empty bin draws no bar: the expected picture's bottom row of bars is left out.
    auto shouldInk = [&](int x, int y) {
      return expected[static_cast<std::size_t>(y * width + x)] != 0xFFFFFF && !(style.bars && y == height - 1);
    };
    int missing = 0;
    int stray = 0;
    int ink = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
      {
        if (shouldInk(x, y) && !near(x, y, inked))
          ++missing;
        if (inked(x, y))
        {
          ++ink;
          if (!near(x, y, shouldInk))
            ++stray;
        }
      }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(stray, 0);
    EXPECT_GT(ink, height);
  }
}

// ---- The time span the waveforms show

class DefaultSkinSpan : public DefaultSkin
{
protected:
  SkinEngine::ISkinDynamicObjectsDictionary& Objects()
  {
    return m_editor->GetSkinWindow().GetSkinUI().GetModel().GetObjects();
  }
  float Span() { return SkinEngine::GetParam("time_span", Objects())->GetValue(); }
  void SetSpan(float span)
  {
    SkinEngine::GetParam("time_span", Objects())->SetValue(span);
    Pump();
  }
  std::vector<CGUICurveViewer*> Waveforms()
  {
    const std::vector<CGUICurveViewer*> graphs = SkinWidgets<CGUICurveViewer>();
    return graphs.size() == 4 ? std::vector<CGUICurveViewer*>{graphs[0], graphs[2]} : std::vector<CGUICurveViewer*>{};
  }
  // The two time rulers (the histograms' come between them in the skin).
  std::vector<CGUICurveRuler*> TimeScales()
  {
    const std::vector<CGUIXCurveRuler*> scales = SkinWidgets<CGUIXCurveRuler>();
    return scales.size() == 4 ? std::vector<CGUICurveRuler*>{scales[0], scales[2]} : std::vector<CGUICurveRuler*>{};
  }
  // Over the top quarter of the widget: away from a quiet waveform's line.
  void Wheel(GUI::ILightWidget& widget, int notches)
  {
    const Core::C2DPoint centre = Centre(widget);
    const Core::C2DPoint at(centre.x, widget.GetPositionInHost().y + widget.GetSize().y / 4);
    Win32StandIn::InjectMouseMove(at.x, at.y);
    Pump();
    for (int n = 0; n < std::abs(notches); ++n)
    {
      Win32StandIn::InjectMouseWheel(notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA);
      Pump();
    }
  }
  // Plays seconds of a 1 kHz sine at half scale (both channels) through the driver and waits for
  // the editor to take the curves; the window's picture.
  Win32StandIn::CWindowImage Play(CAudioDriver& driver, int seconds)
  {
    EXPECT_GT(driver.Run(100 * seconds, 441), 0);
    EXPECT_TRUE(PumpUntil([this] { return SkinShowsTheLastCurves(); }));
    InvalidateRect(m_host, nullptr, FALSE);
    UpdateWindow(m_host);
    Pump();
    return Win32StandIn::CaptureWindow(m_host);
  }
  static float Sine(long k, double hz)
  {
    return 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * hz * static_cast<double>(k) / 44100.0));
  }
  // A waveform's inked rows per column, top and bottom (h + 1 and -1 for none).
  static std::vector<std::pair<int, int>> Extents(const Win32StandIn::CWindowImage& window, CGUICurveViewer& graph)
  {
    const Core::C2DPoint origin = graph.GetPositionInHost();
    const Core::C2DPoint size = graph.GetSize();
    std::vector<std::pair<int, int>> extents;
    for (int x = 0; x < size.x; ++x)
    {
      std::pair<int, int> rows(size.y, -1);
      for (int y = 0; y < size.y; ++y)
      {
        const uint32_t pixel = window.At(origin.x + x, origin.y + y);
        const int red = (pixel >> 16) & 0xFF;
        const int green = (pixel >> 8) & 0xFF;
        const int blue = pixel & 0xFF;
        if (green - blue > 30 && green - red > 30)
        {
          rows.first = std::min(rows.first, y);
          rows.second = std::max(rows.second, y);
        }
      }
      extents.push_back(rows);
    }
    return extents;
  }
};

TEST_F(DefaultSkinSpan, TheWheelOverAWaveformHalvesAndDoublesTheSpanWithinItsLimits)
{
  const std::vector<CGUICurveViewer*> waveforms = Waveforms();
  ASSERT_EQ(waveforms.size(), 2u);
  ASSERT_EQ(TimeScales().size(), 2u);
  EXPECT_EQ(Span(), 0.0f);
  // A knob holds the focus: the wheel still goes to the waveform under the pointer.
  const std::vector<CGUIImageParamKnob*> knobs = SkinWidgets<CGUIImageParamKnob>();
  ASSERT_FALSE(knobs.empty());
  Click(*knobs[0]);
  const float delay = Host(EParam::kDelay);
  const struct
  {
    int waveform;
    int notches;
    float span;
  } steps[] = {{0, 1, 1.0f}, {1, 2, 3.0f}, {0, 20, 10.0f}, {1, -1, 9.0f}, {0, -30, 0.0f}, {1, 7, 7.0f}};
  for (const auto& step : steps)
  {
    SCOPED_TRACE(std::to_string(step.notches) + " notches over waveform " + std::to_string(step.waveform));
    Wheel(*waveforms[static_cast<std::size_t>(step.waveform)], step.notches);
    EXPECT_EQ(Span(), step.span);
    // Every waveform and its ruler show the newest 1 / 2^span of the second.
    const float zoom = std::ldexp(1.0f, static_cast<int>(step.span));
    for (CGUICurveViewer* waveform : waveforms)
      EXPECT_FLOAT_EQ(waveform->GetCurveViewer().GetXConfig().GetZoom(), zoom);
    for (CGUICurveRuler* scale : TimeScales())
      EXPECT_FLOAT_EQ(scale->GetCurveViewer().GetXConfig().GetZoom(), zoom);
  }
  EXPECT_EQ(Host(EParam::kDelay), delay);
  // A double click over either waveform shows the whole second again.
  const Core::C2DPoint at = Centre(*waveforms[1]);
  Win32StandIn::InjectMouseMove(at.x, at.y);
  Pump();
  Win32StandIn::InjectClick(EMouseButton::left);
  Win32StandIn::InjectClick(EMouseButton::left);
  Pump();
  EXPECT_EQ(Span(), 0.0f);
  EXPECT_FLOAT_EQ(waveforms[0]->GetCurveViewer().GetXConfig().GetZoom(), 1.0f);

  // Without a wheel: the span's menu at the top lists the spans with their units.
  const std::vector<CGUIImageParamDropDownList*> menus = SkinWidgets<CGUIImageParamDropDownList>();
  ASSERT_FALSE(menus.empty());
  Win32StandIn::QueueMenuChoice({7});
  Click(*menus[0]);
  const std::vector<Win32StandIn::CMenuRecord> shown = Win32StandIn::TakeMenuRecords();
  ASSERT_EQ(shown.size(), 1u);
  std::vector<std::string> items;
  for (const auto& item : shown[0].items)
    items.push_back(item.text);
  EXPECT_EQ(items, (std::vector<std::string>{"1 s", "500 ms", "250 ms", "125 ms", "62.5 ms", "31.3 ms", "15.6 ms",
                                             "7.81 ms", "3.91 ms", "1.95 ms", "0.977 ms"}));
  EXPECT_EQ(Span(), 7.0f);
  EXPECT_FLOAT_EQ(waveforms[1]->GetCurveViewer().GetXConfig().GetZoom(), 128.0f);
}

// Over either waveform a right click, or Control and a left click, opens the editor's menu as it
// does over the rest of the editor (a histogram here), and leaves the span alone; a plain left
// click opens nothing.
TEST_F(DefaultSkinSpan, ClicksOverAWaveformOpenTheMenuAsOverTheBackground)
{
  const std::vector<CGUICurveViewer*> graphs = SkinWidgets<CGUICurveViewer>();
  ASSERT_EQ(graphs.size(), 4u);
  // The menus opened by a click; a menu is answered only where one is expected, so that no
  // answer is left over for a later menu.
  const auto menusAfter = [&](GUI::ILightWidget& widget, EMouseButton button, bool control, bool expected) {
    Win32StandIn::TakeMenuRecords();
    if (expected)
      Win32StandIn::QueueMenuChoice({});
    const Core::C2DPoint at = Centre(widget);
    Win32StandIn::InjectMouseMove(at.x, at.y);
    Pump();
    if (control)
      Win32StandIn::InjectKey(VK_CONTROL, true);
    Win32StandIn::InjectClick(button);
    Pump();
    if (control)
      Win32StandIn::InjectKey(VK_CONTROL, false);
    Pump();
    return Win32StandIn::TakeMenuRecords().size();
  };
  const struct
  {
    const char* where;
    CGUICurveViewer* graph;
  } places[] = {{"waveform 1", graphs[0]}, {"waveform 2", graphs[2]}, {"histogram 1", graphs[1]}};
  for (const auto& place : places)
  {
    SCOPED_TRACE(place.where);
    SetSpan(3.0f);
    EXPECT_EQ(menusAfter(*place.graph, EMouseButton::left, false, false), 0u) << "left click";
    EXPECT_EQ(menusAfter(*place.graph, EMouseButton::right, false, true), 1u) << "right click";
    EXPECT_EQ(menusAfter(*place.graph, EMouseButton::left, true, true), 1u) << "Control and left click";
    EXPECT_EQ(Span(), 3.0f);
  }
}

// Every step chosen from the list: both rulers' far ends (the leftmost label, the one a ruler draws
// last) say what the list says, in the same unit and rounding.
TEST_F(DefaultSkinSpan, TheRulersFarEndNamesTheSpanAsTheListDoes)
{
  Render([](long, int) { return 0.0f; });
  const std::vector<CGUICurveRuler*> scales = TimeScales();
  ASSERT_EQ(scales.size(), 2u);
  const std::vector<CGUIImageParamDropDownList*> menus = SkinWidgets<CGUIImageParamDropDownList>();
  ASSERT_FALSE(menus.empty());
  for (int step = 0; step <= 10; ++step)
  {
    SCOPED_TRACE("step " + std::to_string(step));
    Win32StandIn::QueueMenuChoice({step});
    Click(*menus[0]);
    const std::vector<Win32StandIn::CMenuRecord> shown = Win32StandIn::TakeMenuRecords();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].items.size(), 11u);
    ASSERT_EQ(Span(), static_cast<float>(step));
    InvalidateRect(m_host, nullptr, FALSE);
    UpdateWindow(m_host);
    Pump();
    const std::string listed = shown[0].items[static_cast<std::size_t>(step)].text;
    for (CGUICurveRuler* scale : scales)
      EXPECT_EQ(std::string(scale->GetRulerGraphics().GetLabelText().GetValue()), "-" + listed);
  }
}

TEST_F(DefaultSkinSpan, TriggerShowsAStillToneEndingAtTheTriggerPoint)
{
  bool reset = true;
  Internals().SetSampleRate(44100.0, reset);
  CAudioDriver driver(Internals());
  driver.SetParameter(1, 2.0f); // "View Mode": Trigger
  driver.SetSignal([](long k, int) { return Sine(k, 1000.0); });
  SetSpan(7.0f); // 7.8 ms
  const Win32StandIn::CWindowImage first = Play(driver, 2);
  const Win32StandIn::CWindowImage second = Play(driver, 1);
  CGUICurveViewer& waveform = *Waveforms().at(0);
  const std::vector<std::pair<int, int>> before = Extents(first, waveform);
  EXPECT_EQ(before, Extents(second, waveform));
  // About eight periods: the crests are where a column's ink reaches the tone's top, one group of
  // columns a period; the last sample, at the right edge, is the one before an upward crossing.
  int top = waveform.GetSize().y;
  for (const auto& rows : before)
    top = std::min(top, rows.first);
  int crests = 0;
  bool inCrest = false;
  for (const auto& rows : before)
  {
    const bool crest = rows.first <= top + 1;
    crests += crest && !inCrest ? 1 : 0;
    inCrest = crest;
  }
  EXPECT_GE(crests, 7);
  EXPECT_LE(crests, 8);
  // The right edge's highest ink is that sample: at most one sample's rise (5.3 rows) below 0.
  const int middle = (waveform.GetSize().y - 1) / 2;
  EXPECT_GE(before.back().first, middle - 1);
  EXPECT_LE(before.back().first, middle + 6);
}

// At 0.98 ms a sample spans about eleven columns: the trace joins the samples, without a gap, and
// passes through each of them.
TEST_F(DefaultSkinSpan, AtTheFinestSpanTheTraceJoinsTheSamples)
{
  bool reset = true;
  Internals().SetSampleRate(44100.0, reset);
  CAudioDriver driver(Internals());
  driver.SetSignal([](long k, int) { return Sine(k, 440.0); });
  SetSpan(10.0f);
  const Win32StandIn::CWindowImage window = Play(driver, 2);
  CGUICurveViewer& waveform = *Waveforms().at(0);
  const std::vector<std::pair<int, int>> extents = Extents(window, waveform);
  const int h1 = waveform.GetSize().y - 1;
  const int w1 = waveform.GetSize().x - 1;
  auto* curve = SkinEngine::GetConstCurve("dsp.output_curve0", Objects());
  ASSERT_NE(curve, nullptr);
  int gaps = 0;
  int off = 0;
  for (int x = 0; x <= w1; ++x)
  {
    const auto& rows = extents[static_cast<std::size_t>(x)];
    if (rows.second < 0)
    {
      ++gaps;
      continue;
    }
    if (x > 0)
    {
      const auto& left = extents[static_cast<std::size_t>(x - 1)];
      gaps += rows.first > left.second + 1 || rows.second < left.first - 1 ? 1 : 0;
    }
    // The newest 1/1024 of the second over the columns.
    const float t = -(1.0f - static_cast<float>(x) / static_cast<float>(w1)) / 1024.0f;
    const int row = h1 - static_cast<int>(std::lround((curve->GetValue().Evaluate(t) + 1.0f) * 0.5f * h1));
    off += row < rows.first - 2 || row > rows.second + 2 ? 1 : 0;
  }
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(off, 0);
}

TEST_F(DefaultSkinSpan, TheSpanStaysWithTheInstanceAndAnOldStateShowsTheWholeSecond)
{
  SetSpan(4.0f);
  // Closed and opened again.
  m_editor->Close();
  float kept = 0.0f;
  EXPECT_TRUE(m_editor->ReadPersistentValue("time_span", kept));
  EXPECT_EQ(kept, 4.0f);
  m_editor->Open(m_host);
  Pump();
  EXPECT_EQ(Span(), 4.0f);
  // Through the instance state, the window open or not.
  Serialization::ISerializable& instance = *Internals().GetConnections().GetInstanceState();
  Serialization::CMemDataObject state;
  ASSERT_TRUE(instance.Serialize(state));
  SetSpan(0.0f);
  ASSERT_TRUE(instance.DeSerialize(state));
  Pump();
  EXPECT_EQ(Span(), 4.0f);
  m_editor->Close();
  ASSERT_TRUE(instance.DeSerialize(state));
  EXPECT_TRUE(m_editor->ReadPersistentValue("time_span", kept));
  EXPECT_EQ(kept, 4.0f);
  // A window state saved before the span was kept: no value of the skin in it.
  Serialization::CMemDataObject old;
  old.WriteBool("useDefault", true);
  old.WriteInt("version", 2);
  const SkinEngine::CSkinModel::CState noValues;
  old.WriteObject("state", noValues);
  ASSERT_TRUE(m_editor->DeSerialize(old));
  EXPECT_FALSE(m_editor->ReadPersistentValue("time_span", kept));
  m_editor->Open(m_host);
  Pump();
  EXPECT_EQ(Span(), 0.0f);
}

// The window state's "time_span" as a hand-made state may give it: every reader takes the same
// step, the window closed or open, and the state written back holds that step once.
TEST_F(DefaultSkinSpan, AStoredSpanIsReadAsOneStepByEveryReader)
{
  const float inf = std::numeric_limits<float>::infinity();
  const struct
  {
    const char* name;
    std::vector<float> stored;
    float step;
  } cases[] = {{"a step", {6.0f}, 6.0f},
               {"between steps", {2.4f}, 2.0f},
               {"halfway", {2.5f}, 3.0f},
               {"below the second", {-3.0f}, 0.0f},
               {"beyond the finest", {15.0f}, 10.0f},
               {"infinite", {inf}, 0.0f},
               {"minus infinite", {-inf}, 0.0f},
               {"no number", {std::nanf("")}, 0.0f},
               {"given twice", {4.0f, 7.0f}, 7.0f},
               {"given twice, the last between steps", {7.0f, 8.6f}, 9.0f}};
  const auto state = [](const std::vector<float>& stored) {
    auto window = std::make_unique<Serialization::CMemDataObject>();
    window->WriteBool("useDefault", true);
    window->WriteInt("version", 2);
    SkinEngine::CSkinModel::CState values;
    for (const float value : stored)
      values.AddParam("time_span", value);
    window->WriteObject("state", values);
    return window;
  };
  // The spans the editor writes back.
  const auto saved = [this] {
    Serialization::CMemDataObject window;
    EXPECT_TRUE(m_editor->Serialize(window));
    SkinEngine::CSkinModel::CState values;
    EXPECT_TRUE(window.ReadObject("state", values));
    std::vector<float> spans;
    for (const auto& entry : values.GetParams())
      if (std::string(entry.GetName()) == "time_span")
        spans.push_back(entry.GetValue());
    return spans;
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Read while the editor is closed: the views beside it and the saved state; then shown.
    m_editor->Close();
    ASSERT_TRUE(m_editor->DeSerialize(*state(c.stored)));
    float read = -1.0f;
    EXPECT_TRUE(m_editor->ReadPersistentValue("time_span", read));
    EXPECT_EQ(read, c.step);
    EXPECT_EQ(saved(), std::vector<float>{c.step});
    m_editor->Open(m_host);
    Pump();
    EXPECT_EQ(Span(), c.step);
    EXPECT_EQ(saved(), std::vector<float>{c.step});
    // Read while it is open.
    SetSpan(1.0f);
    ASSERT_TRUE(m_editor->DeSerialize(*state(c.stored)));
    Pump();
    EXPECT_EQ(Span(), c.step);
    EXPECT_TRUE(m_editor->ReadPersistentValue("time_span", read));
    EXPECT_EQ(read, c.step);
    EXPECT_EQ(saved(), std::vector<float>{c.step});
  }
}

// The factory presets of the build's data folder beside the skin.
class DefaultSkinPresets : public DefaultSkinSpan
{
protected:
  void SetUp() override
  {
    std::filesystem::create_directories(Data() / "Presets");
    std::filesystem::copy(std::filesystem::path(ZENTU_FACTORY_DATA) / "Presets" / "factory.presets",
                          Data() / "Presets" / "factory.presets", std::filesystem::copy_options::overwrite_existing);
    DefaultSkinSpan::SetUp();
  }
};

// A preset is sound: a factory preset from the menu and a preset file, even one saved at another
// span, change the controls and leave the span as the user set it.
TEST_F(DefaultSkinPresets, PresetsLeaveTheSpanAsItIs)
{
  SetSpan(5.0f);
  const std::string savedAtFive = m_instance->WriteState();
  SetSpan(4.0f);
  // "Loop": the second preset, View Mode 1.
  m_editor->SelectPreset(1);
  Pump();
  EXPECT_EQ(Host(EParam::kViewMode), 1.0f);
  EXPECT_EQ(Span(), 4.0f);
  float kept = -1.0f;
  EXPECT_TRUE(m_editor->ReadPersistentValue("time_span", kept));
  EXPECT_EQ(kept, 4.0f);

  const std::string file = (Data().parent_path() / "zoomed.preset").string();
  SetSpan(7.0f);
  Win32StandIn::QueueFileDialogChoice(file);
  m_editor->SavePresetFile();
  ASSERT_TRUE(std::filesystem::exists(file));
  m_instance->Inputs().Get(EParam::kViewMode)->SetValue(0.0f);
  SetSpan(2.0f);
  Win32StandIn::QueueFileDialogChoice(file);
  m_editor->LoadPresetFile();
  Pump();
  EXPECT_TRUE(Win32StandIn::TakeMessageBoxes().empty());
  EXPECT_EQ(Host(EParam::kViewMode), 1.0f);
  EXPECT_EQ(Span(), 2.0f);
  EXPECT_TRUE(m_editor->ReadPersistentValue("time_span", kept));
  EXPECT_EQ(kept, 2.0f);
  Win32StandIn::TakeFileDialogs();

  // Once the presets are read, a state the host restores brings its span, as any state does.
  ASSERT_TRUE(m_instance->ReadState(savedAtFive));
  Pump();
  EXPECT_EQ(Span(), 5.0f);
}

} // namespace
} // namespace PluginTest
