// The product's curves drawn by curve graphs into a host window, compared with pictures drawn
// from the same curve values; viewers and controls over the product's parameters.

#include "ControlsTestSupport.h"
#include "ProductInstance.h"

#include "GUI/LightWidgetTestSupport.h"
#include "Support/CurvePicture.h"

#include "Zentu/DataModel/Controls/ParamTextViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveViewer.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Math/Function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace ControlsTest;
using namespace GUITest;
using Core::C2DFloatPoint;
using Core::C2DPoint;
using Zentu::DataModel::Controls::CParamControl;
using Zentu::DataModel::Controls::CParamTextViewer;
using Zentu::DataModel::GUIWidgets::CCurveGraphics;
using Zentu::DataModel::GUIWidgets::CGUICurveViewer;

namespace {

constexpr int kWidth = 90;
constexpr int kHeight = 60;
Graphics::CRGBColor const kInk(0, 0, 160);

// Where graph i lies in the host window (client coordinates): two rows of two.
C2DPoint GraphOrigin(int i)
{
  // Graph 3 is in column 1 of row 1, at (5 + 95, 5 + 65) = (100, 70). It ends at (190, 130),
  // inside the 200 by 140 root.
  return C2DPoint(5 + (i % 2) * (kWidth + 5), 5 + (i / 2) * (kHeight + 5));
}

struct GraphCase
{
  const char* name;
  bool bars;
  bool antiAlias;
};

// The pixels come back row by row, kWidth to a row, so the caller reads (column, row) at row *
// kWidth + column.
std::vector<uint32_t> ExpectedPicture(Math::IFunction const& curve, IConstCurveInfo const& info, GraphCase const& c)
{
  ZentuTest::SCurvePictureStyle style;
  style.bars = c.bars;
  style.antiAlias = c.antiAlias;
  style.ink = kInk;
  return ZentuTest::ExpectedCurvePicture(curve, info, kWidth, kHeight, style);
}

class ProductCurvesTest : public ::testing::TestWithParam<GraphCase>
{
protected:
  CProductInstance m_instance;
};

TEST_P(ProductCurvesTest, GraphsDrawThePublishedCurvesIntoTheWindow)
{
  GraphCase const& c = GetParam();
  std::vector<std::unique_ptr<CTestCurve>> curves = m_instance.PublishedCurves();
  // The loops below index four curves, so any other count has to end the test here.
  ASSERT_EQ(curves.size(), 4u);

  CHostWindow host;
  auto* root = new CColorLight(Graphics::CRGBColor(255, 255, 255), 200, 140);
  // Locals are destroyed in reverse order: the adapter goes first, then the host, and the curves
  // that the graphs were built on go last.
  CLightWidgetAdapter adapter(root, true);
  std::vector<CGUICurveViewer*> graphs;
  for (int i = 0; i < 4; ++i)
  {
    auto* graph = new CGUICurveViewer(*curves[static_cast<std::size_t>(i)]);
    graph->SetSize(C2DPoint(kWidth, kHeight));
    graph->SetPosition(GraphOrigin(i));
    graph->GetCurveGraphics().SetColor(kInk.red, kInk.green, kInk.blue);
    graph->GetCurveGraphics().SetGraphStyle(c.bars ? CCurveGraphics::GraphStyleBars : CCurveGraphics::GraphStyleLine);
    graph->GetCurveGraphics().SetAntiAlias(c.antiAlias);
    root->AddChild(graph, true);
    graphs.push_back(graph);
  }
  adapter.Create(host.Widget());
  Pump();

  Win32StandIn::CWindowImage const window = Win32StandIn::CaptureWindow(host.Handle());
  for (int i = 0; i < 4; ++i)
  {
    std::vector<uint32_t> const expected = ExpectedPicture(curves[static_cast<std::size_t>(i)]->GetValue(),
                                                           curves[static_cast<std::size_t>(i)]->GetInfo(), c);
    // Counting first gives one failure per graph instead of up to 5400, one for each pixel. The
    // inked count is needed because two blank pictures would also agree: more than 45 pixels must
    // differ from the white background.
    int differences = 0;
    int inked = 0;
    C2DPoint const origin = GraphOrigin(i);
    for (int row = 0; row < kHeight; ++row)
      for (int column = 0; column < kWidth; ++column)
      {
        uint32_t const pixel = window.At(origin.x + column, origin.y + row);
        differences += pixel != expected[static_cast<std::size_t>(row * kWidth + column)];
        inked += pixel != 0xFFFFFF;
      }
    EXPECT_EQ(differences, 0) << "graph " << i;
    EXPECT_GT(inked, kWidth / 2) << "graph " << i; // something was drawn
  }

  // A new value of a curve repaints its graph.
  curves[0]->SetValue(CTestFunction([](float) { return 0.0f; }));
  Pump();
  Win32StandIn::CWindowImage const repainted = Win32StandIn::CaptureWindow(host.Handle());
  // Only row 10 of graph 0 is scanned, which is window row 15, columns 5 to 94. It lies well above
  // the middle of the 60 rows, so ink here would be left over from the old curve.
  int inked = 0;
  for (int column = 0; column < kWidth; ++column)
    inked += repainted.At(GraphOrigin(0).x + column, GraphOrigin(0).y + 10) != 0xFFFFFF;
  EXPECT_EQ(inked, 0); // the flat waveform lies on the middle row only
}

// The four cases pair both graph styles with both anti-alias settings. The case name becomes the
// test's suffix, so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Styles, ProductCurvesTest,
                         testing::Values(GraphCase{"Line", false, false}, GraphCase{"SmoothLine", false, true},
                                         GraphCase{"Bars", true, false}, GraphCase{"SmoothBars", true, true}),
                         [](testing::TestParamInfo<GraphCase> const& info) { return std::string(info.param.name); });

