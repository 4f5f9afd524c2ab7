#pragma once

// Audio into the host: any file libsndfile reads, or the embedded default signal. Samples travel
// as planar float blocks (one buffer per channel).

#include "AudioTags.h"
#include "DamagedInput.h"
#include "MpegStream.h"

#include <sndfile.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace WavelornHost {

struct SDeclaredFormat;

// The extension of path, lowercase, without its dot; "" for none.
std::string LowerExtension(const std::string& path);
// The audio library's message without its "Error : " and its full stop.
std::string LibraryReason(const char* message);

class IAudioSource
{
public:
  virtual ~IAudioSource() = default;
  virtual int GetChannels() const = 0;
  virtual int GetSampleRate() const = 0;
  // Total frames; -1 when unknown.
  virtual std::int64_t GetFrames() const = 0;
  // Up to count frames into channels[c][0..]; returns the frames read (0 at the end, -1 on error).
  virtual int Read(float* const* channels, int count) = 0;
  // What a file of the same kind is written as (libsndfile format), for the output.
  virtual int GetFormat() const = 0;
  // Back to the first frame (for playing in a loop); false when the source cannot seek.
  virtual bool Rewind() = 0;
  // Why the last Read failed, empty when it is not known.
  virtual std::string GetReadError() const { return {}; }
};

// "a sample rate of 48000 Hz", or "no valid sample rate (...)" for NaN and infinity: what a
// file "has".
std::string RatePhrase(double rate);

// "cannot read WHAT", with the source's reason when it has one.
std::string ReadFailure(const std::string& what, const IAudioSource& source);

// The samples of a file that the library stores as they are, read or written in one call: the
// conversion from or to floats is then the host's own, in the pass over the channels. 16-bit ones
// go through the library's shorts, 24-bit ones as their three bytes in the file's byte order,
// 32-bit ones through its ints.
enum class EStoredPcm
{
  kNone,
  k16,
  k24,
  k32,
};
EStoredPcm StoredPcm(int format);
// Whether the library stores file's samples with their most significant byte first.
bool IsStoredBigEndian(SNDFILE* file);

class CSourceFile;
class CEndlessView;
class COggChain;
struct SOggLink;
struct SOggShown;

// A file read through libsndfile.
class CFileSource : public IAudioSource
{
public:
  CFileSource();
  ~CFileSource() override;
  // The file at path, "-" for standard input; a FIFO or other stream is read whole first (see
  // CopyStream) and then as a file. Only the audio its header gives a size to is read, nothing
  // after it (a WAV's given none, up to the chunks after it). A header whose tags or cue points
  // the library cannot take is read without them, their tags by the host. False with a message
  // when the file is missing, a folder, empty, not audio libsndfile knows (an .au or .snd name
  // without AU's header among it), its header ends before its audio starts or it holds not a
  // frame of the audio its header announces, or a stream could not be copied or a signal came
  // while it was. A WAV, Wave64, AU, AIFF or CAF file whose rate libsndfile refuses (0, negative,
  // NaN, infinite, or beyond what it counts in) opens with nothing to read and that rate
  // declared: the caller refuses it as any rate it does not take.
  bool Open(const std::string& path, std::string& error);
  // The rate the file's header names, also one libsndfile refuses or rounds (GetSampleRate).
  double GetDeclaredRate() const { return m_declaredRate; }

