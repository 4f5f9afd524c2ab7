// The OpenGL widget over the stand-in's WGL: context life with the window, the multisample
// re-creation, the camera under the mouse, and 3D objects drawn through the viewer.

#include "GUITestSupport.h"

#include "Zentu/GUI/3DObject.h"
#include "Zentu/GUI/GUI3DObjectViewer.h"
#include "Zentu/GUI/OpenGLWidget.h"

#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/Wgl.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace GUITest;
using namespace Zentu::GUI::OpenGL;
using namespace Win32StandIn;

namespace {

// Renders OpenGL widgets inside a host window and checks their context, their camera and the
// pixels they leave on the screen. The fixture places each widget at a fixed offset, so pixel
// reads and mouse moves can use widget coordinates, and Pump carries out the input and painting
// that the checks depend on. Colours are compared channel by channel within a tolerance, ignoring
// the top byte, since rendering may round differently. One test replaces the pixel format chooser
// for the whole process, and the fixture removes it again afterwards.
bool Near(uint32_t pixel, uint32_t expected, int tolerance)
{
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// Counts the window's creations and destructions.
class CCountingGLWidget : public COpenGLWidget
{
public:
  void DispatchNativeEvent(INativeEvent& event) override
  {
    // Messages are counted before they are passed on, and they must be passed on, because the base
    // class does the actual work for them.
    if (event.GetMessage() == WM_CREATE)
      ++creations;
    if (event.GetMessage() == WM_DESTROY)
      ++destructions;
    if (event.GetMessage() == WM_PAINT)
      ++paints;
    COpenGLWidget::DispatchNativeEvent(event);
  }
  int creations = 0;
  int destructions = 0;
  int paints = 0;
};

class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

// Host at (100, 100); the widget at (20, 10), 160 x 120, inside it.
class OpenGLWidgetTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    ResetInput();
    // The extension table is shared by the process, so a chooser left behind would change how
    // later tests create their windows.
    Win32StandIn::SetWglExtension("wglChoosePixelFormatARB", nullptr);
  }
  void Create(CWidget& widget) { CreateIn(widget, m_host.Widget(), 20, 10, 160, 120); }
  uint32_t WidgetPixel(int x, int y) { return PixelAt(m_host.Handle(), 20 + x, 10 + y); }
  // Adds the host's origin and the widget's offset: the widget's centre (80, 60) becomes (200,
  // 170) on the screen.
  void MoveTo(int x, int y) { InjectMouseMove(100 + 20 + x, 100 + 10 + y); }

  CHostWindow m_host;
};

TEST_F(OpenGLWidgetTest, TheContextLivesWithTheWindowAndPaintsTheTestScene)
{
  CCountingGLWidget widget;
  Create(widget);
  ASSERT_TRUE(widget.IsCreated());
  EXPECT_NE(widget.GetRenderingContext(), nullptr);
  EXPECT_EQ(widget.GetPixelFormatIndex(), 1);
  EXPECT_GT(std::strlen(widget.GetVendor()), 0u);
  EXPECT_GT(std::strlen(widget.GetRenderer()), 0u);
  EXPECT_GT(std::strlen(widget.GetVersion()), 0u);
  EXPECT_EQ(wglGetCurrentContext(), nullptr) << "current only around each GL sequence";

  widget.SetTz(-6.0f);
  Pump();
  EXPECT_GE(widget.paints, 1);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  // The cube's red front face right of the centre, the pyramid left of it, black around.
  EXPECT_TRUE(Near(WidgetPixel(120, 60), 0xFF0000, 8)) << std::hex << WidgetPixel(120, 60);
  EXPECT_NE(WidgetPixel(44, 62), 0u);
  EXPECT_TRUE(Near(WidgetPixel(2, 2), 0x000000, 2));
  EXPECT_TRUE(Near(WidgetPixel(80, 5), 0x000000, 2));

  // Destroys only the window. The C++ object lives on, so its counters and its cleared context can
  // still be read.
  widget.Destroy();
  EXPECT_EQ(widget.destructions, 1);
  EXPECT_EQ(widget.GetRenderingContext(), nullptr);
}

