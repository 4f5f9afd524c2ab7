// The product's factory skin in an editor over a product instance: it loads without a message,
// every control moves its parameter as the host sees it, the menu button opens the editor's
// menu, and the graphs show what the instance published for a known signal.

#include "EditorInstanceFixture.h"
#include "Support/CurvePicture.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveRulers.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUIImageParamButton.h"
#include "Zentu/DataModel/GUIWidgets/GUIImageParamKnob.h"
#include "Zentu/DataModel/GUIWidgets/GUIParamDropDownList.h"
#include "Zentu/DataModel/GUIWidgets/GUITextWidgets.h"
#include "Zentu/DataModel/GUIWidgets/ImageActionButton.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinUIData.h"

#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/User32Menu.h"
#include "Platform/Win32/User32Paint.h"

#include <algorithm>
#include <cmath>
#include <functional>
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
  EXPECT_EQ(SkinWidgets<CGUIImageParamDropDownList>().size(), 3u);
  EXPECT_EQ(SkinWidgets<CGUIParamTextControl>().size(), 2u);
  // The menu button and the three menus are action buttons.
  EXPECT_EQ(SkinWidgets<CGUIImageActionButton>().size(), 4u);
}

TEST_F(DefaultSkin, EveryControlMovesItsParameterAsTheHostSeesIt)
{
  const std::vector<CGUIImageParamDropDownList*> menus = SkinWidgets<CGUIImageParamDropDownList>();
  const std::vector<CGUIImageParamButton*> switches = SkinWidgets<CGUIImageParamButton>();
  const std::vector<CGUIImageParamKnob*> knobs = SkinWidgets<CGUIImageParamKnob>();
  const std::vector<CGUIParamTextControl*> texts = SkinWidgets<CGUIParamTextControl>();
  ASSERT_EQ(menus.size(), 3u);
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
      {menus[0], kStereoMode, {"Stereo", "Mid-Side"}},
      {menus[1], kViewMode, {"Flow", "Loop", "Trigger"}},
      {menus[2], kTriggerDirection, {"Up", "Down"}},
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
  EXPECT_EQ(Host(kSync), 1.0f); // recorded with the next step, Sync having none of its own
  Win32StandIn::InjectMouseMove(delay.x, delay.y);
  Pump();
  typePlus();
  EXPECT_FALSE(m_editor->GetRedoAction()->IsEnabled());
  EXPECT_EQ(UndoPoints(), 3);
  m_editor->GetRedoAction()->Execute();
  Pump();
  EXPECT_NEAR(Host(kDelay), 0.2f, 1e-4f);
  EXPECT_EQ(Host(kBypass), 0.0f);
  // A step is the whole state: the one before Sync went on has it off.
  undo();
  EXPECT_NEAR(Host(kDelay), 0.1f, 1e-4f);
  EXPECT_EQ(Host(kSync), 0.0f);
}

TEST_F(DefaultSkin, TheMenuButtonOpensTheEditorMenu)
{
  std::vector<CGUIImageActionButton*> buttons = SkinWidgets<CGUIImageActionButton>();
  ASSERT_FALSE(buttons.empty());
  // The first action button of the skin is the menu button; the others are parameter menus.
  ASSERT_EQ(dynamic_cast<CGUIImageParamDropDownList*>(buttons[0]), nullptr);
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

} // namespace
} // namespace PluginTest
