// The host's window for the plug-in's view: sized to the view, handed to the process as its
// port, following the view's size, and one windowing system for host and module.

#include "HostWindow.h"
#include "HostFixture.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using WavelornHost::CHostWindow;

// A process whose "editor" is a child window it opens in the port's window.
class CViewProcess : public CEffectProcess
{
public:
  CCustomView* CreateView() override
  {
    auto* view = new CCustomView;
    view->SetViewRect(0, 0, 120, 200);
    return view;
  }
  void SetViewPort(GrafPtr port) override
  {
    CEffectProcess::SetViewPort(port);
    ports.push_back(port != nullptr ? port->window : nullptr);
    if (editor != nullptr)
      DestroyWindow(editor);
    editor = nullptr;
    if (port != nullptr && port->window != nullptr)
      editor = CreateWindowExA(0, "WavelornHostWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 120,
                               static_cast<HWND>(port->window), nullptr, nullptr, nullptr);
  }

  std::vector<void*> ports;
  HWND editor = nullptr;
};

SIZE ClientSize(HWND window)
{
  RECT client{};
  GetClientRect(window, &client);
  return SIZE{client.right, client.bottom};
}

TEST(HostWindowTest, AttachSizesTheWindowToTheViewAndFollowsItUntilDetached)
{
  CViewProcess process;
  CHostWindow host("Wavelorn");
  ASSERT_NE(host.GetWindow(), nullptr);
  ASSERT_TRUE(host.Attach(process));
  EXPECT_TRUE(IsWindowVisible(host.GetWindow()));
  EXPECT_EQ(ClientSize(host.GetWindow()).cx, 200);
  EXPECT_EQ(ClientSize(host.GetWindow()).cy, 120);
  ASSERT_EQ(process.ports, (std::vector<void*>{host.GetWindow()}));
  EXPECT_EQ(GetParent(process.editor), host.GetWindow());

  // The plug-in resizes its view.
  process.GetCurrentView()->SetViewRect(0, 0, 150, 300);
  EXPECT_TRUE(host.Pump());
  EXPECT_EQ(ClientSize(host.GetWindow()).cx, 300);
  EXPECT_EQ(ClientSize(host.GetWindow()).cy, 150);

  host.Detach();
  EXPECT_EQ(process.ports.back(), nullptr) << "a port without a window closes the editor";
  EXPECT_EQ(process.editor, nullptr);
  EXPECT_FALSE(host.IsAttached());
}

TEST(HostWindowTest, ClosingTheWindowEndsThePump)
{
  CViewProcess process;
  CHostWindow host("Wavelorn");
  ASSERT_TRUE(host.Attach(process));
  HWND const editor = process.editor;
  PostMessageA(host.GetWindow(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(host.Pump());
  EXPECT_FALSE(IsWindow(editor)) << "the editor's window went with the host's";
  EXPECT_FALSE(host.IsAttached());
}

// A queue that refills as fast as it drains (editors posting under load) must not hold the
// host: each pump handles a slice of it, the rest waits for the following pumps.
TEST(HostWindowTest, APumpHandlesABoundedSliceOfTheQueue)
{
  CHostWindow host("Wavelorn");
  constexpr int kPosted = 10000;
  for (int i = 0; i < kPosted; ++i)
    PostMessageA(host.GetWindow(), WM_USER, 0, 0);
  MSG message{};
  const auto waiting = [&message] { return PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE) != FALSE; };
  EXPECT_TRUE(host.Pump());
  EXPECT_TRUE(waiting()) << "one pump handled the whole queue";
  for (int pumps = 0; pumps < kPosted && waiting(); ++pumps)
    EXPECT_TRUE(host.Pump());
  EXPECT_FALSE(waiting());
}

class HostWindowModuleTest : public ZentuTest::HostFixture
{
};

TEST_F(HostWindowModuleTest, TheModuleSharesTheHostsWindowsAndTakesItsPort)
{
  // The module finds the windowing functions in the same library as the host.
  Dl_info self{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&CreateWindowExA), &self), 0);
  ASSERT_NE(self.dli_sname, nullptr);
  void* const loaded = dlopen(ZentuTest::ModulePath().c_str(), RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(dlsym(loaded, self.dli_sname), reinterpret_cast<void*>(&CreateWindowExA));
  dlclose(loaded);

  Insert(2);
  {
    CHostWindow host("Wavelorn");
    ASSERT_TRUE(host.Attach(instance->GetProcess()));
    ASSERT_NE(instance->GetProcess().GetViewPort(), nullptr);
    EXPECT_EQ(instance->GetProcess().GetViewPort()->window, host.GetWindow());
    EXPECT_TRUE(host.Pump());
  }
  EXPECT_EQ(instance->GetProcess().GetViewPort(), nullptr);
}

} // namespace
