/*
 * Checks MIDI controller and automation settings as values, as XML and as sources of
 * notifications. Most tests fill a setting through its setters, pass it through a document, a copy
 * or a list, and compare the fields one by one. Listeners that share one log show how many notices
 * an operation raised and in which order. A read takes each valid entry on its own and reports
 * failure if one is missing or invalid, so the result and the fields are checked separately.
 */
#include "Zentu/Audio/Plugin/MIDICCSetting.h"
#include "Zentu/Audio/Plugin/AutomationSetting.h"
#include "Zentu/Runtime/ObjectsFactory.h"
#include "Zentu/Serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zentu::Audio::Plugin;
using Zentu::DataModel::Objects::EParamValueCurve;
using Zentu::Serialization::CXmlDataObject;

// Appends its tag to a shared log on every notification.
class CLogListener : public Zentu::Core::ICommand
{
public:
  // Keeps a reference to the log, so the log must outlive the listener. Sharing one log between
  // two listeners is what makes the order of their notices visible.
  CLogListener(std::vector<std::string>& log, const char* tag) : m_log(log), m_tag(tag) {}
  void Execute() override { m_log.push_back(m_tag); }

private:
  std::vector<std::string>& m_log;
  std::string m_tag;
};

// SaveToBuffer hands over an array that the caller must release, which the unique_ptr does with
// delete[]. A buffer left null yields an empty string, so the comparison fails instead of
// crashing.
std::string Compact(const CXmlDataObject& document)
{
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToBuffer(text));
  std::unique_ptr<char[]> owned(text);
  return owned ? owned.get() : "";
}

// Wraps the fragment in a root element so that even an empty body is a loadable document. The
// return value is that of DeSerialize alone; a load failure is recorded separately and does not
// stop the read.
bool ReadXml(Zentu::Serialization::IDeSerialize& object, const std::string& body)
{
  CXmlDataObject document("Root");
  const std::string text = "<Root>" + body + "</Root>";
  EXPECT_TRUE(document.LoadFromBuffer(text.c_str(), static_cast<int>(text.size())));
  return object.DeSerialize(document);
}

// Takes the curve as a plain int so that tables can hold codes. The values go in through the
// setters one at a time, so listeners attached beforehand hear each change.
void Fill(CMIDICCSetting& setting, int channel, int number, bool enabled, float min, float max, int curve)
{
  setting.SetChannel(channel);
  setting.SetNumber(number);
  setting.Enable(enabled);
  setting.SetMin(min);
  setting.SetMax(max);
  setting.SetCurve(static_cast<EParamValueCurve>(curve));
}

TEST(MIDICCSetting, FreshSettingSavesItsDefaults)
{
  CMIDICCSetting setting;
  CXmlDataObject document("S");
  EXPECT_TRUE(setting.Serialize(document));
  // The whole text is compared, so the order of the entries and the number format count too. The
  // curve is stored by name, "Linear" for code 6, and a fresh setting has an empty range from 0 to
  // 0.
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\" ?><S><channel>0</channel><version>1</version>"
            "<number>0</number><enabled>0</enabled><curve>Linear</curve><min>0</min><max>0</max></S>",
            Compact(document));
}

TEST(MIDICCSetting, RoundTripThroughXml)
{
  CMIDICCSetting written;
  // -12.5 and 6.25 are exact in binary, so the exact float comparisons below can hold after the
  // trip through text.
  Fill(written, 5, 74, true, -12.5f, 6.25f, 4);
  CXmlDataObject document("S");
  ASSERT_TRUE(written.Serialize(document));

  CMIDICCSetting read;
  EXPECT_TRUE(read.DeSerialize(document));
  EXPECT_EQ(5, read.GetChannel());
  EXPECT_EQ(74, read.GetNumber());
  EXPECT_TRUE(read.IsEnabled());
  EXPECT_EQ(-12.5f, read.GetMin());
  EXPECT_EQ(6.25f, read.GetMax());
  EXPECT_EQ(4, read.GetCurve());
}

