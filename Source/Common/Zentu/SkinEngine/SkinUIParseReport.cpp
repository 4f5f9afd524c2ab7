/*
 * Turns the messages logged while a skin was parsed into one message box. BuildParseReport picks
 * the gravest kind present (errors, then warnings if asked for, then info if asked for), collects
 * the lines in a CReportText and packs caption, text and icon into a CParseReport. ShowParseReport
 * calls it and shows the result, taking an empty caption as the sign that no box is due. The
 * success path writes to the log, so building a report twice there adds the success line twice.
 */
#include "Zentu/SkinEngine/SkinUIParseReport.h"

#include "Zentu/SkinEngine/ParseEnvironment.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/GUI/GUIObject.h"

#include "Platform/Win32/User32.h"

#include <string>

namespace Zentu {
namespace SkinEngine {
namespace {

// Or'ed with MB_OK into the type argument of MessageBoxA, so the values must stay those of the
// Win32 MB_ICON flags.
constexpr unsigned kIconError = 0x10;
constexpr unsigned kIconWarning = 0x30;
constexpr unsigned kIconInformation = 0x40;

// Appends the lines of the selected types in logging order; beyond the limit only counts them.
class CReportText
{
public:
  explicit CReportText(const char* firstLine) : m_text(firstLine) {}

  void Add(const char* prefix, const char* text)
  {
    // With 25 messages the first 20 are appended and m_skipped ends at 5, which Finish turns into
    // "(5 more messages not shown)".
    if (m_lines < kParseReportMaxLines)
    {
      m_text += "\n- ";
      m_text += prefix;
      m_text += text;
    }
    else
    {
      ++m_skipped;
    }
    ++m_lines;
  }

  std::string Finish() const
  {
    std::string text = m_text;
    if (m_skipped > 0)
      text += "\n(" + std::to_string(m_skipped) + " more messages not shown)";
    return text;
  }

private:
  std::string m_text;
  int m_lines = 0;
  int m_skipped = 0;
};

void AddMessages(CReportText& report, const CoreUtilities::CMemMessageLog& log, bool warnings, bool info)
{
  for (int i = 0; i < log.GetCount(); ++i)
  {
    const auto& message = log.GetMessage(i);
    const char* text = message.text.GetString();
    // Errors are added whatever the flags say; the flags let warnings and info lines stand between
    // them, in the order they were logged.
    switch (message.type)
    {
    case Core::IMessageLog::kError:
      report.Add("error: ", text);
      break;
    case Core::IMessageLog::kWarning:
      if (warnings)
        report.Add("warning: ", text);
      break;
    case Core::IMessageLog::kInfo:
      if (info)
        report.Add("info: ", text);
      break;
    default:
      break;
    }
  }
}

CParseReport MakeReport(const char* caption, unsigned icon, const CReportText& text)
{
  CParseReport report;
  report.caption.Assign(caption);
  report.text.Assign(text.Finish().c_str());
  report.icon = icon;
  return report;
}

} // namespace

CParseReport BuildParseReport(CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo)
{
  if (log.GetCount(Core::IMessageLog::kError) > 0)
  {
    CReportText text("There were errors while parsing the skin:");
    AddMessages(text, log, showWarnings, showInfo);
    return MakeReport("Skin Parsing Error", kIconError, text);
  }
  if (showWarnings && log.GetCount(Core::IMessageLog::kWarning) > 0)
  {
    CReportText text("There were warnings while parsing the skin:");
    AddMessages(text, log, true, showInfo);
    return MakeReport("Skin Parsing Warning", kIconWarning, text);
  }
  // Logged even when no box follows, and also when there are warnings the caller did not ask to
  // see. With showInfo it comes before the loop, so the list below has at least this one message
  // to report.
  log.Log(Core::IMessageLog::kInfo, "Skin parsing successful", 0);
  if (!showInfo)
    return {};
  CReportText text("Information logged during skin parsing:");
  // Only the info lines, without prefix.
  for (int i = 0; i < log.GetCount(); ++i)
  {
    const auto& message = log.GetMessage(i);
    if (message.type == Core::IMessageLog::kInfo)
      text.Add("", message.text.GetString());
  }
  return MakeReport("Skin Parsing Info", kIconInformation, text);
}

void ShowParseReport(GUI::IWidget* parent, CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo)
{
  // What the process's end refused or cut short says nothing of the skin, and a box opened now
  // would show as the process goes.
  if (IsProcessEnding())
    return;
  const CParseReport report = BuildParseReport(log, showWarnings, showInfo);
  if (report.caption.GetLength() == 0)
    return;
  HWND owner = parent != nullptr ? parent->GetHandle() : nullptr;
  MessageBoxA(owner, report.text.GetString(), report.caption.GetString(), MB_OK | report.icon);
}

} // namespace SkinEngine
} // namespace Zentu
