#include "LiveWindow.h"

#include "BlankViews.h"
#include "ControlChanges.h"
#include "EditorSkin.h"
#include "HostWindow.h"
#include "Interruption.h"
#include "MachineNotes.h"

#include "Platform/Win32/User32Input.h"
#include "Platform/X11/X11Screen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace WavelornHost {

namespace {

using Clock = std::chrono::steady_clock;

// Further behind than this (a stopped process, a slow machine) the audio skips ahead instead of
// catching up in one burst.
constexpr double kMostLateSeconds = 0.25;
// How late a block may be rendered: the audio then mostly plays on the wakes of the editor's
// timers instead of waking the process for every block of its own.
constexpr std::chrono::milliseconds kAudioSlack(50);
// The instance publishes its display data at its default rate.
constexpr int kDisplayPeriodsPerSecond = 50;
constexpr int kSmallestLiveBlock = 64;
constexpr int kLargestLiveBlock = 256;

// The controls the plug-in set, gathered from whatever thread it sets them on (the audio thread
// too, which neither locks nor allocates) and printed by the loop.
class CControlReport
{
public:
  CControlReport(CHostInstance& instance, std::ostream& out, bool quiet) : m_instance(instance), m_out(out)
  {
    if (!quiet)
      m_instance.SetControlListener(
          [this](std::int32_t index, std::int32_t value) { m_changes.Push({index, value}); });
  }
  ~CControlReport() { m_instance.SetControlListener(nullptr); }
  CControlReport(const CControlReport&) = delete;
  CControlReport& operator=(const CControlReport&) = delete;

  void Print()
  {
    bool printed = false;
    CControlChanges::SChange change{};
    while (m_changes.Pop(change))
    {
      m_out << m_instance.GetControlName(change.index) << " = "
            << m_instance.GetValueText(change.index, change.value) << "\n";
      printed = true;
    }
    if (const long dropped = m_changes.TakeDropped())
    {
      m_out << "(" << dropped << (dropped == 1 ? " more change" : " more changes") << " came too fast to print)\n";
      printed = true;
    }
    if (printed)
      m_out.flush();
  }

private:
  CHostInstance& m_instance;
  std::ostream& m_out;
  CControlChanges m_changes;
};

// The editor's time span is no control of the plug-in's, so no control change tells of it: the
// report reads it where the editor keeps it with the instance's state (the factory skin's span,
// as the mixer strip's picture reads it) and prints a change of it as the controls' changes are
// printed, named as the editor's list names it. A skin without the span prints none.
class CSpanReport
{
public:
  CSpanReport(CHostInstance& instance, std::ostream& out, bool quiet) : m_instance(instance), m_out(out), m_quiet(quiet)
  {
  }

  // The span the editor opened with, which is no change.
  void Start() { m_known = Read(m_halvings); }
  void Print()
  {
    float halvings = 0.0f;
    if (m_quiet || !Read(halvings) || (m_known && halvings == m_halvings))
      return;
    m_known = true;
    m_halvings = halvings;
    m_out << "Time Span = " << SpanText(halvings) << std::endl;
  }

  // The span of the whole second halved so many times, as the editor's list names it: "1 s", then
  // milliseconds to three significant digits, halves rounded up, without trailing zeros.
  static std::string SpanText(float halvings)
  {
    const int steps = static_cast<int>(std::lround(std::clamp(halvings, 0.0f, kMostHalvings)));
    if (steps == 0)
      return "1 s";
    const double ms = 1000.0 / std::exp2(steps);
    const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(ms))));
    const double scale = std::pow(10.0, decimals);
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::floor(ms * scale + 0.5) / scale);
    std::string shown(text);
    if (shown.find('.') != std::string::npos)
    {
      shown.erase(shown.find_last_not_of('0') + 1);
      if (shown.back() == '.')
        shown.pop_back();
    }
    return shown + " ms";
  }

