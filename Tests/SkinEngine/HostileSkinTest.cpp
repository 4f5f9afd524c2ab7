// Skins written as a hostile user would: each one must be refused with its message, or read,
// within bounded memory and output. Every file here is small; what it asks for is not.

#include "HostileBounds.h"
#include "SkinTestFiles.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinLimits.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include <gtest/gtest.h>

#include "Support/WorkScale.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using ZentuTest::CElementTrace;
using ZentuTest::CPeakMemory;
using ZentuTest::CSkinFolder;
using ZentuTest::kMemoryCeilingKb;

// Elements dispatched to the handlers of the given names and the characters of their attributes,
// without keeping them.
class CDispatchCount
{
public:
  // Registers this object's address with the parser, so the counter has to outlive the parser's
  // use of it. The test declares it outside the parser's block for that reason.
  void Install(Zentu::SkinEngine::CSkinParser& parser, const std::vector<std::string>& names)
  {
    for (const std::string& name : names)
      parser.AddBeginHandler(name.c_str(), this, &CDispatchCount::Begin);
  }
  std::size_t GetElements() const { return m_elements; }
  std::size_t GetCharacters() const { return m_characters; }

private:
  bool Begin(const Zentu::Containers::IConstNamedAttributes& attributes)
  {
    ++m_elements;
    std::unique_ptr<Zentu::Containers::IConstValueIterator<const char*>> values(attributes.CreateValueIterator());
    // Adds up lengths only. Keeping the values would add to the very memory growth the test
    // measures.
    for (values->First(); !values->IsDone(); values->Next())
      m_characters += std::strlen(values->Get());
    return true;
  }

  std::size_t m_elements = 0;
  std::size_t m_characters = 0;
};

// Reserves the final size once, since some skins repeat a tag a million times. The count must not
// be negative: converted to an unsigned size it would ask for an enormous buffer.
std::string Repeated(const std::string& text, int count)
{
  std::string result;
  result.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    result += text;
  return result;
}

std::string Skin(const std::string& body)
{
  return "<SKIN>" + body + "</SKIN>";
}

// 40 variables, each its predecessor twice: 2^40 characters unbounded.
std::string DoublingVariables()
{
  // v0 holds 1 character, v1 holds 2 and v20 holds 2^20 = 1048576, which is exactly the limit for
  // one value. v21 is the first to exceed it, so the parse fails long before v40.
  std::string body = "<VARIABLE id=\"v0\" value=\"x\"/>";
  for (int i = 1; i <= 40; ++i)
    body += "<VARIABLE id=\"v" + std::to_string(i) + "\" value=\"$v" + std::to_string(i - 1) + "$$v" +
            std::to_string(i - 1) + "$\"/>";
  return Skin(body + "<A t=\"$v40$\"/>");
}

// Each template passes its parameter twice over to the one below it.
std::string DoublingTemplateParameters(int levels)
{
  // The top template receives 1 character and each step down doubles it, so the value is too long
  // after 21 steps. With 24 levels that happens on the call of T3, with 40 levels on the call of
  // T19, which are the names the expected messages carry.
  std::string body = "<TEMPLATE id=\"T0\" p=\"\"><A t=\"$p$\"/></TEMPLATE>";
  for (int i = 1; i <= levels; ++i)
    body +=
        "<TEMPLATE id=\"T" + std::to_string(i) + "\" p=\"\"><T" + std::to_string(i - 1) + " p=\"$p$$p$\"/></TEMPLATE>";
  return Skin(body + "<T" + std::to_string(levels) + " p=\"x\"/>");
}

// One 100 KB internal entity referenced 20,000 times.
std::string EntityBomb()
{
  // Expanded, the attribute would hold 102,400 * 20,000 characters, about 2 GB. The DOCTYPE itself
  // must be refused before any expansion starts.
  return "<!DOCTYPE SKIN [<!ENTITY e \"" + std::string(100 * 1024, 'e') + "\">]>" +
         Skin("<A t=\"" + Repeated("&e;", 20000) + "\"/>");
}

