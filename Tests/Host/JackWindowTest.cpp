// The live window over a JACK client (--show --jack): the editor on a display of the test's own
// follows the signal another client plays into the server of the test's own, as it plays.

#include "Host/JackServer.h"
#include "Host/Live/LiveEditorFixture.h"
#include "HostOptions.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <signal.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::WaitFor;

::testing::Environment* const g_jackFiles = ::testing::AddGlobalTestEnvironment(new ZentuTest::CJackShmEnvironment);

class JackWindowTest : public ZentuTest::LiveDisplayFixture
{
protected:
  JackWindowTest() : LiveDisplayFixture("wavelorn-jack-window-") {}

  void SetUp() override
  {
    LiveDisplayFixture::SetUp();
    ASSERT_TRUE(server.AwaitReady()) << server.GetFailure();
    tone = std::make_unique<ZentuTest::CToneClient>(server.GetName(), "tone", keep, 1);
    ASSERT_NE(tone->Get(), nullptr);
  }
  void TearDown() override
  {
    program.reset();
    tone.reset();
    LiveDisplayFixture::TearDown();
  }

  // --show --jack fed by the tone client; the editor's window once it shows.
  Window Start(std::vector<std::string> arguments)
  {
    arguments.insert(arguments.begin(), {"--show", "--jack", "--connect", "tone:out_1", "--connect", "tone:out_2"});
    program = std::make_unique<ZentuTest::CHostProgram>(
        WAVELORN_HOST_PROGRAM, arguments,
        std::vector<std::string>{"DISPLAY=" + display.GetName(), "XDG_CONFIG_HOME=" + File(""), "HOME=" + File(""),
                                 "JACK_DEFAULT_SERVER=" + server.GetName()},
        File("stdout.txt"), File("stderr.txt"));
    Window editor = 0;
    EXPECT_TRUE(program->WaitWhileRunning([&] { return (editor = ZentuTest::ClientWindowHolding(x, "Wavelorn")) != 0; }))
        << Err();
    EXPECT_TRUE(WaitFor([&] { return ZentuTest::IsPainted(x, editor); }));
    return editor;
  }

  // Rows of the window holding the curve's colour (the factory skin's pen): a flat line keeps to
  // a few, a tone fills its scope's height.
  int CurveRows(Window window)
  {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, window, &attributes) == 0)
      return 0;
    const std::vector<std::uint32_t> pixels = ZentuTest::ShownPixels(x, window, attributes.width, attributes.height);
    int rows = 0;
    for (int py = 0; py < attributes.height && !pixels.empty(); ++py)
    {
      bool held = false;
      for (int px = 0; px < attributes.width && !held; ++px)
      {
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(py * attributes.width + px)];
        held = ((pixel >> 8) & 0xFF) > 160 && ((pixel >> 16) & 0xFF) < 110 && (pixel & 0xFF) < 150;
      }
      rows += held ? 1 : 0;
    }
    return rows;
  }

  ZentuTest::CJackServer server;
  std::atomic<bool> keep{false};
  std::unique_ptr<ZentuTest::CToneClient> tone;
  std::unique_ptr<ZentuTest::CHostProgram> program;
};

TEST_F(JackWindowTest, TheEditorFollowsTheSignalAsItPlaysAndClosingSavesTheState)
{
  tone->SetLevel(0.0f);
  const Window editor = Start({"--save-state", File("s.state")});
  ASSERT_NE(editor, 0u);
  // Silence: two flat lines, one a channel; then the tones; then silence again, as it comes.
  EXPECT_TRUE(program->WaitWhileRunning([&] { return CurveRows(editor) <= 6; })) << CurveRows(editor);
  tone->SetLevel(1.0f);
  EXPECT_TRUE(program->WaitWhileRunning([&] { return CurveRows(editor) > 40; })) << CurveRows(editor) << Err();
  tone->SetLevel(0.0f);
  EXPECT_TRUE(program->WaitWhileRunning([&] { return CurveRows(editor) <= 6; })) << CurveRows(editor);
  ZentuTest::SendClose(x, editor);
  EXPECT_EQ(program->Wait(), kExitOK) << Err();
  EXPECT_FALSE(ZentuTest::ReadFile(File("s.state")).empty());
  EXPECT_NE(Out().find("Ran "), std::string::npos) << Out();
  EXPECT_EQ(tone->HasPort("wavelorn:in_1"), false);
}

TEST_F(JackWindowTest, AServerThatGoesClosesTheWindowWithItsCodeAndTheStateSaved)
{
  const Window editor = Start({"--save-state", File("s.state")});
  ASSERT_NE(editor, 0u);
  tone.reset();
  server.Kill();
  EXPECT_EQ(program->Wait(), kExitServerGone) << Err() << program->Activity();
  EXPECT_NE(Err().find("wavelorn-host: the JACK server went away"), std::string::npos) << Err();
  EXPECT_NE(Err().find("; the state was saved"), std::string::npos) << Err();
  EXPECT_FALSE(ZentuTest::ReadFile(File("s.state")).empty());
}

} // namespace
