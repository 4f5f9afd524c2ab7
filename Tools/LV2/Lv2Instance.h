#pragma once

// One instance of the plug-in inside an LV2 host: the module's process driven as the host
// program drives it (HostInstance), its control ports, the MIDI of its atom port and its state.
// The LV2_Handle the host holds points at one of these; the editor's UI reaches it through the
// instance-access feature. The UI lives in a shared object of its own: what it calls here is
// virtual, so that it runs this object's code through the instance, never a copy of it.

#include "HostInstance.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace WavelornLV2 {

class CLv2Instance
{
public:
  using EditorListener = std::function<void(std::int32_t control, std::int32_t value)>;

  CLv2Instance(const CLv2Instance&) = delete;
  CLv2Instance& operator=(const CLv2Instance&) = delete;
  virtual ~CLv2Instance();

  // The module's process; the UI attaches its editor to GetHost().GetProcess().
  virtual WavelornHost::CHostInstance& GetHost();
  // The LV2 port of a module control (numbered from 1 as CHostInstance numbers them); -1 when
  // none.
  virtual int PortOfControl(std::int32_t control) const;
  // The port value of a control value, in the units the plug-in's description gives the port
  // (a step's number for stepped controls, 0 or 1 for switches), and back.
  virtual float PortValue(std::int32_t control, std::int32_t value) const;
  virtual std::int32_t ControlValue(std::int32_t control, float portValue) const;
  // Called on the thread where the plug-in itself sets a control (its editor on the UI thread, a
  // MIDI controller on the audio thread). One listener; null removes it. Safe against run() on
  // another thread: once it returns, the listener it replaced is no longer called. Never from
  // inside the listener.
  virtual void SetEditorListener(EditorListener listener);

private:
  CLv2Instance() = default;

  WavelornHost::CHostInstance m_host;
};

} // namespace WavelornLV2
