/*
 * Builds a table whose parameter rows each bind one controller mapping to edit controls.
 * BuildLayout first wraps the last received message as two parameters and sets up the
 * exclusive-learn link, then adds the header, the common row and the parameter rows; BuildRow
 * relies on the links made before it. An edit travels from a control through a parameter wrapper
 * and CRowFields into the borrowed setting, whose change events are given to the wrappers for the
 * way back. Learning runs from the message wrappers through two CLearnLink objects into the same
 * channel and number wrappers that the text boxes use.
 */
#include "Zentu/Audio/Plugin/GUI/MIDICCSettingsPane.h"

#include "Zentu/DataModel/GUIWidgets/GUISysParamCheckBox.h"
#include "Zentu/DataModel/GUIWidgets/GUISysParamDropDownList.h"
#include "Zentu/DataModel/GUIWidgets/GUISysTextWidgets.h"
#include "Zentu/DataModel/GUIWidgets/GUITextWidgets.h"
#include "Zentu/DataModel/SettingValueWrappers.h"
#include "Zentu/GUI/Cursor.h"
#include "Zentu/Layout/TableLayoutCell.h"

#include "Platform/Win32/User32.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace Zentu::Audio::Plugin {
namespace {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstCaptureParam;

constexpr int kSwitch = 0;
constexpr int kList = 1;
constexpr int kMaxChannel = 16;
// Must agree with the length of kResponseItems and with the upper bound 12 given to the curve
// parameters.
constexpr int kCurveCount = 13;
// Index of "Linear" in kResponseItems: six faster curves (0 to 5) stand before it and six slower
// ones (7 to 12) after it.
constexpr float kLinearCurve = 6.0f;

// The fields of one mapping as the row's wrappers see them. A channel outside the pane's range
// is never stored.
class CRowFields
{
public:
  CRowFields(IMIDICCSetting& setting, int firstChannel) : m_setting(setting), m_firstChannel(firstChannel) {}

