#include "Platform/Win32/Shell32.h"
#include "Platform/Win32/User32Input.h"
#include "WindowTestSupport.h"

#include "Support/EnvironmentGuard.h"
#include "Support/Eventually.h"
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
  Win32StandIn::TakeShellExecutes(); // those of earlier tests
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
  // The handler notes its process, which is gone from /proc once the shell reaped it.
  const auto reaped = [&] {
    const std::string pid = ZentuTest::ReadFile(folder.Path() / "ran");
    return !pid.empty() && pid.back() == '\n' && !std::filesystem::exists("/proc/" + pid.substr(0, pid.size() - 1));
  };
  // The boxes told, pumping until the one awaited came; when none is awaited, until the handler
  // was reaped and a moment after, as long as the shell takes to post what it tells.
  const auto told = [&](bool awaited, bool handlerRuns) {
    std::vector<Win32StandIn::CMessageBoxRecord> boxes;
    const auto pumped = [&] {
      MSG message{};
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
      for (const auto& box : Win32StandIn::TakeMessageBoxes())
        boxes.push_back(box);
      return !boxes.empty();
    };
    if (awaited)
      ZentuTest::Eventually(pumped);
    else if (handlerRuns && ZentuTest::Eventually([&] { return pumped() || reaped(); }))
    {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
      while (!pumped() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pumped();
    return boxes;
  };
  // The handler's PATH is the test's: only the shell's own commands run.
  const std::string ran = "echo $$ > '" + (folder.Path() / "ran").string() + "'";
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
    const auto boxes = told(c.reason != nullptr, c.script != nullptr);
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
  EXPECT_TRUE(told(false, true).empty());
  Win32StandIn::SetShellLaunching(false);
  DestroyWindow(owner);
}

} // namespace