// A 512 KB value substituted a thousand times: half a gigabyte of expanded text.
std::string ManyLargeValues()
{
  // v19 is 2^19 = 524288 characters, half of what a single value may have, so no value is refused
  // by itself. Only the total over the parse can stop this skin: at most 128 such values fit into
  // 67108864 characters.
  std::string body = "<VARIABLE id=\"v0\" value=\"x\"/>";
  for (int i = 1; i <= 19; ++i)
    body += "<VARIABLE id=\"v" + std::to_string(i) + "\" value=\"$v" + std::to_string(i - 1) + "$$v" +
            std::to_string(i - 1) + "$\"/>";
  return Skin(body + "<REPEAT count=\"1000\"><C t=\"$v19$\"/></REPEAT>");
}

// Gives 2 * terms - 1 characters. The 500,000 terms used below make 999,999, over the limit of
// 65536 for a formula but under the 1048576 for a value, so it is the formula limit that answers.
std::string Chain(int terms)
{
  std::string text = "1";
  for (int i = 1; i < terms; ++i)
    text += "+1";
  return text;
}

// Cases are registered in every test process; their skins are built only when the case runs.
struct SHostileCase
{
  std::string name;
  std::function<std::string()> skin;
  // The first error logged; empty when the skin must read without one.
  std::string error;
  // The expected return value of ParseFile.
  bool ok;
};

// Prints the row's name; the skin is not built just to describe the case.
void PrintTo(const SHostileCase& row, std::ostream* out)
{
  *out << row.name;
}

// Sets ok to false, so rows made with it expect ParseFile to fail.
SHostileCase Case(std::string name, std::function<std::string()> skin, std::string error)
{
  return {std::move(name), std::move(skin), std::move(error), false};
}

std::vector<SHostileCase> HostileCases()
{
  const std::string tooLong =
      " is longer than 1048576 characters once its references are substituted (skin.xml, line 1)";
  // Begins with the closing quote because each row puts the opening quote and its path in front. A
  // path with $OTHER$ is filled in by the test, in the skin and in the message alike.
  const std::string outside = "': the path leads outside the skin's folder (skin.xml, line 1)";
  // The nesting rows check that depth is counted over the whole parse: 200 elements in the skin
  // and 100 in the included file each stay below 256, but together they pass it, and the message
  // names the included file where that happens. The include rows reach the same outside folder by
  // a parent path, an absolute path, a symbolic link and a detour through a subfolder.
  return {
      Case(
          "DoublingVariables", [] { return DoublingVariables(); }, "VARIABLE: the value of 'value'" + tooLong),
      Case(
          "DoublingTemplateParameters", [] { return DoublingTemplateParameters(24); },
          "T3: the value of 'p'" + tooLong),
      Case(
          "EndlessTemplateParameters", [] { return DoublingTemplateParameters(40); },
          "T19: the value of 'p'" + tooLong),
      Case(
          "EntityExpansion", [] { return EntityBomb(); },
          "a DOCTYPE declaration is not allowed in skin and model files (skin.xml, line 1)"),
      Case(
          "ManyLargeValues", [] { return ManyLargeValues(); },
          "Parsing stopped: substituted values add up to more than 67108864 characters (skin.xml, line 1)"),
      Case(
          "HugeFormulaInVariable", [] { return Skin("<VARIABLE id=\"f\" formula=\"" + Chain(500000) + "\"/>"); },
          "f: the formula is longer than 65536 characters (skin.xml, line 1)"),
      Case(
          "HugeFormulaInRepeatCount", [] { return Skin("<REPEAT count=\"" + Chain(500000) + "\"><A/></REPEAT>"); },
          "count: the formula is longer than 65536 characters (skin.xml, line 1)"),
      Case(
          "MillionNestedElements", [] { return Skin(Repeated("<B>", 1000000) + Repeated("</B>", 1000000)); },
          "Parsing stopped: elements nested more than 256 levels deep (skin.xml, line 1)"),
      Case(
          "NestingAcrossIncludes",
          [] { return Skin(Repeated("<B>", 200) + "<INCLUDE file=\"deep.xml\"/>" + Repeated("</B>", 200)); },
          "Parsing stopped: elements nested more than 256 levels deep (deep.xml, line 1)"),
      Case(
          "IncludeOfAParentFolder", [] { return Skin("<INCLUDE file=\"../other/file.xml\"/>"); },
          "'../other/file.xml" + outside),
      Case(
          "IncludeOfAnAbsolutePathOutside", [] { return Skin("<INCLUDE file=\"$OTHER$/file.xml\"/>"); },
          "'$OTHER$/file.xml" + outside),
      Case(
          "IncludeThroughALinkOutside", [] { return Skin("<INCLUDE file=\"link/file.xml\"/>"); },
          "'link/file.xml" + outside),
      Case(
          "IncludeOnceOfAParentFolder", [] { return Skin("<INCLUDE_ONCE file=\"sub/../../other/file.xml\"/>"); },
          "'sub/../../other/file.xml" + outside),
  };
}

