#include "Zentu/Audio/Plugin/GUI/AudioPluginSkinGUI.h"

#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Zentu/Audio/Plugin/AudioPluginFilePaths.h"
#include "Zentu/Serialization/MemDataObject.h"

#include "Platform/Win32/CommonDialogs.h"
#include "Platform/Win32/User32.h"
#include "Support/EventCounter.h"
#include "Support/Eventually.h"
#include "Support/FileSituations.h"
#include "Support/PrivateMounts.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Zentu;
using namespace Zentu::Audio::Plugin;
using ZentuTest::CTempFolder;

namespace {

const char* const kGoodSkin =
    "<SKIN name=\"%s\"><MODEL><PARAM id=\"p\" min=\"0\" max=\"1\" persistent=\"true\"/></MODEL></SKIN>";
const char* const kBrokenSkin = "<SKIN><MODEL>";

std::string Skin(const char* name)
{
  std::string text = kGoodSkin;
  return text.replace(text.find("%s"), 2, name);
}

class CTestPaths : public CAudioPluginFilePathsBase
{
public:
  CTestPaths(const char* dataFolder, const char* userFolder) { FillPaths(dataFolder, userFolder); }
};

const char* HostClass()
{
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "EditorTestHost";
    RegisterClassA(&windowClass);
    return true;
  }();
  (void)registered;
  return "EditorTestHost";
}

// A data folder with the factory skin, a user folder with its skins, global settings over them
// and an editor connected to those settings.
class Editor : public ::testing::Test
{
protected:
  Editor()
    : m_data(std::string(m_root.Path() / "data").c_str()),
      m_user((m_root.Path() / "user").string()),
      m_paths(m_data.c_str(), m_user.c_str()),
      m_settings(&m_paths, m_data.c_str()),
      m_host(CreateWindowExA(0, HostClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                             nullptr))
  {
    Write(m_data + "/Skins/default.xml", Skin("factory"));
    // The per-user folder, as an earlier session that saved settings made it.
    std::filesystem::create_directories(m_user);
    m_connections.m_defaultSettings = &m_settings;
    m_connections.m_dataPaths = &m_paths;
    m_editor = NewEditor();
    Win32StandIn::TakeMessageBoxes();
    Win32StandIn::ResetFileDialogs();
  }
  ~Editor() override
  {
    m_editor.reset();
    DestroyWindow(m_host);
  }

  static void Write(const std::string& path, const std::string& text)
  {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
  }

  std::unique_ptr<CAudioPluginSkinGUI> NewEditor()
  {
    return std::make_unique<CAudioPluginSkinGUI>(m_data.c_str(), (m_user + "/Skins").c_str());
  }

  // The preset's own skin, read as a saved state.
  void RestoreOwnSkin(const char* relative)
  {
    Serialization::CMemDataObject state;
    state.WriteBool("useDefault", false);
    state.WriteString("skinFile", relative);
    m_editor->DeSerialize(state);
  }

  std::vector<std::string> Captions()
  {
    std::vector<std::string> captions;
    for (const auto& box : Win32StandIn::TakeMessageBoxes())
      captions.push_back(box.caption + ": " + box.text.substr(0, box.text.find('\n')));
    return captions;
  }

  bool GlobalSettingsWritten() const { return std::filesystem::exists(m_paths.GetGlobalSettingsFilePath()); }

  // The global skin as the global settings file holds it, "" without a file.
  std::string SavedGlobalSkin() const
  {
    if (!GlobalSettingsWritten())
      return "";
    CAudioPluginDefaultSettings saved(&m_paths, m_data.c_str());
    saved.Load();
    char* text = nullptr;
    saved.GetSkinFile(&text);
    const std::unique_ptr<char[]> owned(text);
    return owned.get();
  }

  // The file dialogs shown since the last call: title, then the file each opened on.
  static std::vector<std::string> Dialogs()
  {
    std::vector<std::string> shown;
    for (const auto& dialog : Win32StandIn::TakeFileDialogs())
      shown.push_back(dialog.title + " @ " + std::filesystem::path(dialog.file).filename().string());
    return shown;
  }

