#include "AudioFiles.h"

#include "InputText.h"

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

// The audio library's message without its "Error : " and its full stop.
std::string Reason(const char* message)
{
  std::string reason = message != nullptr ? message : "unknown reason";
  for (const char* prefix : {"Error : ", "System error : "})
    if (reason.rfind(prefix, 0) == 0)
      reason.erase(0, std::strlen(prefix));
  if (!reason.empty() && reason.back() == '.')
    reason.pop_back();
  return reason;
}

// A file that takes what is written and keeps nothing, for trying an encoder.
class CDiscardedFile
{
public:
  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};

private:
  static sf_count_t Length(void* self) { return static_cast<CDiscardedFile*>(self)->m_length; }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self)
  {
    auto& file = *static_cast<CDiscardedFile*>(self);
    file.m_position = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.m_position : file.m_length) + offset;
    return file.m_position;
  }
  static sf_count_t Read(void*, sf_count_t, void*) { return 0; }
  static sf_count_t Write(const void*, sf_count_t count, void* self)
  {
    auto& file = *static_cast<CDiscardedFile*>(self);
    file.m_position += count;
    file.m_length = std::max(file.m_length, file.m_position);
    return count;
  }
  static sf_count_t Tell(void* self) { return static_cast<CDiscardedFile*>(self)->m_position; }

  sf_count_t m_position = 0;
  sf_count_t m_length = 0;
};

// Some encoders refuse a format only when the first frame reaches them (FLAC a sample rate its
// frames cannot name, Vorbis one it has no mode for): one frame of silence is encoded first.
bool TryEncoding(SF_INFO info, std::string& reason)
{
  CDiscardedFile discarded;
  SNDFILE* file = sf_open_virtual(&discarded.io, SFM_WRITE, &info, &discarded);
  if (file == nullptr)
  {
    reason = Reason(sf_strerror(nullptr));
    return false;
  }
  const std::vector<float> silence(static_cast<std::size_t>(info.channels), 0.0f);
  const bool written = sf_writef_float(file, silence.data(), 1) == 1 && sf_error(file) == SF_ERR_NO_ERROR;
  if (!written)
    reason = Reason(sf_strerror(file));
  sf_close(file);
  return written;
}

} // namespace

int WrittenSubtype(int sourceFormat)
{
  const int subtype = sourceFormat & SF_FORMAT_SUBMASK;
  return subtype == SF_FORMAT_DOUBLE ? SF_FORMAT_FLOAT : subtype;
}

std::string ReadFailure(const std::string& what, const IAudioSource& source)
{
  const std::string reason = source.GetReadError();
  return "cannot read " + what + (reason.empty() ? "" : ": " + reason);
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
    error = "cannot read " + Quote(path) + ": " + sf_strerror(nullptr);
    return false;
  }
  if (m_info.channels < 1 || m_info.samplerate < 1)
  {
    error = Quote(path) + " has no usable channels or sample rate";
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
  if (frames < 0 || (frames == 0 && sf_error(m_file) != SF_ERR_NO_ERROR))
  {
    m_readError = Reason(sf_strerror(m_file));
    return -1;
  }
  for (sf_count_t n = 0; n < frames; ++n)
    for (int c = 0; c < width; ++c)
      channels[c][n] = m_interleaved[static_cast<std::size_t>(n * width + c)];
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
  return "cannot tell the file type of " + Quote(path) + " (use .wav, .flac, .aiff, .ogg, .au or .caf)";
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
  std::string reason;
  if (!sf_format_check(&info) || !TryEncoding(info, reason))
  {
    error = "the file type cannot take " + std::to_string(channels) + (channels == 1 ? " channel" : " channels") +
            " at " + std::to_string(sampleRate) + " Hz" + (reason.empty() ? "" : " (" + reason + ")");
    return false;
  }
  m_error.clear();
  m_file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (m_file == nullptr)
  {
    error = Reason(sf_strerror(nullptr));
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
  if (sf_writef_float(m_file, m_interleaved.data(), count) == count)
    return true;
  Fail();
  return false;
}

void CFileSink::Fail()
{
  if (m_error.empty())
    m_error = Reason(sf_strerror(m_file));
}

bool CFileSink::Close()
{
  if (m_file == nullptr)
    return m_error.empty();
  sf_write_sync(m_file);
  if (sf_error(m_file) != SF_ERR_NO_ERROR)
    Fail();
  const int closed = sf_close(m_file);
  m_file = nullptr;
  if (closed != 0 && m_error.empty())
    m_error = Reason(sf_error_number(closed));
  return m_error.empty();
}

} // namespace WavelornHost
