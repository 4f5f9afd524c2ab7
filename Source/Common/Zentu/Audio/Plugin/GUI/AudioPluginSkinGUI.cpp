#include "Zentu/Audio/Plugin/GUI/AudioPluginSkinGUI.h"

#include "Zentu/Audio/Plugin/AudioPluginModel.h"
#include "Zentu/Audio/Plugin/DataFolders.h"
#include "Zentu/Audio/Plugin/PluginObjectModel.h"
#include "Zentu/Audio/Plugin/PluginSettingsKeys.h"
#include "Zentu/Core/Lock.h"
#include "Zentu/CoreUtilities/FilePath.h"
#include "Zentu/Serialization/HistoryManager.h"
#include "Zentu/SkinEngine/ModelObjectsExposure.h"
#include "Zentu/SkinEngine/ParseEnvironment.h"
#include "Zentu/System/Interruption.h"

#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/User32.h"
#include "Platform/Win32/User32Paint.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>

namespace Zentu::Audio::Plugin {
namespace {

constexpr const char* kUseDefaultKey = "useDefault";
constexpr const char* kSkinFileKey = "skinFile";
constexpr unsigned kIconError = 0x10;
constexpr unsigned kIconInformation = 0x40;
// Beside the global settings file.
constexpr const char* kChosenSkinsFile = "chosen skins.txt";

// The skin's readers report an allocation that failed as an error of the skin they read: a watch
// over a load tells memory that ran short from a damaged or missing skin. It sees operator new fail
// (anywhere in the process; the handler installed before still runs) and, on its own thread, the C
// library's allocations, which leave ENOMEM in errno.
std::atomic<unsigned> g_failedAllocations{0};
std::atomic<std::new_handler> g_outerNewHandler{nullptr};
std::mutex g_watchLock;
int g_watches = 0; // under g_watchLock

void NoteFailedAllocation()
{
  g_failedAllocations.fetch_add(1);
  if (const std::new_handler outer = g_outerNewHandler.load())
    outer();
  else
    throw std::bad_alloc();
}

class CAllocationWatch
{
public:
  CAllocationWatch() : m_start(g_failedAllocations.load()), m_errno(errno)
  {
    {
      const std::lock_guard<std::mutex> lock(g_watchLock);
      if (g_watches++ == 0)
        g_outerNewHandler.store(std::set_new_handler(&NoteFailedAllocation));
    }
    errno = 0;
  }
  ~CAllocationWatch()
  {
    {
      const std::lock_guard<std::mutex> lock(g_watchLock);
      if (--g_watches == 0)
        std::set_new_handler(g_outerNewHandler.load());
    }
    errno = m_errno;
  }
  CAllocationWatch(const CAllocationWatch&) = delete;
  CAllocationWatch& operator=(const CAllocationWatch&) = delete;