  CTempFolder m_root;
  std::string m_data;
  std::string m_user;
  CTestPaths m_paths;
  CAudioPluginDefaultSettings m_settings;
  CGUIConnections m_connections;
  HWND m_host;
  std::unique_ptr<CAudioPluginSkinGUI> m_editor;
};

TEST_F(Editor, OpensTheGlobalSkinInTheHostWindowAndCloses)
{
  Write(m_user + "/Skins/mine.xml", Skin("mine"));
  m_settings.SetSkinFile((m_user + "/Skins/mine.xml").c_str());
  m_editor->SetConnections(&m_connections);
  m_editor->Open(m_host);
  EXPECT_TRUE(m_editor->GetSkinWindow().IsLoaded());
  EXPECT_STREQ("mine", m_editor->GetSkinWindow().GetName());
  EXPECT_EQ(m_host, GetParent(static_cast<HWND>(m_editor->GetWindowHandle())));
  EXPECT_TRUE(Captions().empty());

  m_editor->SetBounds(10, 20, 410, 320);
  int width = 0, height = 0;
  m_editor->GetSize(width, height);
  EXPECT_EQ(400, width);
  EXPECT_EQ(300, height);

  m_editor->Close();
  EXPECT_EQ(nullptr, m_editor->GetWindowHandle());
  EXPECT_FALSE(m_editor->GetSkinWindow().IsLoaded());
  // The global skin was already the global skin: opening the editor writes no settings file.
  EXPECT_FALSE(GlobalSettingsWritten());
}

// Each step of the chain that makes some skin show when the editor opens.
TEST_F(Editor, TheFallbackChainAsksForASkinThenTakesTheGlobalSkinThenTheFactorySkin)
{
  Write(m_user + "/Skins/global.xml", Skin("global"));
  Write(m_user + "/Skins/picked.xml", Skin("picked"));
  Write(m_user + "/Skins/broken.xml", kBrokenSkin);
  Write(m_user + "/Skins/cracked.xml", kBrokenSkin);
  const std::string global = m_user + "/Skins/global.xml";
  const std::string picked = m_user + "/Skins/picked.xml";
  const std::string broken = m_user + "/Skins/broken.xml";
  const std::string cracked = m_user + "/Skins/cracked.xml";
  const std::string gone = m_user + "/Skins/gone.xml";
  const std::string factory = m_data + "/Skins/default.xml";
  const std::string ask = "Error: Could not load skin. Please choose a valid skin file.";
  // The skin window's report, for a missing file too.
  const std::string parse = "Skin Parsing Error: There were errors while parsing the skin:";

  struct CCase
  {
    const char* name;
    const char* own; // the preset's own skin, relative to the data folder; null: the global skin
    std::string globalSkin;
    bool factoryBroken;
    std::vector<std::string> answers; // "" cancels the dialog
    std::vector<std::string> messages;
    std::vector<std::string> dialogs;
    const char* shown; // null: no skin
    bool usesGlobal;
    std::string saved; // the global settings file's skin afterwards, "" when not written
  } const cases[] = {
      {"a fresh instance with its global skin", nullptr, global, false, {}, {}, {}, "global", true, ""},
      {"the preset's own skin gone, the dialog cancelled",
       "Skins/gone.xml",
       global,
       false,
       {""},
       {parse, ask, "Information: Loading global skin."},
       {"Choose skin for current preset @ "},
       "global",
       true,
       ""},
      {"the preset's own skin gone, another chosen",
       "Skins/gone.xml",
       global,
       false,
       {picked},
       {parse, ask},
       {"Choose skin for current preset @ "},
       "picked",
       false,
       ""},
      {"the global skin gone, the dialog cancelled",
       nullptr,
       gone,
       false,
       {""},
       {parse, ask},
       {"Choose global skin @ "},
       "factory",
       true,
       factory},
      // A run without a person: the factory skin only stands in for the person's choice.
      {"the global skin gone, nobody to answer the dialog",
       nullptr,
       gone,
       false,
       {},
       {parse, ask},
       {"Choose global skin @ "},
       "factory",
       true,
       ""},
      {"the global skin broken, a broken choice, then a good one",
       nullptr,
       broken,
       false,
       {cracked, picked},
       {parse, ask, parse, ask},
       {"Choose global skin @ broken.xml", "Choose global skin @ broken.xml"},
       "picked",
       true,
       picked},
      {"every skin broken",
       "Skins/gone.xml",
       broken,
       true,
       {""},
       {parse, ask, "Information: Loading global skin.", parse,
        "Error: Could not load global skin. Loading factory default skin instead.", parse,
        "Error: Could not load factory default skin. Please reinstall the software."},
       {"Choose skin for current preset @ "},
       nullptr,
       true,
       ""},
  };
  for (const CCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    std::filesystem::remove(m_paths.GetGlobalSettingsFilePath());
    Write(factory, test.factoryBroken ? kBrokenSkin : Skin("factory"));
    m_settings.SetSkinFile(test.globalSkin.c_str());
    m_editor = NewEditor();
    m_editor->SetConnections(&m_connections);
    if (test.own != nullptr)
      RestoreOwnSkin(test.own);
    for (const std::string& answer : test.answers)
      answer.empty() ? Win32StandIn::QueueFileDialogCancel() : Win32StandIn::QueueFileDialogChoice(answer);
    Captions();

    m_editor->Open(m_host);
    EXPECT_EQ(test.messages, Captions());
    EXPECT_EQ(test.dialogs, Dialogs());
    EXPECT_EQ(test.shown != nullptr, m_editor->GetSkinWindow().IsLoaded());
    if (test.shown != nullptr)
    {
      EXPECT_STREQ(test.shown, m_editor->GetSkinWindow().GetName());
    }
    EXPECT_EQ(test.usesGlobal, m_editor->IsUsingGlobalSkin());
    EXPECT_EQ(test.saved, SavedGlobalSkin());
    m_editor->Close();
  }
}

