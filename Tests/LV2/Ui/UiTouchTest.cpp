// A host that gives ui:touch hears where a person takes hold of a control in the editor and lets
// go of it, around the values the control takes meanwhile, as its touch automation needs; a host
// without it hears the values alone. The person acts with the X server's test extension while the
// host idles, one step at a time, so that a gesture spans several idle calls.

#include "LV2/Ui/HostedUi.h"

#include "Lv2UiRetakes.h"

#include "Host/Live/FactorySkinPlaces.h"
#include "Host/StateChunk.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ZentuTest;
using namespace FactorySkinPlaces;
namespace fs = std::filesystem;

// A skin of the person's own with a horizontal slider over Delay, centred in its window: its thumb
// (at Delay's least) on the left of the track, under (kSliderX, kSliderY).
constexpr int kSliderX = 60;
constexpr int kSliderY = 40;
// Right of the thumb on the track: a press there moves the thumb to it and drags it on.
constexpr int kBesideThumb = 110;
constexpr const char* kSliderSkin = R"(<?xml version="1.0" encoding="UTF-8"?>
<SKIN name="Slider" width="300" height="80" background_color="#101418">
  <COLUMN margin="10">
    <IMAGE_PARAM_SLIDER id="delay_slider" param_id="dsp.input4" orientation="horizontal" image="menu.png"
                        thumb_image="menu_hover.png"/>
  </COLUMN>
</SKIN>
)";

// What one port heard, a word a call: "grab", "write" (several in a row as one) and "let go".
std::vector<std::string> Shape(const std::vector<SHostCall>& calls, int port)
{
  std::vector<std::string> words;
  for (const SHostCall& call : calls)
  {
    if (static_cast<int>(call.port) != port)
      continue;
    const std::string word =
        call.kind == SHostCall::EKind::kWrite ? "write" : (call.value != 0.0f ? "grab" : "let go");
    if (word != "write" || words.empty() || words.back() != "write")
      words.push_back(word);
  }
  return words;
}

bool HasTouch(const std::vector<SHostCall>& calls)
{
  for (const SHostCall& call : calls)
    if (call.kind == SHostCall::EKind::kTouch)
      return true;
  return false;
}

// The calls from the first on.
std::vector<SHostCall> From(const std::vector<SHostCall>& calls, std::size_t first)
{
  return std::vector<SHostCall>(calls.begin() + static_cast<std::ptrdiff_t>(std::min(first, calls.size())),
                                calls.end());
}

// Every grab of the port the host heard was let go of.
bool NothingHeld(const std::vector<SHostCall>& calls, int port)
{
  int held = 0;
  for (const SHostCall& call : calls)
    if (call.kind == SHostCall::EKind::kTouch && static_cast<int>(call.port) == port)
      held += call.value != 0.0f ? 1 : -1;
  return held == 0;
}

class UiTouchTest : public UiEditorTest
{
protected:
  // Presses the left button where the control is, moves by six steps of (dx, dy) and lets go.
  // Step by step, the host idles after each step until it heard what the step did (the grab, a
  // value); at once, it idles only after the person let go, so that one idle call may take the
  // whole gesture.
  void Drag(CHostedUi& ui, int port, int px, int py, int dx, int dy, bool touches, bool stepwise)
  {
    const auto heard = [&](std::size_t count) {
      return IdleUntil({&ui}, [&] { return Shape(ui.Calls(), port).size() >= count; });
    };
    PointAt(x, ui.Widget(), px, py);
    ASSERT_TRUE(IdleUntil({&ui}, [] { return true; }));
    // Let go of on every way out, so that a failed step leaves no button held for the next.
    struct SHeldButton
    {
      Display* x;
      bool held = true;
      void LetGo()
      {
        if (held)
          XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
        held = false;
      }
      ~SHeldButton() { LetGo(); }
    } button{x};
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XFlush(x);
    if (stepwise && touches)
    {
      ASSERT_TRUE(heard(1)) << "no grab";
    }
    for (int step = 1; step <= 6; ++step)
    {
      PointAt(x, ui.Widget(), px + step * dx, py + step * dy);
      if (stepwise && step == 1)
      {
        ASSERT_TRUE(heard(touches ? 2 : 1)) << "no value";
      }
      else if (stepwise)
        ui.Idle();
    }
    button.LetGo();
    ASSERT_TRUE(heard(touches ? 3 : 1)) << "not let go";
    // Whatever else came of the drag comes by the next few idle calls.
    for (int i = 0; i < 5; ++i)
      ui.Idle();
  }