TEST(MIDICCSetting, EveryCurveNameReadsBackToItsCode)
{
  for (int code = 0; code < kResponseCurveCount; ++code)
  {
    int found = -1;
    EXPECT_TRUE(GetResponseCurveByName(ResponseCurveNames[code], found));
    EXPECT_EQ(code, found);
  }
  // Names match case-sensitively, and a failed lookup, null included, must leave the output
  // argument alone: 99 is still there at the end.
  int untouched = 99;
  EXPECT_FALSE(GetResponseCurveByName("linear", untouched));
  EXPECT_FALSE(GetResponseCurveByName(nullptr, untouched));
  EXPECT_EQ(99, untouched);
}

TEST(MIDICCSetting, UnnamedCurveCodeWritesNoCurveAndFails)
{
  CMIDICCSetting setting;
  // 13 has no entry in the name table. The failure is reported, yet the entries written after the
  // curve still appear, as "max" shows.
  setting.SetCurve(static_cast<EParamValueCurve>(13));
  CXmlDataObject document("S");
  EXPECT_FALSE(setting.Serialize(document));
  EXPECT_FALSE(document.HasEntry("curve"));
  EXPECT_TRUE(document.HasEntry("max"));
}

// One row of the read test: the XML body, the expected return value, and the field values expected
// afterwards, whether taken from the XML or kept from before.
struct ReadCase
{
  const char* name;
  const char* body;
  bool result;
  int channel, number;
  bool enabled;
  float min, max;
  int curve;
};

// Every row reads into a setting that held channel 3, number 9, enabled, 1..2, "Exp" (7).
const ReadCase kReadCases[] = {
    {"complete",
     "<version>1</version><channel>4</channel><number>10</number><enabled>0</enabled>"
     "<curve>Log</curve><min>-1</min><max>5</max>",
     true, 4, 10, false, -1.0f, 5.0f, 5},
    {"curveNameInOtherCase",
     "<version>1</version><channel>4</channel><number>10</number><enabled>1</enabled>"
     "<curve>log</curve><min>-1</min><max>5</max>",
     false, 4, 10, true, -1.0f, 5.0f, 6},
    {"noCurveResetsToLinear",
     "<version>1</version><channel>4</channel><number>10</number><enabled>1</enabled>"
     "<min>-1</min><max>5</max>",
     false, 4, 10, true, -1.0f, 5.0f, 6},
    {"emptyEntryKeepsAllButCurve", "", false, 3, 9, true, 1.0f, 2.0f, 6},
    {"channelOutOfRange",
     "<version>1</version><channel>17</channel><number>10</number><enabled>1</enabled>"
     "<curve>Exp</curve><min>-1</min><max>5</max>",
     false, 3, 10, true, -1.0f, 5.0f, 7},
    {"negativeChannel",
     "<version>1</version><channel>-1</channel><number>10</number><enabled>1</enabled>"
     "<curve>Exp</curve><min>-1</min><max>5</max>",
     false, 3, 10, true, -1.0f, 5.0f, 7},
    {"numberOutOfRange",
     "<version>1</version><channel>16</channel><number>128</number><enabled>1</enabled>"
     "<curve>Exp</curve><min>-1</min><max>5</max>",
     false, 16, 9, true, -1.0f, 5.0f, 7},
    {"notANumber",
     "<version>1</version><channel>x</channel><number>10</number><enabled>1</enabled>"
     "<curve>Exp</curve><min>nan</min><max>inf</max>",
     false, 3, 10, true, 1.0f, 2.0f, 7},
};

class MIDICCSettingRead : public testing::TestWithParam<ReadCase>
{
};

// Each entry is judged alone. With channel 17 the old channel 3 stays, but number 10 and the range
// -1..5 are still taken, and the read returns false. The curve is the exception: a missing or
// unknown name does not keep code 7 but falls back to linear, 6.
TEST_P(MIDICCSettingRead, TakesWhatIsValid)
{
  const ReadCase& row = GetParam();
  CMIDICCSetting setting;
  Fill(setting, 3, 9, true, 1.0f, 2.0f, 7);
  EXPECT_EQ(row.result, ReadXml(setting, row.body));
  EXPECT_EQ(row.channel, setting.GetChannel());
  EXPECT_EQ(row.number, setting.GetNumber());
  EXPECT_EQ(row.enabled, setting.IsEnabled());
  EXPECT_EQ(row.min, setting.GetMin());
  EXPECT_EQ(row.max, setting.GetMax());
  EXPECT_EQ(row.curve, setting.GetCurve());
}