// A skin file the user picked in the dialog is theirs, wherever it lies: it is kept when the
// editor and the preset are loaded again. A path nobody picked stays refused.
TEST_F(Editor, ASkinPickedOutsideTheSkinFoldersOutlivesEditorAndPresetReloads)
{
  CTempFolder elsewhere;
  const std::string mine = (elsewhere.Path() / "mine" / "mine.xml").string();
  const std::string theirs = (elsewhere.Path() / "theirs" / "theirs.xml").string();
  const std::string foreign = (elsewhere.Path() / "foreign.xml").string();
  Write(mine, Skin("mine"));
  Write(theirs, Skin("theirs"));
  Write(foreign, Skin("foreign"));

  // The preset's own skin.
  m_editor->SetConnections(&m_connections);
  m_editor->Open(m_host);
  Win32StandIn::QueueFileDialogChoice(mine);
  m_editor->SetPresetSkin();
  ASSERT_STREQ("mine", m_editor->GetSkinWindow().GetName());
  Serialization::CMemDataObject preset;
  ASSERT_TRUE(m_editor->Serialize(preset));
  m_editor.reset();

  // The global skin, chosen when the global one could not be loaded.
  m_settings.SetSkinFile((m_user + "/Skins/gone.xml").c_str());
  m_editor = NewEditor();
  m_editor->SetConnections(&m_connections);
  Win32StandIn::QueueFileDialogChoice(theirs);
  m_editor->Open(m_host);
  ASSERT_STREQ("theirs", m_editor->GetSkinWindow().GetName());
  m_editor.reset();
  Captions();
  Dialogs();

  // A new session: global settings read from their file, a new editor.
  CAudioPluginDefaultSettings reloaded(&m_paths, m_data.c_str());
  reloaded.Load();
  CGUIConnections connections;
  connections.m_defaultSettings = &reloaded;
  connections.m_dataPaths = &m_paths;
  m_editor = NewEditor();
  m_editor->SetConnections(&connections);
  m_editor->Open(m_host);
  EXPECT_STREQ("theirs", m_editor->GetSkinWindow().GetName());

  EXPECT_TRUE(m_editor->DeSerialize(preset));
  EXPECT_FALSE(m_editor->IsUsingGlobalSkin());
  EXPECT_EQ(mine, m_editor->GetSkinFile());
  EXPECT_STREQ("mine", m_editor->GetSkinWindow().GetName());
  EXPECT_TRUE(Captions().empty());
  EXPECT_TRUE(Dialogs().empty());

  EXPECT_FALSE(m_editor->IsTrustedSkinPath(foreign.c_str()));
  RestoreOwnSkin(foreign.c_str());
  EXPECT_TRUE(m_editor->IsUsingGlobalSkin());
  EXPECT_STREQ("theirs", m_editor->GetSkinWindow().GetName());
  m_editor.reset();
}

