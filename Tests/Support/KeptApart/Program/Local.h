#pragma once

// The program's header that a shared header of the same name shadows.
