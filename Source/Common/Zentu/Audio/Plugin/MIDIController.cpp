/*
 * Sizes the controller's three lists, with outputCount shared by the output CC and automation
 * settings.
 */
#include "Zentu/Audio/Plugin/MIDIController.h"

#include <algorithm>

namespace Zentu::Audio::Plugin {

CMIDIController::CMIDIController(int inputCount, int outputCount)
  : m_inputCCSettings(std::max(inputCount, 0)),
    m_outputCCSettings(std::max(outputCount, 0)),
    m_automationSettings(std::max(outputCount, 0))
{
}

} // namespace Zentu::Audio::Plugin
