// Formula parameters, curves and surfaces bound to the model objects their formulas name: the
// linking pass binds each name, changes and gestures of the sources reach the formula object,
// unresolved names are logged and read as the builder's default, Disconnect stops everything.

#include "Zentu/SkinEngine/FormulaObjectBindings.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/SkinEngine/FormulaBuilder.h"
#include "Zentu/SkinEngine/ParametrizedFormulaBuilder.h"
#include "Zentu/SkinEngine/SkinModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
namespace O = Zentu::DataModel::Objects;

// Checks that formula objects follow the model objects their formulas name. The fixture puts
// source parameters, curves and surfaces into a CSkinModel; Link then adds a formula object,
// queues its bindings as commands and runs them. From there a test changes or captures a source
// and reads the effect from the formula object's value and from CCounter listeners, which count
// change, begin and end events. Some tests bind directly with AddParameter instead, on local
// objects that they disconnect themselves. The last test covers the earlier pass that only records
// which names a formula uses.
class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

// Sets the range before the value, and wide enough for the values these tests assign, which run
// from -1 to 9. The caller takes over the new object; AddParam passes it on to the model.
O::CCaptureParam* MakeParam(float value)
{
  auto* param = new O::CCaptureParam();
  param->GetInfo().SetMin(-100.0f);
  param->GetInfo().SetMax(100.0f);
  param->SetValue(value);
  return param;
}

class FormulaObjectsTest : public ::testing::Test
{
protected:
  FormulaObjectsTest() : model(nullptr, nullptr, &log) {}
  ~FormulaObjectsTest() override
  {
    // The destructor body runs while the members still exist, so the counters are alive as the
    // model lets go of its objects. Leftover commands go first, then the connections between
    // objects, and the objects themselves last.
    ClearCommandList(commands);
    model.DisconnectAll();
    model.Clear();
  }

  O::CCaptureParam& AddParam(const char* id, float value)
  {
    O::CCaptureParam* param = MakeParam(value);
    model.AddParam(id, param, UseFlags::kRegister, 1);
    return *param;
  }

  // The formula has to build, because the result is dereferenced without a check. The function
  // belongs to this method and is destroyed on return; the curve belongs to the model.
  O::CCaptureCurve& AddCurve(const char* id, const char* formula)
  {
    auto* curve = new O::CCaptureCurve();
    std::unique_ptr<Math::IFunction> function(BuildFunctionFromFormula(formula, "x"));
    curve->SetValue(*function);
    model.AddCurve(id, curve, UseFlags::kRegister, 1);
    return *curve;
  }

  // The formula may use x and y. As in AddCurve it must build, since the result is dereferenced
  // unchecked.
  O::CCaptureSurface& AddSurface(const char* id, const char* formula)
  {
    auto* surface = new O::CCaptureSurface();
    CBinaryFunctionFormulaBuilder builder;
    std::unique_ptr<Math::IBinaryFunction> function(BuildFormulaFromText(builder, formula));
    surface->SetValue(*function);
    model.AddSurface(id, surface, UseFlags::kRegister, 1);
    return *surface;
  }

  // Registers the object as the factory would and links it; returns the number of commands.
  template <class Object>
  int Link(const char* id, Object* object)
  {
    // The counters are attached before the bindings run, so events raised by the linking itself
    // are counted as well. Tests that count later changes therefore set changes.count back to 0
    // first.
    object->GetValueChangedEvents().AddListener(&changes);
    object->GetCaptureEvents().AddListener(&begins);
    object->GetReleaseEvents().AddListener(&ends);
    // Registered before its bindings are queued, so that a formula can find itself by name, as the
    // "self" test needs.
    AddToModel(id, object);
    QueueFormulaBindings(*object, model.GetObjects(), commands);
    // Read before the commands run, because running them leaves the list empty. The result is the
    // size of the whole list, so it counts this object's commands only if nothing was waiting
    // before.
    const int queued = static_cast<int>(commands.size());
    RunCommandList(commands);
    return queued;
  }