  int GetChannel() const { return m_setting.GetChannel(); }
  void SetChannel(int channel)
  {
    // A value out of range is dropped, not clamped: with a first channel of 1, setting 0 leaves
    // the old channel in place, and so does 17 on either pane.
    if (channel >= m_firstChannel && channel <= kMaxChannel)
      m_setting.SetChannel(channel);
  }
  int GetNumber() const { return m_setting.GetNumber(); }
  void SetNumber(int number) { m_setting.SetNumber(number); }
  int GetCurve() const { return static_cast<int>(m_setting.GetCurve()); }
  void SetCurve(int curve)
  {
    // The range is tested before the cast, so 13 or -1 never becomes an enum value.
    if (curve >= 0 && curve < kCurveCount)
      m_setting.SetCurve(static_cast<DataModel::Objects::EParamValueCurve>(curve));
  }
  float GetMin() const { return m_setting.GetMin(); }
  void SetMin(float value) { m_setting.SetMin(value); }
  float GetMax() const { return m_setting.GetMax(); }
  void SetMax(float value) { m_setting.SetMax(value); }
  Core::IEventProvider& GetChangeEvents() { return m_setting.GetChangeEvents(); }

private:
  IMIDICCSetting& m_setting;
  int m_firstChannel;
};

// A "Learn" link copies every message received after it was turned on, a repeated one too, and
// none before: the message before may be any controller, sent however long ago, and be told to
// the pane only once the link is on. The message's serial, not its values, tells them apart.
class CLearnLink : public DataModel::Objects::CCaptureParamLink
{
public:
  explicit CLearnLink(const IConstMIDICCMessage& message) : m_message(message) {}

protected:
  void OnEnable() override
  {
    CCaptureParamLink::OnEnable();
    // Remembers the message present at this moment. If its serial is 7, source changes are ignored
    // for as long as it reads 7, and the message that moves it to 8 is copied.
    m_armedSerial = m_message.GetSerial();
  }
  // Also skips the catch-up with the source that ends turning on.
  void OnSourceValueChanged() override
  {
    // Tests for a difference and not for a larger number, so a serial that wraps from 4294967295
    // to 0 still counts as new.
    if (m_message.GetSerial() != m_armedSerial)
      CCaptureParamLink::OnSourceValueChanged();
  }

private:
  const IConstMIDICCMessage& m_message;
  std::uint32_t m_armedSerial = 0;
};

// The exclusive-learn link's value: every other row's "Learn" goes off.
float AlwaysOff(DataModel::Objects::IConstFloatValueIterator&)
{
  // Ignores the source values: whichever row triggers the link, the result is 0, the "off" value
  // of Switch().
  return 0.0f;
}

CParamInfo List(int min, int max, int defaultValue)
{
  return CParamInfo("", kList, static_cast<float>(min), static_cast<float>(max), static_cast<float>(defaultValue));
}

CParamInfo Switch()
{
  return CParamInfo("", kSwitch, 0.0f, 1.0f, 0.0f);
}

// A copy of the parameter's description named "<prefix><name>", defaulting to value.
CParamInfo RangeInfo(const DataModel::Objects::IConstParamInfo& info, const char* prefix, float value)
{
  CParamInfo copy;
  // Works on a copy, so the range and unit carry over while the parameter's own description keeps
  // its name and default.
  copy.CopyFrom(info);
  // A parameter "Gain" with the prefix "Min " becomes "Min Gain". A null name gives the prefix
  // alone, since appending a null pointer to a std::string is undefined.
  copy.SetName((std::string(prefix) + (info.GetName() != nullptr ? info.GetName() : "")).c_str());
  copy.SetDefault(value);
  return copy;
}

DataModel::Objects::CCaptureParam* PlainParam(const CParamInfo& info)
{
  // The caller takes over the new object; the calls here pass it straight to Keep.
  auto* param = new DataModel::Objects::CCaptureParam();
  param->GetInfo().CopyFrom(info);
  param->SetValue(info.GetDefault());
  return param;
}

// A link from one "All Parameters " control to the same column of every row: only later
// changes are passed on, adding a row changes nothing.
void StartAllLink(DataModel::Objects::CMultipleCaptureParamLink& link, IConstCaptureParam& source)
{
  // Set before the link is enabled, so the starting value of the common control, such as channel 1
  // on the output pane, is not pushed over the rows' own channels.
  link.SetTriggerOnModify(true);
  link.AddSource(&source);
  link.SetEnabled(true);
}

} // namespace

const char* const CMIDICCSettingsPane::kLearnNote =
    "Learn: while on, each controller message received sets Channel and CC. Enable turns the mapping on.";

// The order is part of the data: the lists add the names in this order and SetCurve casts the
// chosen index to the curve enum, so moving a name would attach it to another curve.
const char* const CMIDICCSettingsPane::kResponseItems[13] = {"Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1",
                                                             "Fast",   "Linear", "Slow",   "Slow 1", "Slow 2",
                                                             "Slow 3", "Slow 4", "Slow 5"};

CMIDICCSettingsPane::CMIDICCSettingsPane(IConstMIDICCMessage& lastMessage, const IConstSettingsParams& params,
                                         Containers::IVector<IMIDICCSetting>& settings, Core::TIValue<bool>* useGlobal)
  : CSettingsPane(useGlobal), m_lastMessage(lastMessage), m_params(params), m_settings(settings)
{
  SetLineSteps(5, 20);
}

