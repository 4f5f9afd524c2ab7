// Every connection the model elements queue, built and run against one dictionary: the
// operations of the links, recorders and value parameters fit the command templates, and each
// command hands over the object its identifier names.

#include "Zentu/SkinEngine/ConnectCommands.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/Objects/CaptureCurveLink.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureParamAnimation.h"
#include "Zentu/DataModel/Objects/CaptureParamConnection.h"
#include "Zentu/DataModel/Objects/CaptureParamTimeLink.h"
#include "Zentu/DataModel/Objects/CaptureParamToStringLink.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/DataModel/Objects/CaptureValueParam.h"
#include "Zentu/DataModel/Objects/CurveFromParamOverTime.h"
#include "Zentu/DataModel/Objects/MultipleCaptureCurveLink.h"
#include "Zentu/DataModel/Objects/MultipleCaptureStringLink.h"
#include "Zentu/DataModel/Objects/SurfaceFromCurveOverTime.h"
#include "Zentu/SkinEngine/InterfaceObject.h"
#include "Zentu/System/TimerProvider.h"

#include "Support/NoTimers.h"

#include <gtest/gtest.h>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
namespace O = Zentu::DataModel::Objects;

using ZentuTest::CNoTimers;

// Holds one object of each kind and a dictionary that presents them as "p", "c", "s" and "f". The
// tests run real commands against these four names, so an identifier outside them is unknown, and
// one of another kind fails on its type.
class CInstancesTest : public ::testing::Test
{
protected:
  // The dictionary is given the address of the log, which is declared before it and therefore
  // exists first and goes last.
  CInstancesTest() : objects(&log)
  {
    auto* p = new CInterfaceObject;
    // An entry answers only for the interfaces added to it. The parameter goes in both as read
    // only and as writable, so "p" can serve as the source and as the target of a link.
    p->Add<Core::IValueChangedEventProvider>(&param);
    p->Add<IConstCaptureParam>(&param);
    p->Add<ICaptureParam>(&param);
    objects.Add("p", p, 1);
    auto* c = new CInterfaceObject;
    c->Add<IConstCaptureCurve>(&curve);
    c->Add<ICaptureCurve>(&curve);
    objects.Add("c", c, 1);
    auto* s = new CInterfaceObject;
    s->Add<IConstCaptureString>(&text);
    s->Add<ICaptureString>(&text);
    objects.Add("s", s, 1);
    auto* f = new CInterfaceObject;
    // Only the read only surface interface is added, so asking for "f" as a parameter has to fail.
    // ValueParametersAndMultiLinks relies on that.
    f->Add<IConstCaptureSurface>(&surface);
    objects.Add("f", f, 1);
  }

  // Runs one command of the template Command on object with operation, for id.
  template <template <class, class> class Command, class Capture, class Object, class Operation>
  bool Run(Object& object, Operation operation, const char* id)
  {
    // Command and Capture are named by the caller, while Object and Operation are deduced from the
    // arguments. The command lives only for this call, so the lookup and the connection both
    // happen inside Execute, and its result says whether they succeeded.
    Command<Object, Capture> command(&objects, &object, operation, id);
    return command.Execute();
  }

  CoreUtilities::CMemMessageLog log;
  CDynamicObjectsDictionary objects;
  CNoTimers timers;
  O::CCaptureParam param;
  O::CCaptureCurve curve;
  O::CCaptureString text;
  O::CCaptureSurface surface;
};

TEST_F(CInstancesTest, SingleLinks)
{
  O::CCaptureParamTimeLink timeLink(&timers);
  // The extra parentheses around the call are needed because the preprocessor would otherwise take
  // the comma between the template arguments for a separator of macro arguments.
  EXPECT_TRUE((Run<TConnectCommand, IConstCaptureParam>(timeLink, &O::CCaptureParamTimeLink::SetSource, "p")));
  // The same "p" is now looked up through the writable interface, since a target is written to
  // where a source is only read.
  EXPECT_TRUE((Run<TConnectCommand, ICaptureParam>(timeLink, &O::CCaptureParamTimeLink::SetTarget, "p")));

  O::CCaptureParamToStringLink toString;
  EXPECT_TRUE((Run<TConnectCommand, IConstCaptureParam>(toString, &O::CCaptureParamToStringLink::SetSource, "p")));
  EXPECT_TRUE((Run<TConnectCommand, ICaptureString>(toString, &O::CCaptureParamToStringLink::SetTarget, "s")));
  // Compares addresses, so it proves that the link received the fixture's own string and not just
  // some object of the right kind.
  EXPECT_EQ(&text, toString.GetTarget());

  O::CCaptureCurveLink curveLink;
  EXPECT_TRUE((Run<TConnectCommand, IConstCaptureCurve>(curveLink, &O::CCaptureCurveLink::SetSource, "c")));
  EXPECT_TRUE((Run<TConnectCommand, ICaptureCurve>(curveLink, &O::CCaptureCurveLink::SetTarget, "c")));

  O::CCaptureStringLink stringLink;
  EXPECT_TRUE((Run<TConnectCommand, IConstCaptureString>(stringLink, &O::CCaptureStringLink::SetSource, "s")));
  EXPECT_TRUE((Run<TConnectCommand, ICaptureString>(stringLink, &O::CCaptureStringLink::SetTarget, "s")));

  O::CCaptureParamConnection connection;
  // Both ends of this connection ask for the writable interface, unlike the links above, which
  // read one end and write the other.
  EXPECT_TRUE((Run<TConnectCommand, ICaptureParam>(connection, &O::CCaptureParamConnection::SetParamA, "p")));
  EXPECT_TRUE((Run<TConnectCommand, ICaptureParam>(connection, &O::CCaptureParamConnection::SetParamB, "p")));
  EXPECT_EQ(0, log.GetCount());

  // The elements have different types, so the list type is spelled out to convert each address to
  // the shared interface. They disconnect while the fixture's objects still exist.
  for (DataModel::IDisconnectAndPause* link : std::initializer_list<DataModel::IDisconnectAndPause*>{
           &timeLink, &toString, &curveLink, &stringLink, &connection})
    link->Disconnect();
}

