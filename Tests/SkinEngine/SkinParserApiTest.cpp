// The skin parser's operations for its owners: handlers, variables published before a parse,
// recording and replay of content, file path attributes, saved definitions and templates, and
// parses on two threads at once.

#include "SkinTestFiles.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/Serialization/MemDataObject.h"
#include "Zentu/SkinEngine/DefineParser.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/TemplateNodes.h"
#include "Zentu/SkinEngine/TemplateParser.h"
#include "Zentu/System/Interruption.h"

#include <gtest/gtest.h>

#include "Support/WorkScale.h"

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

using Zentu::Containers::CNamedAttributes;
using Zentu::Containers::IConstNamedAttributes;
using Zentu::CoreUtilities::CMemMessageLog;
using Zentu::SkinEngine::CSkinParser;
using ZentuTest::CElementTrace;
using ZentuTest::CSkinFolder;

// Takes over a text allocated with new[] and frees it after copying. Null becomes "<null>", so a
// missing result can be told from an empty string in comparisons.
std::string Take(char* text)
{
  std::unique_ptr<char[]> owned(text);
  return owned ? std::string(owned.get()) : std::string("<null>");
}

TEST(SkinParserApi, MissingFileLogsOneErrorAndLeavesNoRootFolder)
{
  CMemMessageLog log;
  CSkinParser parser(&log);
  EXPECT_FALSE(parser.ParseFile("/nonexistent/skin.xml"));
  ASSERT_EQ(1, log.GetCount());
  EXPECT_STREQ("/nonexistent/skin.xml: file does not exist", log.GetMessage(0).text.GetString());
  // The folder is not taken from the path of a file that couldn't be opened.
  EXPECT_STREQ("", parser.GetRootFolder());
}

TEST(SkinParserApi, PublishedVariablesLastOneParse)
{
  CSkinFolder folder;
  folder.Write("skin.xml", "<SKIN><A v=\"$PLUGIN_NAME$\"/></SKIN>");
  CMemMessageLog log;
  CSkinParser parser(&log);
  CElementTrace trace;
  trace.Install(parser, {"SKIN", "A"});
  parser.SetVariable("PLUGIN_NAME", "Wavelorn");
  EXPECT_TRUE(parser.ParseFile(folder.Join("skin.xml").c_str()));
  // The second parse no longer knows the variable and leaves the reference as literal text. An
  // owner that parses again has to publish its variables again first.
  EXPECT_TRUE(parser.ParseFile(folder.Join("skin.xml").c_str()));
  EXPECT_EQ("<SKIN><A v=Wavelorn></A></SKIN><SKIN><A v=$PLUGIN_NAME$></A></SKIN>", trace.GetTrace());
}

// Removes every handler, its own included, from within its own call and registers itself anew. The
// parser must keep the running command alive until the call returns.
class CSelfReplacingHandler
{
public:
  explicit CSelfReplacingHandler(CSkinParser& parser) : m_parser(parser) {}
  bool Begin(const IConstNamedAttributes&)
  {
    ++m_calls;
    // Replacing the running command must not delete it under our feet.
    m_parser.ResetElementHandlers();
    m_parser.AddBeginHandler("A", this, &CSelfReplacingHandler::Begin);
    return true;
  }
  int m_calls = 0;

private:
  CSkinParser& m_parser;
};

TEST(SkinParserApi, HandlerMayReplaceItselfWhileRunning)
{
  CSkinFolder folder;
  folder.Write("skin.xml", "<SKIN><A/><A/></SKIN>");
  CMemMessageLog log;
  CSkinParser parser(&log);
  CSelfReplacingHandler handler(parser);
  parser.AddBeginHandler("A", &handler, &CSelfReplacingHandler::Begin);
  EXPECT_TRUE(parser.ParseFile(folder.Join("skin.xml").c_str()));
  // One call for each A: the second arrives through the handler registered during the first.
  EXPECT_EQ(2, handler.m_calls);
}

// Starts recording at COLLECTION and hands the recording out at its end.
class CRecordingHandler
{
public:
  explicit CRecordingHandler(CSkinParser& parser) : m_parser(parser) {}
  bool Begin(const IConstNamedAttributes& attributes)
  {
    // The attributes are copied to the heap because the recording outlasts this call. The parser
    // holds the copy until EndRecording gives it back.
    m_parser.BeginRecording(new CNamedAttributes(attributes));
    return true;
  }
  bool End()
  {
    // EndRecording returns two things, the recorded content as its result and the attributes
    // through the reference. This class becomes the owner of both, so they can be used after the
    // parse.
    CNamedAttributes* attributes = nullptr;
    m_recorded.reset(m_parser.EndRecording(attributes));
    m_attributes.reset(attributes);
    return true;
  }
  CSkinParser& m_parser;
  std::unique_ptr<Zentu::SkinEngine::IParsedTemplate> m_recorded;
  std::unique_ptr<CNamedAttributes> m_attributes;
};