bool CMIDICCSettingsPane::BuildLayout()
{
  const int firstChannel = m_output ? 1 : 0;
  using Message = IConstMIDICCMessage;
  // This wrapper and the next present the last message as two parameters, driven by the message's
  // own events. They are made once per build and serve as the sources of all rows' learn links.
  m_lastChannel = &Keep(DataModel::CreateConstParamWrapper(&m_lastMessage, List(firstChannel, 16, firstChannel),
                                                           &Message::GetChannel, &m_lastMessage.GetEventProvider()));
  m_lastCC = &Keep(DataModel::CreateConstParamWrapper(&m_lastMessage, List(0, 127, 0), &Message::GetController,
                                                      &m_lastMessage.GetEventProvider()));
  // Has to exist before BuildRow runs, which adds each row's "Learn" parameter to it. It is
  // enabled while still empty.
  m_exclusiveLearn = &AddMultiLink();
  m_exclusiveLearn->SetMuxFunction(&AlwaysOff);
  m_exclusiveLearn->SetTriggerOnModify(true);
  m_exclusiveLearn->SetEnabled(true);
  if (!ShowContent())
    return true;

  std::unique_ptr<Layout::CGroupLayoutCell> root(NewGroup(Layout::kVertical, 15, 5, 15));
  BuildUseGlobal(*root, "Use global setting");
  auto* table = new Layout::CTableLayoutCell(0, 0, 10, 5);
  Add(*root, table, Layout::kAlignStart);
  BuildHeader(*table);

  // "All Parameters ": channel, enable and curve of every row.
  table->AddRow();
  table->AddRow();
  Add(*table, CellOf(AddLabel("All Parameters ", &BoldItalicFont())), Layout::kAlignStart);
  Add(*table, Blank(0, 0));
  auto& allChannel = Keep(PlainParam(List(firstChannel, 16, firstChannel)));
  m_allChannels = &AddMultiLink();
  StartAllLink(*m_allChannels, allChannel);
  auto* channelBox = new DataModel::GUIWidgets::CGUISysParamTextEditBox(allChannel);
  channelBox->GetTextObject().GetConverter().SetTemplate("{value}");
  channelBox->GetTextObject().GetConverter().GetEventProvider().Notify();
  Add(*table, CellOf(AddControl(channelBox, 30, 20)));
  FollowUseGlobal(*channelBox);
  Add(*table, Blank(0, 0));
  auto& allEnable = Keep(PlainParam(Switch()));
  m_allEnable = &AddMultiLink();
  StartAllLink(*m_allEnable, allEnable);
  auto& enableBox = AddControl(new DataModel::GUIWidgets::CGUISysParamCheckBox(allEnable), 13, 13);
  Add(*table, CellOf(enableBox));
  FollowUseGlobal(enableBox);
  // Cells fill a row in the order they are added, so gaps need blanks. Counting from 1, the
  // "Learn" button of the parameter rows is in column 6, 7 and 8 are empty there too, and the
  // curve list must land in 9 under "Response".
  for (int column = 6; column <= 8; ++column)
    Add(*table, Blank(0, 0));
  auto& allCurve = Keep(PlainParam(List(0, 12, static_cast<int>(kLinearCurve))));
  m_allCurves = &AddMultiLink();
  StartAllLink(*m_allCurves, allCurve);
  auto* curveList = new DataModel::GUIWidgets::CGUISysParamDropDownList(allCurve);
  AddControl(curveList, 72, 22);
  curveList->SetFont(NormalFont());
  for (const char* item : kResponseItems)
    curveList->AddString(item);
  curveList->InvalidateAll();
  Add(*table, CellOf(*curveList));
  FollowUseGlobal(*curveList);
  table->AddRow(-1.0f, 5);

  // Takes the shorter list, so the index is valid in both: 20 settings and 18 parameters give 18
  // rows.
  const int rows = std::min(m_settings.GetCount(), m_params.GetCount());
  for (int i = 0; i < rows; ++i)
    BuildRow(*table, i);
  // Learning maps a controller and leaves the mapping off until it is enabled: said where it is done.
  Add(*root, CellOf(AddLabel(kLearnNote, &NormalFont())), Layout::kAlignStart);
  Place(*root, true);
  return true;
}

