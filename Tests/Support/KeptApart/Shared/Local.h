#pragma once

// Found beside its includer before the program's header of the same name.