private:
  static constexpr const char* kTimeSpanId = "time_span";
  static constexpr float kMostHalvings = 10.0f;

  bool Read(float& halvings) const { return m_instance.GetProcess().ReadEditorValue(kTimeSpanId, halvings); }

  CHostInstance& m_instance;
  std::ostream& m_out;
  bool m_quiet;
  bool m_known = false;
  float m_halvings = 0.0f;
};

// The message boxes' texts also go to the console, so that a skin's errors, for one, are not
// lost and scripts can read them; and what they told of the editor's skin is kept.
class CBoxReport
{
public:
  CBoxReport(std::ostream& out, bool quiet) : m_out(out), m_quiet(quiet) {}

  void Print()
  {
    const std::vector<Win32StandIn::CMessageBoxRecord> boxes = Win32StandIn::TakeMessageBoxes();
    for (const auto& box : boxes)
      if (SkinLoadOf(box) != ESkinLoad::kLoaded)
        m_skin = SkinLoadOf(box);
    // Once a signal came, all there is to say is that the run was interrupted: a skin whose
    // loading it stopped says so in a box of its own.
    if (m_quiet || boxes.empty() || CInterruptionScope::GetSignal() != 0)
      return;
    for (const auto& box : boxes)
      m_out << BoxLine(box) << "\n";
    m_out.flush();
  }
  ESkinLoad GetSkinLoad() const { return m_skin; }

private:
  std::ostream& m_out;
  bool m_quiet;
  ESkinLoad m_skin = ESkinLoad::kLoaded;
};

// Plays the source in a loop through the instance, one block at a time, with the event files'
// changes and controller messages at their times in each lap. The first lap of a short input is
// kept, and the later laps play from memory: a looped input then costs no more decoding or
// synthesis, which would be most of the work while the picture rests.
class CLoopPlayer
{
public:
  CLoopPlayer(CHostInstance& instance, IAudioSource& source, CEventPlayer& events, int block, std::ostream& err,
              std::function<void(std::int64_t)> firstLap)
    : m_instance(instance),
      m_source(source),
      m_events(events),
      m_err(err),
      m_firstLap(std::move(firstLap)),
      m_block(block),
      m_read(static_cast<std::size_t>(source.GetChannels()), std::vector<float>(static_cast<std::size_t>(block))),
      m_lap(m_read.size()),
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
    int count = Read();
    if (count == 0)
    {
      if (!NextLap(error))
        return false;
      count = Read();
      if (count == 0)
      {
        error = "the input holds no audio";
        return false;
      }
    }
    if (count < 0)
    {
      error = ReadFailure("the input", m_source);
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
    m_events.BeforeBlock(m_instance, m_lapFrame, count);
    m_instance.Render(m_inputPointers.data(), m_outputPointers.data(), count);
    m_lapFrame += count;
    return true;
  }

private:
  // Laps longer than this stream from the source every time.
  static constexpr std::size_t kMostKeptFrames = 44100 * 30;

  // The next block of the lap into m_read, 0 at its end: from the kept lap once it is complete,
  // else from the source, keeping what it gives while the lap still fits.
  int Read()
  {
    if (m_lapComplete)
    {
      if (m_lapPosition >= m_lapFrames)
        return 0;
      const std::size_t count = std::min(static_cast<std::size_t>(m_block), m_lapFrames - m_lapPosition);
      for (std::size_t c = 0; c < m_read.size(); ++c)
        std::copy_n(m_lap[c].begin() + static_cast<std::ptrdiff_t>(m_lapPosition), count, m_read[c].begin());
      m_lapPosition += count;
      return static_cast<int>(count);
    }
    const int count = m_source.Read(m_readPointers.data(), m_block);
    if (count > 0 && m_lapKept)
    {
      if (m_lapFrames + static_cast<std::size_t>(count) > kMostKeptFrames)
      {
        m_lapKept = false;
        m_lap.assign(m_read.size(), std::vector<float>());
      }
      else
      {
        for (std::size_t c = 0; c < m_read.size(); ++c)
          m_lap[c].insert(m_lap[c].end(), m_read[c].begin(), m_read[c].begin() + count);
        m_lapFrames += static_cast<std::size_t>(count);
      }
    }
    return count;
  }