class HostileSkins : public testing::TestWithParam<SHostileCase>
{
};

TEST_P(HostileSkins, AreRefusedWithTheirMessageWithinBounds)
{
  const SHostileCase& row = GetParam();
  CSkinFolder folder;
  ASSERT_FALSE(folder.GetPath().empty());
  // Lies beside the skin's folder and not in it, so each route to it leads outside.
  const std::string other = folder.Join("other");
  auto expand = [&other](std::string text) {
    // Replaces the marker until none is left; 7 is its length. The temporary folder is known only
    // at run time, so neither the rows nor their messages can contain it.
    for (std::string::size_type at; (at = text.find("$OTHER$")) != std::string::npos;)
      text.replace(at, 7, other);
    return text;
  };
  const std::string skin = expand(row.skin());
  const std::string deep = Repeated("<B>", 100) + Repeated("</B>", 100);
  const std::string outsider = "<A secret=\"1\"/>";
  folder.Write("skin/skin.xml", skin);
  folder.Write("skin/deep.xml", deep);
  folder.Write("other/file.xml", outsider);
  // The sizes of all three files, used below as the yardstick for the parser's work.
  const std::size_t written = skin.size() + deep.size() + outsider.size();
  // Made after other/file.xml is written, so the link has a folder to point to. The path through
  // it looks as if it stayed inside the skin.
  std::filesystem::create_directory_symlink(other, folder.Join("skin/link"));

  // Starts once the skin text has been built and written, so the megabytes the test itself uses
  // for that belong to the starting value and not to the growth.
  const CPeakMemory peak;
  Zentu::CoreUtilities::CMemMessageLog log;
  bool ok = true;
  std::string trace;
  CDispatchCount dispatched;
  {
    // The block destroys the tracer and the parser before the checks. The trace is copied out
    // first, and log and counter are declared outside because the parser refers to them.
    Zentu::SkinEngine::CSkinParser parser(&log);
    parser.ResetElementHandlers();
    parser.SetRootElementName("SKIN");
    CElementTrace tracer;
    tracer.Install(parser, {"A"});
    // Large values are counted, not traced.
    dispatched.Install(parser, {"B", "C"});
    ok = parser.ParseFile(folder.Join("skin/skin.xml").c_str());
    trace = tracer.GetTrace();
  }

  // The parser's work grows with what it hands out: at most an element per byte written, and
  // no more text than was written plus the substitution bound of a parse.
  EXPECT_LE(dispatched.GetElements(), written);
  // Adds the traced A elements to the counted B and C ones, so that text handed to either kind of
  // handler falls under the bound.
  EXPECT_LE(dispatched.GetCharacters() + trace.size(), written + Zentu::SkinEngine::Limits::kMaxSubstitutedPerParse);
  EXPECT_EQ(row.ok, ok);
  // Stops the test when nothing was logged, as there would be no first error to compare.
  ASSERT_GE(log.GetCount(Zentu::Core::IMessageLog::kError), 1);
  std::string firstError;
  // Skips informational messages and stops at the first error. Later errors may follow from it and
  // are not compared.
  for (int i = 0; i < log.GetCount() && firstError.empty(); ++i)
    if (log.GetMessage(i).type == Zentu::Core::IMessageLog::kError)
      firstError = log.GetMessage(i).text.GetString();
  EXPECT_EQ(expand(row.error), firstError);
  // The outside file holds an A element with an attribute of this name, so the word can get into
  // the trace only if that file was parsed.
  EXPECT_EQ(trace.find("secret"), std::string::npos) << "a file outside the skin was read";
  const long growthKb = peak.GrowthKb();
  // A ceiling that cannot be measured must not pass for one that held.
  EXPECT_GE(growthKb, 0) << "the peak memory cannot be measured here";
  EXPECT_LT(growthKb, kMemoryCeilingKb);
}

