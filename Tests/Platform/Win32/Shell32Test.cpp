#include "Platform/Win32/Shell32.h"
#include "Platform/Win32/User32Input.h"
#include "WindowTestSupport.h"

#include "Support/EnvironmentGuard.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

// With an owner, whatever opens nothing is told over it, naming the target: a missing target or
// handler at once, a handler that fails soon after on the owner's thread. A handler that
// succeeds, and a failure without an owner, say nothing.
TEST(ShellExecute, WhatOpensNothingIsToldOverTheOwnerNamingTheTarget)
{
  Win32StandIn::SetShellLaunching(true);
  WindowTest::CTestClass windowClass;
  HWND const owner = WindowTest::CreateTopLevel(windowClass);
  ZentuTest::CTempFolder folder;
  const std::filesystem::path bin = folder.Path() / "bin";
  std::filesystem::create_directories(bin);
  ZentuTest::CEnvironmentGuard path("PATH", bin.c_str());
  const std::string address = "https://ostrel.example/wavelorn/?plugin";
  const auto handler = [&](const char* script) {
    std::filesystem::remove(bin / "xdg-open");
    if (script == nullptr)
      return;
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\n" << script << "\n";
    chmod((bin / "xdg-open").c_str(), 0755);
  };
  // The boxes told, pumping until one came or, with a handler, until it ran and its report had
  // half a second to come.
  const auto told = [&](bool handlerRuns) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<Win32StandIn::CMessageBoxRecord> boxes;
    for (;;)
    {
      MSG message{};
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
      boxes = Win32StandIn::TakeMessageBoxes();
      const auto waited = std::chrono::steady_clock::now() - start;
      if (!boxes.empty() || !handlerRuns || waited > std::chrono::seconds(10) ||
          (std::filesystem::exists(folder.Path() / "ran") && waited > std::chrono::milliseconds(500)))
        return boxes;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  // The handler's PATH is the test's: only the shell's own commands run.
  const std::string ran = ": > '" + (folder.Path() / "ran").string() + "'";
  const struct
  {
    const char* script; // null: no handler installed
    std::string target;
    bool owned;
    const char* reason; // null: nothing told
  } cases[] = {
      {nullptr, (folder.Path() / "missing.pdf").string(), true, "There is no such file or folder."},
      {nullptr, folder.Path().string(), true, "xdg-open, which opens it on this desktop, is not installed."},
      {"exit 1", address, true, "xdg-open, which opens it on this desktop, failed (exit status 1)."},
      {"exit 127", address, true, "xdg-open, which opens it on this desktop, found no program to run."},
      {"exit 1", address, false, nullptr},
      {nullptr, address, false, nullptr},
  };
  Win32StandIn::TakeMessageBoxes();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.target + (c.script != nullptr ? std::string(" / ") + c.script : std::string()));
    handler(c.script != nullptr ? (ran + "; " + c.script).c_str() : nullptr);
    std::filesystem::remove(folder.Path() / "ran");
    ShellExecuteA(c.owned ? owner : nullptr, "open", c.target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    const auto boxes = told(c.script != nullptr);
    if (c.reason == nullptr)
    {
      EXPECT_TRUE(boxes.empty());
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].caption, "Cannot Open");
    EXPECT_NE(boxes[0].text.find(":\n" + c.target + "\n"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(c.reason), std::string::npos) << boxes[0].text;
  }
  // A handler that opens the target says nothing.
  handler((ran + "; exit 0").c_str());
  std::filesystem::remove(folder.Path() / "ran");
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(owner, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
            32);
  EXPECT_TRUE(told(true).empty());
  Win32StandIn::SetShellLaunching(false);
  DestroyWindow(owner);
}

} // namespace
