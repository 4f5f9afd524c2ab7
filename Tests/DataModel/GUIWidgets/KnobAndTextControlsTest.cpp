// The image knob's drags, clicks, wheel and keys on a parameter, its gestures, and the film-strip
// frame it shows; the text widgets, among them the text control that the knob's inputs drive.

#include "ControlsTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/GUIImageParamKnob.h"
#include "Zentu/DataModel/GUIWidgets/GUITextWidgets.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/GUI/GUIEvents.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace ControlsTest;
using Core::C2DPoint;
using Zentu::DataModel::GUIWidgets::CGUIImageParamKnob;
using Zentu::DataModel::GUIWidgets::CGUIParamTextControl;
using Zentu::DataModel::GUIWidgets::CGUIParamTextWidget;
using Zentu::DataModel::GUIWidgets::CGUIStringViewer;
using Zentu::GUI::IKeyEvent;
namespace PushableWidget = Zentu::DataModel::GUIWidgets::PushableWidget;

namespace {

// Returns itself as the native event and answers the message queries with zero or null, so the
// events built on it need no window or real message.
class CFakeNative : public virtual GUI::INativeEvent
{
public:
  GUI::INativeEvent const& GetNativeEvent() const override { return *this; }
  UINT GetMessage() const override { return 0; }
  WPARAM GetWParam() const override { return 0; }
  LPARAM GetLParam() const override { return 0; }
  HWND GetWindowHandle() const override { return nullptr; }
  LRESULT GetResult() const override { return 0; }
  void SetResult(LRESULT) override {}
};

// Modifiers as a set of EModifierKey values.
class CModifiers
{
public:
  explicit CModifiers(std::set<int> keys) : m_keys(std::move(keys)) {}
  bool Has(int key) const { return m_keys.count(key) != 0; }

private:
  std::set<int> m_keys;
};

// A pointer event at a fixed point. It reports the left button as down whatever it is used for,
// right clicks and releases included, so the target method called decides what happens, not the
// button state.
class CMouse : public CFakeNative, public virtual GUI::IMouseEvent
{
public:
  CMouse(int x, int y, std::set<int> keys = {}) : m_point(x, y), m_keys(std::move(keys)) {}
  GUI::INativeEvent const& GetNativeEvent() const override { return *this; }
  C2DPoint GetPosition() const override { return m_point; }
  bool IsKeyDown(int key) const override { return m_keys.Has(key); }
  bool IsButtonDown(int button) const override { return button == GUI::eButtonLeft; }
  bool IsAnyButtonDown() const override { return true; }

private:
  C2DPoint m_point;
  CModifiers m_keys;
};

class CWheel : public CFakeNative, public virtual GUI::IMouseWheelEvent
{
public:
  explicit CWheel(int notches, std::set<int> keys = {}) : m_notches(notches), m_keys(std::move(keys)) {}
  GUI::INativeEvent const& GetNativeEvent() const override { return *this; }
  // Counted in whole notches, not in WHEEL_DELTA units; 0 stands for a turn too small to make a
  // notch.
  int GetDelta() const override { return m_notches; }
  bool IsKeyDown(int key) const override { return m_keys.Has(key); }

private:
  int m_notches;
  CModifiers m_keys;
};

class CKey : public CFakeNative, public virtual IKeyEvent
{
public:
  // Keys that type nothing keep the '\xFF' character. Shift is a separate flag seen only through
  // IsKeyDown, so a '+' can be sent with or without it.
  CKey(EKey key, char character = '\xFF', int repeat = 1, bool shift = false)
    : m_key(key), m_character(character), m_repeat(repeat), m_shift(shift)
  {
  }
  GUI::INativeEvent const& GetNativeEvent() const override { return *this; }
  EKey GetKey() const override { return m_key; }
  char GetCharacter() const override { return m_character; }
  bool IsKeyDown(int key) const override { return m_shift && key == GUI::eKeyShift; }
  int GetRepeatCount() const override { return m_repeat; }

private:
  EKey m_key;
  char m_character;
  int m_repeat;
  bool m_shift;
};

struct CCounter : Core::ICommand
{
  int count = 0;
  void Execute() override { ++count; }
};

// A knob over a continuous 0..1 parameter, counting the parameter's gestures.
class ImageKnob : public ::testing::Test
{
protected:
  // The last argument, 0.5, is the default value that the reset gestures go back to.
  ImageKnob() : m_param(ParamTypeContinuous, 0.0f, 1.0f, 0.5f), m_knob(m_param)
  {
    m_param.GetCaptureEvents().AddListener(m_captures);
    m_param.GetReleaseEvents().AddListener(m_releases);
  }
  ~ImageKnob() override
  {
    // The counters are declared after the parameter and so are destroyed before it; they must be
    // off its lists by then.
    m_param.GetCaptureEvents().RemoveListener(&m_captures);
    m_param.GetReleaseEvents().RemoveListener(&m_releases);
  }

