/*
 * Checks how a skin model's persistent objects are written to XML, read back and applied again.
 * The fixture registers a parameter, a curve and a collection. Most tests then save the model with
 * ToXml, change the live objects, perhaps edit the saved text, and load it with FromXml to see
 * which values return. The remaining tests read a CState directly and look at its entries, its
 * list of skipped entries and its completeness flags. Values are chosen so that a saved value, a
 * changed value and a default can be told apart.
 */
#include "SkinEngine/SkinModelTestSupport.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/Constants.h"
#include "Zentu/Serialization/XmlDataObject.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinModelState.h"
#include "Zentu/System/Interruption.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
using namespace SkinModelTesting;

// Writes the object under the given key inside a "root" element and returns the whole document, so
// two calls can be compared as plain strings. A failed write fails the test but still returns
// text.
std::string ToXml(const Serialization::ISerialize& object, const char* key)
{
  Serialization::CXmlDataObject xml("root");
  EXPECT_TRUE(xml.WriteObject(key, object));
  char* text = nullptr;
  EXPECT_TRUE(xml.SaveToBuffer(text));
  std::string result(text == nullptr ? "" : text);
  // SaveToBuffer hands over an array that the caller must free. The string above already holds its
  // own copy.
  delete[] text;
  return result;
}

// Loading the text must succeed, so damaged input still has to be well-formed XML. The result of
// reading the object is returned instead of checked, because several tests expect it to be false.
bool FromXml(const std::string& text, Serialization::IDeSerialize& object, const char* key)
{
  Serialization::CXmlDataObject xml("root");
  EXPECT_TRUE(xml.LoadFromBuffer(text.c_str(), static_cast<int>(text.size())));
  return xml.ReadObject(key, object);
}

// The persistent objects of the documented example: a parameter p at 0.25, a curve c, a
// collection bank of 3 items; plus a string and a read-only parameter.
class ModelStateTest : public ::testing::Test
{
protected:
  // The member initialisers further down run before this body, so the pointers assigned here are
  // not reset to null afterwards.
  ModelStateTest() : model(nullptr, nullptr, &log)
  {
    // The range is 0 to 1 and the default 0.5. The value set next, 0.25, differs from the default,
    // so a test can tell a restored parameter from one that was reset.
    auto* p = new CTrackedParam(&deaths, 0.0f, 1.0f, 0.5f);
    p->SetValue(0.25f);
    param = p;
    // The final 1 is passed for objects that the fixture creates with new and never deletes.
    // Objects that a test owns itself are added with 0.
    model.AddParam("p", p, UseFlags::kRegister, 1);
    curve = new DataModel::Objects::CCaptureCurve();
    // The default 0.75 differs from the current constant 0.5 for the same reason as with the
    // parameter.
    curve->GetInfo().GetYInfo().SetDefault(0.75f);
    curve->SetValue(Math::CConstantFunction(0.5f));
    model.AddCurve("c", curve, UseFlags::kRegister, 1);
    bank = new CCountCollection();
    bank->SetCount(3);
    model.AddCollection("bank", bank, 1);
    // Each object is registered before its name is made persistent. Only the persistent names are
    // expected in the saved state.
    for (const char* id : {"p", "c", "bank"})
      model.MakePersistent(id, true);
  }

  // A model with a writable string and a read-only parameter, both persistent.
  void AddStringAndMeter()
  {
    // The default text and the value differ, so "typed" means restored and "default text" means
    // reset. Call this before saving, or the string will be missing from the saved text.
    text = new DataModel::Objects::CCaptureString();
    text->GetInfo().SetDefaultText("default text");
    text->SetValue("typed");
    model.AddString("t", text, UseFlags::kRegister, 1);
    meter = new CTrackedParam(&deaths, -1.0f, 1.0f, 0.0f);
    meter->SetValue(0.5f);
    // The cast registers the object through its read-only interface. The test can still write to
    // it through the meter pointer, which is how it shows that a restore leaves the object
    // untouched.
    model.AddConstParam("meter", static_cast<IConstCaptureParam*>(meter), UseFlags::kRegister, 1);
    model.MakePersistent("t", true);
    model.MakePersistent("meter", true);
  }