TEST(SkinParserApi, RecordedContentReplaysInAFreshParser)
{
  CSkinFolder folder;
  // The content mixes what is known while recording (v and the template T) with what is known per
  // item ($item_id$), and adds an included file to see when that is read.
  folder.Write("skin.xml", "<SKIN><VARIABLE id=\"v\" value=\"1\"/><TEMPLATE id=\"T\"><B t=\"$item_id$\"/></TEMPLATE>"
                           "<COLLECTION id=\"bank\"><A v=\"$v$\" i=\"$item_id$\"><T/></A>"
                           "<INCLUDE file=\"part.xml\"/></COLLECTION><C/></SKIN>");
  folder.Write("part.xml", "<C i=\"$item_id$\"/>");
  CMemMessageLog log;
  CSkinParser parser(&log);
  CElementTrace trace;
  trace.Install(parser, {"SKIN", "A", "B", "C"});
  CRecordingHandler recording(parser);
  parser.AddBeginHandler("COLLECTION", &recording, &CRecordingHandler::Begin);
  parser.AddEndHandler("COLLECTION", &recording, &CRecordingHandler::End);
  ASSERT_TRUE(parser.ParseFile(folder.Join("skin.xml").c_str()));
  // Elements inside COLLECTION are recorded and not dispatched, so just the root and the C after
  // the collection show up.
  EXPECT_EQ("<SKIN><C></C></SKIN>", trace.GetTrace());
  ASSERT_NE(nullptr, recording.m_recorded);
  ASSERT_NE(nullptr, recording.m_attributes);
  EXPECT_STREQ("bank", recording.m_attributes->GetValue("id"));

  CMemMessageLog itemLog;
  // This parser has neither the variable v nor the template T. Whatever they contribute to its
  // trace must come from the recording.
  CSkinParser itemParser(&itemLog);
  CElementTrace itemTrace;
  itemTrace.Install(itemParser, {"A", "B", "C"});
  {
    // The root folder of the recording parse, so that INCLUDE in the content resolves.
    Zentu::Serialization::CMemDataObject saved;
    ASSERT_TRUE(saved.WriteString("rootFilePath", (folder.GetPath() + "/").c_str()));
    ASSERT_TRUE(saved.WriteString("currentFile", folder.Join("skin.xml").c_str()));
    ASSERT_TRUE(itemParser.GetPublicState().DeSerialize(saved));
    Zentu::Serialization::CMemDataObject copy;
    // Written out again to check that the restored root folder, with its closing slash, really
    // reached the parser.
    ASSERT_TRUE(itemParser.GetPublicState().Serialize(copy));
    char* root = nullptr;
    ASSERT_TRUE(copy.ReadString("rootFilePath", root));
    EXPECT_EQ(folder.GetPath() + "/", Take(root));
  }
  // The same recording is replayed twice with different ids, bank[0] and bank[1], so a replay must
  // not use up or alter the recorded content.
  for (int i = 0; i < 2; ++i)
  {
    CNamedAttributes item;
    item.SetValue("item_id", ("bank[" + std::to_string(i) + "]").c_str());
    EXPECT_EQ(nullptr, recording.m_recorded->Instantiate(item, itemParser));
  }
  // Variables and templates were applied while recording, the item's id while replaying. An
  // included file is read by the replaying parser: the item's id is no variable there.
  EXPECT_EQ("<A i=bank[0] v=1><B t=bank[0]></B></A><C i=$item_id$></C><A i=bank[1] v=1><B t=bank[1]></B></A>"
            "<C i=$item_id$></C>",
            itemTrace.GetTrace());
  EXPECT_EQ(0, itemLog.GetCount(0));
}