  static SHostGives Touching()
  {
    SHostGives gives;
    gives.touch = true;
    return gives;
  }
  // The editor painted, the pointer over its Delay knob.
  void ShownWithPointerOnDelay(CHostedUi& ui)
  {
    ASSERT_NE(ui.handle, nullptr) << features.Log();
    ASSERT_TRUE(AwaitPainted(ui));
    PointAt(x, ui.Widget(), kDelayKnobX, kKnobY);
    ASSERT_TRUE(IdleUntil({&ui}, [] { return true; }));
  }

  // Opens the box of the value under the Delay knob by a double click and gives it the keyboard
  // (without a window manager to activate it, a click in the box does).
  void OpenDelayBox(CHostedUi& ui, Window& box)
  {
    PointAt(x, ui.Widget(), kDelayKnobX, kValueY);
    ASSERT_TRUE(IdleUntil({&ui}, [] { return true; }));
    ClickButton(x, 1, 2);
    ASSERT_TRUE(IdleUntil({&ui}, [&] {
      box = TopWindowNamed(x, "Delay");
      return box != 0;
    })) << "no value box";
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, box, &attributes);
    PointAt(x, box, 20, attributes.height / 2);
    ClickButton(x, 1);
    ASSERT_TRUE(IdleUntil({&ui}, [&] {
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(x, &focus, &revert);
      return focus == box;
    })) << "the box has no keyboard";
  }

  // Where the calls of the gesture under test begin.
  std::size_t from = 0;

  // Types text into Delay's value box and enters it; the gesture's calls begin once the box is
  // open and nothing is held.
  void EnterDelay(CHostedUi& ui, int delay, const char* text)
  {
    Window box = 0;
    ASSERT_NO_FATAL_FAILURE(OpenDelayBox(ui, box));
    ASSERT_TRUE(IdleUntil({&ui}, [&] { return NothingHeld(ui.Calls(), delay); }));
    from = ui.Calls().size();
    PressChord(x, XK_a, {XK_Control_L});
    ASSERT_TRUE(TypeText(x, text));
    TypeKey(x, XK_Return);
    XSync(x, False);
  }

  // The state that opens the editor with the slider skin, put where the person's skins are.
  std::string SliderSkinState()
  {
    const char* const config = std::getenv("XDG_CONFIG_HOME");
    EXPECT_NE(config, nullptr);
    const fs::path skins = fs::path(config != nullptr ? config : "") / "Ostrel Audio" / "Wavelorn" / "Skins";
    fs::create_directories(skins);
    const fs::path images = fs::path(WAVELORN_LV2_BUNDLE) / "Wavelorn data" / "Skins" / "default";
    for (const char* image : {"menu.png", "menu_hover.png"})
      fs::copy_file(images / image, skins / image, fs::copy_options::overwrite_existing);
    std::ofstream(skins / "slider.xml") << kSliderSkin;
    return StateChunk("<?xml version=\"1.0\" ?><Preset><version>2</version><progName>Slider</progName>"
                      "<GUI><useDefault>0</useDefault><skinFile>" +
                      (skins / "slider.xml").string() + "</skinFile></GUI></Preset>");
  }
};