  // Tracked parameters keep a pointer to this counter and the model refers to the log. Both are
  // declared before the model, so they are destroyed after it; keep that order.
  int deaths = 0;
  CoreUtilities::CMemMessageLog log;
  CSkinModel model;
  CTrackedParam* param = nullptr;
  DataModel::Objects::CCaptureCurve* curve = nullptr;
  CCountCollection* bank = nullptr;
  DataModel::Objects::CCaptureString* text = nullptr;
  CTrackedParam* meter = nullptr;
};

// The exact text expected for the fixture's three objects. Lists without entries are still written
// with a count of 0, entry elements are numbered from 0 within their list, and the collection
// appears under "bank.count" because only its number of items is saved.
const char kExampleState[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><root><model><state><version>2</version>"
    "<paramStates><paramCount>1</paramCount><param0><name>p</name><value>0.25</value></param0></paramStates>"
    "<curveStates><curveCount>1</curveCount><curve0><name>c</name><value><isNull>0</isNull>"
    "<type>{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}</type><content><value>0.5</value></content></value></curve0>"
    "</curveStates>"
    "<surfaceStates><surfaceCount>0</surfaceCount></surfaceStates>"
    "<stringStates><stringCount>0</stringCount></stringStates>"
    "<collectionCountStates><collectionCount>1</collectionCount><collection0><name>bank.count</name>"
    "<value>3</value></collection0></collectionCountStates>"
    "</state></model></root>";

// The comparison covers the whole string, so any change to element names, list order, number
// formatting or whitespace fails here. Saved files depend on the same form.
TEST_F(ModelStateTest, WritesTheDocumentedForm)
{
  EXPECT_EQ(ToXml(model, "model"), kExampleState);
}

TEST_F(ModelStateTest, EntriesAreListedInIdentifierOrder)
{
  // Registered in an order unlike byte order: the text must not depend on it.
  std::vector<std::unique_ptr<CTrackedParam>> params;
  // In byte order an upper-case letter precedes every lower-case one, so "Beta" comes before
  // "alpha". The fixture's own "p" falls between "mid" and "zeta".
  for (const char* id : {"zeta", "alpha", "mid", "Beta"})
  {
    params.emplace_back(new CTrackedParam(&deaths));
    model.AddParam(id, params.back().get(), 1, 0);
    model.MakePersistent(id, false);
  }
  CSkinModel::CState state;
  model.GetState(state);
  std::vector<std::string> names;
  for (const auto& entry : state.GetParams())
    names.push_back(entry.GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Beta", "alpha", "mid", "p", "zeta"}));
  // The vector owns these parameters and is destroyed when the test body ends, before the
  // fixture's model. The model has to let go of its pointers first.
  model.Clear();
}

TEST_F(ModelStateTest, RoundTripRestoresValuesCountFirst)
{
  AddStringAndMeter();
  const std::string saved = ToXml(model, "model");

  // Change everything, recording the order in which the count and the parameter change.
  std::vector<std::string> order;
  // A listener that appends its label to a shared list when it is executed. Both instances write
  // to the same vector, so the vector shows the order of events across two different objects.
  struct CNote : Core::ICommand
  {
    std::vector<std::string>* order;
    const char* what;
    void Execute() override { order->push_back(what); }
  } countNote, paramNote;
  countNote.order = paramNote.order = &order;
  countNote.what = "count";
  paramNote.what = "param";
  bank->SetCount(5);
  param->SetValue(0.9f);
  curve->SetValue(Math::CConstantFunction(-2.0f));
  text->SetValue("changed");
  meter->SetValue(-0.5f);
  // Listeners are attached only after the changes above, so the list records nothing but the
  // restore. One entry for each also shows that each object announced a single change.
  bank->GetChangedEvent().AddListener(countNote);
  param->GetValueChangedEvents().AddListener(paramNote);

  EXPECT_TRUE(FromXml(saved, model, "model"));
  EXPECT_EQ(bank->GetCount(), 3);
  EXPECT_EQ(param->GetValue(), 0.25f);
  // A constant function gives the same result for any argument, so one evaluation is enough to
  // identify the curve.
  EXPECT_EQ(curve->GetValue().Evaluate(10.0f), 0.5f);
  EXPECT_STREQ(text->GetValue(), "typed");
  EXPECT_EQ(meter->GetValue(), -0.5f); // read-only objects are not recorded
  EXPECT_EQ(order, (std::vector<std::string>{"count", "param"}));
  EXPECT_TRUE(model.IsEnabled());
  EXPECT_EQ(log.GetCount(), 0);
}

// A state that lists nothing resets the writable objects: 0.25 becomes 0.5, the curve goes from
// 0.5 to 0.75 and "typed" becomes "default text". This differs from a list that could not be read,
// which leaves its objects as they are.
TEST_F(ModelStateTest, UnnamedPersistentObjectsGoBackToTheirDefaults)
{
  AddStringAndMeter();
  CSkinModel::CState empty;
  model.SetState(empty);
  EXPECT_EQ(param->GetValue(), 0.5f);
  EXPECT_EQ(curve->GetValue().Evaluate(3.0f), 0.75f);
  EXPECT_STREQ(text->GetValue(), "default text");
  EXPECT_EQ(meter->GetValue(), 0.5f);
  EXPECT_EQ(bank->GetCount(), 3); // collections and read-only objects are left alone
}

TEST_F(ModelStateTest, RestoredValuesAreClampedAndUnknownNamesSkipped)
{
  CSkinModel::CState state;
  // 7 lies above the parameter's maximum of 1, so the restore stores 1 and does not reject the
  // entry.
  state.AddParam("p", 7.0f);
  state.AddParam("absent", 1.0f);
  state.AddParam("c", 1.0f); // a curve asked as a parameter
  // Naming the curve is what protects it. Had the state left it out, it would have gone to its
  // default 0.75 instead of staying at 0.5.
  state.AddCurve("c", nullptr);
  model.SetState(state);
  EXPECT_EQ(param->GetValue(), 1.0f);
  EXPECT_EQ(curve->GetValue().Evaluate(0.0f), 0.5f); // named without a function: unchanged
  EXPECT_EQ(log.GetCount(), 0);                      // the persistent dictionary has no log
}

// The edited text still carries a count of 3 for the bank, and only the version number differs.
// The bank must stay at 5 while the parameter is restored as usual, so the version alone decides
// whether counts are applied.
TEST_F(ModelStateTest, VersionOneLeavesCollectionCountsAlone)
{
  std::string saved = ToXml(model, "model");
  // The fixture's state must contain this exact element: replace throws if find returns npos.
  saved.replace(saved.find("<version>2</version>"), std::strlen("<version>2</version>"), "<version>1</version>");
  bank->SetCount(5);
  param->SetValue(1.0f);
  EXPECT_TRUE(FromXml(saved, model, "model"));
  EXPECT_EQ(bank->GetCount(), 5);
  EXPECT_EQ(param->GetValue(), 0.25f);
}

// Every link must be paused before the first is resumed, so that no link reacts to a half-restored
// model. Both passes run in the order in which the links were added.
TEST_F(ModelStateTest, SetStatePausesLinksAndUpdatesProxiesAroundTheRestore)
{
  std::vector<std::string> journal;
  CRecordingLink a(&journal, "a"), b(&journal, "b");
  model.AddPausable(&a, 0);
  model.AddPausable(&b, 0);
  CSkinModel::CState state;
  model.GetState(state);
  model.SetState(state);
  EXPECT_EQ(journal, (std::vector<std::string>{"a paused", "b paused", "a resumed", "b resumed"}));
  EXPECT_TRUE(model.IsEnabled());
  // The two links are locals and end before the fixture's model does, so the model is disconnected
  // while they still exist.
  model.DisconnectAll();
}

// The count promises four entries but only three are present, and the middle one holds no number.
// This covers both ways an entry can fail within one list: unreadable and absent.
TEST(ModelStateReading, AnUnreadableEntryIsSkippedAndTheRestOfItsListRead)
{
  const std::string text =
      "<root><state><version>2</version><paramStates><paramCount>4</paramCount>"
      "<param0><name>a</name><value>0.5</value></param0>"
      "<param1><name>b</name><value>not a number</value></param1>"
      "<param2><name>c</name><value>0.75</value></param2></paramStates>"
      "<curveStates><curveCount>0</curveCount></curveStates>"
      "<surfaceStates><surfaceCount>0</surfaceCount></surfaceStates>"
      "<stringStates><stringCount>0</stringCount></stringStates>"
      "<collectionCountStates><collectionCount>0</collectionCount></collectionCountStates></state></root>";
  CSkinModel::CState state;
  // The result is false as soon as one entry is lost, although the entries on both sides of it
  // were kept.
  EXPECT_FALSE(FromXml(text, state, "state"));
  ASSERT_EQ(state.GetParams().size(), 2u);
  EXPECT_STREQ(state.GetParams()[0].GetName(), "a");
  EXPECT_STREQ(state.GetParams()[1].GetName(), "c");
  // An unreadable entry is reported with its name when it has one. A missing entry ends the list
  // and is reported together with the number left after it: 4 promised, index 3 missing, so 4 - 3
  // - 1 = 0.
  EXPECT_EQ(state.GetSkippedEntries(),
            (std::vector<std::string>{"param1 ('b')", "param3 and the 0 entries after it (missing)"}));
  // Only "b" is listed, since the missing param3 had no name to give.
  EXPECT_EQ(state.GetSkippedNames(), (std::vector<std::string>{"b"}));
  // Completeness is kept for each list separately, so damage among the parameters does not affect
  // how the curves are treated.
  EXPECT_FALSE(state.AreParamsComplete());
  EXPECT_TRUE(state.AreCurvesComplete());
}

// A hand-made state may name an object twice: it reads as its last entry, which is what applying
// the entries in order would leave, so that a view reading the state before any skin takes it
// sees the same value.
TEST(ModelStateReading, AnIdentifierGivenTwiceReadsAsItsLastEntry)
{
  const std::string text =
      "<root><state><version>2</version><paramStates><paramCount>4</paramCount>"
      "<param0><name>a</name><value>0.5</value></param0>"
      "<param1><name>b</name><value>1</value></param1>"
      "<param2><name>a</name><value>0.75</value></param2>"
      "<param3><name>a</name><value>0.25</value></param3></paramStates>"
      "<curveStates><curveCount>0</curveCount></curveStates>"
      "<surfaceStates><surfaceCount>0</surfaceCount></surfaceStates>"
      "<stringStates><stringCount>2</stringCount><string0><name>s</name><value>first</value></string0>"
      "<string1><name>s</name><value>last</value></string1></stringStates>"
      "<collectionCountStates><collectionCount>0</collectionCount></collectionCountStates></state></root>";
  CSkinModel::CState state;
  // Repeating a name is not an error, so reading still succeeds.
  EXPECT_TRUE(FromXml(text, state, "state"));
  // "a" stands at positions 0, 2 and 3 and "b" at 1. Only the final "a" is kept, at the place of
  // that last entry, which is why "b" now comes first.
  ASSERT_EQ(state.GetParams().size(), 2u);
  EXPECT_STREQ(state.GetParams()[0].GetName(), "b");
  EXPECT_STREQ(state.GetParams()[1].GetName(), "a");
  EXPECT_EQ(state.GetParams()[1].GetValue(), 0.25f);
  ASSERT_EQ(state.GetStrings().size(), 1u);
  EXPECT_STREQ(state.GetStrings()[0].GetValue().GetString(), "last");
}

// The text between "<tag>" and "</tag>", tags included; "" when it is not there.
std::string Element(const std::string& text, const std::string& tag)
{
  // The first opening tag is paired with the first closing tag, so the helper suits only elements
  // that do not contain another element of the same name.
  const std::size_t start = text.find("<" + tag + ">");
  const std::size_t end = text.find("</" + tag + ">");
  if (start == std::string::npos || end == std::string::npos)
    return "";
  // The 3 accounts for the "</" and ">" of the closing tag. For "state" that is 5 + 3 = 8
  // characters, the length of "</state>".
  return text.substr(start, end + tag.size() + 3 - start);
}

// Each entry renamed from "<tag>" to "<tag1>"; its nested entries keep their names.
std::string Renamed(const std::string& entry, const std::string& tag, const std::string& to)
{
  // The opening tag is tag.size() + 2 characters long and the closing one tag.size() + 3. For
  // "curve0" the content starts at 8 and is 17 characters shorter than the entry, because 2 * 6 +
  // 5 = 17.
  return "<" + to + ">" + entry.substr(tag.size() + 2, entry.size() - 2 * tag.size() - 5) + "</" + to + ">";
}

// Curves, surfaces and collection counts named twice read as their last entries too: the state
// then writes what the later model wrote.
TEST_F(ModelStateTest, ACurveSurfaceOrCountGivenTwiceReadsAsItsLastEntry)
{
  auto* surface = new DataModel::Objects::CCaptureSurface();
  surface->SetValue(Math::CConstantBinaryFunction(0.125f));
  model.AddSurface("s", surface, UseFlags::kRegister, 1);
  model.MakePersistent("s", true);
  // The first text holds curve 0.5, surface 0.125 and count 3; the second holds 0.25, 0.875 and 5.
  // All three lists therefore differ between the texts.
  const std::string first = ToXml(model, "model");
  curve->SetValue(Math::CConstantFunction(0.25f));
  surface->SetValue(Math::CConstantBinaryFunction(0.875f));
  bank->SetCount(5);
  const std::string last = ToXml(model, "model");
  ASSERT_NE(first, last);

  // Starts from the later state, placed directly under "root" so that it can be read as a CState
  // without a model element around it.
  std::string text = "<root>" + Element(last, "state") + "</root>";
  const struct
  {
    const char* list;
    const char* count;
    const char* entry;
  } lists[] = {{"curveStates", "curveCount", "curve"},
               {"surfaceStates", "surfaceCount", "surface"},
               {"collectionCountStates", "collectionCount", "collection"}};
  for (const auto& list : lists)
  {
    // The first model's entry first, the last model's after it.
    const std::string entry0 = std::string(list.entry) + "0";
    // Builds a list of two entries with the same name. For the curves, curve0 holds 0.5 from the
    // first text and curve1 holds 0.25 from the second, so reading must keep 0.25.
    const std::string doubled = "<" + std::string(list.list) + "><" + list.count + ">2</" + list.count + ">" +
                                Element(Element(first, list.list), entry0) +
                                Renamed(Element(Element(last, list.list), entry0), entry0, std::string(list.entry) + "1") +
                                "</" + list.list + ">";
    const std::string single = Element(text, list.list);
    ASSERT_FALSE(single.empty()) << list.list;
    text.replace(text.find(single), single.size(), doubled);
  }
  CSkinModel::CState state;
  ASSERT_TRUE(FromXml(text, state, "state")) << text;
  EXPECT_EQ(state.GetCurves().size(), 1u);
  EXPECT_EQ(state.GetSurfaces().size(), 1u);
  EXPECT_EQ(state.GetCollectionCounts().size(), 1u);
  // Writing numbers the entries from 0 again, so the surviving second entry comes out as entry 0
  // and the text equals that of the later model.
  EXPECT_EQ(Element(ToXml(state, "state"), "state"), Element(last, "state"));
}

// Forwards reads only, nested objects too: a stream that cannot say whether an entry exists.
// With interruptAt, reading the object of that name asks for an interruption once it is read.
class CReadOnlyStream : public Serialization::IReadDataStream
{
public:
  // Keeps a reference to the wrapped stream and the bare name pointer, so both must outlive this
  // object. The tests create it as a temporary for a single DeSerialize call.
  explicit CReadOnlyStream(const Serialization::IReadDataStream& in, const char* interruptAt = nullptr)
    : m_in(in), m_interruptAt(interruptAt)
  {
  }
  bool ReadObject(const char* name, Serialization::IDeSerialize& object) const override
  {
    // The wrapped stream would pass its own kind of stream to nested objects. This adapter stands
    // between them and wraps that stream again, so the restriction and the interruption name hold
    // at every depth.
    struct CNested : Serialization::IDeSerialize
    {
      Serialization::IDeSerialize* object;
      const char* interruptAt;
      bool DeSerialize(const Serialization::IReadDataStream& in) override
      {
        return object->DeSerialize(CReadOnlyStream(in, interruptAt));
      }
    } nested;
    nested.object = &object;
    nested.interruptAt = m_interruptAt;
    const bool read = m_in.ReadObject(name, nested);
    // The request follows the read, so the named entry itself is still complete and the reader can
    // notice the interruption only afterwards.
    if (m_interruptAt != nullptr && std::strcmp(name, m_interruptAt) == 0)
      System::CInterruption::Request();
    return read;
  }
  bool ReadData(const char* name, void*& data, int& size) const override { return m_in.ReadData(name, data, size); }
  bool ReadString(const char* name, char*& text) const override { return m_in.ReadString(name, text); }
  bool ReadDouble(const char* name, double& value) const override { return m_in.ReadDouble(name, value); }
  bool ReadFloat(const char* name, float& value) const override { return m_in.ReadFloat(name, value); }
  bool ReadInt(const char* name, int& value) const override { return m_in.ReadInt(name, value); }
  bool ReadBool(const char* name, bool& value) const override { return m_in.ReadBool(name, value); }

private:
  const Serialization::IReadDataStream& m_in;
  const char* m_interruptAt;
};

// The stream cannot tell the reader that an entry is absent, so each one has to be tried. Without
// a limit on failures in a row, this count would keep the loop going for about two billion
// attempts.
TEST(ModelStateReading, AHugeCountEndsAfterARunOfFailuresWhereEntriesCannotBeListed)
{
  Serialization::CXmlDataObject xml("root");
  const std::string text = "<root><version>2</version><paramStates><paramCount>2147483647</paramCount>"
                           "<param0><name>a</name><value>0.5</value></param0></paramStates></root>";
  ASSERT_TRUE(xml.LoadFromBuffer(text.c_str(), static_cast<int>(text.size())));
  CSkinModel::CState state;
  EXPECT_FALSE(state.DeSerialize(CReadOnlyStream(xml)));
  ASSERT_EQ(state.GetParams().size(), 1u);
  EXPECT_STREQ(state.GetParams()[0].GetName(), "a");
  // param0 is read, param1 to param64 are reported one by one, and the 65th report covers the
  // rest. With param65 at its head, 2147483647 - 65 - 1 = 2147483581 entries follow.
  ASSERT_EQ(state.GetSkippedEntries().size(), 65u);
  EXPECT_EQ(state.GetSkippedEntries()[64], "param65 and the 2147483581 entries after it (missing)");
}

TEST(ModelStateReading, InterruptionEndsAListWhereItCame)
{
  Serialization::CXmlDataObject xml("root");
  std::string text = "<root><version>2</version><paramStates><paramCount>5</paramCount>";
  for (int i = 0; i < 5; ++i)
    text += "<param" + std::to_string(i) + "><name>p" + std::to_string(i) + "</name><value>0.5</value></param" +
            std::to_string(i) + ">";
  text += "</paramStates></root>";
  ASSERT_TRUE(xml.LoadFromBuffer(text.c_str(), static_cast<int>(text.size())));
  CSkinModel::CState state;
  // The interruption is requested after param1 has been read. param0 and param1 are kept, and the
  // list stops at param2 with 5 - 2 - 1 = 2 entries after it.
  state.DeSerialize(CReadOnlyStream(xml, "param1"));
  // The request stays set until it is cleared. Left in place, it would also end the second read
  // below and could reach later tests.
  System::CInterruption::Clear();
  EXPECT_FALSE(state.AreParamsComplete());
  ASSERT_EQ(state.GetParams().size(), 2u);
  EXPECT_STREQ(state.GetParams()[1].GetName(), "p1");
  ASSERT_FALSE(state.GetSkippedEntries().empty());
  EXPECT_EQ(state.GetSkippedEntries()[0], "param2 and the 2 entries after it (interrupted)");

  // Reading into the same state again gives a complete list, so nothing of the interrupted attempt
  // may linger in the flag.
  state.DeSerialize(CReadOnlyStream(xml));
  EXPECT_TRUE(state.AreParamsComplete());
  EXPECT_EQ(state.GetParams().size(), 5u);
}

// A function that has no class id: its saved form could never be read back.
class CFunctionWithoutClassId : public Math::IFunction
{
public:
  float Evaluate(float x) const override { return x * 3.0f; }
  IFunction* Clone() const override { return new CFunctionWithoutClassId(); }
  // The missing id is the only sign of trouble. Serialize below reports success, so the writer has
  // to notice the null id and cannot rely on a failed write.
  const char* GetTypeId() const override { return nullptr; }
  bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
};

TEST_F(ModelStateTest, AFunctionThatWouldNotReadBackIsNeverWritten)
{
  auto* odd = new DataModel::Objects::CCaptureCurve();
  odd->SetValue(CFunctionWithoutClassId());
  model.AddCurve("odd", odd, UseFlags::kRegister, 1);
  model.MakePersistent("odd", true);

  const std::string saved = ToXml(model, "model");
  EXPECT_EQ(saved.find("<name>odd</name>"), std::string::npos) << saved;
  // The count is 1, for "c" alone. The rejected curve must not be counted either, or the reader
  // would find an entry missing.
  EXPECT_NE(saved.find("<curveCount>1</curveCount>"), std::string::npos) << saved;
  ASSERT_EQ(log.GetCount(Core::IMessageLog::kWarning), 1);
  EXPECT_STREQ(log.GetMessage(0).text.GetString(),
               "odd: its function cannot be saved (it would not read back); the saved state leaves it out.");

  // The state still reads back whole; every other value is restored.
  param->SetValue(0.9f);
  curve->SetValue(Math::CConstantFunction(-2.0f));
  EXPECT_TRUE(FromXml(saved, model, "model"));
  EXPECT_EQ(param->GetValue(), 0.25f);
  EXPECT_EQ(curve->GetValue().Evaluate(0.0f), 0.5f);
  EXPECT_EQ(log.GetCount(Core::IMessageLog::kError), 0);

  // A state entry that holds no function is left out the same way.
  CSkinModel::CState state;
  // Here no model is involved: the state's own writer drops the entry and lowers the count to 0.
  state.AddCurve("c", nullptr);
  state.AddParam("p", 0.5f);
  const std::string written = ToXml(state, "state");
  EXPECT_NE(written.find("<curveStates><curveCount>0</curveCount></curveStates>"), std::string::npos) << written;
}

// Damaged saved states: what can be read is restored, each entry that cannot is reported and
// its object keeps its value; a state with nothing readable restores nothing.
struct CDamagedCase
{
  const char* name;
  // Every occurrence of this text in the saved state is replaced by the next field. It must occur
  // at least once, or the case would test undamaged input.
  const char* from;
  const char* to;
  bool read;
  // Expected values after loading. For the parameter 0.25 means restored and 0.9 kept; for the
  // text "typed" and "changed"; for the curve 0.5 and -2.
  float param;
  const char* text;
  float curve;
  const char* error;
};

class DamagedModelState : public ModelStateTest, public ::testing::WithParamInterface<CDamagedCase>
{
};

TEST_P(DamagedModelState, RestoresWhatCanBeReadAndReportsTheRest)
{
  AddStringAndMeter();
  std::string saved = ToXml(model, "model");
  const CDamagedCase& c = GetParam();
  ASSERT_NE(saved.find(c.from), std::string::npos) << saved;
  // The search continues behind the inserted text, so a replacement that contained the searched
  // text would not be replaced again and the loop ends.
  for (std::size_t at = saved.find(c.from); at != std::string::npos; at = saved.find(c.from, at + std::strlen(c.to)))
    saved.replace(at, std::strlen(c.from), c.to);

  // These values differ from both the saved values and the defaults, so a kept value cannot be
  // mistaken for a restored or a reset one.
  param->SetValue(0.9f);
  text->SetValue("changed");
  curve->SetValue(Math::CConstantFunction(-2.0f));
  model.Enable(true);
  // The model reports success when only some entries were lost, whereas reading a CState directly
  // returns false in that case. Only a state that cannot be read at all gives false here.
  EXPECT_EQ(FromXml(saved, model, "model"), c.read);
  EXPECT_EQ(param->GetValue(), c.param);
  EXPECT_STREQ(text->GetValue(), c.text);
  EXPECT_EQ(curve->GetValue().Evaluate(0.0f), c.curve);
  EXPECT_TRUE(model.IsEnabled());
  // Each case must log exactly one error, so a single damaged spot may not set off further
  // messages.
  ASSERT_EQ(log.GetCount(Core::IMessageLog::kError), 1);
  EXPECT_STREQ(log.GetMessage(0).text.GetString(), c.error);
}

// Joins adjacent string literals at compile time, so the argument has to be a literal.
#define ZENTU_SKIPPED(entry) "The saved model state entry " entry " could not be read: it was skipped."

// In HugeCount the XML object can tell that param1 is absent, so the list ends at once and
// 2147483647 - 1 - 1 = 2147483645 entries follow. In EntryWithoutName the string keeps "changed"
// and does not go to its default: an incomplete list cannot prove that an object was left out on
// purpose.
const CDamagedCase kDamagedCases[] = {
    {"NoState", "state>", "other>", false, 0.9f, "changed", -2.0f,
     "The saved model state could not be read: no value was restored."},
    // A list without its count says nothing of its objects: they keep their values.
    {"MissingParamCount", "<paramCount>1</paramCount>", "", true, 0.9f, "typed", 0.5f, ZENTU_SKIPPED("paramCount")},
    {"NegativeCount", "<stringCount>1</stringCount>", "<stringCount>-1</stringCount>", true, 0.25f, "changed", 0.5f,
     ZENTU_SKIPPED("stringCount")},
    {"HugeCount", "<paramCount>1</paramCount>", "<paramCount>2147483647</paramCount>", true, 0.25f, "typed", 0.5f,
     ZENTU_SKIPPED("param1 and the 2147483645 entries after it (missing)")},
    {"NullCurve", "<isNull>0</isNull>", "<isNull>1</isNull>", true, 0.25f, "typed", -2.0f,
     ZENTU_SKIPPED("curve0 ('c')")},
    {"UnknownFunctionType", "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}", "{00000000-0000-0000-0000-000000000000}", true,
     0.25f, "typed", -2.0f, ZENTU_SKIPPED("curve0 ('c')")},
    {"FunctionWithoutContent", "<content><value>0.5</value></content>", "", true, 0.25f, "typed", -2.0f,
     ZENTU_SKIPPED("curve0 ('c')")},
    {"EntryWithoutName", "<name>t</name>", "", true, 0.25f, "changed", 0.5f, ZENTU_SKIPPED("string0")},
    {"UnreadableValue", "<value>0.25</value>", "<value>a quarter</value>", true, 0.9f, "typed", 0.5f,
     ZENTU_SKIPPED("param0 ('p')")},
};

#undef ZENTU_SKIPPED

// The case name becomes part of the test name, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(States, DamagedModelState, ::testing::ValuesIn(kDamagedCases),
                         [](const ::testing::TestParamInfo<CDamagedCase>& info) { return info.param.name; });

} // namespace
