// The settings dialog and its pages, run modally: each test scripts the user's steps, which
// run one by one inside the dialog's modal loop.

#include "EditorInstanceFixture.h"

#include "Zentu/Audio/Plugin/AudioPluginDataPath.h"
#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Zentu/Audio/Plugin/GUI/PluginSettingsDialog.h"
#include "Zentu/Audio/Plugin/MIDICCMessage.h"
#include "Zentu/DataModel/GUIWidgets/GUISysParamDropDownList.h"
#include "Zentu/GUI/Win32Utilities.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <functional>

namespace {

using namespace PluginTest;

// Steps posted to a window of the test's thread: each runs when the modal loop that is open
// at that time dispatches it, then posts the next.
class CModalScript
{
public:
  // Messages posted to a window go to the queue of the thread that created it, so the script has
  // to be constructed on the thread that runs the modal loop.
  CModalScript()
  {
    // A second registration of the same class name would fail, so the static does it once and
    // later scripts share the class.
    static const bool registered = [] {
      WNDCLASSA windowClass{};
      windowClass.lpfnWndProc = &CModalScript::Procedure;
      windowClass.lpszClassName = "ModalScript";
      RegisterClassA(&windowClass);
      return true;
    }();
    (void)registered;
    m_window = CreateWindowExA(0, "ModalScript", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Gives the static procedure its way back to the object. Messages that arrive during
    // CreateWindowExA come before this line and find no pointer, which is why Procedure tests for
    // null.
    SetWindowLongA(m_window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~CModalScript() { DestroyWindow(m_window); }
  // The window holds the address of this object, and a copy would destroy the same window a second
  // time.
  CModalScript(const CModalScript&) = delete;
  CModalScript& operator=(const CModalScript&) = delete;

  // Only queues the step. Nothing runs until Start posts the first message, and steps may be added
  // again after an earlier run has ended.
  CModalScript& Then(std::function<void()> step)
  {
    m_steps.push_back(std::move(step));
    return *this;
  }
  // Posts instead of sending, so it returns at once and the step waits for a loop. That allows
  // calling it before the blocking call that opens the dialog.
  void Start() { PostMessageA(m_window, WM_APP, 0, 0); }
  // True as soon as the last step has been taken from the queue, which is just before it runs.
  bool Done() const { return m_steps.empty(); }

private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
  {
    if (message == WM_APP)
      if (auto* script = reinterpret_cast<CModalScript*>(GetWindowLongA(window, GWL_USERDATA)))
        script->RunNext();
    return DefWindowProcA(window, message, wParam, lParam);
  }
  void RunNext()
  {
    // The last step also posts a message. It finds the queue empty here and the chain ends.
    if (m_steps.empty())
      return;
    // The step leaves the queue before it runs, so it may itself add steps, and an exception in it
    // does not leave it queued.
    std::function<void()> step = std::move(m_steps.front());
    m_steps.pop_front();
    step();
    // Posted only after the step has returned, so messages the step posted itself are ahead of the
    // next step in the queue.
    Start();
  }

  HWND m_window;
  std::deque<std::function<void()>> m_steps;
};

// Types into an edit box and commits with Return.
void Type(GUI::CWidget& box, const char* text)
{
  // Replaces the whole text. Both messages are sent, not posted, so the committed value can be
  // checked on the next line of a test.
  SetWindowTextA(box.GetHandle(), text);
  SendMessageA(box.GetHandle(), WM_CHAR, VK_RETURN, 0);
}

std::string TextOf(GUI::CWidget& widget)
{
  return GUI::GetWin32WindowText(widget.GetHandle()).GetString();
}

bool IsChecked(GUI::CWidget& box)
{
  return SendMessageA(box.GetHandle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Click(GUI::CWidget& button)
{
  // Sent, so the button's handler has run when this returns.
  SendMessageA(button.GetHandle(), BM_CLICK, 0, 0);
}

// Controls of a MIDI page: the "All Parameters " channel, enable and curve, then per row the
// channel, the controller number, the enable box, "Learn" and the curve.
constexpr int kAllControls = 3;
// Has to match the number of entries in ERowControl, because RowControl multiplies the row by it.
constexpr int kRowControls = 5;
// Offsets within a row, in the order in which the page creates its controls.
enum ERowControl
{
  kChannel = 0,
  kNumber = 1,
  kEnable = 2,
  kLearn = 3,
  kCurve = 4
};
// Index of a control on the page. Row 1's number is 3 + 1 * 5 + 1 = 9. Pages of the preset dialog
// start with the "use global" box at index 0, so there useGlobal shifts it to 10. Passing the
// wrong flag addresses the neighbouring control.
GUI::CWidget& RowControl(CSettingsPane& pane, int row, ERowControl control, bool useGlobal = false)
{
  return pane.GetControl((useGlobal ? 1 : 0) + kAllControls + row * kRowControls + control);
}

// Base for tests that open the dialog through the editor. The opening call blocks until the dialog
// closes, so the script is filled and started first, and the code after the call sees the final
// state.
class SettingsDialog : public EditorInstance
{
protected:
  void SetUp() override
  {
    Start();
    Open();
  }
  // Steps left over mean that their checks did not run. Without this a dialog that closed early
  // would let the test pass.
  void TearDown() override { EXPECT_TRUE(m_script.Done()) << "the dialog ended before the script"; }

  // To be called from inside a step, as there is no dialog yet when the script is written. It
  // throws because gtest's ASSERT macros cannot be used in a function that returns a value.
  CPluginSettingsDialog& Dialog()
  {
    CPluginSettingsDialog* dialog = m_editor->GetOpenSettingsDialog();
    if (dialog == nullptr)
      throw std::runtime_error("no settings dialog is open");
    return *dialog;
  }
  IAudioPluginDefaultSettings& Global() { return *Internals().GetConnections().GetDefaultSettings(); }

  // Outlives the test body, while the steps capture locals of the body by reference. They have to
  // run before those locals go out of scope.
  CModalScript m_script;
};

TEST_F(SettingsDialog, GlobalSettingsEditedInTheDialogAreSavedAndReadBack)
{
  const std::string ownSkin = (Data() / "Skins" / "own.xml").string();
  m_script
      .Then([&] {
        EXPECT_NE(std::string(Dialog().GetTitle().GetString()).find("Global Settings"), std::string::npos);
        // The product has no output parameters: no output pages.
        EXPECT_EQ(Dialog().GetTabWidget().GetTabCount(), 2);
        CGeneralSettingsPane& general = Dialog().GetGeneralPane();
        EXPECT_EQ(general.GetUseGlobalBox(), nullptr);
        // A failed ASSERT leaves only this lambda, not the test: the script still goes on with its
        // next step.
        ASSERT_NE(general.GetRefreshBox(), nullptr);
        EXPECT_EQ(TextOf(*general.GetRefreshBox()), std::to_string(static_cast<int>(Global().GetOutputRefreshRate())))
            << "a whole number";
        EXPECT_TRUE(IsWindowEnabled(general.GetSkinFileBox()->GetHandle()));
        Type(*general.GetRefreshBox(), "1000");
        EXPECT_EQ(TextOf(*general.GetRefreshBox()), "500") << "limited to the range";
        // Queued before the click, because the file dialog opens and takes its answer while the
        // click is handled.
        Win32StandIn::QueueFileDialogChoice(ownSkin);
        Click(*general.GetBrowseButton());
      })
      .Then([&] {
        EXPECT_EQ(TextOf(*Dialog().GetGeneralPane().GetSkinFileBox()), ownSkin);
        Dialog().GetTabWidget().SetCurrentTab(1);
        CMIDICCSettingsPane& midi = Dialog().GetMIDIInputPane();
        // More than 3 + 2 * 5 = 13 controls, so row 1, at indexes 8 to 12, is there to type into.
        ASSERT_GT(midi.GetControlCount(), kAllControls + 2 * kRowControls);
        Type(RowControl(midi, 1, kNumber), "20");
        Type(RowControl(midi, 1, kChannel), "5");
        Click(Dialog().GetOkButton());
      });
  m_script.Start();
  m_editor->OpenGlobalSettings();

  EXPECT_TRUE(Messages().empty());
  EXPECT_STREQ(m_editor->GetSkinWindow().GetName(), "Night") << "the preset follows the new global skin";
  // Replaces the settings in memory with those of the file before they are copied for the checks.
  Global().Load();
  CSettingsCopies readBack;
  ASSERT_TRUE(m_editor->FillGlobalSettingsCopies(readBack));
  EXPECT_EQ(readBack.refreshRate.GetValue(), 500.0);
  EXPECT_EQ(readBack.midiInput.Get(1)->GetNumber(), 20);
  EXPECT_EQ(readBack.midiInput.Get(1)->GetChannel(), 5);
  EXPECT_EQ(std::filesystem::path(readBack.skinFile.GetValue()).filename(), "own.xml");
}

// HOME set for one test, restored after it.
class CHomeFolder
{
public:
  explicit CHomeFolder(const std::filesystem::path& home)
  {
    // Copied before setenv runs, since that may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("HOME"))
      m_old = old;
    setenv("HOME", home.c_str(), 1);
  }
  ~CHomeFolder() { setenv("HOME", m_old.c_str(), 1); }
  CHomeFolder(const CHomeFolder&) = delete;
  CHomeFolder& operator=(const CHomeFolder&) = delete;

private:
  std::string m_old;
};

TEST_F(SettingsDialog, ASkinPathTypedFromTheHomeFolderIsExpandedOnOk)
{
  // Needs a name: a temporary would restore HOME at the end of this line, before a dialog has
  // expanded a path.
  const CHomeFolder home(Data());
  for (const bool preset : {false, true})
  {
    SCOPED_TRACE(preset ? "preset" : "global");
    m_script.Then([&] {
      CGeneralSettingsPane& general = Dialog().GetGeneralPane();
      // The global dialog has no such box. In the preset dialog a ticked box keeps the skin file
      // box disabled, so it is unticked before the next step types. The check matters because a
      // click toggles.
      if (general.GetUseGlobalBox() != nullptr && IsChecked(*general.GetUseGlobalBox()))
        Click(*general.GetUseGlobalBox());
    });
    m_script.Then([&] {
      Type(*Dialog().GetGeneralPane().GetSkinFileBox(), "~/Skins/own.xml");
      Click(Dialog().GetOkButton());
    });
    m_script.Start();
    if (preset)
      m_editor->OpenPresetSettings();
    else
      m_editor->OpenGlobalSettings();
    EXPECT_TRUE(Messages().empty());
    EXPECT_STREQ(m_editor->GetSkinWindow().GetName(), "Night");
    CSettingsCopies stored;
    ASSERT_TRUE(preset ? m_editor->FillPresetSettingsCopies(stored) : m_editor->FillGlobalSettingsCopies(stored));
    // Compares the full path: with HOME set to Data(), "~/Skins/own.xml" has to be stored as
    // Data()/Skins/own.xml, without the tilde.
    EXPECT_EQ(std::string(stored.skinFile.GetValue()), (Data() / "Skins" / "own.xml").string());
  }
}

// A key as a person presses it, with the modifiers held around it. The modifiers go up in the
// next step: the program reads their state when it handles the key.
void PressKey(int key, std::initializer_list<int> modifiers = {})
{
  for (int modifier : modifiers)
    Win32StandIn::InjectKey(modifier, true);
  Win32StandIn::InjectKey(key, true);
  Win32StandIn::InjectKey(key, false);
}
void ReleaseModifiers()
{
  // Lifts both keys, whichever was held. A test that uses another modifier has to add it here, or
  // it stays down for the steps that follow.
  for (int modifier : {VK_LCONTROL, VK_LSHIFT})
    Win32StandIn::InjectKey(modifier, false);
}

TEST_F(SettingsDialog, FillsItsWindowAndItsKeysReachItWhereverTheFocusIs)
{
  m_script
      .Then([&] {
        // The tabs start inside the client area, below no border of the window.
        POINT corner{0, 0};
        // GetWindowRect answers in screen coordinates, so the client origin is converted to them
        // before the two are subtracted.
        ClientToScreen(Dialog().GetHandle(), &corner);
        RECT tabs{};
        GetWindowRect(Dialog().GetTabWidget().GetHandle(), &tabs);
        EXPECT_EQ(tabs.left - corner.x, 4);
        EXPECT_EQ(tabs.top - corner.y, 4);
        // Nothing unpainted: no pixel is left at the surface's black.
        // Shown (a queued call) and painted.
        MSG pending{};
        // Empties the queue so that the pending show and paint are done before the capture. The
        // next step cannot start in here, because it is posted only after this one returns.
        while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE))
          DispatchMessageA(&pending);
        const Win32StandIn::CWindowImage shown = Win32StandIn::CaptureWindow(Dialog().GetHandle());
        ASSERT_FALSE(shown.pixels.empty());
        int black = 0;
        for (std::uint32_t pixel : shown.pixels)
          black += pixel == 0 ? 1 : 0;
        // Up to a fiftieth of the pixels may be black, which leaves room for dark details: 2400 in
        // a window of 400 by 300.
        EXPECT_LT(black, shown.width * shown.height / 50) << "black pixels: " << black;
        // Ctrl+Tab turns the page whatever has the focus, here the first tab stop.
        EXPECT_EQ(GetFocus(), Dialog().GetTabWidget().GetHandle());
        // The key is handled by the modal loop after this step has returned, so its effect is
        // checked in the next step.
        PressKey(VK_TAB, {VK_LCONTROL});
      })
      .Then([&] {
        ReleaseModifiers();
        EXPECT_EQ(Dialog().GetTabWidget().GetSelectedTab(), 1);
        // Ctrl+Page Up turns back one page, the opposite way to Ctrl+Tab.
        PressKey(VK_PRIOR, {VK_LCONTROL});
      })
      .Then([&] {
        ReleaseModifiers();
        EXPECT_EQ(Dialog().GetTabWidget().GetSelectedTab(), 0);
        // Tab goes into the page: the skin file box, then "Browse...".
        PressKey(VK_TAB);
      })
      .Then([&] {
        EXPECT_EQ(GetFocus(), Dialog().GetGeneralPane().GetSkinFileBox()->GetHandle());
        PressKey(VK_TAB);
      })
      .Then([&] {
        EXPECT_EQ(GetFocus(), Dialog().GetGeneralPane().GetBrowseButton()->GetHandle());
        PressKey(VK_TAB, {VK_LSHIFT});
      })
      .Then([&] {
        ReleaseModifiers();
        EXPECT_EQ(GetFocus(), Dialog().GetGeneralPane().GetSkinFileBox()->GetHandle());
        // Escape in the box cancels the dialog.
        PressKey(VK_ESCAPE);
      });
  m_script.Start();
  m_editor->OpenGlobalSettings();
  EXPECT_EQ(m_editor->GetOpenSettingsDialog(), nullptr);
}

TEST_F(SettingsDialog, TheMenuEntriesOpenTheirDialog)
{
  // Without factory presets: "Preset Settings..." and "Global Settings..." follow the preset files.
  const struct
  {
    // Index in the menu, so inserting an entry above these two means raising both numbers.
    int position;
    const char* title;
  } entries[] = {{8, "Current Preset Settings"}, {9, "Global Settings"}};
  for (const auto& entry : entries)
  {
    // Filled inside the step because the dialog is gone when the title is checked. It is local to
    // the loop, so the step has to run within the same round.
    std::string title;
    m_script.Then([&] {
      title = Dialog().GetTitle().GetString();
      Click(Dialog().GetCancelButton());
    });
    // Keeps one step queued after the click that closes the dialog. It has to be dispatched as
    // well, or TearDown finds it left over.
    m_script.Then([] {});
    m_script.Start();
    // Queued before OpenMenu, which takes the choice while it runs.
    Win32StandIn::QueueMenuChoice({entry.position});
    m_editor->OpenMenu();
    // A search for part of the title is enough, as neither of the two names contains the other.
    EXPECT_NE(title.find(entry.title), std::string::npos) << title;
    EXPECT_EQ(m_editor->GetOpenSettingsDialog(), nullptr);
  }
}

TEST_F(SettingsDialog, AGlobalSettingsFileThatCannotBeSavedIsReportedAfterOk)
{
  const std::string file = Internals().GetConnections().GetDataPaths()->GetGlobalSettingsFilePath();
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);
  m_script.Then([&] { Click(Dialog().GetOkButton()); });
  m_script.Start();
  m_editor->OpenGlobalSettings();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Global Settings Error: Could not save the global settings file."});
}

TEST_F(SettingsDialog, PresetSettingsFollowTheirUseGlobalFlagsAndCancelAppliesNothing)
{
  // Off from the start, so that the rows of the MIDI page are enabled and can be typed into.
  Internals().GetMIDIInputUseGlobal().SetValue(false);
  const int number = InputCC(1).GetNumber();
  m_script
      .Then([&] {
        EXPECT_NE(std::string(Dialog().GetTitle().GetString()).find("Current Preset Settings"), std::string::npos);
        CGeneralSettingsPane& general = Dialog().GetGeneralPane();
        EXPECT_EQ(general.GetRefreshBox(), nullptr);
        ASSERT_NE(general.GetUseGlobalBox(), nullptr);
        EXPECT_TRUE(IsChecked(*general.GetUseGlobalBox()));
        EXPECT_FALSE(IsWindowEnabled(general.GetSkinFileBox()->GetHandle()));
        EXPECT_FALSE(IsWindowEnabled(general.GetBrowseButton()->GetHandle()));
        Click(*general.GetUseGlobalBox());
      })
      .Then([&] {
        CGeneralSettingsPane& general = Dialog().GetGeneralPane();
        EXPECT_TRUE(IsWindowEnabled(general.GetSkinFileBox()->GetHandle())) << "unticked: enabled at once";
        EXPECT_TRUE(IsWindowEnabled(general.GetBrowseButton()->GetHandle()));
        Dialog().GetTabWidget().SetCurrentTab(1);
        CMIDICCSettingsPane& midi = Dialog().GetMIDIInputPane();
        GUI::CWidget& useGlobal = midi.GetControl(0);
        EXPECT_FALSE(IsChecked(useGlobal));
        EXPECT_TRUE(IsWindowEnabled(RowControl(midi, 1, kNumber, true).GetHandle()));
        Type(RowControl(midi, 1, kNumber, true), "33");
        // Ticked after 33 was typed, so Cancel has both an edited number and a changed flag to
        // discard.
        Click(useGlobal);
      })
      .Then([&] {
        CMIDICCSettingsPane& midi = Dialog().GetMIDIInputPane();
        // Ticked: every control but the box itself is disabled.
        for (int i = 1; i < midi.GetControlCount(); ++i)
          EXPECT_FALSE(IsWindowEnabled(midi.GetControl(i).GetHandle())) << i;
        Click(Dialog().GetCancelButton());
      });
  m_script.Start();
  // Noted right before the dialog opens; Cancel must not add an undo point to it.
  const int undoPoints = UndoPoints();
  m_editor->OpenPresetSettings();

  EXPECT_EQ(InputCC(1).GetNumber(), number) << "the copies were not applied";
  EXPECT_FALSE(Internals().GetMIDIInputUseGlobal().GetValue());
  EXPECT_TRUE(m_editor->IsUsingGlobalSkin());
  EXPECT_EQ(UndoPoints(), undoPoints);

  // Reopened on the tab it was closed on; the global dialog keeps its own tab.
  m_script.Then([&] {
    EXPECT_EQ(Dialog().GetTabWidget().GetSelectedTab(), 1);
    // Posted, so the dialog handles Escape only after this step has returned.
    PostMessageA(Dialog().GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  m_script.Then([] {});
  m_script.Start();
  m_editor->OpenPresetSettings();
  m_script.Then([&] {
    // The preset dialog was last on tab 1, so 0 here shows that the two dialogs do not share the
    // remembered tab.
    EXPECT_EQ(Dialog().GetTabWidget().GetSelectedTab(), 0);
    Click(Dialog().GetCancelButton());
  });
  m_script.Then([] {});
  m_script.Start();
  m_editor->OpenGlobalSettings();
}

TEST_F(SettingsDialog, PresetOkAppliesTheEditsWithAnUndoPoint)
{
  // With the flag on, applying would take the number from the global list instead of the 33 typed
  // below.
  Internals().GetMIDIInputUseGlobal().SetValue(false);
  m_script.Then([&] {
    Dialog().GetTabWidget().SetCurrentTab(1);
    Type(RowControl(Dialog().GetMIDIInputPane(), 1, kNumber, true), "33");
    Click(Dialog().GetOkButton());
  });
  m_script.Start();
  const int undoPoints = UndoPoints();
  m_editor->OpenPresetSettings();
  EXPECT_EQ(InputCC(1).GetNumber(), 33);
  // One undo point for the whole dialog, not one per edited control.
  EXPECT_EQ(UndoPoints(), undoPoints + 1);
}

// Two output parameters, which the product itself does not have.
class CTwoOutputs : public IConstSettingsParams
{
public:
  CTwoOutputs()
  {
    m_params[0].GetInfo().CopyFrom(DataModel::Objects::CParamInfo("Level", 2, 0.0f, 1.0f, 0.0f, "", ""));
    m_params[1].GetInfo().CopyFrom(DataModel::Objects::CParamInfo("Peak", 2, -60.0f, 0.0f, 0.0f, "dB", ""));
  }
  int GetCount() const override { return 2; }
  // Points into the array of this object, so it is valid only as long as the object lives. The
  // index is not checked and has to be 0 or 1.
  const DataModel::Objects::CCaptureParam* Get(int index) const override { return &m_params[index]; }

private:
  DataModel::Objects::CCaptureParam m_params[2];
};

// A global dialog over settings of its own, in the editor's host window.
class SettingsPages : public SettingsDialog
{
protected:
  // Three MIDI inputs for two parameters: the third entry gets no row, and a test checks that "All
  // Parameters " leaves it alone.
  SettingsPages() : m_midiInput(3), m_midiOutput(2), m_automation(2)
  {
    // The dialog gets the addresses of these members and edits them directly. Tests can therefore
    // read a change while the dialog is still open, and Cancel does not take it back.
    m_arguments.lastMessage = &m_message;
    m_arguments.skinFile = &m_skinFile;
    m_arguments.inputParams = &m_outputs;
    m_arguments.midiInput = &m_midiInput;
    m_arguments.midiOutput = &m_midiOutput;
    m_arguments.automation = &m_automation;
    m_arguments.refreshRate = &m_rate;
    // The same two parameters serve as inputs and outputs. Having outputs adds the MIDI output and
    // automation pages, as tabs 2 and 3.
    m_arguments.outputParams = &m_outputs;
    m_midiOutput.Get(0)->SetChannel(3);
  }
  // Runs the script in a dialog that lives only in this function. Steps reach it through m_dialog,
  // not Dialog(), because the editor did not open it. It returns when the dialog has closed, with
  // m_result true for OK and false for Cancel.
  void Run()
  {
    CPluginSettingsDialog dialog(m_arguments);
    m_dialog = &dialog;
    ASSERT_TRUE(dialog.CreateNativeWindow(m_host));
    m_script.Start();
    m_result = dialog.ShowModal();
    m_dialog = nullptr;
  }

  CMIDICCMessage m_message;
  DataModel::CCaptureText m_skinFile;
  CTwoOutputs m_outputs;
  CMIDICCSettings m_midiInput;
  CMIDICCSettings m_midiOutput;
  CAutomationSettings m_automation;
  Core::TValue<double> m_rate{20.0};
  CSettingsDialogArguments m_arguments;
  CPluginSettingsDialog* m_dialog = nullptr;
  bool m_result = false;
};

// "Learn" maps each controller message received while it is on, never the one before it was
// armed (any controller, however long ago, told of late too, as a timer-polled view of it does);
// a message repeated after arming is learnt like a new one.
TEST_F(SettingsPages, LearnTakesTheNextMessageNotTheLastOneBeforeIt)
{
  // Publishes a controller message through m_message, the object the dialog was given as its last
  // message.
  const auto receive = [&](int channel, int controller) {
    CMIDICCMessage message;
    message.SetChannel(channel);
    message.SetController(controller);
    m_message.Set(message, true);
  };
  // Leaves an old message in place before the dialog exists. Its channel 9 differs from row 0's 3,
  // so learning it by mistake would show.
  receive(9, 44);
  const int number0 = m_midiOutput.Get(0)->GetNumber();
  const int channel1 = m_midiOutput.Get(1)->GetChannel();
  const int number1 = m_midiOutput.Get(1)->GetNumber();
  m_script
      .Then([&] {
        EXPECT_EQ(m_dialog->GetTabWidget().GetTabCount(), 4);
        m_dialog->GetTabWidget().SetCurrentTab(2);
        Click(RowControl(m_dialog->GetMIDIOutputPane(), 0, kLearn));
      })
      .Then([&] {
        EXPECT_TRUE(IsChecked(RowControl(m_dialog->GetMIDIOutputPane(), 0, kLearn)));
        EXPECT_EQ(m_midiOutput.Get(0)->GetChannel(), 3) << "the message before Learn";
        EXPECT_EQ(m_midiOutput.Get(0)->GetNumber(), number0);
        // Tells the listeners again without a new message, while m_message still holds 9 and 44.
        // The cast to a reference throws if the provider is of another type.
        dynamic_cast<Core::CEventProvider&>(m_message.GetEventProvider()).Notify();
        EXPECT_EQ(m_midiOutput.Get(0)->GetChannel(), 3) << "the message before Learn, told after it";
        EXPECT_EQ(m_midiOutput.Get(0)->GetNumber(), number0);
        receive(9, 44);
        EXPECT_EQ(m_midiOutput.Get(0)->GetChannel(), 9) << "the same message again";
        EXPECT_EQ(m_midiOutput.Get(0)->GetNumber(), 44);
        // "Learn" stays on after a hit, so a second message replaces the 9 and 44 just learnt.
        receive(5, 20);
        EXPECT_EQ(m_midiOutput.Get(0)->GetChannel(), 5);
        EXPECT_EQ(m_midiOutput.Get(0)->GetNumber(), 20);
        // "Learn" on the other row ends the first one's.
        Click(RowControl(m_dialog->GetMIDIOutputPane(), 1, kLearn));
      })
      .Then([&] {
        EXPECT_FALSE(IsChecked(RowControl(m_dialog->GetMIDIOutputPane(), 0, kLearn)));
        EXPECT_TRUE(IsChecked(RowControl(m_dialog->GetMIDIOutputPane(), 1, kLearn)));
        EXPECT_EQ(m_midiOutput.Get(1)->GetChannel(), channel1) << "the message before Learn";
        EXPECT_EQ(m_midiOutput.Get(1)->GetNumber(), number1);
        // Same values as the last message before the click on row 1, but received after it, so
        // they count this time.
        receive(5, 20);
        EXPECT_EQ(m_midiOutput.Get(1)->GetChannel(), 5);
        EXPECT_EQ(m_midiOutput.Get(1)->GetNumber(), 20);
        receive(7, 21);
        EXPECT_EQ(m_midiOutput.Get(1)->GetChannel(), 7);
        EXPECT_EQ(m_midiOutput.Get(1)->GetNumber(), 21);
        // Row 0 keeps the 5 it learnt: the message on channel 7 went to row 1 alone.
        EXPECT_EQ(m_midiOutput.Get(0)->GetChannel(), 5);
        Click(m_dialog->GetOkButton());
      });
  Run();
  EXPECT_TRUE(m_result);
}

TEST_F(SettingsPages, AllParametersRowsSetEveryRowAndOpeningChangesNothing)
{
  // The rows differ on purpose. If the "All Parameters " control wrote its own value when the page
  // opens, at least one of them would change.
  m_midiInput.Get(0)->SetChannel(2);
  m_midiInput.Get(1)->SetChannel(4);
  m_automation.Get(0)->Enable(false);
  m_automation.Get(1)->Enable(true);
  m_script
      .Then([&] {
        m_dialog->GetTabWidget().SetCurrentTab(1);
        EXPECT_EQ(m_midiInput.Get(0)->GetChannel(), 2) << "opening the page overwrites nothing";
        CMIDICCSettingsPane& midi = m_dialog->GetMIDIInputPane();
        // There is no "use global" box in this dialog, so control 0 is the channel of "All
        // Parameters ".
        Type(midi.GetControl(0), "9");
        // "Slow 3" in the curve list of "All Parameters ".
        auto& curves = dynamic_cast<DataModel::GUIWidgets::CGUISysParamDropDownList&>(midi.GetControl(2));
        // Calls the list's handler directly, as a choice by the user would, so the curves can be
        // checked right after it.
        curves.GetEventsHandler().OnSelectionChanged(10);
        for (int i = 0; i < 2; ++i)
          EXPECT_EQ(m_midiInput.Get(i)->GetCurve(), DataModel::Objects::kCurveExp1) << i;
        EXPECT_EQ(m_midiInput.Get(2)->GetCurve(), DataModel::Objects::kCurveLinear) << "no parameter, no row";
        m_dialog->GetTabWidget().SetCurrentTab(3);
      })
      .Then([&] {
        EXPECT_FALSE(m_automation.Get(0)->IsEnabled()) << "opening the page overwrites nothing";
        CAutomationSettingsPane& automation = m_dialog->GetAutomationPane();
        // Control 0 is the box for all rows and the rows follow it, so row 1 is control 1 + 1 = 2
        // further down.
        Click(automation.GetControl(0));
      })
      .Then([&] {
        EXPECT_TRUE(m_automation.Get(0)->IsEnabled());
        // Row 1 was on from the start, so only this second click, which switches off, shows that
        // the box reaches it too.
        Click(m_dialog->GetAutomationPane().GetControl(0));
      })
      .Then([&] {
        EXPECT_FALSE(m_automation.Get(0)->IsEnabled());
        EXPECT_FALSE(m_automation.Get(1)->IsEnabled());
        Click(m_dialog->GetAutomationPane().GetControl(2));
      })
      .Then([&] {
        EXPECT_TRUE(m_automation.Get(1)->IsEnabled());
        EXPECT_FALSE(m_automation.Get(0)->IsEnabled()) << "one row alone";
        PostMessageA(m_dialog->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
      });
  Run();
  EXPECT_FALSE(m_result) << "Escape is Cancel";
  // The typed 9 remains although the dialog was cancelled. Discarding is up to the caller: the
  // editor does it by passing copies and not applying them.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(m_midiInput.Get(i)->GetChannel(), 9) << i;
}

} // namespace
