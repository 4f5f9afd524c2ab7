#include "CurveDump.h"

#include <algorithm>
#include <locale>

namespace WavelornHost {

namespace {

constexpr std::int32_t kNameLength = 256;

// A histogram is read at a spacing that passes over no bin of one with up to this many.
constexpr int kFineSpans = 1024;

bool IsHistogram(const char* name)
{
  return std::string(name).rfind("Histogram", 0) == 0;
}

// Quotes a CSV field when it holds a separator, a quote or a line break.
std::string Field(const std::string& text)
{
  if (text.find_first_of(",\"\n\r") == std::string::npos)
    return text;
  std::string quoted = "\"";
  for (char c : text)
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

} // namespace

bool CCurveDump::Open(const std::string& path, int points, std::string& error)
{
  if (!m_file.Open(path))
  {
    error = m_file.GetError();
    return false;
  }
  m_file.imbue(std::locale::classic());
  m_file.precision(9);
  m_file << "period,seconds,curve,x,y\n";
  m_points = points;
  m_x.resize(static_cast<std::size_t>(points));
  m_y.resize(static_cast<std::size_t>(points));
  // Every point on the fine spacing, which takes the points' own x among its samples.
  m_every = points < 2 ? 1 : (kFineSpans + points - 2) / (points - 1);
  const std::size_t fine = points < 2 ? 0 : static_cast<std::size_t>((points - 1) * m_every + 1);
  m_fineX.resize(fine);
  m_fineY.resize(fine);
  return true;
}

void CCurveDump::AfterBlock(const CEffectProcess& process, double seconds)
{
  if (!m_file.IsOpen())
    return;
  const std::int64_t period = process.GetDisplayPeriodCount();
  if (period == m_lastPeriod)
    return;
  m_lastPeriod = period;
  ++m_periods;
  for (std::int32_t c = 0; c < process.GetDisplayCurveCount(); ++c)
  {
    char name[kNameLength] = {};
    process.GetDisplayCurveName(c, name, kNameLength);
    if (!process.SampleDisplayCurve(c, m_points, m_x.data(), m_y.data()))
      continue;
    if (IsHistogram(name))
      TakeFullest(process, c);
    const std::string curve = Field(name);
    for (int k = 0; k < m_points; ++k)
      m_file << period << ',' << seconds << ',' << curve << ',' << m_x[static_cast<std::size_t>(k)] << ','
             << m_y[static_cast<std::size_t>(k)] << '\n';
  }
}

void CCurveDump::TakeFullest(const CEffectProcess& process, std::int32_t curve)
{
  const int fine = static_cast<int>(m_fineY.size());
  if (m_every < 2 || !process.SampleDisplayCurve(curve, fine, m_fineX.data(), m_fineY.data()))
    return;
  for (int k = 0; k < m_points; ++k)
  {
    const int from = std::max(0, k * m_every - m_every / 2);
    const int to = std::min(fine - 1, k * m_every + m_every / 2);
    float& y = m_y[static_cast<std::size_t>(k)];
    for (int n = from; n <= to; ++n)
      y = std::max(y, m_fineY[static_cast<std::size_t>(n)]);
  }
}

bool CCurveDump::Close()
{
  return m_file.Close();
}

} // namespace WavelornHost
