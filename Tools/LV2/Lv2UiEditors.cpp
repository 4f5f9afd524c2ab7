#include "Lv2UiEditors.h"

#include "Lv2Instance.h"
#include "Lv2UiThread.h"

#include <algorithm>
#include <map>

namespace WavelornLV2 {

namespace {

// The editors of each instance with one open, and their lock. Never destroyed: a host's threads
// may open and close editors, or clean instances up, while exit() runs the process's exit handlers.
struct SKnown
{
  std::mutex lock;
  std::map<const CLv2Instance*, std::weak_ptr<CUiEditors>> editors;
};

SKnown& Known()
{
  static SKnown& known = *new SKnown;
  return known;
}

} // namespace

std::shared_ptr<CUiEditors> CUiEditors::Of(CLv2Instance& instance, const std::shared_ptr<CUiThread>& thread)
{
  const std::lock_guard<std::mutex> guard(Known().lock);
  std::weak_ptr<CUiEditors>& known = Known().editors[&instance];
  if (std::shared_ptr<CUiEditors> open = known.lock())
    return open;
  std::shared_ptr<CUiEditors> editors(new CUiEditors(instance, thread));
  known = editors;
  return editors;
}

CUiEditors::CUiEditors(CLv2Instance& instance, const std::shared_ptr<CUiThread>& thread)
  : m_thread(thread), m_instance(&instance), m_address(&instance),
    m_mailbox(instance.GetHost().GetProcess().GetNumControls())
{
  m_instance->SetEditorListener([this](std::int32_t control, std::int32_t value) { OnPluginSet(control, value); });
  m_instance->SetGestureListener([this](std::int32_t control, bool grabbed) { OnPluginGesture(control, grabbed); });
  // The call holds nothing of the editors': it finds them, if any are left, under the lock.
  const CLv2Instance* const address = m_instance;
  m_instance->SetGoingListener([address] { return OnInstanceGoing(address); });
  // Holds the thread, not the editors: a host's call that took it may outlive them.
  const std::shared_ptr<CUiThread> uiThread = m_thread;
  m_instance->SetUiRunner(this, [uiThread](bool atTop, const std::function<void()>& call) {
    return atTop ? uiThread->Run(call) : uiThread->RunWhereItPumps(call);
  });
}

CUiEditors::~CUiEditors()
{
  const std::lock_guard<std::mutex> guard(Known().lock);
  const auto known = Known().editors.find(m_address);
  // An instance at the same address may have its own editors by now: they hold its listeners. An
  // instance going on another thread waits for the lock before it goes on: it is whole here.
  if (m_instance == nullptr || known == Known().editors.end() || !known->second.expired())
    return;
  Known().editors.erase(known);
  m_instance->SetGoingListener(nullptr);
  m_instance->SetEditorListener(nullptr);
  m_instance->SetGestureListener(nullptr);
  m_instance->SetUiRunner(this, nullptr);
}

bool CUiEditors::OnInstanceGoing(const CLv2Instance* instance)
{
  std::shared_ptr<CUiEditors> editors;
  {
    const std::lock_guard<std::mutex> guard(Known().lock);
    const auto known = Known().editors.find(instance);
    if (known != Known().editors.end())
    {
      editors = known->second.lock();
      // Editors on their way out (their last holder let go on another thread, their destructor
      // waiting for this lock) find themselves unknown and leave the instance alone.
      if (!editors)
        Known().editors.erase(known);
    }
  }
  if (!editors)
    return true;
  // A UI thread that has ended (the process is ending) draws no more: its windows and its screen
  // are left as they are, to the process's end, and so is the view one of them shows.
  bool hidden = true;
  if (!editors->m_thread->Run([&editors] { editors->LetGo(true); }))
    hidden = editors->LetGo(false);
  return hidden;
}

bool CUiEditors::LetGo(bool onUiThread)
{
  if (m_instance == nullptr)
    return true;
  // Elsewhere the list is left as the ended thread left it.
  const bool shown = Showing() != nullptr;
  if (onUiThread)
  {
    if (shown)
      Showing()->HideView();
    m_editors.clear();
  }
  {
    const std::lock_guard<std::mutex> guard(Known().lock);
    const auto known = Known().editors.find(m_instance);
    if (known != Known().editors.end() && known->second.lock().get() == this)
      Known().editors.erase(known);
  }
  // The instance is whole until this returns, on whatever thread it goes: from now on nothing of it
  // is called, nor calls the editors. Its call to the UI thread goes with it.
  m_instance->SetGoingListener(nullptr);
  m_instance->SetEditorListener(nullptr);
  m_instance->SetGestureListener(nullptr);
  m_instance->SetUiRunner(this, nullptr);
  const std::lock_guard<std::mutex> guard(m_lock);
  m_instance = nullptr;
  m_teller = nullptr;
  m_outbox.Take([](const CUiChannel::SEntry&) {});
  return onUiThread || !shown;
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
  const std::lock_guard<std::mutex> guard(m_lock);
  m_teller = &editor;
  return true;
}

void CUiEditors::Remove(IEditor& editor)
{
  const bool showing = Showing() == &editor;
  m_editors.erase(std::remove(m_editors.begin(), m_editors.end(), &editor), m_editors.end());
  if (!showing)
    return;
  editor.HideView();
  IEditor* const next = Showing();
  if (next != nullptr)
    next->ShowView();
  const std::lock_guard<std::mutex> guard(m_lock);
  m_teller = next;
}

bool CUiEditors::HasInstance() const
{
  const std::lock_guard<std::mutex> guard(m_lock);
  return m_instance != nullptr;
}

bool CUiEditors::Shows(const IEditor& editor) const
{
  const std::lock_guard<std::mutex> guard(m_lock);
  return m_instance != nullptr && m_teller == &editor;
}

bool CUiEditors::TakeWrites(const IEditor& editor, std::vector<SWrite>& writes)
{
  const std::lock_guard<std::mutex> guard(m_lock);
  if (m_instance == nullptr)
    return false;
  if (m_teller != &editor)
    return true;
  m_outbox.Take([this, &writes](const CUiChannel::SEntry& entry) { Append(entry, true, writes); });
  m_mailbox.Take([this, &writes](std::int32_t control, std::int32_t value) {
    Append({CUiChannel::SEntry::EKind::kValue, control, value}, false, writes);
  });
  return true;
}

void CUiEditors::AddUnknownToHost(const IEditor& editor, const std::function<float(std::uint32_t port)>& hostShows,
                                  std::vector<SWrite>& writes)
{
  const std::lock_guard<std::mutex> guard(m_lock);
  if (m_instance == nullptr || m_teller != &editor)
    return;
  const std::int32_t controls = m_instance->GetHost().GetProcess().GetNumControls();
  for (std::int32_t control = 1; control <= controls; ++control)
  {
    const int port = m_instance->PortOfControl(control);
    if (port < 0)
      continue;
    SWrite write;
    write.port = static_cast<std::uint32_t>(port);
    const bool written = std::any_of(writes.begin(), writes.end(), [&write](const SWrite& other) {
      return other.kind == SWrite::EKind::kValue && other.port == write.port;
    });
    if (!written && m_instance->ValueUnknownToHost(write.port, hostShows(write.port), write.value))
      writes.push_back(write);
  }
}

void CUiEditors::RetakePort(std::uint32_t port)
{
  const std::lock_guard<std::mutex> guard(m_lock);
  if (m_instance != nullptr)
    m_instance->RetakePort(port);
}

void CUiEditors::Append(const CUiChannel::SEntry& entry, bool edited, std::vector<SWrite>& writes) const
{
  const int port = m_instance->PortOfControl(entry.control);
  if (port < 0)
    return;
  SWrite write;
  write.port = static_cast<std::uint32_t>(port);
  if (entry.kind == CUiChannel::SEntry::EKind::kGesture)
    write.kind = entry.value != 0 ? SWrite::EKind::kGrab : SWrite::EKind::kRelease;
  else
  {
    write.value = m_instance->PortValue(entry.control, entry.value);
    write.edited = edited;
  }
  writes.push_back(write);
}

void CUiEditors::OnPluginSet(std::int32_t control, std::int32_t value)
{
  if (!m_thread->IsHere())
  {
    m_mailbox.Post(control, value);
    return;
  }
  m_outbox.PostValue(control, value);
}

void CUiEditors::OnPluginGesture(std::int32_t control, bool grabbed)
{
  m_outbox.PostGesture(control, grabbed);
}

} // namespace WavelornLV2
