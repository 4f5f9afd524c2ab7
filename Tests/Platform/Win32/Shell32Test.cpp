#include "Platform/Win32/Shell32.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

intptr_t Open(const char* verb, const std::string& target, const char* parameters = nullptr)
{
  return reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, verb, target.c_str(), parameters, nullptr, SW_SHOWNORMAL));
}

TEST(ShellExecute, OpensOnlyWebAddressesAndExistingAbsolutePaths)
{
  Win32StandIn::SetShellLaunching(false);
  ZentuTest::CTempFolder folder;
  const std::string document = (folder.Path() / "manual.pdf").string();
  std::ofstream(document) << "%PDF";

  struct Case
  {
    const char* verb;
    std::string target;
    const char* parameters;
    bool opened;
  };
  const Case cases[] = {
      {"open", "https://ostrel.example/wavelorn/?plugin", nullptr, true},
      {"open", document, nullptr, true},
      {"open", folder.Path().string(), "", true},
      {"open", "http://ostrel.example/", nullptr, false},
      {"open", "file:///etc/passwd", nullptr, false},
      {"open", "https://ostrel.example/ --help", nullptr, false},
      {"open", "manual.pdf", nullptr, false},
      {"open", (folder.Path() / "missing.pdf").string(), nullptr, false},
      {"open", "", nullptr, false},
      {"edit", document, nullptr, false},
      {"open", document, "--print", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(Open(c.verb, c.target, c.parameters) > 32, c.opened);
  }
  const auto calls = Win32StandIn::TakeShellExecutes();
  ASSERT_EQ(calls.size(), std::size(cases));
  EXPECT_EQ(calls[0].verb, "open");
  EXPECT_EQ(calls[0].file, cases[0].target);
  EXPECT_EQ(calls[0].showCommand, SW_SHOWNORMAL);
}

} // namespace