  // The input starts again, and the events with it. The events the first lap could not apply
  // are named once: no later lap applies them either. The first lap's end is said before the
  // input starts again, which forgets how it ended (a chained Ogg file's link of another rate).
  bool NextLap(std::string& error)
  {
    if (!m_lapNamed && m_lapFrame > 0)
    {
      m_lapNamed = true;
      if (m_firstLap)
        m_firstLap(m_lapFrame);
      ReportLeftovers(m_events.GetLeftovers(m_lapFrame), m_err);
      m_err.flush();
    }
    if (m_lapComplete)
      m_lapPosition = 0;
    else
    {
      if (!m_source.Rewind())
      {
        error = "the input cannot be played in a loop (it does not seek)";
        return false;
      }
      m_lapComplete = m_lapKept && m_lapFrames > 0;
    }
    m_events.Rewind();
    m_lapFrame = 0;
    return true;
  }

  CHostInstance& m_instance;
  IAudioSource& m_source;
  CEventPlayer& m_events;
  std::ostream& m_err;
  std::function<void(std::int64_t)> m_firstLap;
  int m_block;
  std::int64_t m_lapFrame = 0; // where the next block starts in the lap
  bool m_lapNamed = false;
  std::vector<std::vector<float>> m_read;
  std::vector<std::vector<float>> m_lap;
  std::size_t m_lapFrames = 0;
  std::size_t m_lapPosition = 0;
  bool m_lapKept = true;
  bool m_lapComplete = false;
  std::vector<std::vector<float>> m_inputs;
  std::vector<std::vector<float>> m_outputs;
  std::vector<float*> m_readPointers;
  std::vector<float*> m_inputPointers;
  std::vector<float*> m_outputPointers;
};

// Keeps the instance near the clock, as a sound card's buffer would, in step with the editor.
class CAudioClock
{
public:
  CAudioClock(CHostInstance& instance, CLoopPlayer& player, double rate, int block)
    : m_instance(instance),
      m_player(player),
      m_rate(rate),
      m_block(block),
      m_lead(std::max<std::int64_t>({static_cast<std::int64_t>(rate) / kDisplayPeriodsPerSecond, block, 1}))
  {
    Restart();
  }

  // Renders what is due; false with a message when the input fails. Display periods and the
  // editor's ticks come at the same rate but in no fixed phase: a batch of blocks rendered at
  // one wake could end two periods (one never shown) and the next none. So a period made and
  // not yet taken holds the audio back, up to a period behind the clock, and once the editor
  // took it the audio runs ahead, up to a period, until it ends the next: one picture a tick.
  bool Render(std::string& error)
  {
    const double elapsed = std::chrono::duration<double>(Clock::now() - m_start).count();
    std::int64_t played = m_startFrame + static_cast<std::int64_t>(elapsed * m_rate);
    if (played + m_block - m_instance.GetRenderedFrames() > static_cast<std::int64_t>(kMostLateSeconds * m_rate))
    {
      Restart();
      played = m_startFrame;
    }
    while (m_instance.GetRenderedFrames() < played + (Waiting() ? -m_lead : m_lead))
      if (!m_player.RenderBlock(error))
        return false;
    return true;
  }
  // The editor ticked: it has taken the display periods made so far.
  void PeriodsTaken() { m_taken = m_instance.GetProcess().GetDisplayPeriodCount(); }
  // When Render has blocks to render.
  Clock::time_point NextDue() const
  {
    const std::int64_t frames = m_instance.GetRenderedFrames() + (Waiting() ? m_lead : -m_lead) + 1;
    const double at = static_cast<double>(frames - m_startFrame) / m_rate;
    return m_start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(at));
  }