  // A count of -1 turns the fixed positions off, so a position such as 0.3 is kept instead of
  // snapping to the nearest step.
  void Continuous() { m_knob.GetControl().SetPositionsCount(-1); }
  GUI::IMouseTarget& Mouse() { return m_knob.GetUserMouseTarget(); }
  GUI::IKeyboardTarget& Keys() { return m_knob.GetUserKeyboardTarget(); }
  void Press(IKeyEvent::EKey key, char c = '\xFF')
  {
    Keys().KeyDown(CKey(key, c));
    Keys().KeyUp(CKey(key, c));
  }

  CTestParam m_param;
  CGUIImageParamKnob m_knob;
  CCounter m_captures;
  CCounter m_releases;
};

// One drag: the value starts at 0, the button goes down at (100, 100), and the moves follow in
// order.
struct DragCase
{
  const char* name;
  bool horizontal;
  // Points after the start at (100, 100), each with or without Shift.
  std::vector<std::pair<C2DPoint, bool>> moves;
  // The parameter's value after the last move, before the button is released.
  float expected;
};

class KnobDrag : public ImageKnob, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(KnobDrag, MovesByPixelsOverTheRange)
{
  DragCase const& c = GetParam();
  Continuous();
  m_param.SetValue(0.0f);
  m_knob.SetHorizontalDrag(c.horizontal);
  // The press carries the Shift state of the first move, so a case that is fine from the start has
  // no mode change in mid-drag.
  bool const shiftAtStart = !c.moves.empty() && c.moves.front().second;
  Mouse().LeftDown(CMouse(100, 100, shiftAtStart ? std::set<int>{GUI::eKeyShift} : std::set<int>{}));
  EXPECT_TRUE(m_param.IsCaptured());
  EXPECT_EQ(m_knob.GetPushableState().GetValue(), PushableWidget::ePushed);
  for (auto const& move : c.moves)
    Mouse().MouseDrag(
        CMouse(move.first.x, move.first.y, move.second ? std::set<int>{GUI::eKeyShift} : std::set<int>{}));
  EXPECT_NEAR(m_param.GetValue(), c.expected, 1e-5f);
  // Released far from the last drag point: the gesture must end wherever the pointer is.
  Mouse().LeftUp(CMouse(0, 0));
  EXPECT_FALSE(m_param.IsCaptured());
  EXPECT_NE(m_knob.GetPushableState().GetValue(), PushableWidget::ePushed);
  EXPECT_EQ(m_captures.count, 1);
  EXPECT_EQ(m_releases.count, 1);
}

// The knob's untouched pixel range is 60, so 30 pixels up give 0.5 and 60 give 1.0, while Shift
// makes 60 pixels worth 0.1. In the mid-drag case 30 plain pixels reach 0.5, the repeated point
// with Shift changes nothing, and 30 fine pixels add 30 / 600 = 0.05, which makes 0.55. In the
// horizontal case x moves by 30 for 0.5, and the 100 pixels of y are ignored.
INSTANTIATE_TEST_SUITE_P(
    ImageKnob, KnobDrag,
    ::testing::Values(DragCase{"SixtyPixelsUpIsTheWholeRange", false, {{{100, 70}, false}, {{100, 40}, false}}, 1.0f},
                      DragCase{"DownIsClampedAtZero", false, {{{100, 160}, false}}, 0.0f},
                      DragCase{"ShiftFromTheStartIsTenTimesFiner", false, {{{100, 40}, true}}, 0.1f},
                      DragCase{"ShiftInMidDragContinuesWithoutAJump",
                               false,
                               {{{100, 70}, false}, {{100, 70}, true}, {{100, 40}, true}},
                               0.55f},
                      DragCase{"HorizontalFollowsX", true, {{{130, 0}, false}}, 0.5f}),
    [](auto const& info) { return std::string(info.param.name); });

// With a range of zero there is no value per pixel to work out, so even a drag of 100 pixels must
// leave the parameter at 0.5.
TEST_F(ImageKnob, ZeroPixelRangeDragsNothing)
{
  Continuous();
  m_knob.SetPixelRange(0);
  Mouse().LeftDown(CMouse(0, 100));
  Mouse().MouseDrag(CMouse(0, 0));
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.5f);
}

