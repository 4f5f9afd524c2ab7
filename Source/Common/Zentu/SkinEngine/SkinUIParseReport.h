#pragma once

// The one message box that ends a skin load: errors always, warnings and info notes when the
// skin asked for them. Long reports are cut to their first lines and a count of the rest.

#include "Zentu/Core/CharString.h"

namespace Zentu {
namespace CoreUtilities {
class CMemMessageLog;
}
namespace GUI {
class IWidget;
}

namespace SkinEngine {

// Message lines shown before the rest is summarised as a count.
constexpr int kParseReportMaxLines = 20;

struct CParseReport
{
  // Empty when no box is due.
  Core::CCharString caption;
  Core::CCharString text;
  unsigned icon = 0;
};

// Builds the report; without errors or shown warnings it logs "Skin parsing successful" (info)
// into the log first.
CParseReport BuildParseReport(CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo);

// Builds the report and shows it as a modal box owned by the parent's window (none without
// a parent or before its window exists).
void ShowParseReport(GUI::IWidget* parent, CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo);

} // namespace SkinEngine
} // namespace Zentu
