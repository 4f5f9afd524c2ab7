// A skin whose SKIN root gives a size sizes the editor's view in the host, and the host is told.

#include "EditorInstanceFixture.h"

#include "Support/EventCounter.h"

namespace PluginTest {
namespace {

class EditorSkinSize : public EditorInstance
{
protected:
  void SetUp() override
  {
    Write(Data() / "Skins" / "default.xml",
          R"(<SKIN width="321" height="123"><COLUMN><ROW width="50" height="20"/></COLUMN></SKIN>)");
    Start();
  }
};

TEST_F(EditorSkinSize, TheSkinsSizeIsTheViewsSize)
{
  ZentuTest::CEventCounter resized(m_editor->GetSizeChangedEvent());
  Open();
  ASSERT_TRUE(m_editor->GetSkinWindow().IsLoaded());
  int width = 0;
  int height = 0;
  m_editor->GetSize(width, height);
  EXPECT_EQ(321, width);
  EXPECT_EQ(123, height);
  RECT frame{};
  GetWindowRect(static_cast<HWND>(m_editor->GetWindowHandle()), &frame);
  EXPECT_EQ(321, frame.right - frame.left);
  EXPECT_EQ(123, frame.bottom - frame.top);
  PumpMessages();
  EXPECT_GE(resized.count, 1);
}

} // namespace
} // namespace PluginTest
