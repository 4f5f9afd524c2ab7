#pragma once

// One entry of an instance's preset bank, as the editor's preset menu lists it.

namespace Zentu::Audio::Plugin {

class IPreset
{
public:
  // The name shown in the menu; "" when there is none. Valid until the next call or the
  // preset's destruction.
  virtual const char* GetName() = 0;
  // Loads the preset into the instance that owns the bank.
  virtual void Apply() = 0;
  virtual ~IPreset() = default;
};

} // namespace Zentu::Audio::Plugin
