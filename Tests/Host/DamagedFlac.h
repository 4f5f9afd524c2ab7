#pragma once

// FLAC streams as the audio library writes them, found frame by frame and damaged over runs of
// frames, and a view of bytes in memory that the host's FLAC reader reads through, counting what
// it reads.

#include <FLAC/stream_decoder.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ZentuTest {

constexpr int kDamagedFlacRate = 44100;
// The audio library writes frames of this many samples, the last one shorter.
constexpr std::int64_t kDamagedFlacBlock = 4096;

// Bytes read as a file through SF_VIRTUAL_IO, with the bytes read counted.
struct SCountedBytes
{
  std::string bytes;
  sf_count_t at = 0;
  std::uint64_t read = 0;

  static SCountedBytes& Of(void* self) { return *static_cast<SCountedBytes*>(self); }
  static sf_count_t Length(void* self) { return static_cast<sf_count_t>(Of(self).bytes.size()); }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self)
  {
    SCountedBytes& file = Of(self);
    const sf_count_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.at : Length(self);
    file.at = std::max<sf_count_t>(from + offset, 0);
    return file.at;
  }
  static sf_count_t Read(void* data, sf_count_t count, void* self)
  {
    SCountedBytes& file = Of(self);
    const sf_count_t got = std::max<sf_count_t>(std::min(count, Length(self) - file.at), 0);
    std::memcpy(data, file.bytes.data() + file.at, static_cast<std::size_t>(got));
    file.at += got;
    file.read += static_cast<std::uint64_t>(got);
    return got;
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* self) { return Of(self).at; }

  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
};

// frames of stereo sines as the audio library writes FLAC, at path, with the comment given where
// there is one; "" where it could not be written.
inline std::string WriteSinesFlacFrames(const std::string& path, std::int64_t frames, const std::string& comment = {})
{
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = kDamagedFlacRate;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return {};
  if (!comment.empty())
    sf_set_string(file, SF_STR_COMMENT, comment.c_str());
  std::vector<float> samples(2 * static_cast<std::size_t>(frames));
  for (std::size_t n = 0; n < samples.size() / 2; ++n)
  {
    const double t = static_cast<double>(n) / kDamagedFlacRate;
    samples[2 * n] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440 * t));
    samples[2 * n + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * 660 * t));
  }
  const bool written = sf_writef_float(file, samples.data(), frames) == frames;
  if (sf_close(file) != 0 || !written)
    return {};
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr)
    return {};
  std::string bytes;
  char piece[65536];
  for (std::size_t got = 0; (got = std::fread(piece, 1, sizeof piece, in)) > 0;)
    bytes.append(piece, got);
  std::fclose(in);
  return bytes;
}

inline std::string WriteSinesFlac(const std::string& path, int seconds, const std::string& comment = {})
{
  return WriteSinesFlacFrames(path, std::int64_t{seconds} * kDamagedFlacRate, comment);
}

// Where each frame of the FLAC file at path starts, as the FLAC decoder finds them, and where the
// last one ends.
inline std::vector<std::size_t> FlacFrameStarts(const std::string& path)
{
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  const auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[], void*) {
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  };
  const auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
  std::vector<std::size_t> starts;
  if (FLAC__stream_decoder_init_file(decoder, path.c_str(), write, nullptr, error, nullptr) ==
          FLAC__STREAM_DECODER_INIT_STATUS_OK &&
      FLAC__stream_decoder_process_until_end_of_metadata(decoder))
    for (FLAC__uint64 at = 0; FLAC__stream_decoder_get_decode_position(decoder, &at);)
    {
      starts.push_back(static_cast<std::size_t>(at));
      if (!FLAC__stream_decoder_process_single(decoder) ||
          FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_END_OF_STREAM)
        break;
    }
  FLAC__stream_decoder_delete(decoder);
  return starts;
}

// The bytes with a bit of the middle byte of each frame from first to last turned over.
inline std::string DamageFrames(std::string bytes, const std::vector<std::size_t>& starts, std::size_t first,
                                std::size_t last)
{
  for (std::size_t frame = first; frame <= last && frame + 1 < starts.size(); ++frame)
  {
    const std::size_t middle = (starts[frame] + starts[frame + 1]) / 2;
    bytes[middle] = static_cast<char>(bytes[middle] ^ 0x10);
  }
  return bytes;
}

// The metadata of a FLAC stream (before its first frame) followed by count pieces of 32 bytes,
// each a frame header that checks (its CRC-8), numbered in turn, and then zeros: none of them a
// frame that decodes.
inline std::string FrameHeadersAlone(const std::string& metadata, std::size_t count)
{
  std::string bytes = metadata;
  for (std::size_t n = 0; n < count; ++n)
  {
    // 4096 stereo 16-bit samples at 44.1 kHz, the frame's number coded as UTF-8 is.
    std::string header = "\xFF\xF8\xC9\x18";
    if (n < 0x80)
      header += static_cast<char>(n);
    else if (n < 0x800)
      header += {static_cast<char>(0xC0 | n >> 6), static_cast<char>(0x80 | (n & 0x3F))};
    else if (n < 0x10000)
      header += {static_cast<char>(0xE0 | n >> 12), static_cast<char>(0x80 | (n >> 6 & 0x3F)),
                 static_cast<char>(0x80 | (n & 0x3F))};
    else
      header += {static_cast<char>(0xF0 | n >> 18), static_cast<char>(0x80 | (n >> 12 & 0x3F)),
                 static_cast<char>(0x80 | (n >> 6 & 0x3F)), static_cast<char>(0x80 | (n & 0x3F))};
    std::uint8_t crc = 0;
    for (const char c : header)
    {
      crc = static_cast<std::uint8_t>(crc ^ static_cast<unsigned char>(c));
      for (int bit = 0; bit < 8; ++bit)
        crc = static_cast<std::uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    header += static_cast<char>(crc);
    header.resize(32, '\0');
    bytes += header;
  }
  return bytes;
}

} // namespace ZentuTest