TEST(ProductParameters, ViewersShowTheirValueTexts)
{
  CProductInstance instance;
  auto const& infos = instance.ParamInfos();
  // Without this an empty list would pass, as the loop would check nothing.
  ASSERT_GE(infos.GetCount(), 1);
  for (int i = 0; i < infos.GetCount(); ++i)
  {
    IConstParamInfo const& info = *infos.Get(i);
    // A parameter of the test's own takes a copy of the info, and its value is set to the maximum
    // there.
    CCaptureParam param;
    param.GetInfo().CopyFrom(info);
    param.SetValue(info.GetMax());
    CParamTextViewer text(param);
    // ToText hands back an array that the caller must free with delete[], so the text is copied
    // into a string first.
    char* own = nullptr;
    info.GetValueToText().ToText(info.GetMax(), own);
    std::string expected(own);
    delete[] own;
    // A text "10" with the unit "ms" is expected as "10 ms"; a null or empty unit adds no space
    // either.
    if (info.GetUnit() != nullptr && *info.GetUnit() != '\0')
      expected += std::string(" ") + info.GetUnit();
    // Only the start is compared, so the viewer may show more after the unit. A text that is too
    // short still fails, as substr then returns less than expected.
    EXPECT_EQ(std::string(text.GetValue()).substr(0, expected.size()), expected) << info.GetName();
  }
}

// A light widget whose mouse drags and arrow keys move a parameter control, each gesture
// inside one capture and release.
class CDragLight : public CColorLight, private CMouseTarget, private CKeyboardTarget
{
public:
  explicit CDragLight(CParamControl& control) : CColorLight(Graphics::CRGBColor(0, 0, 0), 100, 100), m_control(control)
  {
  }
  IMouseTarget& GetUserMouseTarget() override { return *this; }
  IKeyboardTarget& GetUserKeyboardTarget() override { return *this; }

private:
  // The press stores the pointer's y and the control's position, and the drags are measured from
  // these two.
  void LeftDown(IMouseEvent const& e) override
  {
    m_control.Capture();
    m_anchor = e.GetPosition().y;
    m_start = m_control.GetPosition();
  }
  void MouseDrag(IMouseEvent const& e) override
  {
    // Rows count downwards, so moving up raises the position, by 1 for 100 pixels. Working from
    // the stored start keeps moves from adding up: pressed at 80 from position 0, a drag to 55
    // gives 0.25 and one to 30 gives 0.5.
    m_control.SetPosition(m_start + static_cast<float>(m_anchor - e.GetPosition().y) / 100.0f);
  }
  void LeftUp(IMouseEvent const&) override { m_control.Release(); }
  bool HandlesKey(IKeyEvent const& e) override { return e.GetKey() == IKeyEvent::eUp; }
  void KeyDown(IKeyEvent const&) override
  {
    // The capture stays open until KeyUp releases it, so the step of 0.25 falls inside the
    // gesture.
    m_control.Capture();
    m_control.SetPosition(m_control.GetPosition() + 0.25f);
  }
  void KeyUp(IKeyEvent const&) override { m_control.Release(); }

