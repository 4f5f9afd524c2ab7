#pragma once

// A shared folder's header for the layer check's own row: it reaches into the program's folder,
// which the row keeps it apart from, and includes a header of its own that shares a name with one
// of the program's.

#include "Local.h"
#include "Options.h"
