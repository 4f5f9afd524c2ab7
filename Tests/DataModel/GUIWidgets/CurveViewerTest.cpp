/*
 * Checks how viewers turn curves and surfaces into positions on their axes, and how string viewers
 * and a string control pass text and gestures on. Each test sets up a source object, connects a
 * viewer to it, and compares mapped positions or the order of notifications, which are collected
 * as letters in one string. The many-column curve query is checked against a reference computed
 * from the viewer's own axis mappings. Sources are declared before viewers and traces last, so
 * that destruction in reverse order removes the listeners while their providers still exist.
 */
#include "ControlsTestSupport.h"

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/Controls/CurveViewer.h"
#include "Zentu/DataModel/Controls/StringViewer.h"
#include "Zentu/DataModel/Controls/SurfaceViewer.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/ResponseCurves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace ControlsTest;
using Zentu::DataModel::Controls::CCurveViewer;
using Zentu::DataModel::Controls::CStringControl;
using Zentu::DataModel::Controls::CStringViewer;
using Zentu::DataModel::Controls::CSurfaceViewer;
using Zentu::DataModel::Controls::IParamViewerConfig;
using Zentu::DataModel::Controls::SPositionRange;

namespace {

// Appends a letter to a shared trace on each notification.
class CTrace
{
public:
  // The command is bound to this object's address, so the trace has to stay where it is for as
  // long as it listens.
  CTrace(std::string& trace, Zentu::Core::IEventProvider& provider, char letter)
    : m_trace(trace), m_provider(provider), m_letter(letter), m_command(this, &CTrace::Append)
  {
    m_provider.AddListener(m_command);
  }
  // Needs the provider to be alive still, so a trace is declared after the object whose event it
  // listens to.
  ~CTrace() { m_provider.RemoveListener(&m_command); }

private:
  void Append() { m_trace += m_letter; }

