#include "Lv2UiEditors.h"

#include "Lv2Instance.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace WavelornLV2 {

namespace {

std::mutex g_lock;
std::map<const CLv2Instance*, std::weak_ptr<CUiEditors>> g_editors; // of each instance with one open

} // namespace

std::shared_ptr<CUiEditors> CUiEditors::Of(CLv2Instance& instance)
{
  const std::lock_guard<std::mutex> guard(g_lock);
  std::weak_ptr<CUiEditors>& known = g_editors[&instance];
  if (std::shared_ptr<CUiEditors> open = known.lock())
    return open;
  std::shared_ptr<CUiEditors> editors(new CUiEditors(instance));
  known = editors;
  return editors;
}

CUiEditors::CUiEditors(CLv2Instance& instance)
  : m_instance(instance),
    m_mailbox(instance.GetHost().GetProcess().GetNumControls()),
    m_thread(std::this_thread::get_id())
{
  m_instance.SetEditorListener([this](std::int32_t control, std::int32_t value) { OnPluginSet(control, value); });
}

CUiEditors::~CUiEditors()
{
  m_instance.SetEditorListener(nullptr);
  const std::lock_guard<std::mutex> guard(g_lock);
  const auto known = g_editors.find(&m_instance);
  // An instance at the same address may have its own editors by now.
  if (known != g_editors.end() && known->second.expired())
    g_editors.erase(known);
}

bool CUiEditors::Add(IEditor& editor)
{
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
  if (Showing() == &editor)
    m_mailbox.Take([&editor](std::int32_t control, std::int32_t value) { editor.Write(control, value); });
}

void CUiEditors::OnPluginSet(std::int32_t control, std::int32_t value)
{
  // The UI thread only changes the list of editors, and not while it sets a control.
  IEditor* const showing = std::this_thread::get_id() == m_thread ? Showing() : nullptr;
  if (showing != nullptr)
    showing->Write(control, value);
  else
    m_mailbox.Post(control, value);
}

} // namespace WavelornLV2
