/*
 * Attaches a process's editor to a host window, pumps that window after blocks, and at the end
 * saves it as a PNG.
 */
#include "EditorSnapshot.h"

#include "Interruption.h"

#include "Platform/Win32/User32Paint.h"

#include <chrono>
#include <thread>

namespace WavelornHost {

CEditorSnapshot::~CEditorSnapshot()
{
  if (m_window != nullptr)
    m_window->Detach();
}

bool CEditorSnapshot::Open(CEffectProcess& process)
{
  m_window = std::make_unique<CHostWindow>("Wavelorn");
  // A failed attach leaves the window in place, so the destructor still detaches it.
  return m_window->GetWindow() != nullptr && m_window->Attach(process);
}

void CEditorSnapshot::AfterBlock()
{
  if (m_window != nullptr)
    m_window->Pump();
}

bool CEditorSnapshot::Save(const std::string& path, int periods, int periodMs)
{
  if (m_window == nullptr || m_window->GetWindow() == nullptr)
    return false;
  // The editor polls what the audio published on its own timers: real time has to pass.
  for (int period = 0; period < periods; ++period)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
    // Looked at after each sleep, so an interruption waits out the current period, then ends the
    // save with no picture written.
    if (!m_window->Pump() || CInterruptionScope::GetSignal() != 0)
      return false;
  }
  // Paints at once whatever area is still invalid, so the picture doesn't lag behind the last
  // pump.
  UpdateWindow(m_window->GetWindow());
  m_window->Pump();
  return Win32StandIn::SaveWindowPng(m_window->GetWindow(), path);
}

} // namespace WavelornHost