  // The three overloads let the Link template pick the right model call from the object's type.
  // The casts spell out which interface the model receives.
  void AddToModel(const char* id, O::CParametrizedCaptureParam* object)
  {
    model.AddConstParam(id, static_cast<IConstParamWrapper*>(object), UseFlags::kRegister, 1);
  }
  void AddToModel(const char* id, O::CParametrizedCaptureCurve* object)
  {
    model.AddConstCurve(id, static_cast<IConstCurveWrapper*>(object), UseFlags::kRegister, 1);
  }
  void AddToModel(const char* id, O::CParametrizedCaptureSurface* object)
  {
    model.AddConstSurface(id, static_cast<IConstSurfaceWrapper*>(object), UseFlags::kRegister, 1);
  }

  // The index counts messages of every type in log order, not just errors.
  std::string Message(int index) const { return log.GetMessage(index).text.GetString(); }

  // The order of the members matters: they are built from top to bottom and destroyed in reverse.
  // The log must exist before the model is given its address and must outlive it.
  CoreUtilities::CMemMessageLog log;
  CSkinModel model;
  CConnectCommandList commands;
  CCounter changes;
  CCounter begins;
  CCounter ends;
};

TEST_F(FormulaObjectsTest, ParamFollowsItsSourcesWithOneNotificationPerChange)
{
  O::CCaptureParam& a = AddParam("a", 1.0f);
  AddParam("b", 2.0f);
  auto* sum = new O::CParametrizedCaptureParam(BuildParametrizedConstant("a + a * b"));
  // The formula names a twice but gets one binding per distinct name, so a and b make two.
  EXPECT_EQ(Link("sum", sum), 2);
  EXPECT_FLOAT_EQ(sum->GetValue(), 3.0f);
  EXPECT_EQ(GetConstParam("sum", model.GetObjects()), sum);

  changes.count = 0;
  a.SetValue(2.0f);
  // 2 + 2 * 2 = 6. Although a occurs twice, listeners hear of the change once.
  EXPECT_FLOAT_EQ(sum->GetValue(), 6.0f);
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(log.GetCount(), 0);
}

TEST_F(FormulaObjectsTest, CurveAndSurfaceFollowCurvesSurfacesAndParameters)
{
  O::CCaptureCurve& shape = AddCurve("shape", "x * x");
  O::CCaptureParam& depth = AddParam("depth", 2.0f);
  auto* curve = new O::CParametrizedCaptureCurve(BuildParametrizedFunction("shape(x) * depth", "x"));
  EXPECT_EQ(Link("curve", curve), 2);
  // shape(3) is 3 * 3 = 9, times the depth of 2 gives 18.
  EXPECT_FLOAT_EQ(curve->GetValue().Evaluate(3.0f), 18.0f);

  changes.count = 0;
  depth.SetValue(-1.0f);
  EXPECT_FLOAT_EQ(curve->GetValue().Evaluate(3.0f), -9.0f);
  std::unique_ptr<Math::IFunction> line(BuildFunctionFromFormula("x + 1", "x"));
  shape.SetValue(*line);
  // The new shape gives 3 + 1 = 4, times the depth of -1. Together with the depth change before it
  // that makes the two notifications expected below.
  EXPECT_FLOAT_EQ(curve->GetValue().Evaluate(3.0f), -4.0f);
  EXPECT_EQ(changes.count, 2);

  O::CCaptureSurface& mix = AddSurface("mix", "x * y");
  AddParam("k", 1.0f);
  auto* surface = new O::CParametrizedCaptureSurface(BuildParametrizedBinaryFunction("mix(x, y) + k", "x", "y"));
  EXPECT_EQ(Link("surface", surface), 2);
  // 2 * 5 + 1 = 11; once mix becomes x - y the same point gives 2 - 5 + 1 = -2.
  EXPECT_FLOAT_EQ(surface->GetValue().Evaluate(2.0f, 5.0f), 11.0f);
  CBinaryFunctionFormulaBuilder builder;
  std::unique_ptr<Math::IBinaryFunction> difference(BuildFormulaFromText(builder, "x - y"));
  mix.SetValue(*difference);
  EXPECT_FLOAT_EQ(surface->GetValue().Evaluate(2.0f, 5.0f), -2.0f);
  EXPECT_EQ(log.GetCount(), 0);
}