// The list is built when the tests are registered, which creates only names, messages and lambdas;
// the large skins appear when a case calls its lambda.
INSTANTIATE_TEST_SUITE_P(Skins, HostileSkins, testing::ValuesIn(HostileCases()),
                         [](const testing::TestParamInfo<SHostileCase>& info) { return info.param.name; });

// What stays inside the skin's folder, or inside a folder the owner allows, is read.
TEST(SkinPaths, InsideTheSkinOrAnAllowedFolderAreRead)
{
  CSkinFolder folder;
  ASSERT_FALSE(folder.GetPath().empty());
  // Five ways to name a permitted file: a relative path, one that steps up but stays inside, an
  // absolute path into the skin, a backslash as separator, and an absolute path into the allowed
  // data folder.
  folder.Write("skin/skin.xml", Skin("<INCLUDE file=\"parts/a.xml\"/><INCLUDE file=\"parts/../parts/b.xml\"/>"
                                     "<INCLUDE file=\"" +
                                     folder.Join("skin/parts/c.xml") +
                                     "\"/><INCLUDE file=\"parts\\d.xml\"/>"
                                     "<INCLUDE file=\"" +
                                     folder.Join("data/e.xml") + "\"/>"));
  for (const char* name : {"a", "b", "c", "d"})
    folder.Write(std::string("skin/parts/") + name + ".xml", std::string("<A n=\"") + name + "\"/>");
  folder.Write("data/e.xml", "<A n=\"e\"/>");

  Zentu::CoreUtilities::CMemMessageLog log;
  Zentu::SkinEngine::CSkinParser parser(&log);
  parser.ResetElementHandlers();
  parser.SetRootElementName("SKIN");
  parser.AddAllowedFolder(folder.Join("data").c_str());
  CElementTrace tracer;
  tracer.Install(parser, {"A"});
  EXPECT_TRUE(parser.ParseFile(folder.Join("skin/skin.xml").c_str()));
  // The elements arrive in the order of the includes, so the trace also shows that each file was
  // read once and in its place.
  EXPECT_EQ(tracer.GetTrace(), "<A n=a></A><A n=b></A><A n=c></A><A n=d></A><A n=e></A>");
  EXPECT_EQ(log.GetCount(Zentu::Core::IMessageLog::kError), 0);

  // Without the allowance the data folder is outside like any other.
  parser.ClearAllowedFolders();
  // The same parser reads the same skin again. The first run logged no error, so the single one
  // counted below is the refusal of data/e.xml.
  EXPECT_FALSE(parser.ParseFile(folder.Join("skin/skin.xml").c_str()));
  ASSERT_EQ(log.GetCount(Zentu::Core::IMessageLog::kError), 1);
}