// The view glue opens the editor in a hidden window to learn its size, then in the host's.
// A skin saved as "*.XML" (a system that ignores case wrote it) is a skin file too.
TEST_F(Editor, ASkinPathEndingInCapitalXMLIsASkin)
{
  const std::string caps = m_user + "/Skins/MINE.XML";
  Write(caps, Skin("caps"));
  m_settings.SetSkinFile(caps.c_str());
  m_editor->SetConnections(&m_connections);
  EXPECT_TRUE(m_editor->IsTrustedSkinPath(caps.c_str()));
  m_editor->Open(m_host);
  EXPECT_STREQ("caps", m_editor->GetSkinWindow().GetName());
  EXPECT_TRUE(Captions().empty());
}

// A skin picked from elsewhere, to be remembered in the user folder's list of chosen skins.
class ChosenSkin : public Editor
{
protected:
  ChosenSkin() { Write(m_mine, Skin("mine")); }

  // Picks the skin in a fresh editor, which shows it whatever the list's fate: the message
  // boxes shown, caption and text.
  std::vector<std::string> Pick()
  {
    m_editor = NewEditor();
    m_editor->SetConnections(&m_connections);
    m_editor->Open(m_host);
    Captions();
    Win32StandIn::QueueFileDialogChoice(m_mine);
    m_editor->SetPresetSkin();
    EXPECT_STREQ("mine", m_editor->GetSkinWindow().GetName());
    std::vector<std::string> boxes;
    for (const auto& box : Win32StandIn::TakeMessageBoxes())
      boxes.push_back(box.caption + ": " + box.text);
    return boxes;
  }

  CTempFolder m_elsewhere;
  const std::string m_mine = (m_elsewhere.Path() / "mine.xml").string();
  const std::filesystem::path m_list = std::filesystem::path(m_user) / "chosen skins.txt";
  const std::string m_prefix = "Skin Choice Error: The chosen skin could not be remembered for later sessions.\n\n";
};

// A picked skin that cannot be remembered: the person is told why, the skin still shows, and
// the list file is as it was, with no file of the writer's left beside it.
TEST_F(ChosenSkin, ThatCannotBeRememberedIsToldAndChangesNoFile)
{
  for (const auto situation :
       {ZentuTest::EFileSituation::kFolder, ZentuTest::EFileSituation::kFifo, ZentuTest::EFileSituation::kDevZeroLink})
  {
    SCOPED_TRACE(ZentuTest::NameOf(situation));
    ZentuTest::MakeSituation(situation, m_list);
    const auto before = ZentuTest::SnapshotFolder(m_user);
    const std::string reason =
        situation == ZentuTest::EFileSituation::kFolder ? "a folder, not a file" : "not a regular file";
    EXPECT_EQ(Pick(), std::vector<std::string>{m_prefix + "cannot read '" + m_list.string() + "': " + reason});
    EXPECT_EQ(ZentuTest::SnapshotFolder(m_user), before);
  }
}

TEST_F(ChosenSkin, ThatCannotBeRememberedOnAFullDiskIsToldAndChangesNoFile)
{
  // Its small disk is gone with the namespace, however the run ends.
  if (!ZentuTest::InPrivateMounts())
    return ZentuTest::RunInPrivateMounts();
  const ZentuTest::CSmallDisk disk(m_user, 64 * 1024);
  if (!disk.IsMounted())
    GTEST_SKIP() << disk.Reason();
  Write(m_list.string(), "/somewhere/earlier.xml\n");
  disk.Fill();
  const auto before = ZentuTest::SnapshotFolder(m_user);
  EXPECT_EQ(Pick(),
            std::vector<std::string>{m_prefix + "cannot write '" + m_list.string() + "': No space left on device"});
  EXPECT_EQ(ZentuTest::SnapshotFolder(m_user), before);
}

