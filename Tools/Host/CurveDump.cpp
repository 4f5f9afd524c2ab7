#include "CurveDump.h"

#include <locale>

namespace WavelornHost {

namespace {

constexpr std::int32_t kNameLength = 256;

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
    const std::string curve = Field(name);
    for (int k = 0; k < m_points; ++k)
      m_file << period << ',' << seconds << ',' << curve << ',' << m_x[static_cast<std::size_t>(k)] << ','
             << m_y[static_cast<std::size_t>(k)] << '\n';
  }
}

bool CCurveDump::Close()
{
  return m_file.Close();
}

} // namespace WavelornHost