// File attributes of elements obey the same rule as INCLUDE.
TEST(SkinPaths, FileAttributesOutsideTheSkinAreRefused)
{
  CSkinFolder folder;
  ASSERT_FALSE(folder.GetPath().empty());
  // One file inside the skin, one reached through the parent folder and one absolute path outside.
  folder.Write("skin/skin.xml", Skin("<A image=\"knob.png\" back=\"../secret.png\" mask=\"/etc/passwd\"/>"));
  folder.Write("skin/knob.png", "png");
  folder.Write("secret.png", "png");

  Zentu::CoreUtilities::CMemMessageLog log;
  Zentu::SkinEngine::CSkinParser parser(&log);
  parser.ResetElementHandlers();
  parser.SetRootElementName("SKIN");
  std::vector<std::string> found;
  struct CHandler
  {
    // The handler needs the parser itself, since the path check is done by the parser's methods
    // and not by the attributes.
    Zentu::SkinEngine::CSkinParser* parser;
    std::vector<std::string>* found;
    bool Begin(const Zentu::Containers::IConstNamedAttributes& attributes)
    {
      for (const char* name : {"image", "back", "mask"})
      {
        // A refused path comes back as null and is recorded as text, so that the expected list can
        // state refusals next to real paths.
        std::unique_ptr<char[]> path(parser->GetFilePathAttribute(attributes, name));
        found->push_back(path != nullptr ? path.get() : "(refused)");
      }
      // The fourth result starts from the same back attribute, so it is refused as well and logs
      // the error for that path a second time.
      std::unique_ptr<char[]> companion(parser->FindFilePathByParts(attributes, {"back", "_hover"}));
      found->push_back(companion != nullptr ? companion.get() : "(refused)");
      return true;
    }
  } handler{&parser, &found};
  parser.AddBeginHandler("A", &handler, &CHandler::Begin);
  // The handler returns true, yet the parse as a whole fails because of the refused paths.
  EXPECT_FALSE(parser.ParseFile(folder.Join("skin/skin.xml").c_str()));
  EXPECT_EQ(found, (std::vector<std::string>{folder.Join("skin/knob.png"), "(refused)", "(refused)", "(refused)"}));
  EXPECT_EQ(ZentuTest::FormatMessages(log, folder.GetPath()),
            "I: Skipping 'SKIN': unknown tag\n"
            "E: '../secret.png': the path leads outside the skin's folder (skin.xml, line 1)\n"
            "E: '/etc/passwd': the path leads outside the skin's folder (skin.xml, line 1)\n"
            "E: '../secret.png': the path leads outside the skin's folder (skin.xml, line 1)");
}

// A multiple link of tens of thousands of sources links (how fast is for a benchmark to say).
TEST(HostileModels, MultipleLinkWithManySourcesLinks)
{
  CSkinFolder folder;
  ASSERT_FALSE(folder.GetPath().empty());
  std::string body;
  std::string from;
  for (int i = 0; i < ZentuTest::ScaledCount(32000); ++i)
  {
    body += "<PARAM id=\"s" + std::to_string(i) + "\" min=\"0\" max=\"1\" default=\"0.5\"/>";
    // The list ends with a semicolon after the last source, which the link has to accept.
    from += "s" + std::to_string(i) + ";";
  }
  // Its default of 0 differs from the sources' 0.5, so the value read at the end shows that the
  // link took effect.
  body += "<PARAM id=\"target\" min=\"0\" max=\"1\" default=\"0\"/>";
  body += "<PARAM_MULTI_LINK from=\"" + from + "\" to=\"target\"/>";
  folder.Write("model.model", "<MODEL>" + body + "</MODEL>");

  Zentu::CoreUtilities::CMemMessageLog log;
  Zentu::SkinEngine::CSkinParser parser(&log);
  Zentu::SkinEngine::CSkinModel model(nullptr, nullptr, &log);
  {
    // The factory works on the parser and the model declared before it and is gone before the
    // model is inspected, so the link has to hold without it.
    Zentu::SkinEngine::CSkinModelFactory factory(nullptr, &log, parser, model);
    EXPECT_TRUE(factory.ParseModelFile(folder.Join("model.model").c_str()));
  }
  Zentu::SkinEngine::ICaptureParam* target = Zentu::SkinEngine::GetParam("target", model.GetObjects());
  // Asserted because the next line dereferences the pointer.
  ASSERT_NE(target, nullptr);
  EXPECT_FLOAT_EQ(target->GetValue(), 0.5f);
  EXPECT_EQ(log.GetCount(Zentu::Core::IMessageLog::kError), 0);
  model.Clear();
}

} // namespace