// A replacement for wglChoosePixelFormatARB that accepts a single sample count and notes every
// count it is asked for. WGL calls it through a bare function pointer, so its state has to be
// static.
struct CMultisampleDouble
{
  static std::vector<int>& Samples()
  {
    static std::vector<int> samples;
    return samples;
  }
  static int& Answer()
  {
    static int answer = 0;
    return answer;
  }
  static BOOL Choose(HDC, int const* attributes, float const*, UINT maxFormats, int* formats, UINT* count)
  {
    int samples = 0;
    // The attributes are pairs of key and value, ended by a key of zero.
    for (int const* a = attributes; a[0] != 0; a += 2)
      if (a[0] == WGL_SAMPLES_ARB)
        samples = a[1];
    Samples().push_back(samples);
    *count = 0;
    // Refuses any request whose sample count is not the one set in Answer; an Answer of 0
    // therefore turns down both 4 and 2.
    if (maxFormats < 1 || samples != Answer())
      return FALSE;
    formats[0] = 1;
    *count = 1;
    return TRUE;
  }
};

TEST_F(OpenGLWidgetTest, AMultisampleFormatReCreatesTheWindowOnce)
{
  struct CCase
  {
    int answeredSamples;
    std::vector<int> tried;
    int creations;
  };
  // With 4 answered, the first request succeeds; with 2, the request for 4 fails and the next
  // succeeds. Either way the window is made twice, because Windows lets a window's pixel format be
  // set only once. With 0 both requests fail and the first window stays. The chooser is not asked
  // again for the second window, or tried would be longer.
  CCase const cases[] = {{4, {4}, 2}, {2, {4, 2}, 2}, {0, {4, 2}, 1}};
  Win32StandIn::SetWglExtension("wglChoosePixelFormatARB", reinterpret_cast<PROC>(&CMultisampleDouble::Choose));
  for (CCase const& c : cases)
  {
    // The recorded counts are static and would otherwise pile up over the cases.
    CMultisampleDouble::Samples().clear();
    CMultisampleDouble::Answer() = c.answeredSamples;
    CCountingGLWidget widget;
    Create(widget);
    EXPECT_EQ(CMultisampleDouble::Samples(), c.tried) << c.answeredSamples;
    EXPECT_EQ(widget.creations, c.creations) << c.answeredSamples;
    // Each window but the last has been destroyed, and the last is still in use.
    EXPECT_EQ(widget.destructions, c.creations - 1) << c.answeredSamples;
    EXPECT_TRUE(widget.IsCreated());
    EXPECT_NE(widget.GetRenderingContext(), nullptr);
    EXPECT_EQ(widget.GetPixelFormatIndex(), 1);
  }
}

TEST_F(OpenGLWidgetTest, RotationAnglesComeBackFromTheirMatrix)
{
  // Radians. Every ry lies within a quarter turn of zero, where a matrix leads back to a single
  // set of angles.
  float const angles[][3] = {{0.0f, 0.0f, 0.0f}, {0.3f, -0.2f, 1.1f}, {-2.0f, 0.7f, -0.4f}, {1.0f, 1.2f, 3.0f}};
  for (auto const& a : angles)
  {
    COpenGLWidget::CAngles const back =
        COpenGLWidget::AnglesFromMatrix(COpenGLWidget::RotationMatrix(a[0], a[1], a[2]));
    EXPECT_NEAR(back.rx, a[0], 1e-4f);
    EXPECT_NEAR(back.ry, a[1], 1e-4f);
    EXPECT_NEAR(back.rz, a[2], 1e-4f);
  }
  // At ry = 90 degrees only rx + rz is defined: rz is taken as 0.
  COpenGLWidget::CMatrix const gimbal = COpenGLWidget::RotationMatrix(0.0f, -1.5707964f, 0.0f);
  // This element has the magnitude of sin(ry), which is 1 at a quarter turn; fabs leaves its sign
  // open.
  EXPECT_NEAR(std::fabs(gimbal[8]), 1.0f, 1e-6f);

  COpenGLWidget widget;
  // The widget's own angles are in degrees and can be set without a window.
  widget.SetRx(90.0f);
  EXPECT_FLOAT_EQ(widget.GetRx(), 90.0f);
}

