// The XML reader's library is opened by the first parse of the process, not before; a process
// that cannot open it fails its parses with a message that names the library.

#include "SkinTestFiles.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/SkinEngine/ParseEnvironment.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/XmlReader/SaxReader.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Zentu::CoreUtilities::CMemMessageLog;
using Zentu::SkinEngine::CSkinParser;

bool IsMapped(const char* library)
{
  void* const handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr)
    dlclose(handle);
  return handle != nullptr;
}

// Each check runs in a child process of its own (the test support's death tests re-run the
// program), where nothing has parsed yet; what failed is printed for the parent to show.
bool Check(bool holds, const char* what)
{
  if (!holds)
    std::fprintf(stderr, "failed: %s\n", what);
  return holds;
}

bool FirstParseOpensTheReader()
{
  ZentuTest::CSkinFolder folder;
  folder.Write("skin.xml", "<SKIN><A/></SKIN>");
  bool held = Check(!IsMapped(Zentu::XmlReader::kLibraryName), "the reader is mapped before any parse");
  held = Check(!IsMapped("libxerces-c-3.2.so"), "Xerces is mapped before any parse") && held;
  CMemMessageLog log;
  CSkinParser parser(&log);
  held = Check(parser.ParseFile(folder.Join("skin.xml").c_str()), "the parse failed") && held;
  return Check(IsMapped(Zentu::XmlReader::kLibraryName), "the reader is not mapped after a parse") && held;
}

TEST(ParseEnvironment, FirstParseOpensTheReader)
{
  EXPECT_EXIT(std::exit(FirstParseOpensTheReader() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

bool MissingReaderFailsEveryParseWithItsName()
{
  Zentu::SkinEngine::UseXmlReaderLibrary("libzentu_xmlreader_missing.so");
  ZentuTest::CSkinFolder folder;
  folder.Write("skin.xml", "<SKIN><A/></SKIN>");
  bool held = true;
  for (int parse = 0; parse < 2; ++parse)
  {
    CMemMessageLog log;
    CSkinParser parser(&log);
    held = Check(!parser.ParseFile(folder.Join("skin.xml").c_str()), "the parse succeeded") && held;
    const std::string message = log.GetCount() > 0 ? log.GetMessage(0).text.GetString() : "";
    std::fprintf(stderr, "logged: %s\n", message.c_str());
    held = Check(message.rfind("cannot load the XML reader: ", 0) == 0 &&
                     message.find("libzentu_xmlreader_missing.so") != std::string::npos,
                 "the message does not name the library") &&
           held;
  }
  return held;
}

TEST(ParseEnvironment, MissingReaderFailsEveryParseWithItsName)
{
  EXPECT_EXIT(std::exit(MissingReaderFailsEveryParseWithItsName() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