TEST_F(FormulaObjectsTest, UnresolvedNamesAreLoggedAndReadAsTheDefaults)
{
  AddParam("gain", 3.0f);
  AddParam("level", 1.0f); // a parameter where a curve is wanted
  auto* param = new O::CParametrizedCaptureParam(BuildParametrizedConstant("gain * 2 + missing"));
  // The unknown name gets a command as well, so the count says how many names the formula uses,
  // not how many were found.
  EXPECT_EQ(Link("p", param), 2);
  // The missing parameter reads as 0, so 3 * 2 + 0 = 6.
  EXPECT_FLOAT_EQ(param->GetValue(), 6.0f);
  ASSERT_EQ(log.GetCount(Core::IMessageLog::kError), 1);
  EXPECT_EQ(Message(0), "missing: Unknown identifier (object does not exist).");

  auto* curve = new O::CParametrizedCaptureCurve(BuildParametrizedFunction("level(x) + pair(x, 1)", "x"));
  EXPECT_EQ(Link("c", curve), 2);
  ASSERT_EQ(log.GetCount(), 3);
  // The name exists but is a parameter, so the message speaks of a wrong type; pair is not in the
  // model at all and gets the other wording. Neither problem stops the object from giving values.
  EXPECT_EQ(Message(1), "level: Unknown read only curve identifier (wrong object type).");
  EXPECT_EQ(Message(2), "pair: Unknown identifier (object does not exist).");
  // Identity for the function, the average for the two-argument function.
  EXPECT_FLOAT_EQ(curve->GetValue().Evaluate(3.0f), 3.0f + 2.0f);
}

TEST_F(FormulaObjectsTest, RebindingANameReplacesTheFirstSource)
{
  O::CCaptureParam& first = AddParam("first", 1.0f);
  O::CCaptureParam& second = AddParam("second", 5.0f);
  O::CParametrizedCaptureParam param(BuildParametrizedConstant("a * 10"));
  param.GetValueChangedEvents().AddListener(&changes);
  // The cast states the interface under which the source is bound, since AddParameter is called
  // here without the linking pass.
  param.AddParameter("a", static_cast<IConstCaptureParam&>(first));
  param.AddParameter("a", static_cast<IConstCaptureParam&>(second));
  // The second binding takes the place of the first under the same name, so the count stays at 1
  // and the value is 5 * 10.
  EXPECT_EQ(param.GetBindingCount(), 1);
  EXPECT_FLOAT_EQ(param.GetValue(), 50.0f);

  changes.count = 0;
  first.SetValue(2.0f);
  // The replaced source must no longer be heard; a leftover listener would show up here as a
  // change.
  EXPECT_EQ(changes.count, 0);
  EXPECT_FLOAT_EQ(param.GetValue(), 50.0f);
  second.SetValue(3.0f);
  EXPECT_EQ(changes.count, 1);
  EXPECT_FLOAT_EQ(param.GetValue(), 30.0f);
  // The formula object is a local that goes before the sources in the model, so it has to let go
  // of them first.
  param.Disconnect();
}

TEST_F(FormulaObjectsTest, OverlappingGesturesGiveOneBeginAndOneEnd)
{
  struct CCase
  {
    bool releaseFirstFirst;
  };
  // Runs both release orders, because the end must come from the last release and not from the
  // source that began the gesture.
  for (const CCase c : {CCase{true}, CCase{false}})
  {
    SCOPED_TRACE(c.releaseFirstFirst);
    O::CCaptureParam a, b;
    O::CParametrizedCaptureParam param(BuildParametrizedConstant("a + b"));
    CCounter begin, end;
    param.GetCaptureEvents().AddListener(&begin);
    param.GetReleaseEvents().AddListener(&end);
    param.AddParameter("a", static_cast<IConstCaptureParam&>(a));
    param.AddParameter("b", static_cast<IConstCaptureParam&>(b));

    a.Capture();
    b.Capture();
    // The second capture falls into a running gesture and adds no begin.
    EXPECT_EQ(begin.count, 1);
    (c.releaseFirstFirst ? a : b).Release();
    EXPECT_EQ(end.count, 0);
    (c.releaseFirstFirst ? b : a).Release();
    EXPECT_EQ(begin.count, 1);
    EXPECT_EQ(end.count, 1);
    param.Disconnect();
  }
}

