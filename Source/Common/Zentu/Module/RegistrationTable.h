#pragma once

// The fixed table of load-time registrations: every creatable type as itself and, except the MIDI
// controller setting and the data buffer, then as the interface it is created as.

namespace Zentu::Module {

struct SRegistrationRow
{
  const char* (*classId)();
  const char* (*interfaceId)(); // the class id again for a registration as itself
  const bool* registered;       // the pair's exported load-time flag
};

// The 152 rows in registration order.
const SRegistrationRow* GetRegistrationTable(int& count);

} // namespace Zentu::Module