// A drag on a knob or a slider, with and without the host's ui:touch: one gesture around its
// values, or the values alone.
TEST_F(UiTouchTest, ADragOnAKnobOrASliderIsOneGestureAroundItsValues)
{
  const struct
  {
    const char* control;
    bool slider;
    bool touch;
    bool stepwise;
  } cases[] = {
      {"a knob, step by step", false, true, true},
      {"a knob, at once", false, true, false},
      {"a knob, without ui:touch", false, false, true},
      {"a slider, at once", true, true, false},
      {"a slider, step by step", true, true, true},
      {"a slider, without ui:touch", true, false, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.control);
    // Each slider case from Delay's least: its thumb at the left.
    if (c.slider)
    {
      plugin.reset();
      plugin = std::make_unique<CLv2Plugin>(bundle, kStereoUri, features, SliderSkinState());
      ASSERT_TRUE(plugin->IsRunning()) << features.Log();
    }
    const int delay = plugin->Port("Delay");
    ASSERT_GE(delay, 0);
    SHostGives gives;
    gives.touch = c.touch;
    CHostedUi ui(x, *library, *plugin, features, gives);
    ASSERT_NE(ui.handle, nullptr) << features.Log();
    ASSERT_TRUE(AwaitPainted(ui));
    if (c.slider)
      Drag(ui, delay, kSliderX + (c.stepwise ? 0 : kBesideThumb), kSliderY, 12, 0, c.touch, c.stepwise);
    else
      Drag(ui, delay, kDelayKnobX, kKnobY, 0, -8, c.touch, c.stepwise);
    const std::vector<SHostCall> calls = ui.Calls();
    if (c.touch)
      EXPECT_EQ(Shape(calls, delay), (std::vector<std::string>{"grab", "write", "let go"}));
    else
    {
      EXPECT_EQ(Shape(calls, delay), std::vector<std::string>{"write"});
      EXPECT_FALSE(HasTouch(calls));
    }
    EXPECT_GT(ui.LastWritten(delay), 0.0f);
  }
}

// An arrow key over a knob steps it as a gesture of its own: taken hold of on the key's press and
// let go after its release, with the step between, though one idle call takes them all.
TEST_F(UiTouchTest, EachArrowKeyStepIsAGestureOfItsOwn)
{
  const int delay = plugin->Port("Delay");
  CHostedUi ui(x, *library, *plugin, features, Touching());
  // The knob under the pointer takes the keys.
  ASSERT_NO_FATAL_FAILURE(ShownWithPointerOnDelay(ui));
  TypeKey(x, XK_Up);
  XSync(x, False);
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return Shape(ui.Calls(), delay).size() >= 3; })) << ui.Calls().size();
  const float first = ui.LastWritten(delay);
  TypeKey(x, XK_Up);
  XSync(x, False);
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return Shape(ui.Calls(), delay).size() >= 6; })) << ui.Calls().size();
  EXPECT_EQ(Shape(ui.Calls(), delay),
            (std::vector<std::string>{"grab", "write", "let go", "grab", "write", "let go"}));
  EXPECT_GT(first, 0.0f);
  EXPECT_GT(ui.LastWritten(delay), first);
}

// A value typed into the box that a double click on the value under the Delay knob opens: the
// host hears it once, when it is entered, as a gesture of its own around it, and nothing is held
// while the person types (the host's touch automation would write the old value meanwhile); the
// box lies inside the editor's window, though the value is at its bottom edge.
TEST_F(UiTouchTest, AValueTypedIntoItsBoxReachesTheHostOnceEntered)
{
  const int delay = plugin->Port("Delay");
  CHostedUi ui(x, *library, *plugin, features, Touching());
  ASSERT_NO_FATAL_FAILURE(ShownWithPointerOnDelay(ui));
  Window box = 0;
  ASSERT_NO_FATAL_FAILURE(OpenDelayBox(ui, box));
  const auto placed = [&](Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, window, &attributes);
    int left = 0;
    int top = 0;
    Window child = 0;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top, &child);
    return std::vector<int>{left, top, left + attributes.width, top + attributes.height};
  };
  const std::vector<int> editor = placed(ui.Widget());
  const std::vector<int> inside = placed(box);
  EXPECT_GE(inside[0], editor[0]);
  EXPECT_GE(inside[1], editor[1]);
  EXPECT_LE(inside[2], editor[2]);
  EXPECT_LE(inside[3], editor[3]) << "over the editor's bottom edge";

  // The double click's own presses, which set nothing, are over for the host.
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return NothingHeld(ui.Calls(), delay); })) << "the box holds the knob";
  const std::size_t opened = ui.Calls().size();
  // The click left the caret in the box's text: all of it is typed over.
  PressChord(x, XK_a, {XK_Control_L});
  ASSERT_TRUE(TypeText(x, "50"));
  XSync(x, False);
  for (int i = 0; i < 40; ++i)
  {
    ui.Idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(Shape(From(ui.Calls(), opened), delay), std::vector<std::string>{}) << "held or written while typing";
  TypeKey(x, XK_Return);
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return Shape(From(ui.Calls(), opened), delay).size() >= 3; }))
      << ui.Calls().size();
  // And no other gesture after it, as the box closes.
  for (int i = 0; i < 5; ++i)
    ui.Idle();
  EXPECT_EQ(Shape(From(ui.Calls(), opened), delay), (std::vector<std::string>{"grab", "write", "let go"}));
  std::vector<float> written;
  for (const SHostCall& call : ui.Calls())
    if (call.kind == SHostCall::EKind::kWrite && static_cast<int>(call.port) == delay)
      written.push_back(call.value);
  EXPECT_EQ(written, std::vector<float>{50.0f});
}