  // Held by reference: the control must outlive the widget.
  CParamControl& m_control;
  int m_anchor = 0;
  float m_start = 0.0f;
};

TEST(ProductParameters, ControlsMoveThemByMouseAndKeysInsideGestures)
{
  CProductInstance instance;
  IConstParamInfo const* delayInfo = nullptr;
  for (int i = 0; i < instance.ParamInfos().GetCount(); ++i)
    if (std::string(instance.ParamInfos().Get(i)->GetName()) == "Delay")
      delayInfo = instance.ParamInfos().Get(i);
  // Stops the test before the pointer is used when no parameter has this name.
  ASSERT_NE(delayInfo, nullptr);
  CCaptureParam delay;
  delay.GetInfo().CopyFrom(*delayInfo);
  // Starting from the minimum is what makes the positions expected below 0.5 and 0.75.
  delay.SetValue(delayInfo->GetMin());
  std::string trace;
  // The three tracers append to one string, so it records the order of events across the three
  // listener lists, not just their number.
  struct CTracer
  {
    std::string& trace;
    char letter;
    void Add() { trace += letter; }
  } captured{trace, 'C'}, released{trace, 'R'}, changed{trace, 'v'};
  Core::TCommand<CTracer> onCapture(&captured, &CTracer::Add), onRelease(&released, &CTracer::Add),
      onChange(&changed, &CTracer::Add);
  delay.GetCaptureEvents().AddListener(onCapture);
  delay.GetReleaseEvents().AddListener(onRelease);
  delay.GetValueChangedEvents().AddListener(onChange);
  {
    // Declared before the host and the adapter, so it is destroyed after both.
    CParamControl control(delay);
    CHostWindow host;
    auto* root = new CDragLight(control);
    CLightWidgetAdapter adapter(root, true);
    adapter.Create(host.Widget());
    Win32StandIn::ResetInput();
    // The drag depends only on differences in y, so the common offset of 100 cancels out: 80 to 55
    // to 30 is 50 pixels upwards.
    Win32StandIn::InjectMouseMove(100 + 50, 100 + 80);
    Win32StandIn::InjectMouseButton(Win32StandIn::EMouseButton::left, true);
    Win32StandIn::InjectMouseMove(100 + 50, 100 + 55);
    Win32StandIn::InjectMouseMove(100 + 50, 100 + 30);
    Win32StandIn::InjectMouseButton(Win32StandIn::EMouseButton::left, false);
    Pump();
    // One capture, a change for each of the two moves, one release.
    EXPECT_EQ(trace, "CvvR");
    EXPECT_FLOAT_EQ(control.GetPosition(), 0.5f);

    // Cleared so that the key gesture is checked by itself; it continues from the 0.5 the drag
    // left.
    trace.clear();
    Win32StandIn::InjectKey(VK_UP, true);
    Win32StandIn::InjectKey(VK_UP, false);
    Pump();
    EXPECT_EQ(trace, "CvR");
    EXPECT_FLOAT_EQ(control.GetPosition(), 0.75f);
    Win32StandIn::ResetInput();
  }
  // The commands are destroyed before the parameter, being declared after it, so they are taken
  // off its lists while they still exist.
  delay.GetCaptureEvents().RemoveListener(&onCapture);
  delay.GetReleaseEvents().RemoveListener(&onRelease);
  delay.GetValueChangedEvents().RemoveListener(&onChange);
}

} // namespace
