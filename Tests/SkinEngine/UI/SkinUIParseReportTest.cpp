/*
 * Fills message logs by hand and checks the caption and text that BuildParseReport makes of them,
 * then the box that ShowParseReport opens. The worst kind of message that is shown decides the
 * caption, and the two flags decide whether warnings and information are listed. Building a report
 * can itself add a success line to the log, so the tests use a new log for each report.
 */
#include "Zentu/SkinEngine/SkinUIParseReport.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"

#include "Platform/Win32/User32.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>

using namespace Zentu;
using namespace Zentu::SkinEngine;

namespace {

struct CReportCase
{
  const char* name;
  bool error, warning, info;
  bool showWarnings, showInfo;
  const char* caption;
  const char* text;
};

// Logs in the order info, warning, error, with levels 2, 1 and 0. The expected texts keep this
// order, which shows that lines are listed as logged and not sorted by severity.
void Fill(CoreUtilities::CMemMessageLog& log, const CReportCase& c)
{
  if (c.info)
    log.Log(2, "note", 0);
  if (c.warning)
    log.Log(1, "odd", 0);
  if (c.error)
    log.Log(0, "bad", 0);
}

} // namespace

TEST(SkinUIParseReport, CaptionAndLinesFollowTheFlags)
{
  // An empty caption and text stand for nothing to show.
  const CReportCase cases[] = {
      {"errors only listed when warnings are off", true, true, false, false, false, "Skin Parsing Error",
       "There were errors while parsing the skin:\n- error: bad"},
      {"info lines join an error box", true, true, true, true, true, "Skin Parsing Error",
       "There were errors while parsing the skin:\n- info: note\n- warning: odd\n- error: bad"},
      {"warnings shown", false, true, true, true, false, "Skin Parsing Warning",
       "There were warnings while parsing the skin:\n- warning: odd"},
      {"warnings hidden, info hidden", false, true, false, false, false, "", ""},
      {"nothing logged, info on", false, false, false, true, true, "Skin Parsing Info",
       "Information logged during skin parsing:\n- Skin parsing successful"},
      {"info lines have no prefix", false, false, true, false, true, "Skin Parsing Info",
       "Information logged during skin parsing:\n- note\n- Skin parsing successful"},
  };
  for (const auto& c : cases)
  {
    CoreUtilities::CMemMessageLog log;
    Fill(log, c);
    const CParseReport report = BuildParseReport(log, c.showWarnings, c.showInfo);
    EXPECT_STREQ(c.caption, report.caption.GetString()) << c.name;
    EXPECT_STREQ(c.text, report.text.GetString()) << c.name;
  }
}

TEST(SkinUIParseReport, SuccessIsLoggedOnlyWithoutShownProblems)
{
  CoreUtilities::CMemMessageLog log;
  log.Log(1, "odd", 0);
  BuildParseReport(log, false, false);
  // The hidden warning and the success line make two. With the error below, no success line is
  // added and the count stays at one.
  ASSERT_EQ(2, log.GetCount());
  EXPECT_STREQ("Skin parsing successful", log.GetMessage(1).text.GetString());

  CoreUtilities::CMemMessageLog failed;
  failed.Log(0, "bad", 0);
  BuildParseReport(failed, true, true);
  EXPECT_EQ(1, failed.GetCount());
}

TEST(SkinUIParseReport, LongReportsAreCutWithACount)
{
  CoreUtilities::CMemMessageLog log;
  // Numbering starts at 0, so the last message listed is kParseReportMaxLines - 1 and the seven
  // after it are only counted.
  for (int i = 0; i < kParseReportMaxLines + 7; ++i)
    log.Log(0, ("error " + std::to_string(i)).c_str(), 0);
  const std::string text = BuildParseReport(log, true, false).text.GetString();
  EXPECT_NE(std::string::npos, text.find("error " + std::to_string(kParseReportMaxLines - 1)));
  EXPECT_EQ(std::string::npos, text.find("error " + std::to_string(kParseReportMaxLines) + "\n"));
  EXPECT_NE(std::string::npos, text.find("7 more messages not shown"));
}

TEST(SkinUIParseReport, ShowsOneModalBoxWithTheIcon)
{
  Win32StandIn::TakeMessageBoxes();
  CoreUtilities::CMemMessageLog log;
  log.Log(0, "bad", 0);
  ShowParseReport(nullptr, log, true, false);
  // An empty log with information off opens no box, so just the first call's box is found.
  ShowParseReport(nullptr, *std::make_unique<CoreUtilities::CMemMessageLog>(), true, false);
  const auto boxes = Win32StandIn::TakeMessageBoxes();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("Skin Parsing Error", boxes[0].caption);
  // The mask keeps the icon bits of the box type; 0x10 is the Win32 error icon.
  EXPECT_EQ(0x10u, boxes[0].type & 0xF0u);
  EXPECT_EQ(nullptr, boxes[0].owner);
}