TEST_F(FormulaObjectsTest, ReleaseOfAGestureBegunBeforeBindingIsIgnored)
{
  O::CCaptureParam a, b;
  // Captured before the formula object exists, so the object never hears of this gesture's begin.
  a.Capture();
  O::CParametrizedCaptureParam param(BuildParametrizedConstant("a + b"));
  CCounter begin, end;
  param.GetCaptureEvents().AddListener(&begin);
  param.GetReleaseEvents().AddListener(&end);
  param.AddParameter("a", static_cast<IConstCaptureParam&>(a));
  param.AddParameter("b", static_cast<IConstCaptureParam&>(b));

  b.Capture();
  a.Release(); // began before the binding: must not end b's gesture
  // A plain count of captures minus releases would drop from 1 to 0 here and end the gesture while
  // b is still held.
  EXPECT_EQ(end.count, 0);
  b.Release();
  EXPECT_EQ(begin.count, 1);
  EXPECT_EQ(end.count, 1);

  // Replacing the binding of a source in a gesture ends that gesture.
  a.Capture();
  EXPECT_EQ(begin.count, 2);
  // Source a is still captured, but once unbound its release can no longer arrive. The end has to
  // be raised at the replacement, or listeners would wait for it forever.
  param.AddParameter("a", static_cast<IConstCaptureParam&>(b));
  EXPECT_EQ(end.count, 2);
  param.Disconnect();
}

TEST_F(FormulaObjectsTest, ConstantCurveQueuesNothingAndNeverNotifies)
{
  auto* curve = new O::CParametrizedCaptureCurve(BuildParametrizedFunction("2 * x + pi", "x"));
  // Neither x, the function's own argument, nor the constant pi counts as a name to bind.
  EXPECT_EQ(Link("c", curve), 0);
  EXPECT_EQ(changes.count, 0);
  EXPECT_FLOAT_EQ(curve->GetValue().Evaluate(1.0f), 2.0f + 3.14159265f);

  // No formula at all (the builder failed): the base's default, nothing bound or queued.
  O::CCaptureParam& a = AddParam("a", 1.0f);
  O::CParametrizedCaptureCurve empty(nullptr);
  empty.AddParameter("a", static_cast<IConstCaptureParam&>(a));
  QueueFormulaBindings(empty, model.GetObjects(), commands);
  EXPECT_TRUE(commands.empty());
  // Without a formula there is no name to bind to, so AddParameter had no effect. The value is the
  // identity, 0.25 at 0.25.
  EXPECT_EQ(empty.GetBindingCount(), 0);
  EXPECT_FLOAT_EQ(empty.GetValue().Evaluate(0.25f), 0.25f);
}

TEST_F(FormulaObjectsTest, DisconnectStopsFollowingAndKeepsTheLastValues)
{
  O::CCaptureParam& a = AddParam("a", 4.0f);
  O::CCaptureParam& b = AddParam("b", 1.0f);
  auto* param = new O::CParametrizedCaptureParam(BuildParametrizedConstant("a - b"));
  Link("p", param);
  a.Capture();
  EXPECT_EQ(begins.count, 1);

  param->Disconnect();
  EXPECT_EQ(param->GetBindingCount(), 0);
  // The source a is still captured at this point. Disconnecting in the middle of a gesture raises
  // no end, and the later release must not raise one either.
  EXPECT_EQ(ends.count, 0); // forgotten without an event
  changes.count = 0;
  a.SetValue(9.0f);
  a.Release();
  b.Capture();
  EXPECT_EQ(changes.count, 0);
  EXPECT_EQ(ends.count, 0);
  EXPECT_EQ(begins.count, 1);
  // Still 4 - 1 from before the disconnect; following a to 9 would have given 8.
  EXPECT_FLOAT_EQ(param->GetValue(), 3.0f);
}

TEST_F(FormulaObjectsTest, ModelTeardownDisconnectsBeforeTheSourcesGo)
{
  AddParam("a", 1.0f);
  auto* param = new O::CParametrizedCaptureParam(BuildParametrizedConstant("a"));
  Link("p", param);
  // Disconnecting comes before clearing, so no object still listens to another one while they are
  // deleted. The fixture's destructor repeats both calls on the emptied model.
  model.DisconnectAll();
  EXPECT_EQ(param->GetBindingCount(), 0);
  model.Clear(); // deletes sources and the formula object in any order without touching freed memory
}