TEST_F(Editor, MovingToTheHostWindowDoesNotLoadAgainEvenWhenNoSkinLoaded)
{
  struct CCase
  {
    const char* name;
    bool factoryLoads;
    std::size_t messages;
  } const cases[] = {
      {"a loaded skin", true, 0u},
      {"a chain that ended without a skin", false, 4u},
  };
  for (const CCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    Write(m_data + "/Skins/default.xml", test.factoryLoads ? Skin("factory") : kBrokenSkin);
    Write(m_user + "/Skins/broken.xml", kBrokenSkin);
    m_settings.SetSkinFile((test.factoryLoads ? m_data + "/Skins/default.xml" : m_user + "/Skins/broken.xml").c_str());
    m_editor = std::make_unique<CAudioPluginSkinGUI>(m_data.c_str(), (m_user + "/Skins").c_str());
    m_editor->SetConnections(&m_connections);
    HWND hidden = CreateWindowExA(0, HostClass(), "Dummy", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Captions();

    m_editor->Open(hidden);
    HWND frame = static_cast<HWND>(m_editor->GetWindowHandle());
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(test.messages, Captions().size());
    EXPECT_EQ(test.factoryLoads, m_editor->GetSkinWindow().IsLoaded());

    m_editor->Open(m_host);
    EXPECT_TRUE(Captions().empty()) << "the skin was loaded again";
    EXPECT_EQ(frame, m_editor->GetWindowHandle()) << "the first window was thrown away";
    EXPECT_EQ(m_host, GetParent(frame));
    EXPECT_EQ(test.factoryLoads, m_editor->GetSkinWindow().IsLoaded());

    m_editor->Close();
    m_editor->Open(m_host);
    EXPECT_EQ(test.messages, Captions().size()) << "a closed editor loads its skin when opened again";
    m_editor.reset();
    DestroyWindow(hidden);
  }
}

TEST_F(Editor, ARestoredStateWhoseSkinFailsFallsBackWithoutAsking)
{
  m_editor->SetConnections(&m_connections);
  m_editor->Open(m_host);
  Write(m_data + "/Skins/broken.xml", kBrokenSkin);
  Captions();

  RestoreOwnSkin("Skins/broken.xml");
  EXPECT_TRUE(Captions().empty());
  EXPECT_TRUE(m_editor->GetSkinWindow().IsLoaded());
  EXPECT_STREQ("factory", m_editor->GetSkinWindow().GetName());
  const auto& log = m_editor->GetLog();
  ASSERT_GT(log.GetCount(), 0);
  EXPECT_STREQ("Loading global skin.", log.GetMessage(0).text.GetString());
}

TEST_F(Editor, SkinPathsFromSavedDataMustNameASkinFileOfThePlugIn)
{
  CTempFolder elsewhere;
  const std::string outside = (elsewhere.Path() / "evil.xml").string();
  Write(outside, Skin("evil"));
  Write(m_data + "/Skins/notes.txt", Skin("text"));
  Write(m_user + "/Skins/mine.xml", Skin("mine"));

  struct CCase
  {
    std::string path;
    bool trusted;
  } const cases[] = {
      {m_data + "/Skins/default.xml", true},
      {m_user + "/Skins/mine.xml", true},
      {outside, false},
      {m_data + "/Skins/../../" + std::filesystem::path(m_data).filename().string() + "/Skins/default.xml", true},
      {m_data + "/Skins/notes.txt", false},
      {m_data + "/Skins", false},
      {m_data + "/Skins/missing.xml", true}, // nothing to read: the fallback chain tells the user
      {(elsewhere.Path() / "missing.xml").string(), false},
      {"", false},
  };
  for (const CCase& c : cases)
    EXPECT_EQ(c.trusted, m_editor->IsTrustedSkinPath(c.path.c_str())) << c.path;

  // A state naming a file outside: the global skin is used instead.
  m_editor->SetConnections(&m_connections);
  RestoreOwnSkin(outside.c_str());
  EXPECT_TRUE(m_editor->IsUsingGlobalSkin());
  EXPECT_STREQ((m_data + "/Skins/default.xml").c_str(), m_editor->GetSkinFile());

  // A global settings file naming such a file: the skin is not read, the user is asked.
  m_settings.SetSkinFile(outside.c_str());
  Win32StandIn::QueueFileDialogCancel();
  m_editor->Open(m_host);
  EXPECT_STREQ("factory", m_editor->GetSkinWindow().GetName());
  EXPECT_EQ(std::vector<std::string>{"Error: Could not load skin. Please choose a valid skin file."}, Captions());
}

// Between two skins (a failed load asks the user) the frame is bare: it shows the dialog
// background, never memory nobody drew.
TEST_F(Editor, ItsFrameWithoutASkinShowsTheDialogBackground)
{
  CEditorFrame frame;
  frame.SetPosition(Core::C2DPoint(10, 10));
  frame.SetSize(Core::C2DPoint(120, 80));
  ASSERT_TRUE(frame.CreateInHostWindow(m_host));
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const std::uint32_t facePixel = ((face & 0xFFu) << 16) | (face & 0xFF00u) | ((face >> 16) & 0xFFu);
  const Win32StandIn::CWindowImage image = Win32StandIn::CaptureWindow(m_host);
  ASSERT_EQ(400, image.width);
  EXPECT_EQ(facePixel, image.At(12, 12));
  EXPECT_EQ(facePixel, image.At(128, 88));
}

TEST_F(Editor, ItsHostFaceOpensOnlyInAWindowAndRepaintsTheWholeEditor)
{
  IPluginGUI& face = *m_editor;
  m_editor->SetConnections(&m_connections);
  EXPECT_EQ(nullptr, face.GetWindowHandle());
  EXPECT_STREQ("", face.GetInfoText());
  face.Repaint(); // nothing to repaint yet
  EXPECT_FALSE(face.Open(nullptr));
  EXPECT_FALSE(m_editor->GetSkinWindow().IsLoaded());

  ASSERT_TRUE(face.Open(m_host));
  auto* frame = static_cast<HWND>(face.GetWindowHandle());
  ASSERT_NE(nullptr, frame);
  face.SetBounds(0, 0, 300, 200);
  face.Show(true);
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) // the frame shows on the window thread
    DispatchMessageA(&message);
  EXPECT_TRUE(IsWindowVisible(frame));
  HWND skin = m_editor->GetSkinWindow().GetHandle();
  ValidateRect(frame, nullptr);
  ValidateRect(skin, nullptr);
  face.Repaint();
  for (HWND window : {frame, skin})
  {
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
    EXPECT_EQ(300, update.right - update.left);
    EXPECT_EQ(200, update.bottom - update.top);
  }

  face.Close();
  EXPECT_EQ(nullptr, face.GetWindowHandle());
  face.Repaint();
}

