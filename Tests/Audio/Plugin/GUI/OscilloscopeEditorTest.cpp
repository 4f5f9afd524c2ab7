// The product's editor over a skin of four curve graphs with their grids, after audio has run
// through the instance: what the window shows against pictures drawn from the published curves
// and against the waveform each view mode should show for a known signal.

#include "EditorInstanceFixture.h"

#include "Support/CurvePicture.h"

#include "Zentu/DataModel/GUIWidgets/GUICurveRulers.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveViewer.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinUIData.h"

#include "Platform/Win32/User32Paint.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace PluginTest {
namespace {

using Zentu::DataModel::GUIWidgets::CGUICurveViewer;

constexpr int kWidth = 150;
constexpr int kHeight = 110;
constexpr uint32_t kWaveInk = 0x40E070;
constexpr uint32_t kHistogramInk = 0xE0A040;
constexpr uint32_t kGridInk = 0x303848;
constexpr uint32_t kOriginInk = 0x6070A0;
constexpr double kRate = 44100.0;
constexpr float kPi = 3.14159265358979f;

// Left: 2.5 Hz at 0.8, right: 5 Hz at 0.4, both half a sample late so that no sample is zero.
float Left(double k)
{
  return 0.8f * static_cast<float>(std::sin(2.0 * kPi * 2.5 * (k + 0.5) / kRate));
}
float Right(double k)
{
  return 0.4f * static_cast<float>(std::sin(2.0 * kPi * 5.0 * (k + 0.5) / kRate));
}

constexpr double kShown = 44099.0; // one second of samples, from the oldest to the newest
constexpr double kEnd = 66150.0;   // samples fed

// The last second of a channel, oldest first, as the flow view shows it.
std::vector<float> LastSecond(float (*signal)(double))
{
  std::vector<float> samples;
  for (double k = kEnd - 44100.0; k < kEnd; ++k)
    samples.push_back(signal(k));
  return samples;
}

std::string Pane(int curve, const char* ink, const char* style, bool antiAlias = false)
{
  const std::string id = "curve_id=\"dsp.output_curve" + std::to_string(curve) + "\" ";
  const std::string size = "width=\"" + std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) + "\" ";
  const std::string axes = "x_positions_count=\"5\" y_positions_count=\"5\" ";
  return "<COLUMN><ROW><CURVE_YSCALE " + id + axes + "width=\"36\" height=\"" + std::to_string(kHeight) +
         "\" text_color=\"#C0C0C0\"/><LAYER_STACK><CURVE_GRID " + id + size + axes +
         "color=\"#303848\" origin_color=\"#6070A0\"/><CURVE_GRAPH " + id + size + "color=\"" + ink +
         "\" anti_alias=\"" + (antiAlias ? "true" : "false") + "\" " + style +
         "/></LAYER_STACK></ROW><ROW><CELL width=\"36\" height=\"16\"/><CURVE_XSCALE " + id + axes + "width=\"" +
         std::to_string(kWidth) + "\" height=\"16\" text_color=\"#C0C0C0\"/></ROW></COLUMN>";
}

// Left channel above right, waveform beside histogram, each graph over its grid with its rulers.
std::string FourGraphSkin(bool antiAlias = false)
{
  return "<SKIN width=\"400\" height=\"300\" background_color=\"#000000\"><COLUMN><ROW>" +
         Pane(0, "#40E070", "", antiAlias) + Pane(1, "#E0A040", "graph_style=\"bargraph\"", antiAlias) + "</ROW><ROW>" +
         Pane(2, "#40E070", "", antiAlias) + Pane(3, "#E0A040", "graph_style=\"bargraph\"", antiAlias) +
         "</ROW></COLUMN></SKIN>";
}

class OscilloscopeEditor : public EditorInstance
{
protected:
  virtual bool AntiAliased() const { return false; }

  void SetUp() override
  {
    Write(Data() / "Skins" / "default.xml", FourGraphSkin(AntiAliased()));
    Start();
    Open();
    m_editor->Show(true);
    bool reset = true;
    Internals().SetSampleRate(kRate, reset);
    m_driver = std::make_unique<CAudioDriver>(Internals());
    m_driver->SetSignal([](long k, int channel) { return channel == 0 ? Left(k) : Right(k); });
  }

  // One and a half seconds, the last display period published at the last sample.
  void RunAudio()
  {
    EXPECT_GT(m_driver->Run(149, 441), 0);
    EXPECT_TRUE(m_driver->Block(441));
  }

  // The editor polls what the audio published on its own timers.
  Win32StandIn::CWindowImage Show()
  {
    auto& objects = m_editor->GetSkinWindow().GetSkinUI().GetModel().GetObjects();
    EXPECT_TRUE(PumpUntil([&] { return PublishedCurvesCarrySignal(objects, 4); }));
    UpdateWindow(m_host);
    PumpMessages();
    return Win32StandIn::CaptureWindow(m_host);
  }

