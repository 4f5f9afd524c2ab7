#include "Lv2UiEditors.h"

#include "Lv2Instance.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>

namespace WavelornLV2 {

namespace {

// Recursive: a host may clean the instance up from a call the editor makes to it under the lock.
std::recursive_mutex g_lock;
std::map<const CLv2Instance*, std::weak_ptr<CUiEditors>> g_editors; // of each instance with one open
// Told when the UI thread let go of an instance another thread cleans up.
std::condition_variable_any g_letGo;

// How long the cleanup of an instance on another thread waits for the UI thread's next call to an
// editor: many idle calls of any host.
constexpr std::chrono::seconds kUiThreadPatience(3);

} // namespace

std::unique_lock<std::recursive_mutex> CUiEditors::Lock()
{
  std::unique_lock<std::recursive_mutex> lock(g_lock);
  LetGoWhereAsked();
  return lock;
}

void CUiEditors::LetGoWhereAsked()
{
  bool any = false;
  for (auto known = g_editors.begin(); known != g_editors.end();)
  {
    const std::shared_ptr<CUiEditors> editors = (known++)->second.lock();
    if (editors && editors->m_goingAsked && editors->m_thread == std::this_thread::get_id())
    {
      editors->LetGo();
      any = true;
    }
  }
  if (any)
    g_letGo.notify_all();
}

std::shared_ptr<CUiEditors> CUiEditors::Of(CLv2Instance& instance)
{
  const std::lock_guard<std::recursive_mutex> guard(g_lock);
  std::weak_ptr<CUiEditors>& known = g_editors[&instance];
  if (std::shared_ptr<CUiEditors> open = known.lock())
    return open;
  std::shared_ptr<CUiEditors> editors(new CUiEditors(instance));
  known = editors;
  return editors;
}

CUiEditors::CUiEditors(CLv2Instance& instance)
  : m_instance(&instance), m_mailbox(instance.GetHost().GetProcess().GetNumControls()),
    m_thread(std::this_thread::get_id())
{
  m_instance->SetEditorListener([this](std::int32_t control, std::int32_t value) { OnPluginSet(control, value); });
  m_instance->SetGestureListener([this](std::int32_t control, bool grabbed) { OnPluginGesture(control, grabbed); });
  // The call holds nothing of the editors': it finds them, if any are left, under the lock.
  const CLv2Instance* const address = m_instance;
  m_instance->SetGoingListener([address] { OnInstanceGoing(address); });
}

CUiEditors::~CUiEditors()
{
  const std::lock_guard<std::recursive_mutex> guard(g_lock);
  if (m_instance == nullptr)
    return;
  // An instance going on another thread waits for the lock before it goes on: it is whole here.
  m_instance->SetGoingListener(nullptr);
  m_instance->SetEditorListener(nullptr);
  m_instance->SetGestureListener(nullptr);
  const auto known = g_editors.find(m_instance);
  // An instance at the same address may have its own editors by now.
  if (known != g_editors.end() && known->second.expired())
    g_editors.erase(known);
}

void CUiEditors::OnInstanceGoing(const CLv2Instance* instance)
{
  std::unique_lock<std::recursive_mutex> lock(g_lock);
  const auto editorsOf = [instance] {
    const auto known = g_editors.find(instance);
    return known != g_editors.end() ? known->second.lock() : nullptr;
  };
  std::shared_ptr<CUiEditors> editors = editorsOf();
  if (!editors)
    return;
  if (editors->m_thread != std::this_thread::get_id())
  {
    // The UI thread closes the view's windows at its next call to an editor.
    editors->m_goingAsked = true;
    editors.reset();
    g_letGo.wait_for(lock, kUiThreadPatience, [&editorsOf] { return editorsOf() == nullptr; });
    editors = editorsOf();
  }
  // A UI thread that never came: the view is closed from here, as well as this thread can.
  if (editors)
    editors->LetGo();
}

void CUiEditors::LetGo()
{
  if (IEditor* const showing = Showing())
    showing->HideView();
  m_editors.clear();
  const auto known = g_editors.find(m_instance);
  if (known != g_editors.end() && known->second.lock().get() == this)
    g_editors.erase(known);
  // The instance is whole until this returns, on whatever thread it goes: from now on nothing of it
  // is called, nor calls the editors.
  m_instance->SetGoingListener(nullptr);
  m_instance->SetEditorListener(nullptr);
  m_instance->SetGestureListener(nullptr);
  m_instance = nullptr;
  m_goingAsked = false;
}

bool CUiEditors::Add(IEditor& editor)
{
  if (m_instance == nullptr)
    return false;
  IEditor* const previous = Showing();
  if (previous != nullptr)
    previous->HideView();
  if (!editor.ShowView())
  {
    if (previous != nullptr)
      previous->ShowView();
    return false;
  }
  m_editors.push_back(&editor);
  return true;
}

void CUiEditors::Remove(IEditor& editor)
{
  const bool showing = Showing() == &editor;
  m_editors.erase(std::remove(m_editors.begin(), m_editors.end(), &editor), m_editors.end());
  if (!showing)
    return;
  editor.HideView();
  if (IEditor* const next = Showing())
    next->ShowView();
}

void CUiEditors::TellChanges(IEditor& editor)
{
  // A host may clean the instance up from the write itself: the changes left are not told.
  if (Showing() != &editor)
    return;
  m_mailbox.Take([this, &editor](std::int32_t control, std::int32_t value) {
    if (m_instance != nullptr)
      editor.Write(control, value);
  });
  m_channel.Take([this, &editor](const CUiChannel::SEntry& entry) {
    if (m_instance == nullptr)
      return;
    if (entry.kind == CUiChannel::SEntry::EKind::kGesture)
      editor.Touch(entry.control, entry.value != 0);
    else
      editor.Write(entry.control, entry.value);
  });
}

void CUiEditors::OnPluginSet(std::int32_t control, std::int32_t value)
{
  // The audio thread neither waits nor allocates: its changes go through the mailbox.
  if (std::this_thread::get_id() == m_thread)
    m_channel.PostValue(control, value);
  else
    m_mailbox.Post(control, value);
}

void CUiEditors::OnPluginGesture(std::int32_t control, bool grabbed)
{
  m_channel.PostGesture(control, grabbed);
}

} // namespace WavelornLV2
