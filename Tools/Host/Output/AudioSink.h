#pragma once

// The output file: a libsndfile container chosen by the output's extension, written from planar
// float blocks (one buffer per channel).

#include "Input/AudioFiles.h"
#include "AudioTags.h"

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
// The name of an encoding that loses some of what it is given, so that each render written in
// it would lose more ("GSM 6.10"); null for one that keeps what it is given again (PCM, u-law,
// A-law, float, ALAC, FLAC, DWVW).
const char* LossyEncodingName(int subtype);
// The sample format an output takes from its source's: the source's own, except that 64-bit
// float is written as the 32-bit float the plug-in processes, a lossy encoding as what keeps
// its decoded audio whole (16-bit PCM, float for MPEG, Vorbis and Opus), and 32-bit ALAC as
// 32-bit PCM.
int WrittenSubtype(int sourceFormat);

// The most bytes a WAV or AIFF file can hold: its header counts the bytes after its first 8 in
// 32 bits.
constexpr std::int64_t kMaxSized32Bytes = 0xFFFFFFFFll + 8;

// How an output is written into a regular file for its length.
enum class ESizeChoice
{
  kAsIs,
  kRF64,        // a WAV known to pass its 4 GiB
  kGrowingRF64, // a WAV of a length unknown: RF64 that turns back into WAV if it ends below 4 GiB
  kRefused,     // an AIFF known to pass its 4 GiB
};

// The choice for a file of the container expected to take bytes (-1 when unknown), of at most
// limit bytes where a 32-bit size counts them. AU has no limit: past 32 bits the audio library
// writes its "size unknown", which readers take as up to the file's end.
ESizeChoice ChooseForSize(int container, std::int64_t bytes, std::int64_t limit = kMaxSized32Bytes);

// The bytes a file of info's format takes with frames of audio (header, tags and padding
// included); -1 when the library cannot write that format.
std::int64_t ExpectedBytes(const SF_INFO& info, std::int64_t frames, const CAudioTags& tags = {});

class CSinkFile;

class CFileSink
{
public:
  CFileSink();
  ~CFileSink();
  CFileSink(const CFileSink&) = delete;
  CFileSink& operator=(const CFileSink&) = delete;
  // A file of the container (see ContainerOf) at path, of frames (-1 when unknown); the sample
  // format is WrittenSubtype's when that container takes and its encoder writes it, else 32-bit
  // float (Vorbis for Ogg; for FLAC 24-bit from a source of more than 16 bits, else 16-bit).
  // What other readers (sox) do not open is written as PCM that holds it exactly: AIFC's u-law,
  // A-law and unsigned 8-bit, DWVW, and ALAC.
  // A WAV that passes 4 GiB is RF64 (see ChooseForSize). False with a message when the file
  // cannot be written, the format cannot take the channels and the sample rate, or the audio
  // passes what an AIFF holds: that is found before, not after the whole render.
  // The strings written into the file, as far as its type holds them (see
  // CAudioTags::FittedTo); before Open.
  void SetTags(const CAudioTags& tags) { m_tags = tags; }
  bool Open(const std::string& path, int container, int channels, int sampleRate, int sourceFormat, std::int64_t frames,
            std::string& error);
  // False when not all of it was written, or a file whose length was not known passed what its
  // header can count.
  bool Write(const float* const* channels, int count);
  // Flushes and closes; false when the file could not be completed or an error came before.
  // Open, Write and Close throw std::bad_alloc when the encoder has no room to run (EncoderRoom.h).
  bool Close();
  // The reason of the first failed write or close: the system's when a write to the file
  // failed, else the audio library's.
  const std::string& GetError() const { return m_error; }

  // The libsndfile format written, once open.
  int GetFormat() const { return m_format; }
  // Once open: the tags set that the file does not hold whole, and why; "" when it holds them all.
  const std::string& DescribeTags() const { return m_tagsNote; }
  // Once open: what the input's tags held that the host does not carry; "" when nothing.
  const std::string& DescribeTagsNotCarried() const { return m_notCarriedNote; }
  // Once closed: why the output is RF64 rather than WAV; "" when it is not.
  std::string DescribeRF64() const;
  // Samples beyond full scale clipped in an integer output, and the frame of the first.
  std::int64_t GetClipped() const { return m_clipped; }
  std::int64_t GetFirstClippedFrame() const { return m_firstClipped; }

  // Tests only: the limit of a 32-bit sized file, lowered so that small files pass it; 0 for
  // the real one.
  static void SetSizeLimit(std::int64_t bytes);

private:
  // Close without the room's check.
  bool Finish();
  // The bytes of the tags the encoder is yet to write: it writes them with the first frame.
  std::size_t TagBytesToWrite() const { return m_written == 0 ? m_fitted.GetBytes() : 0; }
  void Fail();
  // FLAC stores whole numbers and Vorbis encodes what it hears: a block with NaN or infinite
  // samples in any channel cannot be stored.
  bool IsEncodable(int count);
  // Integer outputs keep samples beyond full scale at full scale; they are counted.
  void Clip(int count);
  // Clips, counts and stores count frames as the library stores 16-bit samples (T int16_t) or
  // 32-bit ones (int32_t), through its shorts or ints in buffer: false as sf_writef_short or
  // sf_writef_int.
  template <typename T>
  bool WritePcmWhole(const float* const* channels, int count, std::vector<T>& buffer);
  // The same for 24-bit samples, stored as the library stores them: false as sf_writef_float.
  bool WritePcm24(const float* const* channels, int count);
  // Each channel's samples from frame done on clipped, counted (first lowered to the frame of the
  // first beyond full scale) and given to store(frame, channel, sample).
  template <typename TStore>
  void ClipAndStore(const float* const* channels, std::size_t frames, std::size_t done, std::size_t& first,
                    TStore store);
  // Once frames were stored: the first clipped frame kept, and false when they were not written.
  bool Stored(std::size_t first, std::size_t frames, bool written);
  // A file whose 32-bit sizes were not known to hold it is given up as soon as it passes them.
  bool IsWithinLimit();
  // Once the library closed the file: what it writes wrong or differently on each run mended.
  void FixHeader();

  SNDFILE* m_file = nullptr;
  std::unique_ptr<CSinkFile> m_io;
  int m_channels = 0;
  int m_rate = 0;
  int m_container = 0;
  int m_format = 0;
  bool m_limited = false;   // a WAV or AIFF whose 32-bit sizes must hold it
  bool m_integer = false;   // clips samples beyond full scale
  bool m_isRF64 = false;    // as closed
  std::int64_t m_bytes = 0; // as closed
  std::int64_t m_clipped = 0;
  std::int64_t m_firstClipped = -1;
  std::int64_t m_written = 0;
  std::vector<float> m_interleaved;
  std::vector<std::int16_t> m_pcm16;
  std::vector<unsigned char> m_pcm24;
  std::vector<std::int32_t> m_pcm32;
  // How integer samples are stored, told once open.
  EStoredPcm m_stored = EStoredPcm::kNone;
  bool m_bigEndian = false;
  std::string m_error;
  CAudioTags m_tags;
  CAudioTags m_fitted; // as written
  std::string m_tagsNote;
  std::string m_notCarriedNote;
};

} // namespace WavelornHost