  // The skin's curve graphs in the order of the skin.
  std::vector<CGUICurveViewer*> Graphs() { return SkinWidgets<CGUICurveViewer>(); }

  DataModel::Controls::IConstCaptureCurve& PublishedCurve(int index)
  {
    auto& objects = m_editor->GetSkinWindow().GetSkinUI().GetModel().GetObjects();
    auto* curve = SkinEngine::GetConstCurve(("dsp.output_curve" + std::to_string(index)).c_str(), objects);
    EXPECT_NE(curve, nullptr);
    return *curve;
  }

  std::unique_ptr<CAudioDriver> m_driver;
};

TEST_F(OscilloscopeEditor, TheFourGraphsShowThePublishedWaveformsAndHistograms)
{
  ASSERT_TRUE(m_editor->GetSkinWindow().IsLoaded());
  EXPECT_TRUE(Messages().empty());
  RunAudio();
  const Win32StandIn::CWindowImage window = Show();
  const std::vector<CGUICurveViewer*> graphs = Graphs();
  ASSERT_EQ(graphs.size(), 4u);
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE("graph " + std::to_string(i));
    CGUICurveViewer& graph = *graphs[static_cast<std::size_t>(i)];
    ASSERT_EQ(graph.GetSize(), Core::C2DPoint(kWidth, kHeight));
    const Core::C2DPoint origin = graph.GetPositionInHost();
    const bool histogram = i % 2 == 1;
    const uint32_t ink = histogram ? kHistogramInk : kWaveInk;
    ZentuTest::SCurvePictureStyle style;
    style.bars = histogram;
    const auto& curve = PublishedCurve(i);
    // The waveforms are drawn from their samples, the histograms from their values.
    const std::vector<uint32_t> expected =
        histogram ? ZentuTest::ExpectedCurvePicture(curve.GetValue(), curve.GetInfo(), kWidth, kHeight, style)
                  : ZentuTest::ExpectedSampledCurvePicture(LastSecond(i == 0 ? &Left : &Right), curve.GetInfo(), kWidth,
                                                           kHeight, style);
    const uint32_t paper = 0xFFFFFF;
    int differences = 0;
    int inked = 0;
    int grid = 0;
    for (int row = 0; row < kHeight; ++row)
      for (int column = 0; column < kWidth; ++column)
      {
        const uint32_t pixel = window.At(origin.x + column, origin.y + row);
        const bool shouldInk = expected[static_cast<std::size_t>(row * kWidth + column)] != paper;
        differences += (pixel == ink) != shouldInk;
        inked += pixel == ink;
        grid += pixel == kGridInk || pixel == kOriginInk;
      }
    EXPECT_EQ(differences, 0);
    // A sine sweeps its waveform over most of the graph's height and fills the histogram's range.
    EXPECT_GT(inked, histogram ? kWidth * 10 : kHeight);
    EXPECT_GT(grid, 2 * (kWidth + kHeight));
  }
  // Each ruler writes its labels in the text colour it was given.
  int rulers = 0;
  for (GUI::ILightWidget* widget : SkinWidgets<Zentu::DataModel::GUIWidgets::CGUICurveRuler>())
  {
    ++rulers;
    const Core::C2DPoint at = widget->GetPositionInHost();
    const Core::C2DPoint size = widget->GetSize();
    int lettered = 0;
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x)
        lettered += window.At(at.x + x, at.y + y) != 0;
    EXPECT_GT(lettered, 20) << "ruler " << rulers;
  }
  EXPECT_EQ(rulers, 8);
  // The waveform's origin line: the value 0 across the middle of the graph, under the curve.
  const Core::C2DPoint wave = graphs[0]->GetPositionInHost();
  int origin = 0;
  for (int column = 0; column < kWidth; ++column)
    origin += window.At(wave.x + column, wave.y + (kHeight - 1) / 2) == kOriginInk;
  EXPECT_GT(origin, kWidth * 9 / 10);
}

// Silence with NaN samples: in the left channel at -1 s (the oldest sample shown), on a column's
// edge and as the last sample; in the right channel as the last sample. Both waveforms, drawn
// through the whole display path, show the zero line in every column and nothing off it.
class OscilloscopeEditorNaN : public OscilloscopeEditor, public ::testing::WithParamInterface<bool>
{
protected:
  bool AntiAliased() const override { return GetParam(); }
};

