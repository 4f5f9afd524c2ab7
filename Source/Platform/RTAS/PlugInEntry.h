#pragma once

// The module's entry points. The host finds them by name in the loaded module; the library keeps
// the one process group they create until the host closes the plug-in.

#include "Platform/RTAS/ProcessGroup.h"

#define ZENTU_RTAS_EXPORT extern "C" __attribute__((visibility("default")))

// Defined by the plug-in: builds its process group (owned by the library), null on failure.
CProcessGroupInterface* CreateProcessGroup();

// Selectors of _PI_GetRoutineDescriptor.
enum EPlugInRoutine : int
{
  kPIRoutine_NewPlugIn = 1,
  kPIRoutine_ClosePlugIn = 2,
  kPIRoutine_GetProcessGroup = 3,
  kPIRoutine_OpenPlugIn = 4
};

using PIRoutine = void (*)();

// Creates the process group through CreateProcessGroup and initialises it. kPI_NoError (also
// when the group already exists), kPI_NoProcessGroup when the factory made none, the group's own
// result code, or kPI_UnknownError when anything else failed. A group that fails is deleted.
ZENTU_RTAS_EXPORT int NewPlugIn();
// The host's open routine: opens the module's resource file ("<module path>.rsr"; a missing
// file is tolerated), then NewPlugIn.
ZENTU_RTAS_EXPORT int OpenPlugIn(const char* modulePath);
// Deletes the group and closes the resource file; the next NewPlugIn builds a new group.
ZENTU_RTAS_EXPORT void ClosePlugIn();
// The group made by NewPlugIn, or null.
ZENTU_RTAS_EXPORT CProcessGroupInterface* GetProcessGroup();
// The entry point of a selector (cast to its own type by the caller), or null.
ZENTU_RTAS_EXPORT PIRoutine _PI_GetRoutineDescriptor(int selector);