// A formula naming itself, or two formulas naming each other, must not announce changes forever.
TEST_F(FormulaObjectsTest, FormulasReadingThemselvesDoNotRecurse)
{
  O::CCaptureParam& a = AddParam("a", 1.0f);
  // Multiplying by 0 keeps the result independent of the object's previous value, so the test has
  // one right answer while the object is still bound to itself.
  auto* self = new O::CParametrizedCaptureParam(BuildParametrizedConstant("a + self * 0"));
  EXPECT_EQ(Link("self", self), 2);
  changes.count = 0;
  a.SetValue(2.0f);
  // The object's own notification comes back to it through the self binding and must not be
  // announced a second time.
  EXPECT_EQ(changes.count, 1);
  EXPECT_FLOAT_EQ(self->GetValue(), 2.0f);

  auto* left = new O::CParametrizedCaptureParam(BuildParametrizedConstant("a + right * 0"));
  auto* right = new O::CParametrizedCaptureParam(BuildParametrizedConstant("left + 1"));
  // Link is not used here: it would bind left before right is in the model, and it would attach
  // the shared counters to both objects. Registering both first lets each find the other.
  AddToModel("left", left);
  AddToModel("right", right);
  QueueFormulaBindings(*left, model.GetObjects(), commands);
  QueueFormulaBindings(*right, model.GetObjects(), commands);
  EXPECT_TRUE(RunCommandList(commands));
  a.SetValue(5.0f);
  EXPECT_FLOAT_EQ(left->GetValue(), 5.0f);
  // With a at 5, left is 5 + 6 * 0 = 5 and right is 5 + 1 = 6, so the change travels through the
  // cycle and then stops.
  EXPECT_FLOAT_EQ(right->GetValue(), 6.0f);

  // Gestures come back through the cycles too, and must still end.
  CCounter leftBegins, leftEnds;
  left->GetCaptureEvents().AddListener(&leftBegins);
  left->GetReleaseEvents().AddListener(&leftEnds);
  begins.count = 0;
  ends.count = 0;
  a.Capture();
  a.Release();
  EXPECT_EQ(begins.count, 1); // self
  EXPECT_EQ(ends.count, 1);
  EXPECT_EQ(leftBegins.count, 1);
  EXPECT_EQ(leftEnds.count, 1);
  // The two counters are locals, whereas left stays in the model until the fixture is torn down,
  // so they must be removed before this test returns.
  left->GetCaptureEvents().RemoveListener(&leftBegins);
  left->GetReleaseEvents().RemoveListener(&leftEnds);
}

TEST(FormulaObjectsPrePassTest, RecordsEveryNameOfEveryKindAndRejectsInvalidFormulas)
{
  CSkinModelExposure exposure;
  EXPECT_TRUE(RecordFormulaUsedIds(EFormulaObjectKind::kCurve, "shape(x) * depth + mix(x, 2) + y", exposure));
  // The exposure collects names of several kinds from one formula: functions of one and of two
  // arguments and plain values. For a curve y is an outside name like any other, while x is its
  // argument and is not recorded.
  for (const char* id : {"shape", "depth", "mix", "y"})
    EXPECT_TRUE(exposure.IsUsedId(id)) << id;
  EXPECT_FALSE(exposure.IsUsedId("x"));

  // A surface always uses x and y, whatever its element calls them.
  EXPECT_TRUE(RecordFormulaUsedIds(EFormulaObjectKind::kSurface, "u * x + y", exposure));
  EXPECT_TRUE(exposure.IsUsedId("u"));
  EXPECT_TRUE(RecordFormulaUsedIds(EFormulaObjectKind::kParam, "gain * 2", exposure));
  EXPECT_TRUE(exposure.IsUsedId("gain"));

  // A formula that does not parse and a missing one are both reported by the return value.
  EXPECT_FALSE(RecordFormulaUsedIds(EFormulaObjectKind::kParam, "gain * (", exposure));
  EXPECT_FALSE(RecordFormulaUsedIds(EFormulaObjectKind::kCurve, nullptr, exposure));
}

} // namespace