TEST_F(Editor, MovingToAnotherHostWindowKeepsTheSkinAndTheOpacityItAskedFor)
{
  IPluginGUI& face = *m_editor;
  m_editor->SetConnections(&m_connections);
  ASSERT_TRUE(face.Open(m_host));
  ZentuTest::CEventCounter opacityChanges(face.GetOpacityChangedEvent());
  ZentuTest::CEventCounter loads(m_editor->GetSkinWindow().GetLoadedEvent());
  m_editor->GetSkinWindow().SetSkinOpacity(0.5f);
  EXPECT_EQ(1, opacityChanges.Take());
  EXPECT_FLOAT_EQ(1.0f, face.GetOpacity()); // a host window is never made transparent

  HWND other =
      CreateWindowExA(0, HostClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(face.Open(other));
  EXPECT_EQ(other, GetParent(static_cast<HWND>(face.GetWindowHandle())));
  EXPECT_EQ(0, loads.Take());
  EXPECT_FLOAT_EQ(0.5f, m_editor->GetSkinWindow().GetStoredSkinOpacity());
  EXPECT_EQ(0, opacityChanges.Take());
  EXPECT_EQ(0, GetWindowLongA(other, GWL_EXSTYLE) & WS_EX_LAYERED);
  face.Close();
  DestroyWindow(other);
}

// Refuses every write.
class CFullStream : public virtual Serialization::IWriteDataStream
{
public:
  bool WriteObject(const char*, const Serialization::ISerialize&) override { return false; }
  bool WriteData(const char*, const void*, int) override { return false; }
  bool WriteString(const char*, const char*) override { return false; }
  bool WriteDouble(const char*, const double&) override { return false; }
  bool WriteFloat(const char*, const float&) override { return false; }
  bool WriteInt(const char*, const int&) override { return false; }
  bool WriteBool(const char*, const bool&) override { return false; }
};

TEST_F(Editor, SavingReportsWhatTheStreamSaidAndKeepsThePresetSkin)
{
  Write(m_data + "/Skins/own.xml", Skin("own"));
  m_editor->SetConnections(&m_connections);
  RestoreOwnSkin("Skins/own.xml");
  m_editor->Open(m_host);
  EXPECT_STREQ("own", m_editor->GetSkinWindow().GetName());

  CFullStream full;
  EXPECT_FALSE(m_editor->Serialize(full));

  Serialization::CMemDataObject state;
  ASSERT_TRUE(m_editor->Serialize(state));
  bool useDefault = true;
  EXPECT_TRUE(state.ReadBool("useDefault", useDefault));
  EXPECT_FALSE(useDefault);
  char* text = nullptr;
  ASSERT_TRUE(state.ReadString("skinFile", text));
  std::unique_ptr<char[]> file(text);
  EXPECT_STREQ("Skins/own.xml", file.get());

  // An empty state keeps the preset's choice.
  EXPECT_FALSE(m_editor->DeSerialize(Serialization::CMemDataObject()));
  EXPECT_FALSE(m_editor->IsUsingGlobalSkin());
}

} // namespace

