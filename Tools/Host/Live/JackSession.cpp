#include "JackSession.h"

#include "InputText.h"
#include "Interruption.h"
#include "JackLibrary.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

namespace WavelornHost {

namespace {

using Clock = std::chrono::steady_clock;

// The plug-in's default refresh, where it names none.
constexpr double kDefaultPeriodsPerSecond = 50.0;
// How often the loop without a window looks for a display period: a quarter of one at the
// default refresh, so that each is written before the next replaces it.
constexpr int kCurvePollMs = 5;
// The window's loop asks after the server this often when nothing else wakes it.
constexpr std::chrono::milliseconds kServerCheck(100);

// "20 ms" of a display period at the server's period: one ends with the period that reaches it.
std::string DisplayTiming(double perSecond, int rate, int period)
{
  const double wanted = 1000.0 / perSecond;
  const auto frames = static_cast<std::int64_t>(rate / perSecond);
  const int block = std::min(period, CJackClient::kMostFrames);
  const std::int64_t spacing = std::max<std::int64_t>((frames + block - 1) / block, 1) * block;
  const double ms = 1000.0 * static_cast<double>(spacing) / rate;
  std::string text = Milliseconds(ms);
  if (std::fabs(ms - wanted) >= 0.05)
    text += " (" + Milliseconds(wanted) + " rounded up to whole " +
            (block < period ? "pieces of " + std::to_string(block) + " frames of the period of "
                            : std::string("periods of ")) +
            std::to_string(period) + ")";
  return text;
}

// The server's period, said again whenever it changes, with the display's timing in it.
class CPeriodReport
{
public:
  CPeriodReport(const CJackClient& client, double perSecond, int rate, std::ostream& out, bool quiet)
    : m_client(client), m_perSecond(perSecond), m_rate(rate), m_out(out), m_quiet(quiet), m_period(client.GetPeriod())
  {
  }
  void Check()
  {
    const int period = m_client.GetPeriod();
    if (period == m_period)
      return;
    m_period = period;
    if (!m_quiet)
      m_out << "JACK period now " << period << " frames; display periods of "
            << DisplayTiming(m_perSecond, m_rate, period) << std::endl;
  }

private:
  const CJackClient& m_client;
  double m_perSecond;
  int m_rate;
  std::ostream& m_out;
  bool m_quiet;
  int m_period;
};

// Warns of the ports named that are not there, or that could not be connected, and why.
void WarnUnconnected(const CJackClient& client, const std::vector<std::size_t>& missing,
                     const std::vector<CJackClient::SRefusal>& refused, const SHostOptions& options, std::ostream& err)
{
  const std::vector<std::string>& names = client.GetInputNames();
  for (const std::size_t n : missing)
    err << "wavelorn-host: warning: there is no JACK port " << Quote(options.connect[n]) << "; "
        << Quote(names[n]) << " is left unconnected\n";
  for (const CJackClient::SRefusal& refusal : refused)
    err << "wavelorn-host: warning: " << Quote(options.connect[refusal.input]) << " " << refusal.reason << "; "
        << Quote(names[refusal.input]) << " is left unconnected\n";
  const std::size_t inputs = names.size();
  if (options.connect.size() > inputs)
    err << "wavelorn-host: warning: " << options.connect.size() << " ports named with --connect for "
        << inputs << (inputs == 1 ? " input" : " inputs") << "; " << Quote(options.connect[inputs])
        << (options.connect.size() > inputs + 1 ? " and the ports after it are" : " is") << " not connected\n";
}

void PrintClient(const CJackClient& client, double perSecond, int rate, const SHostOptions& options,
                 std::ostream& out)
{
  const std::vector<std::string>& inputs = client.GetInputNames();
  out << "JACK client " << Quote(client.GetName()) << " at " << rate << " Hz, period " << client.GetPeriod()
      << " frames, " << inputs.size() << " in / " << inputs.size() << " out, display periods of "
      << DisplayTiming(perSecond, rate, client.GetPeriod()) << "\n";
  out << "MIDI:   " << client.GetMIDIInputName() << " (controllers for the MIDI Input page)\n";
  if (options.connect.empty())
  {
    out << "Nothing is connected; connect a source with";
    for (std::size_t c = 0; c < inputs.size(); ++c)
      out << (c == 0 ? " " : " and ") << "jack_connect system:capture_" << c + 1 << " " << inputs[c];
    out << "\n";
  }
  out.flush();
}

// How long a request that failed as the client started waits for word that the server went away:
// the library hears of it from the server's socket as it closes.
constexpr int kGonePatienceMs = 500;

SLiveEnd ServerGone(const CJackClient& client, bool starting = false)
{
  const std::string reason = client.GetGoneReason();
  return {kExitServerGone,
          std::string("the JACK server went away") + (starting ? " as the client started" : "") +
              (reason.empty() ? std::string() : " (" + reason + ")"),
          true};
}

// The client started: the instance runs in the server's periods, the inputs connected as asked.
bool StartClient(CJackClient& client, double perSecond, int rate, const SHostOptions& options, std::ostream& out,
                 std::ostream& err, SLiveEnd& end)
{
  std::string error;
  if (!client.Activate(error))
  {
    end = client.ConfirmServerGone(kGonePatienceMs) ? ServerGone(client, true) : SLiveEnd{kExitNoServer, error, false};
    return false;
  }
  std::vector<std::size_t> missing;
  std::vector<CJackClient::SRefusal> refused;
  client.Connect(options.connect, missing, refused);
  // A server that went away as the client connected refused nothing and lacks no port.
  if (client.IsServerGone() || ((!missing.empty() || !refused.empty()) && client.ConfirmServerGone(0)))
  {
    end = ServerGone(client, true);
    return false;
  }
  WarnUnconnected(client, missing, refused, options, err);
  if (!options.quiet)
    PrintClient(client, perSecond, rate, options, out);
  return true;
}

// The server's thread plays; the window's loop only asks whether the server is still there.
class CJackLiveAudio : public ILiveAudio
{
public:
  CJackLiveAudio(CJackClient& client, CPeriodReport& periods, double perSecond, int rate, const SHostOptions& options,
                 std::ostream& out, std::ostream& err)
    : m_client(client), m_periods(periods), m_perSecond(perSecond), m_rate(rate), m_options(options), m_out(out),
      m_err(err)
  {
  }
  bool Start(SLiveEnd& end) override { return StartClient(m_client, m_perSecond, m_rate, m_options, m_out, m_err, end); }
  void Stop() override { m_client.Deactivate(); }
  bool Play(SLiveEnd& end) override
  {
    m_client.TakeWake();
    m_periods.Check();
    if (!m_client.IsServerGone())
      return true;
    end = ServerGone(m_client);
    return false;
  }
  Clock::time_point NextDue() const override { return Clock::now() + kServerCheck; }

private:
  CJackClient& m_client;
  CPeriodReport& m_periods;
  double m_perSecond;
  int m_rate;
  const SHostOptions& m_options;
  std::ostream& m_out;
  std::ostream& m_err;
};

// Without a window: the curves of each display period written as it comes, until a signal or the
// server's going ends the run.
SLiveEnd RunUnseen(CJackClient& client, CHostInstance& instance, CCurveDump& curves, CPeriodReport& periods,
                   int rate, const SHostOptions& options, std::ostream& out)
{
  if (!options.quiet)
    out << "Running as a JACK client; press Ctrl+C to stop." << std::endl;
  for (;;)
  {
    if (const int signal = CInterruptionScope::GetSignal())
      return {kExitInterrupted + signal, "", true};
    if (client.IsServerGone())
      return ServerGone(client);
    periods.Check();
    if (curves.IsOpen() && client.GetDisplayPeriods() != 0)
      curves.AfterBlock(instance.GetProcess(), static_cast<double>(client.GetDisplayPeriodEnd()) / rate);
    pollfd waits[] = {{CInterruptionScope::GetWakeDescriptor(), POLLIN, 0}, {client.GetWakeDescriptor(), POLLIN, 0}};
    ::poll(waits, 2, curves.IsOpen() ? kCurvePollMs : -1);
    client.TakeWake();
  }
}

} // namespace

std::unique_ptr<CJackClient> JoinJackServer(const SHostOptions& options, std::ostream& err, int& code,
                                            std::string& error)
{
  if (!LoadJackLibrary(error))
  {
    code = kExitNoJackLib;
    return nullptr;
  }
  auto client = std::make_unique<CJackClient>();
  bool noServer = false;
  if (!client->Open(options.jackName, error, noServer))
  {
    code = kExitNoServer;
    return nullptr;
  }
  if (client->WasRenamed())
    err << "wavelorn-host: note: a JACK client is named " << Quote(options.jackName) << " already; the server named this one "
        << Quote(client->GetName()) << "\n";
  const int rate = client->GetSampleRate();
  if (rate < kMinRate || rate > kMaxRate)
  {
    code = kExitNoServer;
    error = "the JACK server runs at " + std::to_string(rate) + " Hz; the host takes " + std::to_string(kMinRate) +
            " to " + std::to_string(kMaxRate) + " Hz";
    return nullptr;
  }
  return client;
}

SLiveEnd RunJackClient(CJackClient& client, CHostInstance& instance, CCurveDump& curves, const SHostOptions& options,
                       std::ostream& out, std::ostream& err)
{
  // A signal that came as the program started, before the instance existed: the run ends before
  // the client starts, with what it writes at its end.
  if (const int signal = CInterruptionScope::GetSignal())
    return {kExitInterrupted + signal, "", true};
  std::string error;
  if (!client.Register(instance, error))
    return client.ConfirmServerGone(kGonePatienceMs) ? ServerGone(client, true) : SLiveEnd{kExitNoServer, error, false};
  const double published = instance.GetProcess().GetDisplayPeriodsPerSecond();
  const double perSecond = published > 0.0 && std::isfinite(published) ? published : kDefaultPeriodsPerSecond;
  const int rate = client.GetSampleRate();
  // The probe becomes a reader of the curves while no period runs: from then on it reads copies.
  if (curves.IsOpen())
  {
    float x[2] = {};
    float y[2] = {};
    instance.GetProcess().SampleDisplayCurve(0, 2, x, y);
  }
  CPeriodReport periods(client, perSecond, rate, out, options.quiet);
  SLiveEnd end;
  if (options.show)
  {
    CJackLiveAudio audio(client, periods, perSecond, rate, options, out, err);
    end = RunLiveWindow(instance, audio, options, out, err);
  }
  else if (StartClient(client, perSecond, rate, options, out, err, end))
    end = RunUnseen(client, instance, curves, periods, rate, options, out);
  client.Deactivate();
  // The last display period, made as the run ended.
  if (curves.IsOpen() && end.stateKept)
    curves.AfterBlock(instance.GetProcess(), static_cast<double>(client.GetDisplayPeriodEnd()) / rate);
  return end;
}

void ReportJackRun(const CJackClient& client, const CHostInstance& instance, const CCurveDump& curves,
                   const SHostOptions& options, std::ostream& out, std::ostream& err)
{
  const long xruns = client.GetXruns();
  if (xruns > 0)
    err << "wavelorn-host: warning: the JACK server found " << xruns << (xruns == 1 ? " period" : " periods")
        << " late (xruns)\n";
  if (options.quiet)
    return;
  const int rate = client.GetSampleRate();
  const std::int64_t frames = client.GetFrames();
  std::ostringstream seconds;
  seconds.imbue(std::locale::classic());
  seconds << std::fixed << std::setprecision(2) << static_cast<double>(frames) / rate;
  out << "Ran " << frames << (frames == 1 ? " frame (" : " frames (") << seconds.str() << " s) at " << rate
      << " Hz as JACK client " << Quote(client.GetName()) << ", " << instance.GetInputs() << " in / "
      << instance.GetOutputs() << " out; " << (xruns == 0 ? std::string("no") : std::to_string(xruns))
      << (xruns == 1 ? " late period (xrun)\n" : " late periods (xruns)\n");
  if (!options.saveState.empty())
    out << "State:  " << Escaped(options.saveState) << "\n";
  if (!options.curves.empty())
    out << "Curves: " << Escaped(options.curves) << " (" << curves.GetPeriods()
        << (curves.GetPeriods() == 1 ? " display period)\n" : " display periods)\n");
}

} // namespace WavelornHost