// A key step, a drag let go at once and a value typed and entered each reach the host as a grab,
// the value and a let-go that comes only once the host has had the value for a while, and its
// audio has run on meanwhile, as a hand rests on a knob after its last move: a host's touch
// automation records the held control as its transport moves on, and a let-go in the same instant
// as the value leaves its lane with the old value.
TEST_F(UiTouchTest, AKeyStepADragLetGoAtOnceAndAnEnteredValueAreHeldForTheHostAWhile)
{
  const int delay = plugin->Port("Delay");
  const struct
  {
    const char* gesture;
    std::function<void(CHostedUi&)> make;
  } cases[] = {
      {"a key step",
       [this](CHostedUi& ui) {
         from = ui.Calls().size();
         TypeKey(x, XK_Up);
         XSync(x, False);
       }},
      {"a drag let go at once",
       [this, delay](CHostedUi& ui) {
         from = ui.Calls().size();
         Drag(ui, delay, kDelayKnobX, kKnobY, 0, -8, true, false);
       }},
      {"a value typed and entered",
       [this, delay](CHostedUi& ui) {
         ASSERT_NO_FATAL_FAILURE(EnterDelay(ui, delay, "120"));
       }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.gesture);
    CHostedUi ui(x, *library, *plugin, features, Touching());
    ASSERT_NO_FATAL_FAILURE(ShownWithPointerOnDelay(ui));
    ASSERT_NO_FATAL_FAILURE(c.make(ui));
    ASSERT_TRUE(IdleUntil({&ui}, [&] { return Shape(From(ui.Calls(), from), delay).size() >= 3; }))
        << ui.Calls().size();
    for (int i = 0; i < 5; ++i)
      ui.Idle();
    std::vector<SHostCall> calls;
    for (const SHostCall& call : From(ui.Calls(), from))
      if (static_cast<int>(call.port) == delay)
        calls.push_back(call);
    ASSERT_EQ(Shape(calls, delay), (std::vector<std::string>{"grab", "write", "let go"}));
    const SHostCall& value = calls[calls.size() - 2];
    const SHostCall& letGo = calls.back();
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(letGo.at - value.at).count(), 200)
        << "let go in the instant of the value (ms)";
    EXPECT_GE(letGo.blocks - value.blocks, 2) << "no audio block ran with the value held";
  }
}