TEST(SkinParserApi, FilePathAttributes)
{
  CSkinFolder folder;
  folder.Write("skin.xml", "<SKIN><PATHS knob=\"img/knob.png\" back_mask=\"m\\back.png\"/></SKIN>");
  // Empty files will do, as the lookups work on names and existence. No file is written for
  // m/back.png, yet its path is expected below.
  folder.Write("img/knob_hover.png", "");
  folder.Write("img/knob.png", "");
  folder.Write("img/knob_mouse_mask.png", "");

  struct CPaths
  {
    CSkinParser* parser;
    std::string root;
    std::vector<std::string> found;
    bool Begin(const IConstNamedAttributes& attributes)
    {
      root = parser->GetRootFolder();
      found.push_back(Take(parser->GetFilePathAttribute(attributes, "knob")));
      found.push_back(Take(parser->GetFilePathAttribute(attributes, "missing")));
      // No knob_hover attribute exists, so the part is added to the file name of knob:
      // img/knob.png leads to img/knob_hover.png, which exists.
      found.push_back(Take(parser->FindFilePathByParts(attributes, {"knob", "_hover"})));
      // Here neither the attribute nor img/knob_disabled.png exists, and the search falls back to
      // the plain knob image.
      found.push_back(Take(parser->FindFilePathByParts(attributes, {"knob", "_disabled"})));
      // The joined parts name a real attribute, back_mask, whose value is used directly. The
      // backslash in it becomes a slash.
      found.push_back(Take(parser->FindFilePathByParts(attributes, {"back", "_mask"})));
      found.push_back(Take(parser->FindFilePathByParts(attributes, {"none", "_hover"})));
      found.push_back(Take(parser->FindCompanionFilePath(attributes, {"knob"}, {"_mouse", "_mask"})));
      // There is no img/knob_hover_mask.png. Unlike the search by parts, the companion search has
      // no fallback to the base image and returns null.
      found.push_back(Take(parser->FindCompanionFilePath(attributes, {"knob", "_hover"}, {"_mask"})));
      return true;
    }
  };
  CMemMessageLog log;
  CSkinParser parser(&log);
  CPaths paths{&parser, {}, {}};
  parser.AddBeginHandler("PATHS", &paths, &CPaths::Begin);
  ASSERT_TRUE(parser.ParseFile(folder.Join("skin.xml").c_str()));
  const std::string root = folder.GetPath() + "/";
  EXPECT_EQ(root, paths.root);
  const std::vector<std::string> expected = {
      root + "img/knob.png", "<null>", root + "img/knob_hover.png",      root + "img/knob.png",
      root + "m/back.png",   "<null>", root + "img/knob_mouse_mask.png", "<null>"};
  EXPECT_EQ(expected, paths.found);
  // A folder counts as existing too, while an empty or null path does not.
  EXPECT_TRUE(parser.FileExists(folder.Join("img").c_str()));
  EXPECT_FALSE(parser.FileExists(""));
  EXPECT_FALSE(parser.FileExists(nullptr));
}

TEST(SkinParserApi, DefinitionsAndTemplatesSaveAndRestore)
{
  CMemMessageLog log;
  Zentu::SkinEngine::CDefineParser definitions(&log);
  CNamedAttributes attributes;
  attributes.SetValue("base_type", "A");
  attributes.SetValue("color", "red");
  definitions.Define("MY", attributes);
  Zentu::Serialization::CMemDataObject saved;
  ASSERT_TRUE(definitions.Serialize(saved));
  Zentu::SkinEngine::CDefineParser restored(&log);
  ASSERT_TRUE(restored.DeSerialize(saved));
  // The second parser sees nothing but the saved data, so finding MY with its color and base type
  // shows that both were written and read back.
  ASSERT_NE(nullptr, restored.FindDefinition("MY"));
  EXPECT_STREQ("red", restored.FindDefinition("MY")->GetValue("color"));
  EXPECT_STREQ("A", restored.GetBaseType("MY"));

  Zentu::SkinEngine::CTemplateParser templates("TEMPLATE", "TEMPLATE_INNER_CONTENT", &log);
  CNamedAttributes id;
  id.SetValue("id", "T");
  id.SetValue("p", "1");
  ASSERT_TRUE(templates.BeginTemplateDefinition(id));
  // Calls must nest as the elements do, each end closing the latest open start. This records G
  // with the inner content marker as its child.
  templates.RecordStartElement("G", attributes);
  templates.RecordStartElement("TEMPLATE_INNER_CONTENT", CNamedAttributes());
  templates.RecordEndElement("TEMPLATE_INNER_CONTENT");
  templates.RecordEndElement("G");
  templates.EndTemplateDefinition();
  Zentu::Serialization::CMemDataObject savedTemplates;
  ASSERT_TRUE(templates.GetTemplates().Serialize(savedTemplates));
  Zentu::SkinEngine::CTemplateParser::CTemplatesMap restoredTemplates;
  ASSERT_TRUE(restoredTemplates.DeSerialize(savedTemplates));
  // The lookup result is cast to the root node type to reach the name and the attributes the
  // template was declared with.
  auto* root = dynamic_cast<Zentu::SkinEngine::CTemplateRootNode*>(restoredTemplates.FindTemplate("T"));
  ASSERT_NE(nullptr, root);
  EXPECT_STREQ("T", root->GetName());
  EXPECT_STREQ("1", root->GetAttributes().GetValue("p"));
  // The id became the template's name and was taken out of the attributes; p stays as an ordinary
  // one.
  EXPECT_EQ(nullptr, root->GetAttributes().GetValue("id"));
  ASSERT_EQ(1, root->GetChildCount());
  EXPECT_STREQ("G", root->GetChild(0).GetName());
  EXPECT_STREQ("red", root->GetChild(0).GetAttributes().GetValue("color"));
  ASSERT_EQ(1, root->GetChild(0).GetChildCount());
  EXPECT_STREQ("TEMPLATE_INNER_CONTENT", root->GetChild(0).GetChild(0).GetName());
  EXPECT_EQ(0, log.GetCount());
}