TEST_F(OpenGLWidgetTest, TheWheelZoomsWithinItsRangeAndARightClickRestoresTheView)
{
  COpenGLWidget widget;
  Create(widget);
  CCounter captures;
  widget.GetCapture().GetCaptureEvents().AddListener(captures);
  MoveTo(80, 60);
  widget.SetFocus(true); // the wheel goes to the focus window
  InjectMouseWheel(120);
  Pump();
  // One notch away from the user moves the view by -0.3.
  EXPECT_FLOAT_EQ(widget.GetTz(), -0.3f);
  // Five notches back would lead to -0.3 + 1.5 = 1.2, so the upper limit applies.
  InjectMouseWheel(-5 * 120);
  Pump();
  EXPECT_FLOAT_EQ(widget.GetTz(), 0.0f) << "never in front of z = 0";
  // Fifty notches ask for -15, so the lower limit applies.
  InjectMouseWheel(50 * 120);
  Pump();
  EXPECT_FLOAT_EQ(widget.GetTz(), -10.0f) << "never beyond z = -10";
  InjectKey(VK_SHIFT, true);
  InjectMouseWheel(-120);
  Pump();
  // Shift is released only after Pump, so it is still down when the wheel message is handled.
  InjectKey(VK_SHIFT, false);
  EXPECT_NEAR(widget.GetTz(), -9.97f, 1e-5f) << "Shift moves ten times less";
  // Each of the four wheel messages makes a capture of its own, even the two that hit a limit.
  EXPECT_EQ(captures.count, 4);
  EXPECT_FALSE(widget.GetCapture().IsCaptured());

  widget.SetDefaultTx(0.5f);
  widget.SetDefaultTz(-4.0f);
  widget.SetDefaultRy(30.0f);
  widget.SetTx(2.0f);
  widget.SetRx(10.0f);
  // The click must raise each event exactly once, even for ty and rz, whose values stay at 0.
  std::vector<CCounter> events(6);
  Core::IEventProvider* const providers[] = {&widget.GetTxEvent(), &widget.GetTyEvent(), &widget.GetTzEvent(),
                                             &widget.GetRxEvent(), &widget.GetRyEvent(), &widget.GetRzEvent()};
  for (int i = 0; i < 6; ++i)
    providers[i]->AddListener(events[std::size_t(i)]);
  InjectClick(Win32StandIn::EMouseButton::right);
  Pump();
  for (CCounter const& e : events)
    EXPECT_EQ(e.count, 1);
  EXPECT_FLOAT_EQ(widget.GetTx(), 0.5f);
  EXPECT_FLOAT_EQ(widget.GetTy(), 0.0f);
  EXPECT_FLOAT_EQ(widget.GetTz(), -4.0f);
  EXPECT_NEAR(widget.GetRx(), 0.0f, 1e-5f);
  EXPECT_NEAR(widget.GetRy(), 30.0f, 1e-4f);
  EXPECT_FALSE(widget.GetCapture().IsCaptured());
}

