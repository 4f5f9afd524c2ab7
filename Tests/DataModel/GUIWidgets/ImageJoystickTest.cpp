// The image joystick in a host window: where its handle stands and what it repaints, and the
// parameters it moves under injected mouse, wheel and keys.

#include "ControlsTestSupport.h"
#include "InjectedInput.h"

#include "GUI/LightWidgetTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/GUIImageParamJoystick.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace ControlsTest;
using namespace GUITest;
using Zentu::DataModel::GUIWidgets::CGUIImageParamJoystick;

namespace {

// A red square.
std::unique_ptr<Graphics::ISharedImage> Handle(int size)
{
  Graphics::CDIBBitmap bitmap(32, Core::C2DPoint(size, size));
  auto* const bits = static_cast<uint32_t*>(bitmap.GetBits());
  // One colour throughout, so the bitmap's row order does not matter.
  for (int i = 0; i < size * size; ++i)
    bits[i] = 0xFF0000u;
  return std::unique_ptr<Graphics::ISharedImage>(dynamic_cast<Graphics::ISharedImage*>(bitmap.CreateImage()));
}

// Keeps the rectangles in the order they arrive, which the repaint test compares.
class CRectangles : public Core::TIArgCommand<Core::C2DRectangle const&>
{
public:
  void Execute(Core::C2DRectangle const& rectangle) override { list.push_back(rectangle); }
  std::vector<Core::C2DRectangle> list;
};

// A 100 x 100 joystick with margins of 10 and a 20 x 20 handle, on a 100 x 100 black root at the
// host's origin; x, y and z continuous 0..1.
class ImageJoystickTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Each state gets the same handle, so hovering or pressing does not change the pixels the
    // tests look for.
    for (int state = 0; state < 5; ++state)
      m_joystick->GetJoystickGraphics().SetNormalImage(state, *m_handle);
    m_joystick->SetSize(Core::C2DPoint(100, 100));
    m_joystick->GetJoystickGraphics().SetMarginX(10);
    m_joystick->GetJoystickGraphics().SetMarginY(10);
    m_root->AddChild(m_joystick, true);
    m_adapter.SetSize(Core::C2DPoint(100, 100));
    ASSERT_TRUE(m_adapter.Create(m_host.Widget()));
    // Injected keys and wheel go to the active window, so the host has to be it.
    SetActiveWindow(m_host.Handle());
    Pump();
  }

  // Sets the parameters directly and pumps, so the repaint is done before any pixel is read.
  void Place(float x, float y)
  {
    m_x.SetValue(x);
    m_y.SetValue(y);
    Pump();
  }
  bool Red(int x, int y) const { return PixelAt(m_host.Handle(), x, y) == 0xFF0000u; }

  CInjectedInput m_input;
  CTestParam m_x{ParamTypeContinuous, 0, 1};
  CTestParam m_y{ParamTypeContinuous, 0, 1};
  CTestParam m_z{ParamTypeContinuous, 0, 1};
  std::unique_ptr<Graphics::ISharedImage> m_handle = Handle(20);
  CHostWindow m_host;
  CGUIImageParamJoystick* m_joystick = new CGUIImageParamJoystick(m_x, m_y, m_z);
  CColorLight* m_root = new CColorLight(Graphics::CRGBColor(0, 0, 0), 100, 100);
  CLightWidgetAdapter m_adapter{m_root, true};
};

// The handle's centre travels from 10 to 90, a range of 80 pixels, and y grows upwards. Its left
// edge is 80 * x and its top 80 * (1 - y), so 0.25 and 0.75 give 20 and 20.
TEST_F(ImageJoystickTest, TheHandleStandsOnThePositionsInsideTheMargins)
{
  struct CCase
  {
    float x, y;
    int left, top;
  };
  CCase const cases[] = {{0.0f, 0.0f, 0, 80}, {1.0f, 1.0f, 80, 0}, {0.5f, 0.5f, 40, 40}, {0.25f, 0.75f, 20, 20}};
  for (CCase const& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Place(c.x, c.y);
    EXPECT_EQ(m_joystick->GetJoystickGraphics().GetHandlePlace(), Core::C2DPoint(c.left, c.top));
    EXPECT_TRUE(Red(c.left, c.top));
    // The last pixel of the 20 x 20 handle; the next one down the diagonal must no longer be red.
    EXPECT_TRUE(Red(c.left + 19, c.top + 19));
    EXPECT_FALSE(Red(c.left + 20, c.top + 20));
    // At an edge of the window there is no pixel before the handle to look at.
    if (c.left > 0 && c.top > 0)
    {
      EXPECT_FALSE(Red(c.left - 1, c.top - 1));
    }
  }
}