  // Whether an allocation failed since the watch began.
  bool SawFailure() const { return g_failedAllocations.load() != m_start || errno == ENOMEM; }

private:
  unsigned m_start;
  int m_errno;
};

Core::CCharString TakeText(char* text)
{
  std::unique_ptr<char[]> owned(text);
  return Core::CCharString(owned ? owned.get() : "");
}

Core::CCharString JoinFolder(const char* folder, const char* name)
{
  std::filesystem::path path(folder != nullptr ? folder : "");
  path /= name;
  return Core::CCharString(path.string().c_str());
}

// The path with every link and dot resolved, "" when it does not exist.
std::filesystem::path Canonical(const char* path)
{
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  return error ? std::filesystem::path() : canonical;
}

// ".xml" in any letter case: a skin saved on a system that ignores case may say ".XML".
bool HasXmlExtension(const std::filesystem::path& file)
{
  const std::string extension = file.extension().string();
  return extension.size() == 4 && extension[0] == '.' &&
         std::tolower(static_cast<unsigned char>(extension[1])) == 'x' &&
         std::tolower(static_cast<unsigned char>(extension[2])) == 'm' &&
         std::tolower(static_cast<unsigned char>(extension[3])) == 'l';
}

// The path of an ".xml" file with every link and dot resolved as far as it exists, "" for
// anything else. A missing file passes: it cannot be read, and the fallback chain says so.
std::filesystem::path CanonicalSkinFile(const char* path)
{
  if (path == nullptr || path[0] == '\0')
    return {};
  std::error_code error;
  std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
  if (error || !HasXmlExtension(file))
    return {};
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return {};
  return file;
}

bool IsBelow(const std::filesystem::path& file, const char* folder)
{
  if (folder == nullptr || folder[0] == '\0')
    return false;
  const std::filesystem::path base = Canonical(folder);
  if (base.empty())
    return false;
  auto baseIt = base.begin();
  auto fileIt = file.begin();
  for (; baseIt != base.end(); ++baseIt, ++fileIt)
    if (fileIt == file.end() || *fileIt != *baseIt)
      return false;
  return fileIt != file.end();
}

// Runs the editor's settings reader or writer with its stream on the window thread.
class CWriteSettings : public virtual Core::ICommand
{
public:
  CWriteSettings(const CAudioPluginSkinGUI& editor, Serialization::IWriteDataStream& out) : m_editor(editor), m_out(out)
  {
  }
  void Execute() override { result = m_editor.SerializeSkinSettings(m_out); }
  bool result = false;

private:
  const CAudioPluginSkinGUI& m_editor;
  Serialization::IWriteDataStream& m_out;
};

class CReadSettings : public virtual Core::ICommand
{
public:
  CReadSettings(CAudioPluginSkinGUI& editor, const Serialization::IReadDataStream& in) : m_editor(editor), m_in(in) {}
  void Execute() override { result = m_editor.DeSerializeSkinSettings(m_in); }
  bool result = false;

private:
  CAudioPluginSkinGUI& m_editor;
  const Serialization::IReadDataStream& m_in;
};

// The editor whose state access runs on this thread, if any. A read or write of its "GUI" entry
// inside that access runs at once: the window can neither open nor close meanwhile, and the
// editor lock, which ranks before the state lock, is not taken again under it.
thread_local const CAudioPluginSkinGUI* t_accessing = nullptr;

class CAccessScope
{
public:
  explicit CAccessScope(const CAudioPluginSkinGUI& editor) : m_outer(t_accessing) { t_accessing = &editor; }
  ~CAccessScope() { t_accessing = m_outer; }
  CAccessScope(const CAccessScope&) = delete;
  CAccessScope& operator=(const CAccessScope&) = delete;

private:
  const CAudioPluginSkinGUI* m_outer;
};

// The editor reading a preset on this thread, if any.
thread_local const CAudioPluginSkinGUI* t_readingPreset = nullptr;

// Runs a state access of the editor, marked as such on the thread that runs it.
class CScopedAccess : public virtual Core::ICommand
{
public:
  CScopedAccess(const CAudioPluginSkinGUI& editor, Core::ICommand& access) : m_editor(editor), m_access(access) {}
  void Execute() override
  {
    const CAccessScope scope(m_editor);
    m_access.Execute();
  }

private:
  const CAudioPluginSkinGUI& m_editor;
  Core::ICommand& m_access;
};

// The editor reads the published outputs: on each refresh tick, ahead of the proxies that poll
// them, it has them announce what was published since the last tick. Lives in the skin model.
class COutputsNotifier
{
public:
  COutputsNotifier(const IPluginGUIConnections& connections, System::ITimerProvider& timers)
    : m_curves(connections.GetCurveOutputs()),
      m_surfaces(connections.GetSurfaceOutputs()),
      m_strings(connections.GetStringOutputs()),
      m_timers(timers)
  {
    m_timers.AddTimer(kRefreshMs, m_tick);
  }
  virtual ~COutputsNotifier() { m_timers.RemoveTimer(m_tick, true); }
  COutputsNotifier(const COutputsNotifier&) = delete;
  COutputsNotifier& operator=(const COutputsNotifier&) = delete;

private:
  // The display publishes at up to 50 Hz (the default output refresh rate): polling as often
  // keeps every published picture.
  static constexpr int kRefreshMs = 20;

  void Notify()
  {
    if (m_curves != nullptr)
      m_curves->NotifyChanges();
    if (m_surfaces != nullptr)
      m_surfaces->NotifyChanges();
    if (m_strings != nullptr)
      m_strings->NotifyChanges();
  }

