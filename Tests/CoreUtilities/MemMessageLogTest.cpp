/*
 * Exercises a log that keeps its messages in memory, in the order they arrive. Messages enter
 * through Log, which copies the text and drops those whose verbosity exceeds the limit given at
 * construction. They can then be counted, in total or by type, read by index, and removed by type
 * or all at once. An index is valid only until a removal, because later messages move down to
 * close the gaps.
 */
#include "Zentu/CoreUtilities/MemMessageLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Zentu::Core::IMessageLog;
using Zentu::CoreUtilities::CMemMessageLog;

namespace {

// Flattens each message to "type:text", so that one comparison checks order, type and text
// together.
std::vector<std::string> Texts(const CMemMessageLog& log)
{
  std::vector<std::string> texts;
  for (int i = 0; i < log.GetCount(); ++i)
    texts.push_back(std::to_string(log.GetMessage(i).type) + ":" + log.GetMessage(i).text.GetString());
  return texts;
}

TEST(MemMessageLog, CountsByTypeAndKeepsOrder)
{
  CMemMessageLog log;
  EXPECT_EQ(0, log.GetCount());

  IMessageLog& sink = log;
  sink.Log(IMessageLog::kError, "line 3: bad", 0);
  sink.Log(IMessageLog::kWarning, "careful", 0);
  sink.Log(IMessageLog::kInfo, "Parsing the skin...", 0);
  // A null text is stored as an empty message and still counts.
  sink.Log(IMessageLog::kWarning, nullptr, 0);
  EXPECT_EQ(1, log.GetCount(0));
  EXPECT_EQ(2, log.GetCount(1));
  EXPECT_EQ(1, log.GetCount(2));
  EXPECT_EQ(4, log.GetCount());
  EXPECT_EQ((std::vector<std::string>{"0:line 3: bad", "1:careful", "2:Parsing the skin...", "1:"}), Texts(log));

  // Both messages of type 1 go, and the others keep their relative order.
  log.RemoveMessages(1);
  EXPECT_EQ((std::vector<std::string>{"0:line 3: bad", "2:Parsing the skin..."}), Texts(log));
  sink.Log(IMessageLog::kInfo, "after", 0);
  EXPECT_EQ((std::vector<std::string>{"0:line 3: bad", "2:Parsing the skin...", "2:after"}), Texts(log));

  log.Clear();
  EXPECT_EQ(0, log.GetCount());
  EXPECT_EQ(0, log.GetCount(0));
}

TEST(MemMessageLog, KeepsCopiesOfTheTexts)
{
  CMemMessageLog log;
  {
    std::string text = "transient";
    log.Log(0, text.c_str(), 0);
    text = "overwritten";
  }
  EXPECT_STREQ("transient", log.GetMessage(0).text.GetString());
}

TEST(MemMessageLog, VerbosityIsComparedUnsigned)
{
  CMemMessageLog everything;
  // A log made without a limit accepts even the largest unsigned verbosity.
  everything.Log(2, "loud", 0xFFFFFFFFu);
  EXPECT_EQ(1, everything.GetCount());

  CMemMessageLog quiet(1);
  quiet.Log(2, "kept", 0);
  quiet.Log(2, "kept too", 1);
  quiet.Log(2, "dropped", 2);
  // As unsigned, -1 is the largest value and lies above the limit of 1. A signed comparison would
  // keep this message.
  quiet.Log(2, "dropped too", static_cast<unsigned>(-1));
  EXPECT_EQ(2, quiet.GetCount());
}

// Forwarding a message of the same log: the text lives in the array that grows to take it.
TEST(MemMessageLog, RelogsItsOwnTextWhileGrowing)
{
  CMemMessageLog log;
  log.Log(IMessageLog::kWarning, "line 3: unexpected end of file", 0);
  // Each pass hands the log a pointer into its own storage, so Log must copy the text before
  // growth releases the old array.
  for (int i = 0; i < 40; ++i)
    log.Log(IMessageLog::kError, log.GetMessage(i).text.GetString(), 0);
  ASSERT_EQ(41, log.GetCount());
  for (int i = 0; i < log.GetCount(); ++i)
    EXPECT_STREQ("line 3: unexpected end of file", log.GetMessage(i).text.GetString()) << i;
}

TEST(MemMessageLog, ManyMessages)
{
  CMemMessageLog log;
  for (int i = 0; i < 1000; ++i)
    log.Log(i % 3, std::to_string(i).c_str(), 0);
  EXPECT_EQ(1000, log.GetCount());
  // The multiples of 3 from 0 to 999 number 334. Removing them leaves 666 messages, from "1" to
  // "998".
  EXPECT_EQ(334, log.GetCount(0));
  EXPECT_STREQ("999", log.GetMessage(999).text.GetString());
  log.RemoveMessages(0);
  EXPECT_EQ(666, log.GetCount());
  EXPECT_STREQ("1", log.GetMessage(0).text.GetString());
  EXPECT_STREQ("998", log.GetMessage(665).text.GetString());
}

} // namespace