TEST_F(ImageKnob, DefaultIsRestoredInOneGestureByAltClickAndRightClick)
{
  Continuous();
  m_param.SetValue(0.9f);
  Mouse().LeftDown(CMouse(0, 0, {GUI::eKeyAlt}));
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.5f);
  // The Alt-click opens and closes its gesture within the press, so the parameter is already
  // released before the button goes up; the right click below holds it until its release.
  EXPECT_FALSE(m_param.IsCaptured());
  EXPECT_EQ(m_captures.count, 1);
  EXPECT_EQ(m_releases.count, 1);
  Mouse().LeftUp(CMouse(0, 0));

  m_param.SetValue(0.1f);
  Mouse().RightDown(CMouse(0, 0));
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.5f);
  EXPECT_TRUE(m_param.IsCaptured());
  Mouse().RightUp(CMouse(0, 0));
  EXPECT_FALSE(m_param.IsCaptured());

  // Taken after both clicks, so the last check sees only what the key does: 'd' restores the
  // default without opening a gesture.
  int const captures = m_captures.count;
  m_param.SetValue(0.2f);
  Keys().KeyDown(CKey(IKeyEvent::eCharacter, 'd'));
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.5f);
  EXPECT_EQ(m_captures.count, captures);
}

TEST_F(ImageKnob, FrameFollowsThePosition)
{
  m_knob.GetKnobGraphics().SetImagesCount(3);
  // Has to follow SetImagesCount, which sets the number of positions itself and would undo this.
  Continuous();
  struct
  {
    // The frame is the nearest one, with halves going up: over three images 0.24 * 2 = 0.48 gives
    // frame 0, 0.25 * 2 = 0.5 gives frame 1, and 0.75 * 2 = 1.5 gives frame 2.
    float value;
    int frame;
  } const cases[] = {{0.0f, 0}, {0.24f, 0}, {0.25f, 1}, {0.74f, 1}, {0.75f, 2}, {1.0f, 2}};
  for (auto const& c : cases)
  {
    m_param.SetValue(c.value);
    EXPECT_EQ(m_knob.GetKnobGraphics().GetFrame(), c.frame) << c.value;
  }
}

TEST_F(ImageKnob, ImagesCountSetsThePositions)
{
  m_knob.GetKnobGraphics().SetImagesCount(5);
  m_knob.GetControl().SetPosition(0.3f);
  // Five images make positions 0.25 apart, so 0.3 snaps to 0.25.
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.25f);
  Continuous();
  m_knob.GetControl().SetPosition(0.3f);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.3f);
}

// One input on a knob at 0.5: the function gets both targets and uses the one it needs, and the
// result is compared as a position.
struct StepCase
{
  const char* name;
  int positions;
  bool reversed;
  std::function<void(GUI::IMouseTarget&, GUI::IKeyboardTarget&)> act;
  float expected;
};