  IConstCurveOutputs* m_curves;
  IConstSurfaceOutputs* m_surfaces;
  IConstStringOutputs* m_strings;
  System::ITimerProvider& m_timers;
  Core::ICommand* m_tick = new Core::TCommand<COutputsNotifier>(this, &COutputsNotifier::Notify);
};

} // namespace

bool CEditorFrame::CreateNativeWindow(GUI::IWidget& parent)
{
  return CreateChildWindow(parent, false, 0);
}

bool CEditorFrame::CreateInHostWindow(HWND parent)
{
  return CreateChildWindow(parent, true, false, 0);
}

void CEditorFrame::DispatchNativeEvent(GUI::INativeEvent& event)
{
  if (event.GetMessage() != WM_ERASEBKGND || event.GetWParam() == 0)
  {
    CWidget::DispatchNativeEvent(event);
    return;
  }
  RECT client{};
  GetClientRect(event.GetWindowHandle(), &client);
  FillRect(reinterpret_cast<HDC>(event.GetWParam()), &client, GetSysColorBrush(COLOR_BTNFACE));
  event.SetResult(1);
}

CAudioPluginSkinGUI::CAudioPluginSkinGUI()
  : CAudioPluginSkinGUI(TakeText(GetDllDataFolder()).GetString(),
                        JoinFolder(TakeText(GetUserDataFolder()).GetString(), Keys::kSkinsFolder).GetString())
{
}

CAudioPluginSkinGUI::CAudioPluginSkinGUI(const char* dataFolder, const char* userSkinsFolder)
  : m_dataFolder(dataFolder != nullptr ? dataFolder : ""),
    m_userSkinsFolder(userSkinsFolder != nullptr ? userSkinsFolder : "")
{
  m_skinWindow.SetStoredParamReading(&m_viewReading);
  m_skinWindow.GetStateChangedEvent().AddListener(m_forwardState);
  m_skinWindow.GetStateChangedEvent().AddListener(m_keepPersistentCommand);
  // The menu opens after the click that asked for it has been handled.
  m_skinWindow.SetMenuCommand(&m_openMenuAction);
  m_loadPresetAction.GetInfo().SetName("Load Preset...");
  m_savePresetAction.GetInfo().SetName("Save Preset...");
  m_manualAction.GetInfo().SetName("User Manual");
  m_websiteAction.GetInfo().SetName("Check for Updates");
  m_websiteAction.Enable(false);
  m_legalAction.GetInfo().SetName("Legal Information");
  m_aboutAction.GetInfo().SetName("About");
}

CAudioPluginSkinGUI::~CAudioPluginSkinGUI()
{
  m_skinWindow.GetStateChangedEvent().RemoveListener(&m_forwardState);
  m_skinWindow.GetStateChangedEvent().RemoveListener(&m_keepPersistentCommand);
  m_skinWindow.SetMenuCommand(nullptr);
  Close();
  SetConnections(nullptr);
}

void CAudioPluginSkinGUI::SetConnections(const IPluginGUIConnections* connections)
{
  Core::CAutoLock lock(m_lock);
  ListenToPluginModel(false);
  if (m_frame.IsCreated())
    m_frame.Destroy();
  if (m_skinWindow.IsCreated())
    m_skinWindow.Destroy();
  // What is left of a skin that failed to load observes the old connections too.
  m_skinWindow.Unload();
  m_redoAction.reset();
  m_undoAction.reset();
  m_connections.Set(connections);
  // Disconnecting runs in destructors: it allocates nothing.
  if (connections == nullptr)
  {
    m_chosenSkins.SetListFile({});
    m_skinWindow.SetHistory(nullptr);
    return;
  }
  UpdateChosenSkinsFile();
  ListenToPluginModel(true);
  Serialization::IHistoryManager* history = m_connections.GetHistory();
  m_skinWindow.SetHistory(history);
  if (history != nullptr)
  {
    using History = Serialization::IHistoryManager;
    System::IThreadInvoker& invoker = m_skinWindow.GetThreadInvoker();
    m_undoAction = std::make_unique<TQueued<History>>(invoker, history, &History::Undo, &History::CanUndo,
                                                      &History::GetUndoEvents);
    m_undoAction->GetInfo().SetName("Undo");
    m_redoAction = std::make_unique<TQueued<History>>(invoker, history, &History::Redo, &History::CanRedo,
                                                      &History::GetRedoEvents);
    m_redoAction->GetInfo().SetName("Redo");
  }
  if (connections != nullptr && m_connections.GetDefaultSettings() != nullptr)
    m_skinFile = GetGlobalSkinPath();
}

bool CAudioPluginSkinGUI::Open(void* parentWindow)
{
  if (parentWindow == nullptr)
    return false;
  if (!OpenWindows(static_cast<HWND>(parentWindow)))
    return true;
  // The undo history starts from the state the editor opened with; what the host changed while the
  // editor was closed is no step of the editor's.
  BeginUndoStep();
  return true;
}

bool CAudioPluginSkinGUI::OpenWindows(HWND parent)
{
  Core::CAutoLock lock(m_lock);
  if (parent == nullptr)
    return false;
  if (m_frame.IsCreated())
  {
    // The host moved the editor to another window without closing it. An editor whose skin chain
    // ended without a skin is open too: loading again would repeat every message of the chain.
    SetParent(m_frame.GetHandle(), parent);
    m_frame.SetSize(m_skinWindow.GetSize());
    // The opacity the skin asked for, not the effective one: the new top-level window may
    // belong to the plug-in.
    m_skinWindow.SetSkinOpacity(m_skinWindow.GetStoredSkinOpacity());
    return false;
  }
  m_frame.SetPosition(Core::C2DPoint(0, 0));
  m_frame.SetVisible(false);
  if (!m_frame.CreateInHostWindow(parent))
    return false;
  if (!m_resizeListening)
  {
    m_skinWindow.GetSizeEvent().AddListener(m_resizeCommand);
    m_resizeListening = true;
  }
  LoadSkinWithFallback(true);
  m_frame.SetSize(m_skinWindow.GetSize());
  m_frame.BringToFront();
  return true;
}

void CAudioPluginSkinGUI::Close()
{
  Core::CAutoLock lock(m_lock);
  if (m_resizeListening)
  {
    m_skinWindow.GetSizeEvent().RemoveListener(&m_resizeCommand);
    m_resizeListening = false;
  }
  if (m_frame.IsCreated())
    m_frame.Destroy();
  if (m_skinWindow.IsCreated())
    m_skinWindow.Destroy();
}

void CAudioPluginSkinGUI::Show(bool show)
{
  if (m_skinWindow.IsShown() != show)
    m_frame.SetVisible(show);
}

void CAudioPluginSkinGUI::SetBounds(int left, int top, int right, int bottom)
{
  const Core::C2DPoint size(right - left, bottom - top);
  m_frame.SetPosition(Core::C2DPoint(left, top));
  m_frame.SetSize(size);
  m_skinWindow.SetSize(size);
}

void CAudioPluginSkinGUI::Repaint()
{
  HWND window = m_frame.GetHandle();
  if (window == nullptr)
    return;
  RECT client{};
  GetClientRect(window, &client);
  // The skin window covers the frame: it repaints with it.
  m_frame.InvalidateRect(Core::C2DRectangle(0, 0, client.right - client.left, client.bottom - client.top), true);
}

void CAudioPluginSkinGUI::GetSize(int& width, int& height)
{
  const Core::C2DPoint size = m_skinWindow.GetSize();
  width = static_cast<int>(size.x);
  height = static_cast<int>(size.y);
}

void CAudioPluginSkinGUI::OnSkinWindowResized()
{
  if (!m_skinWindow.IsCreated())
    return;
  m_frame.SetSize(m_skinWindow.GetSize());
  m_skinWindow.GetThreadInvoker().InvokeAsync(&m_sizeNotification, false);
}

bool CAudioPluginSkinGUI::IsFrameOpen() const
{
  return m_frame.IsCreated() && IsWindow(m_frame.GetHandle());
}

void CAudioPluginSkinGUI::InvokeStateAccess(Core::ICommand& access)
{
  if (t_accessing == this)
  {
    access.Execute();
    return;
  }
  CScopedAccess scoped(*this, access);
  HWND tried = nullptr;
  for (;;)
  {
    {
      Core::CAutoLock lock(m_lock);
      // A window that went before it ran the call finds the editor closed here. One that is still
      // there but did not run it has lost its thread: nothing runs there any more.
      if (!IsFrameOpen() || m_frame.GetHandle() == tried)
      {
        scoped.Execute();
        return;
      }
      tried = m_frame.GetHandle();
    }
    // The window thread may itself wait for the editor lock: the blocking call is made without
    // it. On the window thread the call runs at once.
    if (m_frame.GetThreadInvoker().InvokeSync(&scoped, false))
      return;
  }
}

CAudioPluginSkinGUI::CPresetRead::CPresetRead(const CAudioPluginSkinGUI& editor) : m_outer(t_readingPreset)
{
  t_readingPreset = &editor;
}

CAudioPluginSkinGUI::CPresetRead::~CPresetRead()
{
  t_readingPreset = m_outer;
}

bool CAudioPluginSkinGUI::Serialize(Serialization::IWriteDataStream& out) const
{
  CWriteSettings command(*this, out);
  const_cast<CAudioPluginSkinGUI&>(*this).InvokeStateAccess(command);
  return command.result;
}

bool CAudioPluginSkinGUI::DeSerialize(const Serialization::IReadDataStream& in)
{
  CReadSettings command(*this, in);
  InvokeStateAccess(command);
  return command.result;
}

bool CAudioPluginSkinGUI::SerializeSkinSettings(Serialization::IWriteDataStream& out) const
{
  bool ok = out.WriteBool(kUseDefaultKey, m_useGlobalSkin);
  if (!m_useGlobalSkin)
  {
    Core::CCharString file(m_skinFile.GetString());
    CoreUtilities::MakeRelativePath(file, m_dataFolder.GetString());
    ok = out.WriteString(kSkinFileKey, file.GetString()) && ok;
  }
  return m_skinWindow.Serialize(out) && ok;
}

bool CAudioPluginSkinGUI::DeSerializeSkinSettings(const Serialization::IReadDataStream& in)
{
  const Core::CCharString oldPath(m_skinFile.GetString());
  const bool oldFlag = m_useGlobalSkin;
  bool ok = in.ReadBool(kUseDefaultKey, m_useGlobalSkin);
  if (ok && !m_useGlobalSkin)
  {
    char* text = nullptr;
    if (in.ReadString(kSkinFileKey, text))
    {
      Core::CCharString file = TakeText(text);
      CoreUtilities::MakeAbsolutePath(file, m_dataFolder.GetString());
      if (IsTrustedSkinPath(file.GetString()))
      {
        m_skinFile = file;
      }
      else
      {
        m_log.Log(Core::IMessageLog::kWarning,
                  "The saved skin is not a skin file of this plug-in: the global skin is used.", 0);
        std::fprintf(stderr, "%s\n", "The saved skin is not a skin file of this plug-in: the global skin is used.");
        m_useGlobalSkin = true;
      }
    }
  }
  if (m_useGlobalSkin)
    m_skinFile = GetGlobalSkinPath();
  if (IsWindowOpen() && (m_useGlobalSkin != oldFlag || m_skinFile.NotEqualsString(oldPath)))
    LoadSkinWithFallback(false);
  // A preset, the factory ones included, holds a window state too (an empty one resets every
  // value): it is passed over. A preset then shows the view it was chosen in.
  if (t_readingPreset == this)
    return ok;
  const bool read = m_skinWindow.DeSerialize(in);
  KeepPersistentValues();
  return read && ok;
}

void CAudioPluginSkinGUI::KeepPersistentValues()
{
  std::vector<std::pair<std::string, float>> values;
  try
  {
    for (const auto& entry : m_skinWindow.GetPersistentParams())
      values.emplace_back(entry.GetName(), entry.GetValue());
  }
  catch (const std::bad_alloc&)
  {
    // Short of memory, the views beside the editor show their defaults rather than old values.
    values.clear();
  }
  Core::CAutoLock lock(m_persistentLock);
  m_persistentValues.swap(values);
}

bool CAudioPluginSkinGUI::ReadPersistentValue(const char* id, float& value) const
{
  if (id == nullptr)
    return false;
  Core::CAutoLock lock(m_persistentLock);
  for (const auto& entry : m_persistentValues)
    if (entry.first == id)
    {
      value = entry.second;
      return true;
    }
  return false;
}

bool CAudioPluginSkinGUI::LoadSkin()
{
  m_shortOfMemory = false;
  if (IsTrustedSkinPath(m_skinFile.GetString()))
  {
    const CAllocationWatch watch;
    const bool loaded = LoadSkinFile();
    m_shortOfMemory = !loaded && watch.SawFailure();
    return loaded;
  }
  if (m_skinWindow.IsCreated())
    m_skinWindow.Destroy();
  Core::CCharString message("Not a skin file of this plug-in: ");
  message.Append(m_skinFile.GetString());
  m_log.Log(Core::IMessageLog::kWarning, message.GetString(), 0);
  return false;
}

bool CAudioPluginSkinGUI::LoadSkinFile()
{
  if (m_skinWindow.IsCreated())
    m_skinWindow.Destroy();
  // Reading a device or a pipe could block the window thread.
  if (CanonicalSkinFile(m_skinFile.GetString()).empty())
    return false;
  // A skin reads files from its own folder tree and from these.
  SkinEngine::CSkinParser& parser = m_skinWindow.GetParser();
  parser.ClearAllowedFolders();
  parser.AddAllowedFolder(m_dataFolder.GetString());
  if (m_userSkinsFolder.GetLength() > 0)
    parser.AddAllowedFolder(m_userSkinsFolder.GetString());
  SetSkinDefines();
  SkinEngine::ISkinModelExposure* used = m_skinWindow.PreParseSkin(m_skinFile.GetString(), &m_frame);
  if (used == nullptr)
    return false;
  try
  {
    RegisterSkinObjects(m_skinWindow.GetSkinModel(), *used);
    const bool loaded = m_skinWindow.Load(m_frame, m_skinFile.GetString());
    // A skin takes the kept values, and its defaults where the state names none.
    KeepPersistentValues();
    return loaded;
  }
  catch (...)
  {
    // Short of memory half-way, the model holds objects that watch the plug-in's: they must not
    // outlive them, as they would until the skin window goes.
    m_skinWindow.Unload();
    throw;
  }
}

void CAudioPluginSkinGUI::SetSkinDefines()
{
  SetPluginSkinDefines(m_skinWindow.GetDefines(), m_connections);
}

void CAudioPluginSkinGUI::RegisterSkinObjects(SkinEngine::CSkinModel& model, const SkinEngine::ISkinModelExposure& used)
{
  if (System::ITimerProvider* timers = model.GetTimerProvider())
    SkinEngine::GiveToModel(model, new COutputsNotifier(m_connections, *timers));
  CObjectModelTargets targets;
  targets.changed = &m_skinWindow.GetChangeListener();
  targets.gestureChanged = &m_skinWindow.GetChangedFlagCommand();
  targets.midiInputChanged = &m_midiInputFlagCommand;
  targets.midiOutputChanged = &m_midiOutputFlagCommand;
  BuildPluginObjectModel(m_connections, model, &used, targets);
  RegisterSkinActions(model, used);
  ExposePluginModels(model, used);
}

void CAudioPluginSkinGUI::RegisterSkinActions(SkinEngine::ISkinModel& model, const SkinEngine::ISkinModelExposure& used)
{
  const bool hasState = m_connections.GetInstanceState() != nullptr;
  const struct
  {
    const char* id;
    DataModel::Objects::IConstAction* action;
  } actions[] = {
      {"OpenMenu", &m_openMenuAction},
      {"DisplayAbout", &m_aboutAction},
      {"OpenManual", &m_manualAction},
      {"OpenWebsite", &m_websiteAction},
      {"Undo", m_undoAction.get()},
      {"Redo", m_redoAction.get()},
      {"LoadPreset", hasState ? &m_loadPresetAction : nullptr},
      {"SavePreset", hasState ? &m_savePresetAction : nullptr},
      {"ResetPresetMIDISettings", &m_resetMIDIAction},
  };
  for (const auto& entry : actions)
    if (entry.action != nullptr && used.IsUsed(entry.id))
      model.AddAction(entry.id, entry.action, SkinEngine::Owned::kByCaller);
}

void CAudioPluginSkinGUI::ExposePluginModels(SkinEngine::ISkinModel& model, const SkinEngine::ISkinModelExposure& used)
{
  IAudioPluginModel* pluginModel = m_connections.GetPluginModel();
  if (pluginModel == nullptr)
    return;
  // Each proxy connects to its source with a blocking call to the model thread, made under the
  // editor lock: the model thread never waits for the window thread nor takes the editor lock.
  for (SkinEngine::ISkinModel* source : {pluginModel->GetModel(), pluginModel->GetSharedModel()})
    if (source != nullptr)
      SkinEngine::ExposeObjectsWithProxies(model, *source, &used);
}

void CAudioPluginSkinGUI::ListenToPluginModel(bool listen)
{
  if (listen)
  {
    m_listenedModel = m_connections.GetPluginModel();
    if (m_listenedModel == nullptr)
      return;
    m_listenedModel->GetPersistentChangeEvents().AddListener(m_modelChangeRelay);
    m_listenedModel->GetNotifyingChangeEvents().AddListener(m_modelFlagRelay);
  }
  else if (m_listenedModel != nullptr)
  {
    m_listenedModel->GetPersistentChangeEvents().RemoveListener(&m_modelChangeRelay);
    m_listenedModel->GetNotifyingChangeEvents().RemoveListener(&m_modelFlagRelay);
    m_listenedModel = nullptr;
  }
}

void CAudioPluginSkinGUI::ClearMIDIInputUseGlobal()
{
  ClearUseGlobal(m_connections.GetMIDIInputUseGlobal());
}

void CAudioPluginSkinGUI::ClearMIDIOutputUseGlobal()
{
  ClearUseGlobal(m_connections.GetMIDIOutputUseGlobal());
}

void CAudioPluginSkinGUI::ClearUseGlobal(Core::TIValue<bool>* flag)
{
  // Only the user's own edits through the skin count, not changes made by other means.
  if (flag != nullptr && m_skinWindow.GetSkinUI().IsCaptured())
    flag->SetValue(false);
}

void CAudioPluginSkinGUI::Tell(bool interactive, const char* text, const char* caption, unsigned icon)
{
  m_log.Log(icon == kIconError ? Core::IMessageLog::kError : Core::IMessageLog::kInfo, text, 0);
  if (interactive)
    MessageBoxA(m_frame.GetHandle(), text, caption, MB_OK | icon);
  else
    std::fprintf(stderr, "%s\n", text);
}

bool CAudioPluginSkinGUI::LoadCutShort()
{
  return System::CInterruption::IsRequested() || SkinEngine::IsProcessEnding();
}

bool CAudioPluginSkinGUI::LoadSkinWithFallback(bool interactive)
{
  // Without the user (a restored state), parse reports go to the log instead of message boxes.
  m_skinWindow.SetShowReport(interactive);
  const bool loaded = LoadSkinChain(interactive);
  m_skinWindow.SetShowReport(true);
  return loaded;
}

bool CAudioPluginSkinGUI::LoadSkinChain(bool interactive)
{
  if (m_skinFile.GetLength() == 0 || m_useGlobalSkin)
  {
    m_skinFile = GetGlobalSkinPath();
    m_useGlobalSkin = true;
  }
  bool ok = LoadSkin();
  m_nobodyAsked = false;
  if (!ok && LoadCutShort())
    return false;
  // Another file would not help a skin that lacked the memory to load: nobody is asked for one.
  bool asked = false;
  if (!ok && interactive && m_shortOfMemory)
  {
    Tell(interactive, "Could not load skin. There is not enough memory.", "Error", kIconError);
  }
  else if (!ok && interactive)
  {
    Tell(interactive, "Could not load skin. Please choose a valid skin file.", "Error", kIconError);
    asked = true;
    ok = ChooseSkinFile();
    if (!ok && LoadCutShort())
      return false;
  }
  if (!ok && !m_useGlobalSkin)
  {
    // The preset's own skin failed.
    m_useGlobalSkin = true;
    Tell(interactive, "Loading global skin.", "Information", kIconInformation);
    m_skinFile = GetGlobalSkinPath();
    ok = LoadSkin();
    if (!ok && LoadCutShort())
      return false;
    if (!ok)
      Tell(interactive,
           m_shortOfMemory
               ? "Could not load global skin. There is not enough memory. Loading factory default skin instead."
               : "Could not load global skin. Loading factory default skin instead.",
           "Error", kIconError);
  }
  bool standIn = false;
  if (!ok)
  {
    // The preset keeps following the global skin, also when the factory skin is the global one.
    m_skinFile = GetFactorySkinPath();
    standIn = true;
    if (!LoadSkin())
    {
      if (LoadCutShort())
        return false;
      Tell(interactive,
           m_shortOfMemory ? "Could not load factory default skin. There is not enough memory."
                           : "Could not load factory default skin. Please reinstall the software.",
           "Error", kIconError);
      return false;
    }
  }
  // The person's global choice stays unless the person let the factory skin replace it: without
  // them (a restored state, or a run with nobody to answer the dialog) it only stands in.
  if (m_useGlobalSkin && (!standIn || (asked && !m_nobodyAsked)))
    SetGlobalSkinPath(m_skinFile.GetString());
  return true;
}

Core::CCharString CAudioPluginSkinGUI::GetFactorySkinPath() const
{
  if (IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings())
  {
    char* path = nullptr;
    settings->GetDefaultSkinFile(&path);
    return TakeText(path);
  }
  Core::CCharString path(m_dataFolder.GetString());
  CoreUtilities::AppendPath(path, Keys::kSkinsFolder);
  CoreUtilities::AppendPath(path, Keys::kDefaultSkinFile);
  return path;
}

Core::CCharString CAudioPluginSkinGUI::GetGlobalSkinPath() const
{
  IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
  if (settings == nullptr)
    return Core::CCharString(m_skinFile.GetString());
  char* text = nullptr;
  settings->GetSkinFile(&text);
  return TakeText(text);
}

bool CAudioPluginSkinGUI::SetGlobalSkinPath(const char* path)
{
  IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
  // An unchanged choice leaves the file alone.
  if (settings == nullptr || GetGlobalSkinPath().EqualsString(path != nullptr ? path : ""))
    return true;
  settings->SetSkinFile(path);
  return SaveGlobalSettings(*settings);
}

bool CAudioPluginSkinGUI::SaveGlobalSettings(IAudioPluginDefaultSettings& settings)
{
  std::string error;
  if (settings.Save(error))
    return true;
  ShowError(("Could not save the global settings file.\n\n" + error).c_str(), "Global Settings Error");
  return false;
}

bool CAudioPluginSkinGUI::IsTrustedSkinPath(const char* path) const
{
  const std::filesystem::path file = CanonicalSkinFile(path);
  if (file.empty())
    return false;
  return IsBelow(file, m_dataFolder.GetString()) || IsBelow(file, m_userSkinsFolder.GetString()) ||
         m_chosenSkins.Contains(file);
}

void CAudioPluginSkinGUI::RememberChosenSkin(const char* path)
{
  const std::filesystem::path file = CanonicalSkinFile(path);
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error) || IsTrustedSkinPath(path))
    return;
  std::string reason;
  if (!m_chosenSkins.Add(file, reason))
    ShowError(("The chosen skin could not be remembered for later sessions.\n\n" + reason).c_str(),
              "Skin Choice Error");
}

void CAudioPluginSkinGUI::UpdateChosenSkinsFile()
{
  const IAudioPluginDataPath* paths = m_connections.GetDataPaths();
  const char* settingsFile = paths != nullptr ? paths->GetGlobalSettingsFilePath() : "";
  if (settingsFile == nullptr || settingsFile[0] == '\0')
  {
    m_chosenSkins.SetListFile({});
    return;
  }
  m_chosenSkins.SetListFile(std::filesystem::path(settingsFile).parent_path() / kChosenSkinsFile);
}

} // namespace Zentu::Audio::Plugin