// A host that holds a touched port at its value until the let-go, and takes the last value then
// (Qtractor does): a knob turned and held still longer than the editor waits before the plug-in
// takes its ports again keeps the plug-in on the knob's value under the person's hand, and after
// the let-go, once the host's port holds it too.
TEST_F(UiTouchTest, AKnobHeldStillKeepsItsValueWithAHostThatHoldsATouchedPortToTheLetGo)
{
  const int delay = plugin->Port("Delay");
  SHostGives gives = Touching();
  gives.writes = SHostGives::EWrites::kTakesAtLetGo;
  CHostedUi ui(x, *library, *plugin, features, gives);
  ASSERT_NO_FATAL_FAILURE(ShownWithPointerOnDelay(ui));
  const std::string hosts = StateValueOf(plugin->Save(), delay);
  // The blocks, and the idle calls that could have the plug-in take the port again, past the wait.
  const auto waitOut = [&] {
    ASSERT_TRUE(IdleUntil({&ui}, [&] {
      return std::chrono::steady_clock::now() - ui.LastWriteAt() > 2 * WavelornLV2::CUiRetakes::kHold;
    }));
    for (int round = 0; round < 3; ++round)
    {
      ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));
      ui.Idle();
    }
  };

  std::string turned;
  struct SHeldButton
  {
    Display* x;
    ~SHeldButton()
    {
      XTestFakeButtonEvent(x, 1, False, CurrentTime);
      XSync(x, False);
    }
  };
  {
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    const SHeldButton button{x};
    XFlush(x);
    ASSERT_TRUE(IdleUntil({&ui}, [&] { return !Shape(ui.Calls(), delay).empty(); })) << "no grab";
    for (int step = 1; step <= 4; ++step)
    {
      PointAt(x, ui.Widget(), kDelayKnobX, kKnobY - 8 * step);
      ui.Idle();
    }
    ASSERT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(delay) > 0.0f; })) << "no value";
    ASSERT_NO_FATAL_FAILURE(waitOut());
    turned = StateValueOf(plugin->Save(), delay);
    EXPECT_NE(turned, hosts) << "the plug-in went back to the host's Delay under the person's hand";
    EXPECT_EQ(plugin->PortValue(delay), 0.0f) << "the host's port took a value while held";
    EXPECT_EQ(Shape(ui.Calls(), delay), (std::vector<std::string>{"grab", "write"}));
  }
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return Shape(ui.Calls(), delay).back() == "let go"; })) << "not let go";
  EXPECT_EQ(plugin->PortValue(delay), ui.LastWritten(delay));
  ASSERT_NO_FATAL_FAILURE(waitOut());
  EXPECT_EQ(StateValueOf(plugin->Save(), delay), turned) << "the plug-in left the knob's Delay after the let-go";
}

// An editor the host closes while a knob is held tells the host it was let go: its touch
// automation would otherwise go on writing a control nobody holds. The hold ends with the editor:
// a drag in the next editor of the instance is a gesture of its own, grab, values and let-go.
TEST_F(UiTouchTest, AnEditorClosedWhileAKnobIsHeldLetsGoOfIt)
{
  const int delay = plugin->Port("Delay");
  {
    CHostedUi ui(x, *library, *plugin, features, Touching());
    ASSERT_NO_FATAL_FAILURE(ShownWithPointerOnDelay(ui));
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XFlush(x);
    ASSERT_TRUE(IdleUntil({&ui}, [&] { return !Shape(ui.Calls(), delay).empty(); })) << "no grab";
    ui.Close();
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
    EXPECT_EQ(Shape(ui.Calls(), delay), (std::vector<std::string>{"grab", "let go"}));
  }
  for (const char* next : {"the next editor", "the one after"})
  {
    SCOPED_TRACE(next);
    CHostedUi ui(x, *library, *plugin, features, Touching());
    ASSERT_NO_FATAL_FAILURE(ShownWithPointerOnDelay(ui));
    from = ui.Calls().size();
    ASSERT_NO_FATAL_FAILURE(Drag(ui, delay, kDelayKnobX, kKnobY, 0, -8, true, true));
    EXPECT_EQ(Shape(From(ui.Calls(), from), delay), (std::vector<std::string>{"grab", "write", "let go"}));
  }
}

