#pragma once

// The published display curves written as CSV, one row per sampled point of each curve at each
// display period the host sees (after a block in which the plug-in published new data):
//   period,seconds,curve,x,y
// A point is the curve's value at its x; a histogram's is the fullest of the bins between it and
// halfway to the points beside it, as a bin narrower than the points' spacing would be missed
// (the middle one, which holds silence, at any even number of points).

#include "Output/OutputFile.h"

#include "Platform/RTAS/EffectProcess.h"

#include <cstdint>
#include <string>
#include <vector>

namespace WavelornHost {

class CCurveDump
{
public:
  // False with a message when the file cannot be written.
  bool Open(const std::string& path, int points, std::string& error);
  bool IsOpen() const { return m_file.IsOpen(); }
  // After a block ending at seconds: writes the curves when a new display period was published.
  void AfterBlock(const CEffectProcess& process, double seconds);
  // False when a write failed.
  bool Close();
  // Why a write failed.
  const std::string& GetError() const { return m_file.GetError(); }
  long GetPeriods() const { return m_periods; }

private:
  // Each point of a histogram the fullest of its stretch, read at the fine spacing.
  void TakeFullest(const CEffectProcess& process, std::int32_t curve);

  COutputStream m_file;
  int m_points = 0;
  int m_every = 1; // fine samples from one point to the next
  std::int64_t m_lastPeriod = 0;
  long m_periods = 0;
  std::vector<float> m_x;
  std::vector<float> m_y;
  std::vector<float> m_fineX;
  std::vector<float> m_fineY;
};

} // namespace WavelornHost
