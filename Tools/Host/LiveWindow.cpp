#include "LiveWindow.h"

#include "HostWindow.h"

#include "Platform/Win32/User32Input.h"
#include "Platform/X11/X11Presenter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace WavelornHost {

namespace {

using Clock = std::chrono::steady_clock;

// The longest the loop sleeps: the editor's timers are due at least this often.
constexpr std::chrono::milliseconds kLongestWait(5);
// Further behind than this (a stopped process, a slow machine) the audio skips ahead instead of
// catching up in one burst.
constexpr double kMostLateSeconds = 0.25;

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int)
{
  g_interrupted.store(true);
}

// SIGINT and SIGTERM end the loop, like closing the window, while it runs.
class CInterruptScope
{
public:
  CInterruptScope()
  {
    g_interrupted.store(false);
    struct sigaction action
    {
    };
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &m_oldInt);
    sigaction(SIGTERM, &action, &m_oldTerm);
  }
  ~CInterruptScope()
  {
    sigaction(SIGINT, &m_oldInt, nullptr);
    sigaction(SIGTERM, &m_oldTerm, nullptr);
  }
  CInterruptScope(const CInterruptScope&) = delete;
  CInterruptScope& operator=(const CInterruptScope&) = delete;

private:
  struct sigaction m_oldInt
  {
  };
  struct sigaction m_oldTerm
  {
  };
};

// The controls the plug-in set, gathered from whatever thread it sets them on and printed by the
// loop.
class CControlReport
{
public:
  CControlReport(CHostInstance& instance, std::ostream& out, bool quiet) : m_instance(instance), m_out(out)
  {
    if (!quiet)
      m_instance.SetControlListener([this](std::int32_t index, std::int32_t value) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_changes.emplace_back(index, value);
      });
  }
  ~CControlReport() { m_instance.SetControlListener(nullptr); }
  CControlReport(const CControlReport&) = delete;
  CControlReport& operator=(const CControlReport&) = delete;

  void Print()
  {
    std::vector<std::pair<std::int32_t, std::int32_t>> changes;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      changes.swap(m_changes);
    }
    for (const auto& change : changes)
      m_out << m_instance.GetControlName(change.first) << " = " << m_instance.GetValueText(change.first, change.second)
            << "\n";
    if (!changes.empty())
      m_out.flush();
  }

private:
  CHostInstance& m_instance;
  std::ostream& m_out;
  std::mutex m_lock;
  std::vector<std::pair<std::int32_t, std::int32_t>> m_changes;
};

// The stand-in answers the plug-in's message boxes at once, unseen: their texts go to the
// console instead, so that a skin's errors, for one, are not lost.
void PrintMessageBoxes(std::ostream& out, bool quiet)
{
  const std::vector<Win32StandIn::CMessageBoxRecord> boxes = Win32StandIn::TakeMessageBoxes();
  if (quiet || boxes.empty())
    return;
  for (const auto& box : boxes)
    out << "[" << box.caption << "] " << box.text << "\n";
  out.flush();
}

// Plays the source in a loop through the instance, one block at a time.
class CLoopPlayer
{
public:
  CLoopPlayer(CHostInstance& instance, IAudioSource& source, int block)
    : m_instance(instance),
      m_source(source),
      m_block(block),
      m_read(static_cast<std::size_t>(source.GetChannels()), std::vector<float>(static_cast<std::size_t>(block))),
      m_inputs(static_cast<std::size_t>(instance.GetInputs()), std::vector<float>(static_cast<std::size_t>(block))),
      m_outputs(static_cast<std::size_t>(instance.GetOutputs()), std::vector<float>(static_cast<std::size_t>(block)))
  {
    for (auto& channel : m_read)
      m_readPointers.push_back(channel.data());
    for (auto& channel : m_inputs)
      m_inputPointers.push_back(channel.data());
    for (auto& channel : m_outputs)
      m_outputPointers.push_back(channel.data());
  }

  // False with a message when the source fails or holds no audio.
  bool RenderBlock(std::string& error)
  {
    int count = m_source.Read(m_readPointers.data(), m_block);
    if (count == 0)
    {
      if (!m_source.Rewind())
      {
        error = "the input cannot be played in a loop (it does not seek)";
        return false;
      }
      count = m_source.Read(m_readPointers.data(), m_block);
      if (count == 0)
      {
        error = "the input holds no audio";
        return false;
      }
    }
    if (count < 0)
    {
      error = "reading the input failed";
      return false;
    }
    for (std::size_t c = 0; c < m_inputs.size(); ++c)
    {
      std::vector<float>& input = m_inputs[c];
      if (c < m_read.size())
        std::copy(m_read[c].begin(), m_read[c].begin() + count, input.begin());
      else
        std::fill(input.begin(), input.end(), 0.0f);
    }
    m_instance.Render(m_inputPointers.data(), m_outputPointers.data(), count);
    return true;
  }

private:
  CHostInstance& m_instance;
  IAudioSource& m_source;
  int m_block;
  std::vector<std::vector<float>> m_read;
  std::vector<std::vector<float>> m_inputs;
  std::vector<std::vector<float>> m_outputs;
  std::vector<float*> m_readPointers;
  std::vector<float*> m_inputPointers;
  std::vector<float*> m_outputPointers;
};

} // namespace

int RunLiveWindow(CHostInstance& instance, IAudioSource& source, const SHostOptions& options, std::ostream& out,
                  std::string& error)
{
  Win32StandIn::CX11Presenter presenter;
  if (!presenter.Open(nullptr, error))
  {
    error += "; --show needs an X display";
    return kExitDisplay;
  }
  CHostWindow window("Wavelorn");
  if (window.GetWindow() == nullptr || !window.Attach(instance.GetProcess()) || !presenter.Show(window.GetWindow()))
  {
    error = "the plug-in's editor could not be opened";
    return kExitModule;
  }
  PrintMessageBoxes(out, options.quiet); // those of opening the editor
  CControlReport report(instance, out, options.quiet);
  CLoopPlayer player(instance, source, options.block);
  CInterruptScope interrupts;
  if (!options.quiet)
    out << "Showing the editor; close its window or press Ctrl+C to stop." << std::endl;

  const double rate = source.GetSampleRate();
  Clock::time_point start = Clock::now();
  std::int64_t startFrame = instance.GetRenderedFrames();
  while (!g_interrupted.load())
  {
    // One block ahead of the clock, as a sound card's buffer would be.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::int64_t due = startFrame + static_cast<std::int64_t>(elapsed * rate) + options.block;
    if (due - instance.GetRenderedFrames() > static_cast<std::int64_t>(kMostLateSeconds * rate))
    {
      start = Clock::now();
      startFrame = instance.GetRenderedFrames();
      due = startFrame + options.block;
    }
    while (instance.GetRenderedFrames() < due)
      if (!player.RenderBlock(error))
        return kExitFile;
    if (!window.Pump() || !presenter.Pump())
      break;
    report.Print();
    PrintMessageBoxes(out, options.quiet);
    const double untilNext = static_cast<double>(instance.GetRenderedFrames() - options.block + 1 - startFrame) / rate -
                             std::chrono::duration<double>(Clock::now() - start).count();
    const auto wait = std::chrono::milliseconds(static_cast<long>(std::max(0.0, untilNext) * 1000.0));
    presenter.WaitForInput(std::min(wait, kLongestWait));
  }
  report.Print();
  PrintMessageBoxes(out, options.quiet);
  window.Detach();
  return kExitOK;
}

} // namespace WavelornHost