  int GetChannels() const override { return m_info.channels; }
  int GetSampleRate() const override { return m_info.samplerate; }
  std::int64_t GetFrames() const override { return m_info.frames; }
  int Read(float* const* channels, int count) override;
  int GetFormat() const override { return m_info.format; }
  bool Rewind() override;
  // The header claims more audio than the file holds: the file was cut short.
  bool IsTruncated() const { return m_truncated; }
  // Of a file cut short, the frames its header counts; -1 where it does not tell.
  std::int64_t GetHeaderFrames() const { return m_headerFrames; }
  // The frames a WAV's fact chunk counts where they do not end in its data's last block: set
  // aside for the frames the data holds (GetFrames). 0 for a count that fits, or none.
  std::int64_t GetUnfitFactFrames() const { return m_unfitFact; }
  // What an AIFF file's COMM chunk counts where its audio holds other than that, in words
  // ("2205 frames"): the audio's own count stands (GetFrames). "" for a count that fits.
  const std::string& GetUnfitComm() const { return m_unfitComm; }
  // The MPEG frames a Xing tag counts where the stream holds others (GetMpegFramesHeld): the
  // frames decoded stand. -1 for a count that fits, or none.
  std::int64_t GetUnfitTagFrames() const { return m_unfitTagFrames; }
  std::int64_t GetMpegFramesHeld() const { return m_mpegFramesHeld; }
  // A LAME tag whose checksum fails: the encoder's delay and padding it gives are not cut.
  bool IsLameTagDamaged() const { return m_lameDamaged; }
  // A WAV whose header gives its audio no size (see IsWaveSizeOpen): the audio it holds is read.
  bool IsSizeOpen() const { return m_sizeOpen; }
  // What of the header disagrees with the rest and how the audio is read; "" where all agrees.
  const std::string& GetHeaderMended() const { return m_headerMended; }
  // What of a FLAC stream's metadata is damaged and passed over (a Vorbis comment or picture
  // block), in words after "is damaged: "; "" where none is.
  const std::string& GetMetadataDamage() const { return m_metadataDamage; }
  // What the file holds after its audio that is not read, in words after its name ("holds a
  // second data chunk at byte N (M frames)"); "" for none.
  const std::string& GetUnread() const { return m_unread; }
  // Whether sox leaves all of that unread too (it reads an AIFF file's last SSND chunk).
  bool IsUnreadBySox() const { return m_unreadBySox; }
  // GetFrames may be the audio library's estimate rather than a count (MPEG audio, whose
  // frames it can only guess from the stream's size when no tag counts them).
  bool IsLengthEstimated() const { return (m_info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG; }
  std::string GetReadError() const override { return m_readError; }
  // What reading found of the audio: cut short inside a frame, or damaged in a place (read on
  // past it where the decoder finds its next frame); told once reading has ended.
  EDamage GetDamage() const { return m_damage.GetKind(); }
  // The frames read before the damage or the cut.
  std::int64_t GetDamagedAt() const { return m_damage.GetAt(); }
  // The damaged places found in the audio, the first at GetDamagedAt, and the frames lost in
  // them all (-1 where a decoder does not tell them): a FLAC stream's are rendered as silence of
  // their length, other streams' are left out.
  int GetDamagedPlaces() const { return m_damage.GetPlaces(); }
  std::int64_t GetLostFrames() const { return m_damage.GetLostFrames(); }
  // Damaged places rendered as silence of the frames lost in them (a FLAC stream's, ALAC packets
  // that lost bytes), rather than left out.
  bool IsDamageSilenced() const
  {
    return m_gapFrames > 0 || (m_info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
  }
  // A FLAC stream read to its end, in which no damage was found and every frame lay where its
  // number puts it, whose audio is not that whose MD5 sum its stream information gives: damaged
  // where its decoder told of nothing.
  bool IsUnlikeItsSum() const { return m_unlikeSum; }
  // A file cut short while it was read: an Ogg FLAC file while its stream was copied out of its
  // pages before the render, an MPEG, Vorbis, Opus or FLAC file as its decoder read it, one found
  // cut short when it was opened before the frames it then held were read.
  bool IsCutWhileRead() const { return m_cutWhileRead; }
  // Where a FLAC stream's frames, by their numbers, were found missing, there again or out of
  // order, told once the stream was read to its end.
  const SFlacOrder& GetFlacOrder() const { return m_flacOrder; }
  // The strings the file names its audio with, once open.
  const CAudioTags& GetTags() const { return m_tags; }
  // An Opus stream's pre-skip: the samples its start drops as the encoder's delay; 0 for others.
  std::int64_t GetOpusPreSkip() const { return m_preSkip; }
  // Where reading ended at a link of a chained Ogg file that is not read (see COggChain), words
  // that say why; "" elsewhere.
  std::string DescribeOggEnd() const;
  // Where an Ogg file's first link holds streams multiplexed with the one read, words that name
  // them; "" elsewhere.
  std::string DescribeOggMultiplexed() const;

private:
  struct SOpening;
  bool OpenDescriptor(const std::string& path, SOpening& opening, std::string& reason);
  void OpenDecoder(SOpening& opening);
  bool EndAtWholeBlocks(const SDeclaredFormat& declared, std::string& reason);
  void ReadTags(const SOpening& opening);
  bool HoldsAudio(const SDeclaredFormat& declared, std::string& reason) const;
  bool SetUpReading(SOpening& opening, std::string& reason);
  void ReadMpegInWave(const SDeclaredFormat& declared);
  bool ReadPastTheDataSize(const SDeclaredFormat& declared);
  void SayFramesLeft(const SDeclaredFormat& declared);
  // An MPEG stream whose frames no tag counts is read on past the library's guess at its length
  // (see ReadUncounted).
  void ReadPastTheGuess();
  SNDFILE* OpenUncounted();
  bool FitTags();
  void TakeFramesOverTags();
  void OpenMpegFrames(std::uint64_t length);
  SByteRange MpegPart(std::size_t part);
  void ShowMendedHeaders();
  void NoteMendedHeaders(std::int64_t read, bool partEnded);
  std::int64_t MendedPlace(const SMendedHeader& header, std::size_t part) const;
  bool IsCutSinceOpened(std::uint64_t end) const;
  bool OpenFirstPart();
  bool OpenPart(std::size_t part, std::int64_t from);
  std::uint64_t StartAdded(std::size_t part, std::int64_t from) const;
  int ReadUncounted(float* const* channels, int count);
  int ReadFrames(float* const* channels, int count);
  int ReadAroundGap(float* const* channels, int count);
  sf_count_t KeepHeldFrames(sf_count_t frames);
  // The links of a chained Ogg file, one after another.
  void OpenOggLinks(std::vector<SOggLink> links, const SOggShown& shown);
  int ReadLinks(float* const* channels, int count);
  void EndedEarly();
  // A FLAC stream is read by the host's decoder, as its frames hold it.
  void SetUpFlac(const SOpening& opening);
  int ReadFlac(float* const* channels, int count);
  void FindOggDamage();
  std::pair<std::uint64_t, std::uint64_t> OggLinkRead() const;
  int NothingDecodes();

  SNDFILE* m_file = nullptr;
  // The one descriptor the input is read through: the file's, or its copy's.
  int m_fd = -1;
  // What the library reads the descriptor through.
  std::unique_ptr<CSourceFile> m_io;
  // The same shown with no end, where the library is to read an MPEG stream to its last frame.
  std::unique_ptr<CEndlessView> m_endless;
  bool m_ended = false; // the uncounted stream ended: later reads give nothing
  SF_INFO m_info{};
  double m_declaredRate = 0.0;
  bool m_truncated = false;
  std::int64_t m_headerFrames = -1;
  std::int64_t m_unfitFact = 0;
  std::string m_unfitComm;
  bool m_sizeOpen = false;
  std::string m_headerMended;
  std::string m_metadataDamage;
  std::string m_unread;
  bool m_unreadBySox = true;
  bool m_failed = false;   // a read failed: the next one says so
  std::int64_t m_read = 0; // frames read since the start
  // Of audio coded in blocks, the frames the file holds where it ends at a place found short of
  // its size when opened; -1 where that place is not short of it. Empty for other audio.
  std::function<std::int64_t(std::uint64_t end)> m_blockFramesTo;
  // The frames of a file found cut while it was read; -1 where it was not.
  std::int64_t m_cutFrames = -1;
  // Where the audio of a file found damaged when it was opened ends, and the frames its header
  // counts after it; -1 where it was not found damaged, or they are not counted.
  std::int64_t m_damagedFrom = -1;
  std::int64_t m_lostFrom = -1;
  // Where the packets that lost bytes of a file whose packets after them were found start, and
  // their frames, rendered as silence; 0 frames where there are none.
  std::int64_t m_gapAt = 0;
  std::int64_t m_gapFrames = 0;
  std::string m_readError;
  CDamageRecord m_damage;
  // An MPEG stream's frames are counted by its tag, not guessed.
  bool m_lengthCounted = false;
  // An MPEG stream's frames as they lie in the file; where gaps break them, the part of them
  // the decoder is shown.
  SMpegStream m_mpeg;
  std::unique_ptr<CSourceFile> m_part;
  std::size_t m_partIndex = 0;
  // The frame the last part ends at, -1 where it ends where its frames do.
  std::int64_t m_partEnd = -1;
  // The frames read before the part being read.
  std::int64_t m_partFrom = 0;
  // The first of the stream's mended headers (see SMendedHeader) not yet told as damage.
  std::size_t m_nextMended = 0;
  std::int64_t m_unfitTagFrames = -1;
  std::int64_t m_mpegFramesHeld = 0;
  // The bytes before an MPEG stream's first frames that the library is not shown.
  std::uint64_t m_mpegFrom = 0;
  bool m_lameDamaged = false;
  // The frames a Xing tag counts after those walked were lost, zeros in their place.
  bool m_lostAtEnd = false;
  // Where the MPEG decoder last failed: the file's place and the frames read.
  sf_count_t m_failedAt = -1;
  std::int64_t m_failedFrame = -1;
  // The FLAC stream, read by the host's decoder through the file as it is (the library may be
  // shown its stream information in other words: see FlacLibraryStreamInfo).
  std::unique_ptr<CSourceFile> m_flacFile;
  std::unique_ptr<CFlacReader> m_flac;
  // What reading the FLAC stream to its end found, once.
  bool m_flacEnded = false;
  bool m_unlikeSum = false;
  SFlacOrder m_flacOrder;
  // The links of a chained Ogg file after its first.
  std::unique_ptr<COggChain> m_chain;
  // The links of an Ogg FLAC file, of which the first alone is read; 0 for other files.
  int m_oggFlacLinks = 0;
  // An Ogg FLAC file cut short while its stream was copied out of its pages: its stream ends
  // there, short of its count; an MPEG or Ogg stream cut while its decoder read it.
  bool m_cutWhileRead = false;
  // The file's size when it was opened.
  std::uint64_t m_openedSize = 0;
  // The kinds of the streams multiplexed with the one read, in an Ogg file's first link.
  std::vector<std::string> m_oggOthers;
  // Where the first link of an Ogg file ends: its pages are walked to there, whatever the
  // library is shown of them; 0 for other files.
  std::uint64_t m_oggEnd = 0;
  // What the pages of each link read from its start were found to be, by where it starts.
  std::map<std::uint64_t, SOggPages> m_oggPages;
  std::vector<float*> m_linkChannels;
  std::int64_t m_preSkip = 0;
  std::vector<float> m_interleaved;
  std::vector<std::int16_t> m_pcm16;
  std::vector<unsigned char> m_pcm24;
  std::vector<std::int32_t> m_pcm32;
  // How the samples are read, told once the file is open.
  EStoredPcm m_stored = EStoredPcm::kNone;
  bool m_bigEndian = false;
  CAudioTags m_tags;
};

// The default signal: a stereo test tone. Left: 440 Hz sine at amplitude 0.5; right: 220 Hz
// sine at amplitude 0.5 started a quarter period late; the last half second is silence.
class CDefaultSignal : public IAudioSource
{
public:
  static constexpr double kSeconds = 4.0;
  static constexpr double kSilentTail = 0.5;

  explicit CDefaultSignal(int sampleRate);

  int GetChannels() const override { return 2; }
  int GetSampleRate() const override { return m_rate; }
  std::int64_t GetFrames() const override { return m_frames; }
  int Read(float* const* channels, int count) override;
  int GetFormat() const override { return SF_FORMAT_WAV | SF_FORMAT_FLOAT; }
  bool Rewind() override;

  // Sample n of channel c.
  static float Sample(int channel, std::int64_t n, int sampleRate);

private:
  int m_rate;
  std::int64_t m_frames;
  std::int64_t m_position = 0;
};

} // namespace WavelornHost