private:
  // A display period is made that the editor has not taken yet.
  bool Waiting() const { return m_instance.GetProcess().GetDisplayPeriodCount() != m_taken; }
  void Restart()
  {
    m_start = Clock::now();
    m_startFrame = m_instance.GetRenderedFrames();
  }

  CHostInstance& m_instance;
  CLoopPlayer& m_player;
  double m_rate;
  int m_block;
  std::int64_t m_lead; // how far the audio may be from the clock: a display period, or a block
  Clock::time_point m_start;
  std::int64_t m_startFrame = 0;
  std::int64_t m_taken = 0;
};

// The input's loop as the window's audio: a failure of the input ends the run, the state not
// the person's to save.
class CClockedAudio : public ILiveAudio
{
public:
  explicit CClockedAudio(CAudioClock& clock) : m_clock(clock) {}
  bool Play(SLiveEnd& end) override
  {
    std::string error;
    if (m_clock.Render(error))
      return true;
    end = {kExitFile, error, false};
    return false;
  }
  void PeriodsTaken() override { m_clock.PeriodsTaken(); }
  Clock::time_point NextDue() const override { return m_clock.NextDue(); }

private:
  CAudioClock& m_clock;
};

// Stops the audio as the window's run ends, however it ends.
class CAudioRunning
{
public:
  explicit CAudioRunning(ILiveAudio& audio) : m_audio(audio) {}
  ~CAudioRunning() { m_audio.Stop(); }
  CAudioRunning(const CAudioRunning&) = delete;
  CAudioRunning& operator=(const CAudioRunning&) = delete;

private:
  ILiveAudio& m_audio;
};

// The screen serves every message loop of this thread while it is set, and a signal ends its
// wait.
class CScreenScope
{
public:
  explicit CScreenScope(Win32StandIn::CX11Screen& screen) : m_screen(screen)
  {
    Win32StandIn::SetScreen(&screen);
    CInterruptionScope::SetScreenToWake(&screen);
  }
  ~CScreenScope()
  {
    CInterruptionScope::SetScreenToWake(nullptr);
    m_screen.SetPacer(nullptr);
    Win32StandIn::SetScreen(nullptr);
  }
  CScreenScope(const CScreenScope&) = delete;
  CScreenScope& operator=(const CScreenScope&) = delete;

private:
  Win32StandIn::CX11Screen& m_screen;
};

// A signal ends every loop that waits, modal ones (menus, dialogs, message boxes) included: they
// end as cancelled, as they do when the program is told to quit, and the loop below stops.
class CQuitOnSignal
{
public:
  void Check()
  {
    if (!m_posted && CInterruptionScope::GetSignal() != 0)
    {
      m_posted = true;
      PostQuitMessage(kExitInterrupted + CInterruptionScope::GetSignal());
    }
  }

private:
  bool m_posted = false;
};

} // namespace

int ChooseLiveBlock(int rate)
{
  const int period = rate / kDisplayPeriodsPerSecond;
  if (period <= kSmallestLiveBlock)
    return std::max(period, 1);
  int best = kSmallestLiveBlock;
  int bestReach = period + kSmallestLiveBlock; // larger than any candidate's
  for (int block = kSmallestLiveBlock; block <= kLargestLiveBlock; ++block)
  {
    // Where the period ends: the first block boundary at or after it. Larger blocks win ties
    // (fewer calls).
    const int reach = (period + block - 1) / block * block;
    if (reach <= bestReach)
    {
      best = block;
      bestReach = reach;
    }
  }
  return best;
}

SLiveEnd RunLiveWindow(CHostInstance& instance, IAudioSource& source, CEventPlayer& events, const SHostOptions& options,
                       std::ostream& out, std::ostream& err, const std::function<void(std::int64_t)>& firstLap)
{
  const int block = options.blockGiven ? options.block : ChooseLiveBlock(source.GetSampleRate());
  CLoopPlayer player(instance, source, events, block, err, firstLap);
  CAudioClock clock(instance, player, source.GetSampleRate(), block);
  CClockedAudio audio(clock);
  return RunLiveWindow(instance, audio, options, out, err);
}

