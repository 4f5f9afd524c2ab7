#pragma once

// The program's own header, which the shared folder must not include.