TEST_F(CInstancesTest, ValueParametersAndMultiLinks)
{
  // Starts with nothing connected; the commands below supply the curve and the parameter.
  O::CCaptureCurveValueParam curveValue(nullptr, nullptr);
  EXPECT_TRUE((Run<TConnectCommand, IConstCaptureCurve>(curveValue, &O::CCaptureCurveValueParam::SetCurve, "c")));
  EXPECT_TRUE((Run<TConnectCommand, IConstCaptureParam>(curveValue, &O::CCaptureCurveValueParam::SetXParam, "p")));

  O::CCaptureSurfaceValueParam surfaceValue(nullptr, nullptr, nullptr);
  EXPECT_TRUE(
      (Run<TConnectCommand, IConstCaptureSurface>(surfaceValue, &O::CCaptureSurfaceValueParam::SetSurface, "f")));
  EXPECT_TRUE((Run<TConnectCommand, IConstCaptureParam>(surfaceValue, &O::CCaptureSurfaceValueParam::SetXParam, "p")));
  EXPECT_TRUE((Run<TConnectCommand, IConstCaptureParam>(surfaceValue, &O::CCaptureSurfaceValueParam::SetYParam, "p")));

  O::CMultipleCaptureCurveLink curves;
  // The command template is not tied to setters: an operation that adds to a list fits as well as
  // one that replaces a single source.
  EXPECT_TRUE((Run<TConnectCommand, IConstCaptureCurve>(curves, &O::CMultipleCaptureCurveLink::AddSource, "c")));
  EXPECT_TRUE((Run<TConnectCommand, ICaptureCurve>(curves, &O::CMultipleCaptureCurveLink::AddTarget, "c")));
  O::CMultipleCaptureStringLink texts;
  EXPECT_TRUE((Run<TConnectCommand, IConstCaptureString>(texts, &O::CMultipleCaptureStringLink::AddSource, "s")));
  EXPECT_TRUE((Run<TConnectCommand, ICaptureString>(texts, &O::CMultipleCaptureStringLink::AddTarget, "s")));
  // An empty log here means that the one message counted below comes from the failed lookup.
  EXPECT_EQ(0, log.GetCount());

  // A surface asked for as a parameter is of the wrong kind.
  EXPECT_FALSE((Run<TConnectCommand, IConstCaptureParam>(curveValue, &O::CCaptureCurveValueParam::SetXParam, "f")));
  // Stops the test if the count is wrong, because the next line reads entry 0.
  ASSERT_EQ(1, log.GetCount());
  // The text says "read only" because the command asked for IConstCaptureParam; the kind named is
  // the one requested, not the one found.
  EXPECT_STREQ("f: Unknown read only parameter identifier (wrong object type).", log.GetMessage(0).text.GetString());

  curveValue.Disconnect();
  surfaceValue.Disconnect();
  curves.Disconnect();
  texts.Disconnect();
}

TEST_F(CInstancesTest, ByReferenceConnections)
{
  O::CCaptureParamAnimation animator(&timers);
  // The by-reference template is used where the receiving operation takes a reference instead of a
  // pointer.
  EXPECT_TRUE((Run<TConnectByRefCommand, ICaptureParam>(animator, &O::CCaptureParamAnimation::Connect, "p")));

  O::CCurveFromParamOverTime paramRecorder(nullptr, &timers);
  EXPECT_TRUE(
      (Run<TConnectByRefCommand, IConstCaptureParam>(paramRecorder, &O::CCurveFromParamOverTime::SetParam, "p")));

  O::CCaptureSurfaceFromCurveOverTime curveRecorder(nullptr, &timers);
  EXPECT_TRUE((Run<TConnectByRefCommand, IConstCaptureCurve>(curveRecorder,
                                                             &O::CCaptureSurfaceFromCurveOverTime::SetCurve, "c")));

  // The command that opens addresses is itself a receiver here: it gets its string through Connect
  // and is never executed in this test.
  COpenUrlFunctionWrapperCommand openUrl;
  EXPECT_TRUE((Run<TConnectByRefCommand, IConstCaptureString>(openUrl, &COpenUrlFunctionWrapperCommand::Connect, "s")));
  EXPECT_FALSE(
      (Run<TConnectByRefCommand, IConstCaptureString>(openUrl, &COpenUrlFunctionWrapperCommand::Connect, "url")));
  ASSERT_EQ(1, log.GetCount());
  // A name absent from the dictionary gets another message than an entry of the wrong type, which
  // tells a misspelt identifier from a misused one.
  EXPECT_STREQ("url: Unknown identifier (object does not exist).", log.GetMessage(0).text.GetString());

  animator.Disconnect();
  paramRecorder.Disconnect();
  curveRecorder.Disconnect();
  openUrl.Disconnect();
}

} // namespace