// Another editor of the instance opens while a knob is held in the first, and takes the view: the
// first lets go of the knob at its next idle call, not only at its cleanup, since nothing of it can
// be held there any more.
TEST_F(UiTouchTest, AnEditorWhoseViewAnotherTookWhileAKnobIsHeldLetsGoOfIt)
{
  const int delay = plugin->Port("Delay");
  CHostedUi first(x, *library, *plugin, features, Touching());
  ASSERT_NO_FATAL_FAILURE(ShownWithPointerOnDelay(first));
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XFlush(x);
  ASSERT_TRUE(IdleUntil({&first}, [&] { return !Shape(first.Calls(), delay).empty(); })) << "no grab";
  SHostGives beside = Touching();
  beside.x = 900;
  beside.y = 560;
  CHostedUi second(x, *library, *plugin, features, beside);
  ASSERT_NE(second.handle, nullptr) << features.Log();
  EXPECT_TRUE(IdleUntil({&first, &second}, [&] { return NothingHeld(first.Calls(), delay); }))
      << "held in an editor without the view";
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XSync(x, False);
  for (int i = 0; i < 5; ++i)
    IdleUntil({&first, &second}, [] { return true; });
  EXPECT_EQ(Shape(first.Calls(), delay), (std::vector<std::string>{"grab", "let go"}));
  EXPECT_TRUE(NothingHeld(second.Calls(), delay));
}

// A knob let go before the editor closes was let go once: the close tells the host nothing more.
TEST_F(UiTouchTest, AKnobLetGoBeforeTheEditorClosesIsNotLetGoAgain)
{
  const int delay = plugin->Port("Delay");
  CHostedUi ui(x, *library, *plugin, features, Touching());
  ASSERT_NO_FATAL_FAILURE(ShownWithPointerOnDelay(ui));
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XFlush(x);
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return !Shape(ui.Calls(), delay).empty(); })) << "no grab";
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XSync(x, False);
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return Shape(ui.Calls(), delay).back() == "let go"; })) << "not let go";
  const std::vector<std::string> before = Shape(ui.Calls(), delay);
  ui.Close();
  EXPECT_EQ(Shape(ui.Calls(), delay), before);
}

// A host that calls port_event from several threads at once, beside its idle calls, while the
// person drags a knob: for the plug-in's ports, with the values they hold, and for ports it lacks.
// Nothing breaks, and the drag reaches the host as one gesture around its values.
TEST_F(UiTouchTest, PortEventsFromSeveralThreadsWhileAKnobIsDraggedBreakNothing)
{
  const int delay = plugin->Port("Delay");
  CHostedUi ui(x, *library, *plugin, features, Touching());
  ASSERT_NO_FATAL_FAILURE(ShownWithPointerOnDelay(ui));
  const std::vector<int> ports = plugin->ControlInputs();
  std::atomic<bool> stop{false};
  std::vector<std::thread> hosts;
  for (int t = 0; t < 3; ++t)
    hosts.emplace_back([&, t] {
      std::uint32_t lacking = 100000u * static_cast<std::uint32_t>(t + 1);
      while (!stop.load())
        for (const int port : ports)
        {
          const float value = plugin->PortValue(port);
          library->Descriptor()->port_event(ui.handle, static_cast<std::uint32_t>(port), sizeof value, 0, &value);
          library->Descriptor()->port_event(ui.handle, ++lacking, sizeof value, 0, &value);
        }
    });
  struct SJoined
  {
    std::atomic<bool>& stop;
    std::vector<std::thread>& threads;
    ~SJoined()
    {
      stop.store(true);
      for (std::thread& thread : threads)
        thread.join();
    }
  } joined{stop, hosts};
  ASSERT_NO_FATAL_FAILURE(Drag(ui, delay, kDelayKnobX, kKnobY, 0, -8, true, true));
  EXPECT_EQ(Shape(ui.Calls(), delay), (std::vector<std::string>{"grab", "write", "let go"}));
  EXPECT_GT(ui.LastWritten(delay), 0.0f);
}