namespace {

void PumpUntil(const std::future<bool>& done)
{
  ZentuTest::Eventually([&] {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
    return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
}

} // namespace

namespace {

// Tells which thread wrote its "GUI" entry.
class CWriterRecordingEditor : public CAudioPluginSkinGUI
{
public:
  using CAudioPluginSkinGUI::CAudioPluginSkinGUI;
  bool SerializeSkinSettings(Serialization::IWriteDataStream& out) const override
  {
    writer.store(std::this_thread::get_id());
    return CAudioPluginSkinGUI::SerializeSkinSettings(out);
  }
  mutable std::atomic<std::thread::id> writer{};
};

} // namespace

TEST_F(Editor, TheStateIsWrittenOnTheWindowThreadWithoutHoldingTheEditorLock)
{
  auto* editor = new CWriterRecordingEditor(m_data.c_str(), (m_user + "/Skins").c_str());
  m_editor.reset(editor);
  m_editor->SetConnections(&m_connections);
  m_editor->Open(m_host); // this thread is the window thread
  Serialization::CMemDataObject state;
  std::atomic<std::thread::id> caller{};
  std::future<bool> saved = std::async(std::launch::async, [&] {
    caller.store(std::this_thread::get_id());
    return m_editor->Serialize(state);
  });
  PumpUntil(saved);
  ASSERT_EQ(std::future_status::ready, saved.wait_for(std::chrono::seconds(0)));
  EXPECT_TRUE(saved.get());
  EXPECT_EQ(std::this_thread::get_id(), editor->writer.load());
  EXPECT_NE(caller.load(), editor->writer.load());
  int version = 0;
  EXPECT_TRUE(state.ReadInt("version", version));

  // The window thread takes the editor lock while another thread waits for it: both finish,
  // and the closed editor writes the state the window did not.
  std::future<bool> again = std::async(std::launch::async, [&] { return m_editor->Serialize(state); });
  m_editor->Close();
  PumpUntil(again);
  ASSERT_EQ(std::future_status::ready, again.wait_for(std::chrono::seconds(0)));
  EXPECT_TRUE(again.get());
}
