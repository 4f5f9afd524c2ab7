#pragma once

// The pages "MIDI Input" and "MIDI Output" of the settings dialog: one row per parameter with
// its controller mapping (channel, controller number, enable, "Learn", response curve, minimum
// and maximum), an "All Parameters " row that sets the channel, the enable flag or the curve of
// every row, and, in the preset dialog, "Use global setting". Everything is bound through
// parameter objects and links; the borrowed settings are edited in place. Window thread only.

#include "Zentu/Audio/Plugin/GUI/SettingsPane.h"
#include "Zentu/Audio/Plugin/MIDICCMessage.h"
#include "Zentu/Audio/Plugin/MIDICCSetting.h"
#include "Zentu/Containers/Vector.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/Layout/TableLayoutCell.h"

namespace Zentu::Audio::Plugin {

using IConstSettingsParams =
    Containers::IConstVector<DataModel::TIConstCaptureObject<float, DataModel::Objects::IConstParamInfo>>;

class CMIDICCSettingsPane : public CSettingsPane
{
public:
  // The 13 response curve names, index = curve code.
  static const char* const kResponseItems[13];
  // The line under the rows that says what "Learn" does and what it leaves to "Enable".
  static const char* const kLearnNote;

  // Row i: parameter i and setting i, for the first min(counts) entries.
  CMIDICCSettingsPane(IConstMIDICCMessage& lastMessage, const IConstSettingsParams& params,
                      Containers::IVector<IMIDICCSetting>& settings, Core::TIValue<bool>* useGlobal);

  // The output pane's channels run from 1, the input pane's from 0 (any channel); set before
  // the window is created.
  void SetOutput(bool output) { m_output = output; }
  bool IsOutput() const { return m_output; }

protected:
  bool BuildLayout() override;

private:
  void BuildHeader(Layout::CTableLayoutCell& table);
  void BuildRow(Layout::CTableLayoutCell& table, int index);

  IConstMIDICCMessage& m_lastMessage;
  const IConstSettingsParams& m_params;
  Containers::IVector<IMIDICCSetting>& m_settings;
  bool m_output = false;
  // While the layout is built.
  DataModel::Objects::IConstCaptureParam* m_lastChannel = nullptr;
  DataModel::Objects::IConstCaptureParam* m_lastCC = nullptr;
  DataModel::Objects::CMultipleCaptureParamLink* m_exclusiveLearn = nullptr;
  DataModel::Objects::CMultipleCaptureParamLink* m_allChannels = nullptr;
  DataModel::Objects::CMultipleCaptureParamLink* m_allEnable = nullptr;
  DataModel::Objects::CMultipleCaptureParamLink* m_allCurves = nullptr;
};

} // namespace Zentu::Audio::Plugin
