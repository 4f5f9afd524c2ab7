/*
 * Takes over another source's connection pointers through its getters, so the holder goes on
 * answering with them without asking that source again.
 */
#include "Zentu/Audio/Plugin/PluginGUI.h"

namespace Zentu::Audio::Plugin {

void CGUIConnections::Set(const IPluginGUIConnections* other)
{
  // Assigning a default-constructed holder brings back the null initializers, so a newly added
  // pointer is cleared here by itself, while the copy below needs a line for it.
  if (other == nullptr)
  {
    *this = CGUIConnections();
    return;
  }
  m_productInfo = other->GetProductInfo();
  m_processInfo = other->GetProcessInfo();
  m_inputParams = other->GetInputParams();
  m_outputParams = other->GetOutputParams();
  m_curveOutputs = other->GetCurveOutputs();
  m_stringOutputs = other->GetStringOutputs();
  m_surfaceOutputs = other->GetSurfaceOutputs();
  m_pluginModel = other->GetPluginModel();
  m_instanceState = other->GetInstanceState();
  m_history = other->GetHistory();
  m_midiController = other->GetMIDIController();
  m_defaultSettings = other->GetDefaultSettings();
  m_midiInputUseGlobal = other->GetMIDIInputUseGlobal();
  m_midiOutputUseGlobal = other->GetMIDIOutputUseGlobal();
  m_automationUseGlobal = other->GetAutomationOutputUseGlobal();
  m_presets = other->GetPresets();
  m_dataPaths = other->GetDataPaths();
}

} // namespace Zentu::Audio::Plugin