// The row name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, MIDICCSettingRead, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The first read changes channel, number, enabled and max, yet listeners get a single notice of
// each kind, sent after the enable state is known to differ. Repeating the same XML changes
// nothing and must stay silent.
TEST(MIDICCSetting, ReadNotifiesEnableThenChangeOnceAndNothingWhenEqual)
{
  CMIDICCSetting setting;
  std::vector<std::string> log;
  CLogListener enable(log, "enable"), change(log, "change");
  setting.GetEnableEvents().AddListener(enable);
  setting.GetChangeEvents().AddListener(change);

  ReadXml(setting, "<version>1</version><channel>2</channel><number>3</number><enabled>1</enabled>"
                   "<curve>Linear</curve><min>0</min><max>1</max>");
  EXPECT_EQ((std::vector<std::string>{"enable", "change"}), log);

  log.clear();
  ReadXml(setting, "<version>1</version><channel>2</channel><number>3</number><enabled>1</enabled>"
                   "<curve>Linear</curve><min>0</min><max>1</max>");
  EXPECT_TRUE(log.empty());
}

TEST(MIDICCSetting, SettersNotifyOnlyOnChange)
{
  CMIDICCSetting setting;
  std::vector<std::string> log;
  CLogListener enable(log, "enable"), change(log, "change");
  setting.GetEnableEvents().AddListener(enable);
  setting.GetChangeEvents().AddListener(change);

  // These are the values a fresh setting already has, so each setter must see equality and send
  // nothing.
  setting.SetChannel(0);
  setting.SetNumber(0);
  setting.SetMin(0.0f);
  setting.SetMax(0.0f);
  setting.SetCurve(Zentu::DataModel::Objects::kCurveLinear);
  setting.Enable(false);
  EXPECT_TRUE(log.empty());

  setting.Enable(true);
  EXPECT_EQ((std::vector<std::string>{"enable", "change"}), log);
  setting.SetChannel(1);
  setting.SetMax(1.0f);
  // Enabling gave two entries, one per event, and the two setters add one change notice each: 2 +
  // 1 + 1 = 4.
  EXPECT_EQ(4u, log.size());
}

TEST(MIDICCSetting, CopiesTakeValuesButNoListeners)
{
  CMIDICCSetting source;
  Fill(source, 2, 3, true, 1.0f, 4.0f, 8);
  std::vector<std::string> log;
  CLogListener change(log, "change");
  source.GetChangeEvents().AddListener(change);

  // The cast selects the constructor that takes the interface instead of the class's own copy
  // constructor. A listener carried over would log the SetChannel call on the copy.
  CMIDICCSetting copy(static_cast<const IMIDICCSetting&>(source));
  copy.SetChannel(9);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(3, copy.GetNumber());
  EXPECT_EQ(8, copy.GetCurve());

  // Growing a list reallocates: the surviving elements keep their values.
  CMIDICCSettings list(1);
  Fill(list.GetElements()[0], 7, 8, true, 0.5f, 0.75f, 2);
  // Passing true asks for the old elements to be kept while the list grows from 1 to 40; the added
  // ones start with defaults, hence channel 0 at index 39.
  list.SetCount(40, true);
  EXPECT_EQ(7, list.Get(0)->GetChannel());
  EXPECT_EQ(0.75f, list.Get(0)->GetMax());
  EXPECT_EQ(0, list.Get(39)->GetChannel());
}

TEST(MIDICCSetting, ListAssignmentCopiesQuietly)
{
  CMIDICCSettings source(2);
  Fill(source.GetElements()[1], 4, 5, true, 1.0f, 2.0f, 0);
  CMIDICCSettings target(5);
  std::vector<std::string> log;
  CLogListener change(log, "change");
  target.Get(1)->GetChangeEvents().AddListener(change);

  // The cast picks assignment from the read-only list interface. The target shrinks from 5 to 2,
  // and element 1 takes new values although its listener hears nothing, unlike with
  // CopyMIDICCSettings.
  target = static_cast<const Zentu::Containers::IConstVector<IMIDICCSetting>&>(source);
  EXPECT_EQ(2, target.GetCount());
  EXPECT_EQ(5, target.Get(1)->GetNumber());
  EXPECT_TRUE(log.empty());
}