TEST_P(OscilloscopeEditorNaN, SilenceWithNaNSamplesShowsOnlyTheZeroLine)
{
  const long first = static_cast<long>(kEnd) - 44100;
  const long onEdge = first + std::lround(30.5 / (kWidth - 1) * kShown);
  const long last = static_cast<long>(kEnd) - 1;
  m_driver->SetSignal([=](long k, int channel) {
    const bool nan = k == last || (channel == 0 && (k == first || k == onEdge));
    return nan ? std::numeric_limits<float>::quiet_NaN() : 0.0f;
  });
  RunAudio();
  // The newest sample, the NaN, reached both waveforms.
  EXPECT_TRUE(PumpUntil([&] {
    return std::isnan(PublishedCurve(0).GetValue().Evaluate(0.0f)) &&
           std::isnan(PublishedCurve(2).GetValue().Evaluate(0.0f));
  }));
  UpdateWindow(m_host);
  PumpMessages();
  const Win32StandIn::CWindowImage window = Win32StandIn::CaptureWindow(m_host);
  // The wave's green over the black paper and the blue-grey grid, blended or not.
  const auto inked = [](uint32_t pixel) {
    const int red = static_cast<int>((pixel >> 16) & 0xFF);
    const int green = static_cast<int>((pixel >> 8) & 0xFF);
    const int blue = static_cast<int>(pixel & 0xFF);
    return green > red + 8 && green > blue + 8;
  };
  const std::vector<CGUICurveViewer*> graphs = Graphs();
  ASSERT_EQ(graphs.size(), 4u);
  for (int i : {0, 2})
  {
    SCOPED_TRACE("graph " + std::to_string(i));
    const Core::C2DPoint origin = graphs[static_cast<std::size_t>(i)]->GetPositionInHost();
    // The value 0 lies on row 54 (whole pixels) or between rows 54 and 55 (smoothed).
    int wrong = 0;
    for (int column = 0; column < kWidth; ++column)
    {
      bool onZero = false;
      bool off = false;
      for (int row = 0; row < kHeight; ++row)
        if (inked(window.At(origin.x + column, origin.y + row)))
        {
          onZero = onZero || row == 54;
          off = off || row < 53 || row > 56;
        }
      // The smoothed plotter writes nothing in the outermost columns of its clip.
      const bool edge = GetParam() && (column == 0 || column == kWidth - 1);
      const bool right = (onZero || edge) && !off;
      EXPECT_TRUE(right) << "column " << column << (onZero ? ": inked on the zero row" : "") << (off ? ", off it" : "");
      wrong += !right;
    }
    EXPECT_EQ(wrong, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Pixels, OscilloscopeEditorNaN, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Smoothed" : "Whole");
                         });

struct ViewCase
{
  const char* name;
  float mode;
  // The time (in samples since the first block) shown at the column's position in [0, 1].
  double (*sampleAt)(double position);
};

// The last second: oldest on the left, newest on the right.
double FlowSample(double position)
{
  return kEnd - 44100.0 + position * kShown;
}
// The ring in storage order: the newest lap left of the write point, the one before right of it.
double LoopSample(double position)
{
  const double slot = position * kShown;
  return slot < 22050.0 ? slot + 44100.0 : slot;
}
// The second ending at the last rising zero crossing (sample 52919, the last below zero); the
// part that newer samples overwrote reads as the oldest sample still held, 22050.
double TriggerSample(double position)
{
  return std::max(22050.0, 52919.0 - kShown + position * kShown);
}

class OscilloscopeViews : public OscilloscopeEditor, public ::testing::WithParamInterface<ViewCase>
{
};

TEST_P(OscilloscopeViews, TheWaveformShowsWhatTheViewModeTakesOfAKnownSignal)
{
  const ViewCase& c = GetParam();
  m_driver->SetParameter(1, c.mode); // "View Mode"
  m_driver->SetParameter(4, 0.0f);   // "Trigger Value"
  m_driver->SetParameter(5, 0.0f);   // "Trigger Direction": up
  RunAudio();
  const Win32StandIn::CWindowImage window = Show();
  const Core::C2DPoint origin = Graphs().at(0)->GetPositionInHost();
  const float h1 = kHeight - 1.0f;
  auto rowOf = [&](int column) {
    const double k = c.sampleAt(static_cast<double>(column) / (kWidth - 1));
    return static_cast<int>(h1 - (Left(k) + 1.0f) * 0.5f * h1 + 0.5f);
  };
  for (int column = 0; column < kWidth; ++column)
  {
    // The polyline joins each column's point to the next: its ink lies between the neighbours'.
    const int expected = rowOf(column);
    int low = expected;
    int high = expected;
    for (int near : {column - 1, column + 1})
      if (near >= 0 && near < kWidth)
      {
        low = std::min(low, rowOf(near));
        high = std::max(high, rowOf(near));
      }
    bool onPoint = false;
    bool stray = false;
    for (int row = 0; row < kHeight; ++row)
      if (window.At(origin.x + column, origin.y + row) == kWaveInk)
      {
        onPoint = onPoint || std::abs(row - expected) <= 1;
        stray = stray || row < low - 1 || row > high + 1;
      }
    EXPECT_TRUE(onPoint) << "column " << column << ", row " << expected;
    EXPECT_FALSE(stray) << "column " << column;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, OscilloscopeViews,
                         ::testing::Values(ViewCase{"Flow", 0.0f, &FlowSample}, ViewCase{"Loop", 1.0f, &LoopSample},
                                           ViewCase{"Trigger", 2.0f, &TriggerSample}),
                         [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace PluginTest