TEST(SkinParserApi, ParsesOnTwoThreadsKeepTheProcessLocale)
{
  CSkinFolder folder;
  std::string body;
  // The formula yields fractions: index 1 gives 1 / 2 = 0.5. Repeating the block makes the two
  // parses long enough to overlap.
  for (int i = 0; i < ZentuTest::ScaledCount(200); ++i)
    body += "<REPEAT count=\"3\"><VARIABLE id=\"x\" formula=\"$index$ / 2\" override=\"true\"/><A v=\"$x$\"/></REPEAT>";
  folder.Write("skin.xml", "<SKIN>" + body + "</SKIN>");
  // Copied into a string at once, because the text setlocale returns may be overwritten by a later
  // call.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // Log, parser and trace belong to each run, so the threads share just the folder, which they
  // read. The parse stands left of the && in the loop, so all five run even after a failure.
  auto parse = [&folder](std::string* trace, bool* ok) {
    CMemMessageLog log;
    CSkinParser parser(&log);
    CElementTrace tracer;
    tracer.Install(parser, {"A"});
    for (int i = 0; i < 5; ++i)
      *ok = parser.ParseFile(folder.Join("skin.xml").c_str()) && *ok;
    *trace = tracer.GetTrace();
  };
  std::string first, second;
  bool firstOk = true, secondOk = true;
  std::thread other(parse, &first, &firstOk);
  parse(&second, &secondOk);
  // The first results may be read only after the join, as the other thread writes them.
  other.join();
  EXPECT_TRUE(firstOk);
  EXPECT_TRUE(secondOk);
  EXPECT_EQ(first, second);
  // A locale with a decimal comma would give 0,5 here.
  EXPECT_NE(std::string::npos, first.find("<A v=0.5></A>"));
  EXPECT_EQ(before, std::setlocale(LC_ALL, nullptr));
}

// Asks for an interruption once the parse has dispatched a given number of elements.
class CInterruptingHandler
{
public:
  explicit CInterruptingHandler(int after) : m_after(after) {}
  bool Begin(const IConstNamedAttributes&)
  {
    // Equality makes the request once, at the given call. With -1 it is not made, since the count
    // starts at 1 and grows, so the class also serves as a plain counter.
    if (++m_calls == m_after)
      Zentu::System::CInterruption::Request();
    return true;
  }
  int m_calls = 0;

private:
  int m_after;
};

TEST(SkinParserApi, InterruptionEndsTheParseAsFailed)
{
  CSkinFolder folder;
  folder.Write("skin.xml", "<SKIN><REPEAT count=\"100000\"><A/></REPEAT></SKIN>");
  CMemMessageLog log;
  CSkinParser parser(&log);
  CInterruptingHandler handler(10);
  parser.AddBeginHandler("A", &handler, &CInterruptingHandler::Begin);
  const bool parsed = parser.ParseFile(folder.Join("skin.xml").c_str());
  // Withdrawn before the checks, since a pending request isn't tied to this parser and would stop
  // the next parse as well.
  Zentu::System::CInterruption::Clear();
  EXPECT_FALSE(parsed);
  // No element is dispatched after the one that made the request, although 99990 remain.
  EXPECT_EQ(handler.m_calls, 10);
  // The root has no handler here: it is reported as unknown first.
  ASSERT_EQ(log.GetCount(), 2);
  EXPECT_STREQ(log.GetMessage(1).text.GetString(), "Parsing stopped: interrupted (skin.xml, line 1)");

  // Once the request is withdrawn, the same skin parses whole.
  CInterruptingHandler counter(-1);
  // Takes out the first handler so that the elements of the second parse reach the new counter.
  parser.ResetElementHandlers();
  parser.AddBeginHandler("A", &counter, &CInterruptingHandler::Begin);
  EXPECT_TRUE(parser.ParseFile(folder.Join("skin.xml").c_str()));
  EXPECT_EQ(counter.m_calls, 100000);
}

} // namespace