TEST(MIDICCSetting, CopyHelperGoesThroughSettersForTheShorterLength)
{
  CMIDICCSettings from(3), to(5);
  for (int i = 0; i < 3; ++i)
    Fill(from.GetElements()[i], i + 1, 10 + i, true, -1.0f, 1.0f, 5);
  // Every field differs from the source, so that each of the six setters has a change to report:
  // element 0 goes from 9, 99, off, 0..2, curve 6 to 1, 10, on, -1..1, curve 5.
  for (int i = 0; i < 5; ++i)
    Fill(to.GetElements()[i], 9, 99, false, 0.0f, 2.0f, 6);
  std::vector<std::string> log;
  CLogListener change(log, "change");
  to.Get(0)->GetChangeEvents().AddListener(change);

  CopyMIDICCSettings(from, to);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(i + 1, to.Get(i)->GetChannel());
    EXPECT_EQ(10 + i, to.Get(i)->GetNumber());
    EXPECT_TRUE(to.Get(i)->IsEnabled());
    EXPECT_EQ(-1.0f, to.Get(i)->GetMin());
    EXPECT_EQ(1.0f, to.Get(i)->GetMax());
    EXPECT_EQ(5, to.Get(i)->GetCurve());
  }
  for (int i = 3; i < 5; ++i)
    EXPECT_EQ(99, to.Get(i)->GetNumber());
  // One change notice per value that changed: channel, enabled, number, curve, max, min.
  EXPECT_EQ(6u, log.size());
}

TEST(MIDICCSetting, RegisteredByItsClassIdAsItselfOnly)
{
  const char* id = CMIDICCSetting::StaticClassId();
  auto& registry = Zentu::Runtime::CObjectsFactory::GetInstance();
  // Create is given the class id and the id the result is wanted as. Asking for the class itself
  // is what makes the static_cast fit, and the unique_ptr then owns the object.
  std::unique_ptr<CMIDICCSetting> created(static_cast<CMIDICCSetting*>(registry.Create(id, id)));
  ASSERT_NE(nullptr, created);
  EXPECT_EQ(6, created->GetCurve());
  EXPECT_STREQ(id, created->GetClassId());
  EXPECT_EQ(nullptr, registry.Create(id, "{00000000-0000-0000-0000-000000000000}"));
}

TEST(AutomationSetting, SavedFormAndReads)
{
  CAutomationSetting setting;
  CXmlDataObject document("A");
  EXPECT_TRUE(setting.Serialize(document));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\" ?><A><version>1</version><enabled>1</enabled></A>",
            Compact(document));

  std::vector<std::string> log;
  CLogListener enable(log, "enable"), change(log, "change");
  setting.GetEnableEvents().AddListener(enable);
  setting.GetChangeEvents().AddListener(change);

  // A missing "enabled" entry makes the read fail but keeps the current state, and with no change
  // there is no notice.
  EXPECT_FALSE(ReadXml(setting, "<version>1</version>"));
  EXPECT_TRUE(setting.IsEnabled());
  EXPECT_TRUE(log.empty());

  EXPECT_TRUE(ReadXml(setting, "<version>1</version><enabled>0</enabled>"));
  EXPECT_FALSE(setting.IsEnabled());
  EXPECT_EQ((std::vector<std::string>{"enable", "change"}), log);

  log.clear();
  setting.Enable(false);
  EXPECT_TRUE(log.empty());
}

TEST(AutomationSetting, CopyHelperAndListGrowth)
{
  CAutomationSettings from(2), to(4);
  // Automation settings start enabled, so this makes element 0 the one that differs. Both
  // listeners write to the same log, and a single entry proves that the equal element 1 stayed
  // quiet.
  from.Get(0)->Enable(false);
  std::vector<std::string> log;
  CLogListener change(log, "change");
  to.Get(0)->GetChangeEvents().AddListener(change);
  to.Get(1)->GetChangeEvents().AddListener(change);

  CopyAutomationSettings(from, to);
  EXPECT_FALSE(to.Get(0)->IsEnabled());
  EXPECT_TRUE(to.Get(1)->IsEnabled());
  EXPECT_EQ(1u, log.size());

  to.SetCount(6, true);
  EXPECT_FALSE(to.Get(0)->IsEnabled());
  EXPECT_TRUE(to.Get(5)->IsEnabled());
}

} // namespace