class KnobStep : public ImageKnob, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(KnobStep, StepsOnePositionOrOnePixel)
{
  StepCase const& c = GetParam();
  m_knob.GetControl().SetPositionsCount(c.positions);
  m_knob.GetControl().SetReversed(c.reversed);
  m_param.SetValue(0.5f);
  c.act(Mouse(), Keys());
  // Positions, not values: a reversed configuration turns them around.
  float const value = m_knob.GetControl().GetPosition();
  // A single position leaves no distance between positions, as 1 / (1 - 1) is not finite; the
  // result must still be a number.
  EXPECT_FALSE(std::isnan(value));
  EXPECT_NEAR(value, c.expected, 1e-5f);
  // Holds for the Shift cases too: fine mode must not outlast the input that asked for it.
  EXPECT_FALSE(m_knob.GetControl().IsFineMode());
}

auto const kWheelUp = [](GUI::IMouseTarget& m, GUI::IKeyboardTarget&) { m.MouseWheel(CWheel(1)); };
auto const kFineWheelUp = [](GUI::IMouseTarget& m, GUI::IKeyboardTarget&) {
  m.MouseWheel(CWheel(1, {GUI::eKeyShift}));
};
auto KeyStep(IKeyEvent::EKey key, char c = '\xFF', int repeat = 1, bool shift = false)
{
  // Captures by value, because the returned function runs long after the arguments of this call
  // are gone. The release carries neither the repeat count nor Shift.
  return [=](GUI::IMouseTarget&, GUI::IKeyboardTarget& k) {
    k.KeyDown(CKey(key, c, repeat, shift));
    k.KeyUp(CKey(key, c));
  };
}