  // Held by reference so that several traces write into one text, which then shows the order
  // across different events.
  std::string& m_trace;
  Zentu::Core::IEventProvider& m_provider;
  char m_letter;
  Zentu::Core::TCommand<CTrace> m_command;
};

// A value v lies at position (v + 1) / 2 on this axis at zoom 1, so 0 is in the middle; positions
// along x equal the arguments.
CCurveInfo const kSignedRamp("ramp", CParamInfo("x", ParamTypeContinuous, 0, 1, 0),
                             CParamInfo("y", ParamTypeContinuous, -1, 1, 0));

TEST(CurveViewer, MapsThroughBothAxes)
{
  // The constant 1 lies at 1 / 4 = 0.25 of this axis, far from where the signed ramp would put it.
  CCurveInfo const wide("wide", CParamInfo("x", ParamTypeContinuous, 0, 1, 0),
                        CParamInfo("y", ParamTypeContinuous, 0, 4, 0));
  CTestCurve other(wide, [](float) { return 1.0f; }); // outlives the viewer connected to it
  CTestCurve curve(kSignedRamp, [](float x) { return 2.0f * x - 1.0f; });
  CCurveViewer viewer(curve);
  // The argument 0.25 gives 2 x 0.25 - 1 = -0.5, a quarter of the way from -1 to 1.
  EXPECT_FLOAT_EQ(viewer.GetPosition(0.25f, false), 0.25f);
  viewer.GetYConfig().SetZoom(2);
  // Value 1 is at position 1, which zoom 2 moves to 2, outside the visible 0..1. Passing true as
  // the last argument limits the result to 1.
  EXPECT_FLOAT_EQ(viewer.GetPosition(1.0f, false), 2.0f);
  EXPECT_FLOAT_EQ(viewer.GetPosition(1.0f, true), 1.0f);

  // Another curve with another value range: positions follow at once.
  viewer.Connect(other);
  EXPECT_FLOAT_EQ(viewer.GetPosition(0.5f, false), 0.5f); // zoom 2 kept: 2 x 0.25
}

TEST(CurveViewer, EventsComeInOrderAndOnlyOnChanges)
{
  CTestCurve curve(kSignedRamp, [](float x) { return x; });
  CCurveViewer viewer(curve);
  std::string trace;
  CTrace change(trace, viewer.GetChangeEvent(), 'c');
  CTrace mapping(trace, viewer.GetMappingEvent(), 'm');
  CTrace zoom(trace, viewer.GetZoomEvent(), 'z');

  viewer.SetVertical(true);
  // Sets what is already set, so it must add no letters to the "mc" of the first call.
  viewer.SetVertical(true);
  EXPECT_EQ(trace, "mc");
  trace.clear();
  viewer.GetXConfig().SetZoom(3);
  // The specific event comes before the mapping event, and the general change event comes last.
  EXPECT_EQ(trace, "zmc");
  trace.clear();
  // New curve content leaves the axes alone, so no mapping letter is expected.
  curve.SetValue(CTestFunction([](float x) { return -x; }));
  EXPECT_EQ(trace, "c");
}

// Comparing bits finds differences that == hides, as between 0 and -0, and lets a NaN match an
// identical NaN, which == never does.
std::uint32_t Bits(float x)
{
  std::uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// The ranges of a curve's samples, as the viewer's general mappings give them column by column:
// each edge through the argument axis, each interval's samples, their four values through the
// value axis, the lower position first.
std::vector<SPositionRange> RangesOneByOne(CCurveViewer const& viewer, Math::ISampledFunction const& samples,
                                           float from, float step, int count)
{
  // There are count + 1 edges, and neighbouring columns share one, so no sample range starts
  // anywhere but where the last ended. Each position is computed from the start instead of by
  // repeated adding, which would pile up rounding and break the bitwise match.
  std::vector<float> edges{viewer.GetXConfig().PositionToValue(from)};
  for (int i = 1; i <= count; ++i)
    edges.push_back(viewer.GetXConfig().PositionToValue(from + static_cast<float>(i) * step));
  IParamViewerConfig const& y = viewer.GetYConfig();
  std::vector<SPositionRange> ranges;
  for (int i = 0; i < count; ++i)
  {
    // On a reversed argument axis the first edge is the greater one; the edges are passed in
    // column order all the same.
    Math::SSampleRange const r =
        samples.GetSampleRange(edges[static_cast<std::size_t>(i)], edges[static_cast<std::size_t>(i) + 1]);
    float low = y.ValueToPosition(r.low, false);
    float high = y.ValueToPosition(r.high, false);
    // A reversed value axis turns the order round: over -1..1, the low value -1 lands at 1 and the
    // high value 1 at 0. Only these two are swapped, since first and last describe the order along
    // the curve.
    if (high < low)
      std::swap(low, high);
    ranges.push_back({y.ValueToPosition(r.first, false), low, high, y.ValueToPosition(r.last, false), r.count});
  }
  return ranges;
}

// The many-column query gives, bit for bit, what the general mappings give column by column,
// for plain linear axes (its own loops) and for every other mapping.
TEST(CurveViewer, PositionRangesMatchTheGeneralMappingsBitForBit)
{
  CCurveInfo const waveform("w", CParamInfo("t", ParamTypeContinuous, -1, 0, 0),
                            CParamInfo("v", ParamTypeContinuous, -1, 1, 0));
  // The value range starts above zero because this one is used with a logarithmic scale.
  CCurveInfo const positive("w", CParamInfo("t", ParamTypeContinuous, -1, 0, 0),
                            CParamInfo("v", ParamTypeContinuous, 0.01f, 1, 0.1f));
  CCurveInfo const stepped("w", CParamInfo("t", ParamTypeContinuous, -1, 0, 0),
                           CParamInfo("v", ParamTypeStepped, -3, 3, 0));
  // Each setUp gets the argument axis first and the value axis second, after the viewer is
  // connected.
  struct Case
  {
    char const* name;
    CCurveInfo const& info;
    std::function<void(IParamViewerConfig&, IParamViewerConfig&)> setUp;
  } const cases[] = {
      {"plain", waveform, [](IParamViewerConfig&, IParamViewerConfig&) {}},
      {"values reversed", waveform, [](IParamViewerConfig&, IParamViewerConfig& y) { y.SetReversed(true); }},
      {"arguments reversed, values zoomed", waveform,
       [](IParamViewerConfig& x, IParamViewerConfig& y) {
         x.SetReversed(true);
         y.SetZoom(2.0f);
         y.SetOffset(0.5f);
       }},
      {"both zoomed", waveform,
       [](IParamViewerConfig& x, IParamViewerConfig& y) {
         // At zoom 300 only about 5000 / 300, or 17, samples span the width, far fewer than the
         // columns asked for.
         x.SetZoom(300.0f);
         x.SetOffset(0.7f);
         y.SetZoom(1.7f);
         y.SetOffset(0.3f);
       }},
      {"log values", positive, [](IParamViewerConfig&, IParamViewerConfig& y) { y.SetLogScale(true); }},
      {"stepped values", stepped, [](IParamViewerConfig&, IParamViewerConfig&) {}},
      {"value positions", waveform, [](IParamViewerConfig&, IParamViewerConfig& y) { y.SetPositionsCount(9); }},
      {"response curves", waveform,
       [](IParamViewerConfig& x, IParamViewerConfig& y) {
         x.SetResponseCurve(kCurveSquare);
         y.SetResponseCurve(kCurveLog);
       }},
  };
  // The fixed seed gives the same samples on each run, so a failure can be repeated.
  std::mt19937 random(5);
  Math::CCircularLUTFunction table;
  table.SetMin(-1.0f);
  table.SetMax(0.0f);
  table.SetCount(5000);
  table.Reset();
  // Pushes 1000 values more than the table's count, so that writing goes on past a full table.
  for (int k = 0; k < 6000; ++k)
  {
    int const kind = std::uniform_int_distribution<int>(0, 19)(random);
    // About one sample in twenty is NaN, one -0 and one 0. The rest reach to 1.5 either way,
    // beyond the -1..1 of the waveform axis.
    table.Push(kind == 0   ? std::numeric_limits<float>::quiet_NaN()
               : kind == 1 ? -0.0f
               : kind == 2 ? 0.0f
                           : std::uniform_real_distribution<float>(-1.5f, 1.5f)(random));
  }
  // Read after the last push, because pushing moves the write index.
  table.SetStart(table.GetWriteIndex());
  table.SetEnd(table.GetWriteIndex());
  for (Case const& c : cases)
  {
    CTestCurve curve(c.info, [](float) { return 0.0f; });
    curve.SetValue(table);
    CCurveViewer viewer(curve);
    c.setUp(viewer.GetXConfig(), viewer.GetYConfig());
    // Taken from the curve, so the reference reads the same function as the viewer. The cast
    // throws if that function is not a sampled one.
    auto const& samples = dynamic_cast<Math::ISampledFunction const&>(curve.GetValue());
    // A column a pixel as a drawer asks for them, over more columns than one query step takes.
    for (int count : {150, 470, 1300})
    {
      // Starting half a step before 0 centres column i on i / (count - 1), so the first column is
      // centred on 0 and the last on 1.
      float const step = 1.0f / static_cast<float>(count - 1);
      std::vector<SPositionRange> got(static_cast<std::size_t>(count));
      // The query writes through a bare pointer, so the vector must already hold count elements.
      ASSERT_TRUE(viewer.GetPositionRanges(-0.5f * step, step, count, got.data()));
      std::vector<SPositionRange> const expected = RangesOneByOne(viewer, samples, -0.5f * step, step, count);
      int differing = 0;
      // Counts differing columns, so a broken mapping gives one message per case and width instead
      // of hundreds.
      for (std::size_t i = 0; i < got.size(); ++i)
        differing += got[i].count != expected[i].count || Bits(got[i].first) != Bits(expected[i].first) ||
                     Bits(got[i].low) != Bits(expected[i].low) || Bits(got[i].high) != Bits(expected[i].high) ||
                     Bits(got[i].last) != Bits(expected[i].last);
      EXPECT_EQ(differing, 0) << c.name << ", " << count << " columns";
    }
  }
}

TEST(CurveViewer, CaptureFollowsTheCurve)
{
  CTestCurve curve(kSignedRamp, [](float x) { return x; });
  CCurveViewer viewer(curve);
  std::string trace;
  CTrace captured(trace, viewer.GetCaptureEvents(), 'C');
  CTrace released(trace, viewer.GetReleaseEvents(), 'R');
  curve.Capture();
  EXPECT_TRUE(viewer.IsCaptured());
  curve.Release();
  EXPECT_EQ(trace, "CR");
}

// x + y over 0..1 each, shown on a 0..4 value axis.
class CSumSurface : public Zentu::DataModel::Objects::CCaptureSurface
{
public:
  // The same sum lands twice as high on an axis ending at 2 as on one ending at 4, which shows
  // which surface the viewer reads.
  explicit CSumSurface(float zMax)
  {
    GetInfo().GetZInfo().CopyFrom(CParamInfo("z", ParamTypeContinuous, 0, zMax, 0));
    GetInfo().GetXInfo().CopyFrom(CParamInfo("x", ParamTypeContinuous, 0, 1, 0));
    GetInfo().GetYInfo().CopyFrom(CParamInfo("y", ParamTypeContinuous, 0, 1, 0));
    SetValue(CSum());
  }

private:
  class CSum : public virtual Math::IBinaryFunction
  {
  public:
    float Evaluate(float x, float y) const override { return x + y; }
    Math::IBinaryFunction* Clone() const override { return new CSum; }
    char const* GetTypeId() const override { return "TestSum"; }
    bool Serialize(Serialization::IWriteDataStream&) const override { return false; }
    bool DeSerialize(Serialization::IReadDataStream const&) override { return false; }
  };
};

TEST(SurfaceViewer, MapsThroughThreeAxesAndFollowsItsSurface)
{
  CSumSurface wide(4.0f);
  CSumSurface narrow(2.0f);
  CSurfaceViewer viewer(wide);
  // The sum 1.5 on the 0..4 axis is 1.5 / 4 = 0.375.
  EXPECT_FLOAT_EQ(viewer.GetPosition(0.5f, 1.0f, false), 0.375f);
  viewer.GetXConfig().SetReversed(true);
  // With x reversed, position 0 means x = 1, so the sum is 1 and its position 1 / 4.
  EXPECT_FLOAT_EQ(viewer.GetPosition(0.0f, 0.0f, false), 0.25f);
  std::string trace;
  CTrace mapping(trace, viewer.GetMappingEvent(), 'm');
  CTrace change(trace, viewer.GetChangeEvent(), 'c');
  viewer.Connect(narrow);
  // One mapping and change pair for each of the three axes.
  EXPECT_EQ(trace, "mcmcmc");
  // The reversal survives the connection: the sum is still 1, now on an axis of 0..2.
  EXPECT_FLOAT_EQ(viewer.GetPosition(0.0f, 0.0f, false), 0.5f);
  trace.clear();
  wide.SetValue(narrow.GetValue()); // the first surface is no longer followed
  EXPECT_EQ(trace, "");
}

TEST(StringViewer, PassesValuesAndConnectsQuietlyToTheSameText)
{
  CCaptureString first, second, third;
  first.SetValue("alpha");
  second.SetValue("alpha");
  third.SetValue("beta");
  CStringViewer viewer(first);
  std::string trace;
  CTrace changed(trace, viewer.GetValueChangedEvents(), 'v');
  // The source changes but the text does not, so listeners have nothing to hear.
  viewer.Connect(second);
  EXPECT_EQ(trace, "");
  viewer.Connect(third);
  EXPECT_EQ(trace, "v");
  third.SetValue("gamma");
  EXPECT_EQ(trace, "vv");
  EXPECT_STREQ(viewer.GetValue(), "gamma");
  // The viewer left this string at the first Connect, so its changes must not arrive.
  first.SetValue("ignored");
  EXPECT_EQ(trace, "vv");
}

TEST(StringControl, OwnGestureOnceAndPlainViewersNeverCapture)
{
  CCaptureString string;
  CStringControl control(string);
  CStringViewer viewer(string);
  std::string trace;
  CTrace captured(trace, control.GetCaptureEvents(), 'C');
  CTrace stringCaptured(trace, string.GetCaptureEvents(), 's');
  control.Capture();
  // Repeating the capture adds nothing, and the control's own event comes before the string's.
  control.Capture();
  EXPECT_EQ(trace, "Cs");
  EXPECT_TRUE(string.IsCaptured());
  EXPECT_FALSE(viewer.IsCaptured());
  control.SetValue("typed");
  EXPECT_STREQ(viewer.GetValue(), "typed");
  // One release ends the gesture although Capture was called twice: captures are not counted.
  control.Release();
  EXPECT_FALSE(string.IsCaptured());
}

} // namespace
