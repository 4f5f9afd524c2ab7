#include "AudioFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace WavelornHost {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string LowerExtension(const std::string& path)
{
  const std::string::size_type dot = path.find_last_of('.');
  const std::string::size_type slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return "";
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

} // namespace

int ContainerOf(const std::string& path)
{
  const std::string extension = LowerExtension(path);
  if (extension == "wav")
    return SF_FORMAT_WAV;
  if (extension == "flac")
    return SF_FORMAT_FLAC;
  if (extension == "aiff" || extension == "aif")
    return SF_FORMAT_AIFF;
  if (extension == "ogg")
    return SF_FORMAT_OGG;
  if (extension == "au")
    return SF_FORMAT_AU;
  if (extension == "caf")
    return SF_FORMAT_CAF;
  return 0;
}

namespace {

int FallbackSubtype(int container)
{
  switch (container)
  {
  case SF_FORMAT_FLAC:
    return SF_FORMAT_PCM_16;
  case SF_FORMAT_OGG:
    return SF_FORMAT_VORBIS;
  default:
    return SF_FORMAT_FLOAT;
  }
}

} // namespace

int WrittenSubtype(int sourceFormat)
{
  const int subtype = sourceFormat & SF_FORMAT_SUBMASK;
  return subtype == SF_FORMAT_DOUBLE ? SF_FORMAT_FLOAT : subtype;
}

CFileSource::~CFileSource()
{
  if (m_file != nullptr)
    sf_close(m_file);
}

bool CFileSource::Open(const std::string& path, std::string& error)
{
  m_file = sf_open(path.c_str(), SFM_READ, &m_info);
  if (m_file == nullptr)
  {
    error = "cannot read '" + path + "': " + sf_strerror(nullptr);
    return false;
  }
  if (m_info.channels < 1 || m_info.samplerate < 1)
  {
    error = "'" + path + "' has no usable channels or sample rate";
    return false;
  }
  // libsndfile reads what a cut-short file holds and notes the sizes its header claimed.
  char log[8192] = {};
  sf_command(m_file, SFC_GET_LOG_INFO, log, sizeof log);
  m_truncated = std::strstr(log, "(should be") != nullptr;
  return true;
}

bool CFileSource::Rewind()
{
  return m_file != nullptr && sf_seek(m_file, 0, SEEK_SET) == 0;
}

int CFileSource::Read(float* const* channels, int count)
{
  const int width = m_info.channels;
  m_interleaved.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(width));
  const sf_count_t frames = sf_readf_float(m_file, m_interleaved.data(), count);
  if (frames < 0)
    return -1;
  for (sf_count_t n = 0; n < frames; ++n)
    for (int c = 0; c < width; ++c)
      channels[c][n] = m_interleaved[static_cast<std::size_t>(n * width + c)];
  if (frames == 0 && sf_error(m_file) != SF_ERR_NO_ERROR)
    return -1;
  return static_cast<int>(frames);
}

CDefaultSignal::CDefaultSignal(int sampleRate)
  : m_rate(sampleRate), m_frames(static_cast<std::int64_t>(kSeconds * sampleRate))
{
}

float CDefaultSignal::Sample(int channel, std::int64_t n, int sampleRate)
{
  const double t = static_cast<double>(n) / sampleRate;
  if (t >= kSeconds - kSilentTail)
    return 0.0f;
  if (channel == 0)
    return static_cast<float>(0.5 * std::sin(2.0 * kPi * 440.0 * t));
  return static_cast<float>(0.5 * std::sin(2.0 * kPi * 220.0 * t - kPi / 2.0));
}

bool CDefaultSignal::Rewind()
{
  m_position = 0;
  return true;
}

int CDefaultSignal::Read(float* const* channels, int count)
{
  const int frames = static_cast<int>(std::min<std::int64_t>(count, m_frames - m_position));
  for (int c = 0; c < 2; ++c)
    for (int n = 0; n < frames; ++n)
      channels[c][n] = Sample(c, m_position + n, m_rate);
  m_position += frames;
  return frames;
}

CFileSink::~CFileSink()
{
  Close();
}

std::string UnknownTypeMessage(const std::string& path)
{
  return "cannot tell the file type of '" + path + "' (use .wav, .flac, .aiff, .ogg, .au or .caf)";
}

bool CFileSink::Open(const std::string& path, int container, int channels, int sampleRate, int sourceFormat,
                     std::string& error)
{
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = container | WrittenSubtype(sourceFormat);
  if (!sf_format_check(&info))
    info.format = container | FallbackSubtype(container);
  m_file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (m_file == nullptr)
  {
    error = sf_strerror(nullptr);
    return false;
  }
  // Floats beyond full scale are clipped in integer files rather than wrapped.
  sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  m_channels = channels;
  return true;
}

bool CFileSink::Write(const float* const* channels, int count)
{
  m_interleaved.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(m_channels));
  for (int n = 0; n < count; ++n)
    for (int c = 0; c < m_channels; ++c)
      m_interleaved[static_cast<std::size_t>(n * m_channels + c)] = channels[c][n];
  return sf_writef_float(m_file, m_interleaved.data(), count) == count;
}

bool CFileSink::Close()
{
  if (m_file == nullptr)
    return true;
  sf_write_sync(m_file);
  const bool clean = sf_error(m_file) == SF_ERR_NO_ERROR;
  const bool closed = sf_close(m_file) == 0 && clean;
  m_file = nullptr;
  return closed;
}

} // namespace WavelornHost