// Eleven positions are 0.1 apart, so one step from 0.5 gives 0.6 and two repeats of Left give 0.3.
// With 21 positions a step is 0.05 and Page Up takes five of them, to 0.75. A continuous knob
// moves as if dragged by one pixel, 1 / 60, or 1 / 600 in fine mode. Under reverse, Up still
// raises the position to 0.6, while '+' lowers it to 0.4 and '-' raises it. A knob with one
// position reads 0 whatever is sent.
INSTANTIATE_TEST_SUITE_P(
    ImageKnob, KnobStep,
    ::testing::Values(StepCase{"WheelMovesOnePosition", 11, false, kWheelUp, 0.6f},
                      StepCase{"WheelBelowOneNotchMovesNothing", 11, false,
                               [](GUI::IMouseTarget& m, GUI::IKeyboardTarget&) { m.MouseWheel(CWheel(0)); }, 0.5f},
                      StepCase{"WheelContinuousMovesOnePixel", -1, false, kWheelUp, 0.5f + 1.0f / 60.0f},
                      StepCase{"WheelContinuousFine", -1, false, kFineWheelUp, 0.5f + 1.0f / 600.0f},
                      StepCase{"SinglePositionWheelStepsNothing", 1, false, kWheelUp, 0.0f},
                      StepCase{"SinglePositionKeyStepsNothing", 1, false, KeyStep(IKeyEvent::eUp), 0.0f},
                      StepCase{"UpIgnoresReverse", 11, true, KeyStep(IKeyEvent::eUp), 0.6f},
                      StepCase{"LeftRepeatsDown", 11, false, KeyStep(IKeyEvent::eLeft, '\xFF', 2), 0.3f},
                      StepCase{"PlusFollowsReverse", 11, true, KeyStep(IKeyEvent::eCharacter, '+'), 0.4f},
                      StepCase{"MinusFollowsReverse", 11, true, KeyStep(IKeyEvent::eCharacter, '-'), 0.6f},
                      StepCase{"PageUpStepsByThePageFactor", 21, false, KeyStep(IKeyEvent::ePageUp), 0.75f},
                      // The Shift that types "+" asks for no finer step: "+" and "-" step alike.
                      StepCase{"ShiftedPlusStepsAsMinus", -1, false, KeyStep(IKeyEvent::eCharacter, '+', 1, true),
                               0.5f + 1.0f / 60.0f},
                      StepCase{"ShiftedMinusStepsAsPlus", -1, false, KeyStep(IKeyEvent::eCharacter, '-', 1, true),
                               0.5f - 1.0f / 60.0f},
                      StepCase{"ShiftedUpStepsFine", -1, false, KeyStep(IKeyEvent::eUp, '\xFF', 1, true),
                               0.5f + 1.0f / 600.0f},
                      StepCase{"OtherKeysDoNothing", 11, false, KeyStep(IKeyEvent::eCharacter, 'x'), 0.5f}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(ImageKnob, KeyStepsHoldTheGestureUntilTheKeyIsReleased)
{
  Keys().KeyDown(CKey(IKeyEvent::eUp));
  // A second press without a release between is what auto-repeat sends; it must join the open
  // gesture, not start another.
  Keys().KeyDown(CKey(IKeyEvent::eUp));
  EXPECT_TRUE(m_param.IsCaptured());
  EXPECT_EQ(m_captures.count, 1);
  Keys().KeyUp(CKey(IKeyEvent::eUp));
  EXPECT_FALSE(m_param.IsCaptured());
  // A typed '+' goes up as a plain key without its character: claimed while the step lasts.
  Keys().KeyDown(CKey(IKeyEvent::eCharacter, '+'));
  EXPECT_TRUE(m_param.IsCaptured());
  EXPECT_TRUE(Keys().HandlesKey(CKey(IKeyEvent::eOther)));
  Keys().KeyUp(CKey(IKeyEvent::eOther));
  EXPECT_FALSE(m_param.IsCaptured());
  // The claim on the plain key ends with the step, otherwise the knob would go on taking keys that
  // are not its own.
  EXPECT_FALSE(Keys().HandlesKey(CKey(IKeyEvent::eOther)));

  // From here on only the claims are asked for and no key is sent: letters count in upper case
  // too, while 'x' and Tab are left for others.
  EXPECT_TRUE(Keys().HandlesKey(CKey(IKeyEvent::eCharacter, 'E')));
  EXPECT_TRUE(Keys().HandlesKey(CKey(IKeyEvent::eShift)));
  EXPECT_TRUE(Keys().HandlesKey(CKey(IKeyEvent::ePageDown)));
  EXPECT_FALSE(Keys().HandlesKey(CKey(IKeyEvent::eCharacter, 'x')));
  EXPECT_FALSE(Keys().HandlesKey(CKey(IKeyEvent::eTab)));
}

// Shift let go in mid-drag only leaves fine mode: the drag's gesture lasts until the button goes up.
TEST_F(ImageKnob, ShiftLetGoInMidDragKeepsTheDragsGesture)
{
  Mouse().LeftDown(CMouse(0, 100, {GUI::eKeyShift}));
  // The Shift key reaches the knob as a key of its own, apart from the modifier that the mouse
  // events carry.
  Keys().KeyDown(CKey(IKeyEvent::eShift, '\xFF', 1, true));
  Keys().KeyUp(CKey(IKeyEvent::eShift));
  EXPECT_TRUE(m_param.IsCaptured());
  Mouse().MouseDrag(CMouse(0, 90));
  Mouse().LeftUp(CMouse(0, 90));
  EXPECT_FALSE(m_param.IsCaptured());
  // If the Shift release had closed the gesture, the drag after it would have run outside one or
  // opened a second.
  EXPECT_EQ(m_captures.count, 1);
  EXPECT_EQ(m_releases.count, 1);
}

TEST_F(ImageKnob, DisabledKnobShowsDisabledEvenWhilePushed)
{
  Mouse().LeftDown(CMouse(0, 0));
  // The image index is the state's own value, so the knob's image slots are numbered like the
  // pushable states.
  EXPECT_EQ(m_knob.GetKnobGraphics().GetImageIndex(), PushableWidget::ePushed);
  m_knob.Enable(false);
  // No LeftUp has come, so the push is still going on; disabled must win over it.
  EXPECT_EQ(m_knob.GetPushableState().GetValue(), PushableWidget::eDisabled);
  EXPECT_EQ(m_knob.GetKnobGraphics().GetImageIndex(), PushableWidget::eDisabled);
}

// The same 60 pixels as on the knob cover the whole range: dragging up from y = 100 to y = 40
// takes the value from 0 to 1.
TEST(ParamTextControl, DragsLikeAKnob)
{
  CTestParam param(ParamTypeContinuous, 0.0f, 1.0f, 0.0f);
  CGUIParamTextControl text(param, true);
  EXPECT_TRUE(text.IsMouseSensitive());
  EXPECT_TRUE(text.IsAutoFocus());
  EXPECT_TRUE(text.GetTextGraphics().IsTransparent());
  text.GetUserMouseTarget().LeftDown(CMouse(10, 100));
  text.GetUserMouseTarget().MouseDrag(CMouse(10, 40));
  text.GetUserMouseTarget().LeftUp(CMouse(10, 40));
  EXPECT_FLOAT_EQ(param.GetValue(), 1.0f);
  EXPECT_FALSE(param.IsCaptured());
}

// Labels for kinds of pixel, not exact colours: a nearly red pixel is counted as kRedInk.
enum ETextInk
{
  kRedInk = 0xFF0000,
  kBlackInk = 0x000000,
};

// The inks of the drawn text, its smoothed edges left out.
std::set<uint32_t> TextColors(Graphics::I2DGraphics const& graphics)
{
  Graphics::CDIBBitmap bitmap(32, C2DPoint(60, 20));
  std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
  // White paper keeps both inks apart from the background, as white passes neither colour test
  // below.
  surface->SetBackgroundColor(Graphics::CRGBColor(255, 255, 255));
  surface->FillRectangle(Core::C2DRectangle(0, 0, 60, 20));
  graphics.Draw(*surface, nullptr);
  // The surface is given up before the bits are read, so nothing is still drawing into the bitmap.
  surface.reset();
  std::set<uint32_t> colors;
  auto const* bits = static_cast<uint32_t const*>(bitmap.GetConstBits());
  // Only which inks occur matters, so the pixels are read in stored order and the bottom-up rows
  // need no care.
  for (int i = 0; i < 60 * 20; ++i)
  {
    int const r = (bits[i] >> 16) & 0xFF, g = (bits[i] >> 8) & 0xFF, b = bits[i] & 0xFF;
    // The gaps between the limits drop blended edges: half red on white is about (255, 128, 128)
    // and half black is mid grey, and neither counts as an ink.
    if (r > 200 && g < 80 && b < 80)
      colors.insert(kRedInk);
    else if (r < 80 && g < 80 && b < 80)
      colors.insert(kBlackInk);
  }
  return colors;
}

TEST(ParamTextControl, TextColourFollowsHover)
{
  CTestParam param(ParamTypeContinuous, 0.0f, 100.0f, 88.0f);
  CGUIParamTextControl text(param, true);
  text.SetSize(C2DPoint(60, 20));
  text.GetTextGraphics().SetStateTextColor(PushableWidget::eMouseOver, Graphics::CRGBColor(255, 0, 0));
  // A colour for some other state. Green text would count as neither ink, so using it by mistake
  // fails the checks for red and for black.
  text.GetTextGraphics().SetStateTextColor(7, Graphics::CRGBColor(0, 255, 0));
  text.GetMouseTarget().MouseEnter(CMouse(1, 1));
  EXPECT_EQ(text.GetPushableState().GetValue(), PushableWidget::eMouseOver);
  EXPECT_EQ(TextColors(text.GetTextGraphics()).count(kRedInk), 1u);
  text.GetMouseTarget().MouseLeave(CMouse(100, 100));
  std::set<uint32_t> const normal = TextColors(text.GetTextGraphics());
  EXPECT_EQ(normal.count(kRedInk), 0u);
  // No colour was set for the normal state, so black here is the text's own default returning
  // after the hover.
  EXPECT_EQ(normal.count(kBlackInk), 1u);
}

TEST(TextWidgets, ReadOnlyTextsLetClicksThroughAndStringsDrawNoBackground)
{
  CTestParam param(ParamTypeContinuous, 0.0f, 1.0f, 0.0f);
  CGUIParamTextWidget value(param);
  EXPECT_FALSE(value.IsMouseSensitive());
  // The value text paints its own background, unlike the string viewer below.
  EXPECT_FALSE(value.GetTextDrawer().IsTransparent());

  // Declared before the viewer that shows it, so it is also destroyed after it.
  CCaptureString string;
  string.SetValue("text");
  CGUIStringViewer viewer(string);
  EXPECT_TRUE(viewer.GetTextDrawer().IsTransparent());
  EXPECT_STREQ(viewer.GetStringViewer().GetValue(), "text");
}

} // namespace
