#pragma once

// The editor's view as the instance state keeps it, read one way by all who read it: the editor
// when its skin takes the state, the views beside it (through ReadPersistentValue, the mixer
// strip's picture) and the state written back, which holds the value as it was read.

#include "Zentu/SkinEngine/SkinModelState.h"

namespace Zentu::Audio::Plugin {

class CStoredViewReading : public virtual SkinEngine::IStoredParamReading
{
public:
  // The factory skin's time span: the whole second halved that many times, from 0 to
  // kMostHalvings.
  static constexpr const char* kTimeSpanId = "time_span";
  static constexpr float kMostHalvings = 10.0f;

  // A span between two steps reads as the nearer one (halfway, the shorter), one beyond them as
  // the nearest end, one that is no number (infinities too) as the whole second. Other values
  // read as stored.
  float Read(const char* id, float stored) const override;
};

} // namespace Zentu::Audio::Plugin
