#pragma once

// The output file: a libsndfile container chosen by the output's extension, written from planar
// float blocks (one buffer per channel).

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace WavelornHost {

// The libsndfile container an output file's extension names (.wav, .flac, .aiff/.aif, .ogg, .au,
// .caf); 0 for any other.
int ContainerOf(const std::string& path);
// "cannot tell the file type of ..." for a path whose container is 0.
std::string UnknownTypeMessage(const std::string& path);
// The sample format an output takes from its source's: the source's own, except that 64-bit
// float is written as the 32-bit float the plug-in processes.
int WrittenSubtype(int sourceFormat);

class CSinkFile;

class CFileSink
{
public:
  CFileSink();
  ~CFileSink();
  CFileSink(const CFileSink&) = delete;
  CFileSink& operator=(const CFileSink&) = delete;
  // A file of the container (see ContainerOf) at path; the sample format is WrittenSubtype's when
  // that container takes it, else 32-bit float (16-bit for FLAC, Vorbis for Ogg). False with a
  // message when the file cannot be written, or the format cannot take the channels and the
  // sample rate: that is tried before, not found after the whole render.
  bool Open(const std::string& path, int container, int channels, int sampleRate, int sourceFormat, std::string& error);
  // False when not all of it was written.
  bool Write(const float* const* channels, int count);
  // Flushes and closes; false when the file could not be completed or an error came before.
  bool Close();
  // The reason of the first failed write or close: the system's when a write to the file
  // failed, else the audio library's.
  const std::string& GetError() const { return m_error; }

private:
  void Fail();
  // FLAC stores whole numbers and Vorbis encodes what it hears: a block with NaN or infinite
  // samples in any channel cannot be stored.
  bool IsEncodable(int count);

  SNDFILE* m_file = nullptr;
  std::unique_ptr<CSinkFile> m_io;
  int m_channels = 0;
  int m_rate = 0;
  int m_container = 0;
  std::int64_t m_written = 0;
  std::vector<float> m_interleaved;
  std::string m_error;
};

} // namespace WavelornHost
