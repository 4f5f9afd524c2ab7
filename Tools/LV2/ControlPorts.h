#pragma once

// The module's controls as LV2 control ports: what the plug-in's description says of each (name,
// symbol, kind, range, default, the texts of its values), and the conversions between a port's
// value and the control's, as the host program reads a number or a text given with -p.

#include "HostInstance.h"

#include <cstdint>
#include <string>
#include <vector>

namespace WavelornLV2 {

enum class EPortKind
{
  kToggle,      // two steps: 0 and 1
  kEnumeration, // steps numbered from 0, each with its text
  kContinuous,  // the parameter's own numbers
};

struct SScalePoint
{
  std::string label;
  float value;
};

struct SControlPort
{
  std::int32_t control = 0; // numbered from 1
  std::string name;
  std::string symbol;
  EPortKind kind = EPortKind::kContinuous;
  std::int32_t steps = 0;   // of toggles and enumerations
  bool ownNumbers = true;   // a continuous control reading numbers of its own, else 0 to 1
  float minimum = 0.0f;
  float maximum = 1.0f;
  float defaultValue = 0.0f;
  std::vector<SScalePoint> scalePoints;
};

// Where each port lies: the controls first (port n is control n + 1), then the MIDI input, the
// audio inputs and the audio outputs.
struct SPortLayout
{
  int controls = 0;
  int inputs = 0;
  int outputs = 0;

  int Midi() const { return controls; }
  int AudioIn(int channel) const { return controls + 1 + channel; }
  int AudioOut(int channel) const { return controls + 1 + inputs + channel; }
  int Count() const { return controls + 1 + inputs + outputs; }
};

class CControlPorts
{
public:
  // Describes every control of the instance; false with the reason when a continuous control's
  // range cannot be found from its texts and its reading of numbers.
  bool Describe(const WavelornHost::CHostInstance& instance, std::string& error);

  int GetCount() const { return static_cast<int>(m_ports.size()); }
  // By index from 0, which is also the control's port.
  const SControlPort& GetPort(int index) const { return m_ports[static_cast<std::size_t>(index)]; }

  // The port value that shows a control value.
  float PortValue(int index, std::int32_t value) const;
  // The control value of a port value. Allocates nothing and takes no lock: it runs in run().
  std::int32_t ControlValue(const WavelornHost::CHostInstance& instance, int index, float value) const;

private:
  std::vector<SControlPort> m_ports;
};

// The lv2:symbol of a name: lower case letters, digits and '_', never starting with a digit.
std::string SymbolOf(const std::string& name);

} // namespace WavelornLV2
