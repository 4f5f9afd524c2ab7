#include "ControlsTestSupport.h"

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/Controls/CurveViewer.h"
#include "Zentu/DataModel/Controls/StringViewer.h"
#include "Zentu/DataModel/Controls/SurfaceViewer.h"
#include "Zentu/DataModel/Objects/CaptureString.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ControlsTest;
using Zentu::DataModel::Controls::CCurveViewer;
using Zentu::DataModel::Controls::CStringControl;
using Zentu::DataModel::Controls::CStringViewer;
using Zentu::DataModel::Controls::CSurfaceViewer;

namespace {

// Appends a letter to a shared trace on each notification.
class CTrace
{
public:
  CTrace(std::string& trace, Zentu::Core::IEventProvider& provider, char letter)
    : m_trace(trace), m_provider(provider), m_letter(letter), m_command(this, &CTrace::Append)
  {
    m_provider.AddListener(m_command);
  }
  ~CTrace() { m_provider.RemoveListener(&m_command); }

private:
  void Append() { m_trace += m_letter; }

  std::string& m_trace;
  Zentu::Core::IEventProvider& m_provider;
  char m_letter;
  Zentu::Core::TCommand<CTrace> m_command;
};

CCurveInfo const kSignedRamp("ramp", CParamInfo("x", ParamTypeContinuous, 0, 1, 0),
                             CParamInfo("y", ParamTypeContinuous, -1, 1, 0));

TEST(CurveViewer, MapsThroughBothAxes)
{
  CCurveInfo const wide("wide", CParamInfo("x", ParamTypeContinuous, 0, 1, 0),
                        CParamInfo("y", ParamTypeContinuous, 0, 4, 0));
  CTestCurve other(wide, [](float) { return 1.0f; }); // outlives the viewer connected to it
  CTestCurve curve(kSignedRamp, [](float x) { return 2.0f * x - 1.0f; });
  CCurveViewer viewer(curve);
  EXPECT_FLOAT_EQ(viewer.GetPosition(0.25f, false), 0.25f);
  viewer.GetYConfig().SetZoom(2);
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
  viewer.SetVertical(true);
  EXPECT_EQ(trace, "mc");
  trace.clear();
  viewer.GetXConfig().SetZoom(3);
  EXPECT_EQ(trace, "zmc");
  trace.clear();
  curve.SetValue(CTestFunction([](float x) { return -x; }));
  EXPECT_EQ(trace, "c");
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
  EXPECT_FLOAT_EQ(viewer.GetPosition(0.5f, 1.0f, false), 0.375f);
  viewer.GetXConfig().SetReversed(true);
  EXPECT_FLOAT_EQ(viewer.GetPosition(0.0f, 0.0f, false), 0.25f);
  std::string trace;
  CTrace mapping(trace, viewer.GetMappingEvent(), 'm');
  CTrace change(trace, viewer.GetChangeEvent(), 'c');
  viewer.Connect(narrow);
  EXPECT_EQ(trace, "mcmcmc");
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
  viewer.Connect(second);
  EXPECT_EQ(trace, "");
  viewer.Connect(third);
  EXPECT_EQ(trace, "v");
  third.SetValue("gamma");
  EXPECT_EQ(trace, "vv");
  EXPECT_STREQ(viewer.GetValue(), "gamma");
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
  control.Capture();
  EXPECT_EQ(trace, "Cs");
  EXPECT_TRUE(string.IsCaptured());
  EXPECT_FALSE(viewer.IsCaptured());
  control.SetValue("typed");
  EXPECT_STREQ(viewer.GetValue(), "typed");
  control.Release();
  EXPECT_FALSE(string.IsCaptured());
}

} // namespace