SLiveEnd RunLiveWindow(CHostInstance& instance, ILiveAudio& audio, const SHostOptions& options, std::ostream& out,
                       std::ostream& err)
{
  CControlReport report(instance, out, options.quiet);
  CSpanReport span(instance, out, options.quiet);
  CBoxReport boxes(out, options.quiet);
  SLiveEnd unstarted;
  if (!audio.Start(unstarted))
    return unstarted;
  const CAudioRunning running(audio);
  Win32StandIn::CX11Screen screen;
  screen.SetWindowClass("wavelorn-host", "Wavelorn");
  std::string error;
  if (!screen.Open(nullptr, error))
    return {kExitDisplay, error + "; --show needs an X display", false};
  CScreenScope scope(screen);
  CQuitOnSignal quitOnSignal;
  // Message boxes raised while the editor opens are on screen, modal: their texts reach the
  // console while they show.
  screen.SetPacer([&] {
    quitOnSignal.Check();
    boxes.Print();
    return Clock::time_point::max();
  });
  CHostWindow window("Ostrel's Wavelorn");
  if (window.GetWindow() == nullptr || !window.Attach(instance.GetProcess()))
    return {kExitModule, "the plug-in's editor could not be opened", false};
  boxes.Print(); // those of opening the editor
  if (const int signal = CInterruptionScope::GetSignal())
    return {kExitInterrupted + signal, "", true};
  if (boxes.GetSkinLoad() != ESkinLoad::kLoaded)
    return {kExitModule, NoSkinError(boxes.GetSkinLoad()), true};
  ReportBlankViews(err);
  ReportMachineNotes(err, options.quiet);
  span.Start();
  if (!options.quiet)
    out << "Showing the editor; close its window or press Ctrl+C to stop." << std::endl;

  // The audio plays on, and what the plug-in reports is printed, in whatever loop waits (a menu
  // or dialog of the plug-in's own too).
  bool failed = false;
  SLiveEnd failure;
  screen.SetPacer([&] {
    quitOnSignal.Check();
    if (!failed)
      failed = !audio.Play(failure);
    report.Print();
    span.Print();
    boxes.Print();
    return failed ? Clock::time_point::max() : audio.NextDue() + kAudioSlack;
  });
  bool lost = false;
  while (CInterruptionScope::GetSignal() == 0 && !failed)
  {
    // A timer that went off in the pump moved the next due time: the editor ticked.
    Clock::time_point before = Clock::time_point::max();
    Win32StandIn::NextTimerDueHere(&before);
    if (!window.Pump())
      break;
    // A skin chosen in the editor may bring views of its own.
    ReportBlankViews(err);
    ReportMachineNotes(err, options.quiet);
    Clock::time_point after = Clock::time_point::max();
    Win32StandIn::NextTimerDueHere(&after);
    if (after != before)
      audio.PeriodsTaken();
    if (!screen.Update())
    {
      lost = true;
      break;
    }
    // Nothing to do until the editor's next timer, the next audio block or the person acts.
    Clock::time_point due = Clock::time_point::max();
    Win32StandIn::NextTimerDueHere(&due);
    screen.Wait(due);
  }
  screen.SetPacer(nullptr);
  report.Print();
  span.Print();
  boxes.Print();
  ReportMachineNotes(err, options.quiet);
  // A read that a signal ended is no failure of the input.
  if (failed && CInterruptionScope::GetSignal() == 0)
    return failure;
  if (lost)
    return {kExitDisplayLost, "the connection to the X display was lost", true};
  window.Detach();
  const int signal = CInterruptionScope::GetSignal();
  return {signal != 0 ? kExitInterrupted + signal : kExitOK, "", true};
}

} // namespace WavelornHost