void CMIDICCSettingsPane::BuildHeader(Layout::CTableLayoutCell& table)
{
  table.AddRow();
  // A title with a second line becomes a vertical group, bold above normal; a null second line
  // gives a single bold label.
  auto title = [this](const char* first, const char* second) -> Layout::ILayoutCell* {
    if (second == nullptr)
      return CellOf(AddLabel(first, &BoldFont()));
    Layout::CGroupLayoutCell* group = NewGroup(Layout::kVertical, 0, 0, 0);
    Add(*group, CellOf(AddLabel(first, &BoldFont())));
    Add(*group, CellOf(AddLabel(second, &NormalFont())));
    return group;
  };
  Add(table, title("Parameter Name", nullptr), Layout::kAlignStart);
  Add(table, Blank(0, 0));
  Add(table, title("Channel", m_output ? "(1-16)" : "(0-16)"));
  Add(table, title("CC", "(0-127)"));
  Add(table, title("Enable", "MIDI"));
  for (int column = 6; column <= 8; ++column)
    Add(table, Blank(0, 0));
  Add(table, title("Response", nullptr));
  Add(table, title("Min", nullptr));
  Add(table, title("Max", nullptr));
}

void CMIDICCSettingsPane::BuildRow(Layout::CTableLayoutCell& table, int index)
{
  IMIDICCSetting* setting = m_settings.Get(index);
  const auto* param = m_params.Get(index);
  // Tested before AddRow and before any link is touched, so a null entry leaves neither an empty
  // row nor a half-bound one.
  if (setting == nullptr || param == nullptr)
    return;
  const int firstChannel = m_output ? 1 : 0;
  // Handed to Keep because the wrappers below hold its address and go on using it after this
  // method returns.
  auto& fields = Keep(new CRowFields(*setting, firstChannel));
  // Shared by the channel, number, curve, minimum and maximum wrappers, so a change made to the
  // setting elsewhere can reach their controls.
  Core::IEventProvider* changes = &fields.GetChangeEvents();
  table.AddRow();

  Add(table, CellOf(AddLabel(param->GetInfo().GetName(), &NormalFont())), Layout::kAlignStart);
  Add(table, Blank(0, 0));

  // Channel and controller number, both also written by "Learn".
  auto& channel =
      Keep(DataModel::CreateParamWrapper(&fields, List(firstChannel, 16, firstChannel), &CRowFields::GetChannel,
                                         &CRowFields::SetChannel, nullptr, nullptr, changes));
  auto& number = Keep(DataModel::CreateParamWrapper(&fields, List(0, 127, 65), &CRowFields::GetNumber,
                                                    &CRowFields::SetNumber, nullptr, nullptr, changes));
  // A link has one source and one target, so channel and number need one each. Neither is enabled
  // here; learnSwitch further down does that.
  auto& learnChannel = AddLink(new CLearnLink(m_lastMessage));
  learnChannel.SetSource(m_lastChannel);
  learnChannel.SetTarget(&channel);
  auto& learnNumber = AddLink(new CLearnLink(m_lastMessage));
  learnNumber.SetSource(m_lastCC);
  learnNumber.SetTarget(&number);
  // Only the channel joins a common link; the controller number has no "All Parameters " control.
  m_allChannels->AddTarget(&channel);
  for (auto* value : {&channel, &number})
  {
    auto* box = new DataModel::GUIWidgets::CGUISysParamTextEditBox(*value);
    box->GetTextObject().GetConverter().SetTemplate("{value}");
    box->GetTextObject().GetConverter().GetEventProvider().Notify();
    Add(table, CellOf(AddControl(box, 30, 20)));
    FollowUseGlobal(*box);
  }

  auto& enabled = Keep(DataModel::CreateEnableParamWrapper(*setting, Switch()));
  m_allEnable->AddTarget(&enabled);
  auto& enableBox = AddControl(new DataModel::GUIWidgets::CGUISysParamCheckBox(enabled), 13, 13);
  Add(table, CellOf(enableBox));
  FollowUseGlobal(enableBox);

  // "Learn": one row at a time; while on, both learn links copy each message received.
  auto& learn = Keep(PlainParam(Switch()));
  // The same parameter is source and target. Pressing "Learn" in row 4 while row 1 is learning
  // makes the link write 0 to row 1, whose own learnSwitch then turns its two learn links off.
  m_exclusiveLearn->AddSource(&learn);
  m_exclusiveLearn->AddTarget(&learn);
  auto& learnSwitch = AddMultiLink();
  learnSwitch.AddSource(&learn);
  // The enabled states of both links follow the button together. Turning them on runs
  // CLearnLink::OnEnable, which arms them against the message already present.
  learnSwitch.AddTarget(&KeepEnable(learnChannel));
  learnSwitch.AddTarget(&KeepEnable(learnNumber));
  learnSwitch.SetEnabled(true);
  auto* learnBox = new DataModel::GUIWidgets::CGUISysParamCheckBox(learn);
  learnBox->SetPushLike(true);
  learnBox->SetText("Learn");
  Add(table, CellOf(AddControl(learnBox, 60, 25)));
  FollowUseGlobal(*learnBox);
  Add(table, Blank(0, 0));
  Add(table, Blank(0, 0));

  auto& curve =
      Keep(DataModel::CreateParamWrapper(&fields, List(0, 12, static_cast<int>(kLinearCurve)), &CRowFields::GetCurve,
                                         &CRowFields::SetCurve, nullptr, nullptr, changes));
  m_allCurves->AddTarget(&curve);
  auto* curveList = new DataModel::GUIWidgets::CGUISysParamDropDownList(curve);
  AddControl(curveList, 72, 22);
  curveList->SetFont(NormalFont());
  curveList->InitStorage(kCurveCount);
  for (const char* item : kResponseItems)
    curveList->AddString(item);
  curveList->InvalidateAll();
  Add(table, CellOf(*curveList));
  FollowUseGlobal(*curveList);

  // The minimum and maximum are dragged up and down.
  auto& dragCursor = Keep(new GUI::CCursor(LoadCursorA(nullptr, IDC_SIZENS)));
  const auto& info = param->GetInfo();
  // Both limits keep the parameter's full range and differ in name and default. For a "Gain" from
  // 0 to 10, "Min Gain" defaults to 0 and "Max Gain" to 10.
  auto& min = Keep(DataModel::CreateParamWrapper(&fields, RangeInfo(info, "Min ", info.GetMin()), &CRowFields::GetMin,
                                                 &CRowFields::SetMin, nullptr, nullptr, changes));
  auto& max = Keep(DataModel::CreateParamWrapper(&fields, RangeInfo(info, "Max ", info.GetMax()), &CRowFields::GetMax,
                                                 &CRowFields::SetMax, nullptr, nullptr, changes));
  for (auto* value : {&min, &max})
  {
    auto* text = new DataModel::GUIWidgets::CGUIParamTextControl(*value, true);
    Graphics::CTextDrawer& drawer = text->GetTextGraphics().GetTextDrawer();
    drawer.SetFont(NormalFont());
    drawer.SetAutoSize(false, true);
    DataModel::Objects::CParamDataToText& converter = text->GetTextViewer().GetConverter();
    const char* unit = info.GetUnit();
    // A null or empty unit gets the shorter template, which avoids a trailing space after the
    // value.
    converter.SetTemplate(unit != nullptr && unit[0] != '\0' ? "{text_value} {unit}" : "{text_value}");
    converter.GetEventProvider().Notify();
    text->SetPixelRange(100);
    text->SetCursor(&dragCursor);
    // The width is fixed and the height comes from the drawer, so this must follow the choice of
    // font and the converter setup.
    text->SetSize(Core::C2DPoint(70, drawer.Measure(0).y));
    GetContent().GetRootWidget().AddChild(text, true);
    Add(table, CellOf(*text));
    FollowUseGlobal(*text);
  }
}

} // namespace Zentu::Audio::Plugin
