// The maker's site a build names (the WAVELORN_WEBSITE option) as the editor the module makes
// offers it: this program is built with the product's definition compiled for a site, as a build
// with the option compiles it.

#include "PluginsFilters/PluginDefinition.h"

#include "Zentu/Audio/Plugin/GUI/AudioPluginSkinGUI.h"
#include "Zentu/Audio/Plugin/PluginGUI.h"

#include "Platform/Win32/Shell32.h"
#include "Platform/Win32/User32Menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zentu::Audio::Plugin;

constexpr const char* kBuildsSite = "https://maker.example/wavelorn";

TEST(MakerWebsite, TheSiteABuildNamesReachesTheEditorsMenuAndOpens)
{
  ASSERT_STREQ(GetMakerWebsite(), kBuildsSite);
  std::unique_ptr<IPluginGUI> made(CreatePluginGUI());
  auto* editor = dynamic_cast<CAudioPluginSkinGUI*>(made.get());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetWebsite(), kBuildsSite);

  Win32StandIn::SetShellLaunching(false);
  Win32StandIn::TakeShellExecutes();
  Win32StandIn::TakeMenuRecords();
  Win32StandIn::QueueMenuChoice({});
  editor->OpenMenu();
  const auto menus = Win32StandIn::TakeMenuRecords();
  ASSERT_EQ(menus.size(), 1u);
  std::vector<std::string> web;
  for (const auto& item : menus[0].items)
    if (item.text.rfind("Check for Updates", 0) == 0 || item.text.rfind("Get More Skins", 0) == 0)
      web.push_back(item.text + (item.grayed ? " [grayed]" : ""));
  EXPECT_EQ(web, (std::vector<std::string>{"Check for Updates", "Get More Skins"}));

  ASSERT_TRUE(editor->GetWebsiteAction().IsEnabled());
  editor->GetWebsiteAction().Execute();
  const auto opened = Win32StandIn::TakeShellExecutes();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].file, std::string(kBuildsSite) + "/?plugin");
}

} // namespace