TEST_F(OpenGLWidgetTest, DraggingRotatesAboutTheOriginAndControlDraggingPans)
{
  COpenGLWidget widget;
  Create(widget);
  widget.SetTz(-5.0f);
  CCounter captures;
  widget.GetCapture().GetCaptureEvents().AddListener(captures);

  // A horizontal drag through the centre turns about the vertical axis only.
  MoveTo(70, 60);
  InjectMouseButton(Win32StandIn::EMouseButton::left, true);
  MoveTo(90, 60);
  Pump();
  EXPECT_TRUE(widget.GetCapture().IsCaptured());
  InjectMouseButton(Win32StandIn::EMouseButton::left, false);
  Pump();
  EXPECT_FALSE(widget.GetCapture().IsCaptured());
  EXPECT_EQ(captures.count, 1) << "one gesture";
  // Only the size of the turn is checked, in degrees; its direction is left open.
  EXPECT_GT(std::fabs(widget.GetRy()), 5.0f);
  EXPECT_NEAR(widget.GetRx(), 0.0f, 1e-3f);
  EXPECT_NEAR(widget.GetRz(), 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(widget.GetTx(), 0.0f);

  // With Control: the plane z = tz follows the mouse; down the screen is down in y.
  float const ry = widget.GetRy();
  // Control goes down before the button, so the gesture is a pan from its start.
  InjectKey(VK_CONTROL, true);
  MoveTo(80, 60);
  InjectMouseButton(Win32StandIn::EMouseButton::left, true);
  MoveTo(96, 70);
  Pump();
  InjectMouseButton(Win32StandIn::EMouseButton::left, false);
  InjectKey(VK_CONTROL, false);
  Pump();
  // 16 pixels of a 120-pixel high view at distance 5: 16 * 2 * 5 * tan(22.5 degrees) / 120.
  float const unitsPerPixel = 2.0f * 5.0f * std::tan(22.5f * 3.14159265f / 180.0f) / 120.0f;
  EXPECT_NEAR(widget.GetTx(), 16.0f * unitsPerPixel, 1e-3f);
  EXPECT_NEAR(widget.GetTy(), -10.0f * unitsPerPixel, 1e-3f);
  EXPECT_FLOAT_EQ(widget.GetRy(), ry);
}

// A flat square of one colour in the plane z = 0, from -size to size.
class CSquare : public C3DObjectBase
{
public:
  CSquare(float r, float g, float b, float size) : m_r(r), m_g(g), m_b(b), m_size(size) {}
  void DrawSelf() override
  {
    ++draws;
    // The scale is used as alpha, so a change of scale can be read from the blended colour.
    glColor4f(m_r, m_g, m_b, GetScale());
    glBegin(GL_QUADS);
    glVertex3f(-m_size, -m_size, 0.0f);
    glVertex3f(m_size, -m_size, 0.0f);
    glVertex3f(m_size, m_size, 0.0f);
    glVertex3f(-m_size, m_size, 0.0f);
    glEnd();
  }
  int draws = 0;

private:
  float m_r, m_g, m_b, m_size;
};

TEST_F(OpenGLWidgetTest, TheViewerDrawsItsObjectsAndRepaintsOnTheirChanges)
{
  auto* const root = new C3DCompositeObject;
  auto* const green = new CSquare(0.0f, 1.0f, 0.0f, 1.0f);
  auto* const blue = new CSquare(0.0f, 0.0f, 1.0f, 0.5f);
  root->AddChild(green);
  green->AddChild(blue);
  // The position is relative to the green parent, so the blue square is centred on its right edge
  // and half a unit nearer to the viewer.
  blue->SetPosition(1.0f, 0.0f, 0.5f);
  CGUI3DObjectViewer viewer(root);
  Create(viewer);
  viewer.SetTz(-4.0f);
  Pump();
  // Green square around the centre; the child square in front of its right edge.
  EXPECT_TRUE(Near(WidgetPixel(70, 60), 0x00FF00, 8)) << std::hex << WidgetPixel(70, 60);
  // At tz = -4 the blue square is 3.5 away, where half the view is 3.5 * tan(22.5 degrees) * 160 /
  // 120, about 1.933 units wide. One unit is then about 41 pixels, so blueX is 121, the middle of
  // the blue square.
  int const blueX = 80 + int(std::lround(1.0 / (3.5 * std::tan(22.5 * 3.14159265 / 180.0) * 160.0 / 120.0) * 80.0));
  EXPECT_TRUE(Near(WidgetPixel(blueX, 60), 0x0000FF, 8)) << std::hex << WidgetPixel(blueX, 60);
  EXPECT_TRUE(Near(WidgetPixel(5, 5), 0x000000, 2));

  // Hidden: neither drawn nor passing its children's changes up.
  CCounter rootChanges;
  root->GetChangeEvent().AddListener(rootChanges);
  green->SetVisible(false);
  EXPECT_EQ(rootChanges.count, 1) << "hiding redraws";
  // The parent is hidden, so neither of these changes may reach the root, and its count stays at
  // 1.
  blue->SetScale(0.5f);
  blue->SetPosition(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(rootChanges.count, 1);
  Pump();
  // Taken after the hidden scene was painted, so the later checks count only the draws caused by
  // showing the parent again.
  int const greenDraws = green->draws;
  int const blueDraws = blue->draws;
  EXPECT_TRUE(Near(WidgetPixel(70, 60), 0x000000, 2));
  green->SetVisible(true);
  EXPECT_EQ(rootChanges.count, 2);
  Pump();
  EXPECT_EQ(green->draws, greenDraws + 1);
  EXPECT_EQ(blue->draws, blueDraws + 1);
  // A half-opaque child square over the green one, drawn with the object's scale as alpha.
  EXPECT_TRUE(Near(WidgetPixel(80, 60), 0x008080, 8)) << std::hex << WidgetPixel(80, 60);
  // The counter is destroyed before the viewer, so it is taken off the event first.
  root->GetChangeEvent().RemoveListener(&rootChanges);
}

} // namespace