TEST_F(ImageJoystickTest, MovingAPositionRepaintsTheOldAndTheNewHandleOnly)
{
  Place(0.5f, 0.5f);
  CRectangles rectangles;
  // Added after Place, so the rectangles of that move are not in the list.
  m_joystick->GetJoystickGraphics().GetInvalidateEvent().AddListener(rectangles);
  m_x.SetValue(0.75f);
  m_joystick->GetJoystickGraphics().GetInvalidateEvent().RemoveListener(&rectangles);
  // A quarter of the 80 pixels is 20, so the handle goes from 40 to 60: the old place comes first,
  // then the new one.
  std::vector<Core::C2DRectangle> const expected = {{40, 40, 20, 20}, {60, 40, 20, 20}};
  EXPECT_EQ(rectangles.list, expected);
}

// Each range is the size less both margins: 100 - 20 = 80, then 100 - 10 = 90 across and 60 - 20 =
// 40 down. Mouse and keyboard must agree, or the same distance would change the value differently.
TEST_F(ImageJoystickTest, MarginsSetThePixelRangesOfBothInputs)
{
  EXPECT_FLOAT_EQ(m_joystick->GetMouseControl().GetXPixelRange(), 80.0f);
  m_joystick->GetJoystickGraphics().SetMarginX(5);
  m_joystick->SetSize(Core::C2DPoint(100, 60));
  EXPECT_FLOAT_EQ(m_joystick->GetMouseControl().GetXPixelRange(), 90.0f);
  EXPECT_FLOAT_EQ(m_joystick->GetKeyboardControl().GetXPixelRange(), 90.0f);
  EXPECT_FLOAT_EQ(m_joystick->GetMouseControl().GetYPixelRange(), 40.0f);
  EXPECT_FLOAT_EQ(m_joystick->GetKeyboardControl().GetYPixelRange(), 40.0f);
  EXPECT_FLOAT_EQ(m_joystick->GetMouseControl().GetZPixelRange(), 40.0f) << "z keeps its range";
  // Margins from a skin may be anything: no overflow, a handle somewhere.
  m_joystick->GetJoystickGraphics().SetMarginX(2000000000);
  // Twice this margin exceeds the range of int. The place itself is not compared.
  m_joystick->GetJoystickGraphics().GetHandlePlace();
}

// Moving 20 pixels right and 20 up is a quarter of the 80-pixel range on both axes, so each value
// goes from 0.5 to 0.75 and the handle shifts by the same 20 pixels.
TEST_F(ImageJoystickTest, TheHandleFollowsThePointerOneToOne)
{
  Place(0.5f, 0.5f);
  m_input.MoveTo(50, 50); // the hotspot
  m_input.Left(true);
  // Both parameters stay captured for the whole drag and are released together with the button.
  EXPECT_TRUE(m_x.IsCaptured() && m_y.IsCaptured());
  m_input.MoveTo(70, 30);
  EXPECT_FLOAT_EQ(m_x.GetValue(), 0.75f);
  EXPECT_FLOAT_EQ(m_y.GetValue(), 0.75f);
  EXPECT_TRUE(Red(60, 20));
  // Inside the old square of 40 to 59 but outside the new one.
  EXPECT_FALSE(Red(45, 45)) << "the old place is repainted";
  m_input.Left(false);
  EXPECT_FALSE(m_x.IsCaptured() || m_y.IsCaptured());
  EXPECT_EQ(m_joystick->GetJoystickGraphics().GetHandlePlace(), Core::C2DPoint(60, 20));
}

TEST_F(ImageJoystickTest, PressesBesideTheHandleReachTheWidgetBelow)
{
  Place(0.5f, 0.5f);
  // The handle covers 40 to 59, so this press misses it. The drag that follows would change both
  // values if the joystick had taken it.
  m_input.MoveTo(10, 90);
  m_input.Left(true);
  m_input.MoveTo(30, 70);
  m_input.Left(false);
  EXPECT_FLOAT_EQ(m_x.GetValue(), 0.5f);
  EXPECT_FLOAT_EQ(m_y.GetValue(), 0.5f);
  // The root's own log shows that the press passed through the joystick instead of being dropped.
  std::vector<std::string> const& log = m_root->target.log;
  EXPECT_NE(std::find(log.begin(), log.end(), "LeftDown"), log.end());
}

TEST_F(ImageJoystickTest, TheWheelMovesZUnlessThereIsNone)
{
  Place(0.5f, 0.5f);
  m_input.MoveTo(50, 50);
  // Hovering over the handle is enough to take the focus, which the wheel needs; no button has
  // been pressed.
  ASSERT_TRUE(m_joystick->HasFocus());
  m_input.Wheel(4);
  // Four notches move z as four pixels of its range of 40 would, a tenth.
  EXPECT_FLOAT_EQ(m_z.GetValue(), 0.1f);
  m_joystick->DisableZ();
  // The same turn again, now without a z axis, so the value must stay where it was.
  m_input.Wheel(4);
  EXPECT_FLOAT_EQ(m_z.GetValue(), 0.1f);
}

} // namespace