// The host cleans the instance up while a control is held, or its let-go waits out its hold (a
// drag, a key step, a typed value, a turn of the wheel), then the editor, idling it in between or
// not: every grab the host heard is let go of, once, by the idle call that says the editor closed,
// or else by the time the editor's cleanup returns.
TEST_F(UiTouchTest, AnInstanceCleanedUpBeforeTheEditorLeavesNothingHeld)
{
  const int delay = plugin->Port("Delay");
  const struct
  {
    const char* gesture;
    bool idledBetween;
    std::function<void(CHostedUi&)> make;
  } cases[] = {
      {"a drag held", false,
       [this, delay](CHostedUi& ui) {
         XTestFakeButtonEvent(x, 1, True, CurrentTime);
         XFlush(x);
         ASSERT_TRUE(IdleUntil({&ui}, [&] { return !Shape(ui.Calls(), delay).empty(); })) << "no grab";
       }},
      {"a drag held, idled after", true,
       [this, delay](CHostedUi& ui) {
         XTestFakeButtonEvent(x, 1, True, CurrentTime);
         XFlush(x);
         ASSERT_TRUE(IdleUntil({&ui}, [&] { return !Shape(ui.Calls(), delay).empty(); })) << "no grab";
       }},
      {"a key step", false,
       [this, delay](CHostedUi& ui) {
         TypeKey(x, XK_Up);
         XSync(x, False);
         ASSERT_TRUE(IdleUntil({&ui}, [&] { return Shape(ui.Calls(), delay).size() >= 2; })) << "no value";
       }},
      {"a value typed and entered, idled after", true,
       [this, delay](CHostedUi& ui) {
         ASSERT_NO_FATAL_FAILURE(EnterDelay(ui, delay, "120"));
         ASSERT_TRUE(IdleUntil({&ui}, [&] { return Shape(From(ui.Calls(), from), delay).size() >= 2; })) << "no value";
       }},
      {"a turn of the wheel", false,
       [this, delay](CHostedUi& ui) {
         ClickButton(x, 4);
         ASSERT_TRUE(IdleUntil({&ui}, [&] { return Shape(ui.Calls(), delay).size() >= 2; })) << "no value";
       }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.gesture);
    if (!plugin->IsRunning())
    {
      plugin = std::make_unique<CLv2Plugin>(bundle, kStereoUri, features);
      ASSERT_TRUE(plugin->IsRunning()) << features.Log();
    }
    from = 0;
    // The keys go where the pointer is, whatever window had them in the case before.
    XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
    CHostedUi ui(x, *library, *plugin, features, Touching());
    ASSERT_NO_FATAL_FAILURE(ShownWithPointerOnDelay(ui));
    ASSERT_NO_FATAL_FAILURE(c.make(ui));
    ASSERT_FALSE(NothingHeld(ui.Calls(), delay)) << "let go before the instance went";
    plugin->CleanUp();
    if (c.idledBetween)
    {
      EXPECT_FALSE(ui.Idle());
      // A host may keep an editor that said it closed a while before its cleanup: nothing is held
      // meanwhile.
      EXPECT_TRUE(NothingHeld(ui.Calls(), delay)) << "held after the idle call that said the editor closed";
    }
    ui.Close();
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
    const std::vector<std::string> shape = Shape(From(ui.Calls(), from), delay);
    ASSERT_FALSE(shape.empty());
    EXPECT_EQ(shape.front(), "grab");
    EXPECT_EQ(shape.back(), "let go");
    EXPECT_TRUE(NothingHeld(ui.Calls(), delay));
  }
}

// A state restored while the editor is open brings a skin of another size: the host is asked for
// the editor's new size at an idle call after it, as for the size it opened at.
TEST_F(UiTouchTest, ASkinOfAnotherSizeRestoredWhileTheEditorIsOpenIsToldAtAnIdleCall)
{
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  ASSERT_NE(ui.asked, std::make_pair(300, 80));
  ASSERT_TRUE(plugin->Restore(SliderSkinState())) << features.Log();
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return ui.asked == std::make_pair(300, 80); }))
      << ui.asked.first << "x" << ui.asked.second;
}

// A controller moving a control on the audio thread is no person's hand: the host hears its value
// without a gesture.
TEST_F(UiTouchTest, AControllerOnTheAudioThreadIsNoGesture)
{
  ASSERT_NO_FATAL_FAILURE(RestartWithDelayOnAController());
  const int delay = plugin->Port("Delay");
  CHostedUi ui(x, *library, *plugin, features, Touching());
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  plugin->SendController(0xB2, 7, 127);
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(delay) == 300.0f; })) << ui.LastWritten(delay);
  for (int i = 0; i < 5; ++i)
    ui.Idle();
  EXPECT_FALSE(HasTouch(ui.Calls()));
}

} // namespace
