#pragma once

// Reading on where an input's audio is damaged or cut short. The audio library gives up on a
// FLAC stream at its first damaged frame, and tells a cut-short or damaged Ogg stream from a
// whole one no more than by reading fewer frames: the host reads on, and finds what it was.

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace WavelornHost {

// What reading an input found in its audio: nothing amiss, its end cut off inside a frame (or
// page), or a damaged place with audio after it.
enum class EDamage
{
  kNone,
  kCut,
  kDamaged,
};

// A damaged place in an input's audio: the frame it starts at, and the frames lost in it; -1
// where they are not known.
struct SDamagedPlace
{
  std::int64_t at = 0;
  std::int64_t lost = -1;
};

// What reading has found amiss in an input's audio so far: the first damage, told of by its kind
// and place, and every damaged place counted once, as reading finds them in the audio's order
// (again after a rewind), with the frames lost in them while each place tells its own.
class CDamageRecord
{
public:
  void Note(EDamage damage, std::int64_t at, std::int64_t lost = -1);
  // The frames lost in the one damaged place so far, where no more than the count of the whole
  // tells them.
  void NoteLost(std::int64_t lost);

  EDamage GetKind() const { return m_kind; }
  std::int64_t GetAt() const { return m_at; }
  int GetPlaces() const { return m_places; }
  std::int64_t GetLostFrames() const { return m_lost; }

private:
  EDamage m_kind = EDamage::kNone;
  std::int64_t m_at = -1;
  int m_places = 0;
  std::int64_t m_lastPlace = -1;
  std::int64_t m_lost = -1;
};

// A FLAC stream decoded from its start through io (the file as the library reads it), its
// frames handed on from a given one: a damaged frame is decoded as silence of its length and the
// decoder goes on at the next frame header after the damaged frame's start. Left to itself, the
// decoder looks for the next frame where its reading of the damage ended, which can be past the
// next frame's header, and loses that whole frame too. The silence of the frames lost before the
// first frame found again, and after the last, is added here, where they are a few frames, the
// last up to the frames the stream's header counts. The audio decoded is checked against the MD5
// sum the stream information gives, where it gives one.
class CFlacResume
{
public:
  // frames: the frames the stream's header counts, -1 where it gives none. Throws
  // std::bad_alloc where the decoder cannot be made.
  CFlacResume(const SF_VIRTUAL_IO& io, void* file, int channels, std::int64_t from, std::int64_t frames);
  ~CFlacResume();
  CFlacResume(const CFlacResume&) = delete;
  CFlacResume& operator=(const CFlacResume&) = delete;

  // Up to count frames into channels[c][0..]; 0 at the stream's end. Throws std::bad_alloc where
  // the decoder runs short of memory.
  int Read(float* const* channels, int count);
  // The damaged places found so far, in the stream's order; the end of a stream cut short
  // inside a frame is none of them.
  const std::vector<SDamagedPlace>& GetDamage() const { return m_damage; }
  // Whether the audio of a stream in which no frame was found damaged is not that whose MD5 sum
  // its stream information gives (a frame left out, or one there twice, where the decoder finds
  // nothing amiss). The frames not yet read are decoded first, and not handed on. False for a
  // stream that gives no sum, or one found damaged or cut. Throws as Read does.
  bool IsUnlikeItsSum();

private:
  struct SCallbacks;
  // The FLAC decoder, as its header declares it.
  struct SDecoder;

  // One step of the decoder: a frame, or a block of metadata. A step that found damage hands on
  // nothing it decoded: the decoder goes on at the next frame header after where the step began.
  void Step();
  // The decoder's next step reads from the first frame header after the file's place at, or
  // from the file's end where none follows.
  void ResumeAfter(std::uint64_t at);
  // Silence of frames at the place the decoder has reached.
  void Silence(std::int64_t frames);
  // The stream ended: a damaged place it ended in is silence up to the frames counted; the sum
  // of one found whole is compared.
  void End();

  const SF_VIRTUAL_IO& m_io;
  void* m_file;
  int m_channels;
  std::int64_t m_from;         // frames before this one are decoded and dropped
  std::int64_t m_frames;       // counted by the header, -1 for none
  std::int64_t m_decoded = 0;  // frames the decoder gave since the start
  std::vector<SDamagedPlace> m_damage;
  std::size_t m_block = 0;     // the samples of the last frame that decoded
  bool m_inDamage = false;     // no frame has decoded since the last damage
  bool m_erredInStep = false;  // damage was found in the decoder's last step
  bool m_readAll = false;      // the decoder asked for bytes past the file's end
  bool m_ended = false;
  bool m_shortOfMemory = false; // the frames decoded found no room
  bool m_unlikeSum = false;     // the decoder found the audio's MD5 sum not the one given
  // Silent frames to hand on before those pending.
  std::int64_t m_silence = 0;
  // The frames last decoded, planar, and how much of them was handed on.
  std::vector<std::vector<float>> m_pending;
  std::size_t m_taken = 0;
  std::unique_ptr<SDecoder> m_decoder;
};

// How an Ogg file's pages read from its start: the first one that is not whole where it should
// be (its capture pattern, its checksum), or that the file ends inside of, and whether the last
// stream ends as streams end.
struct SOggPages
{
  EDamage damage = EDamage::kNone;
  // The granule position of the last whole page before the damage, with the stream's Opus
  // pre-skip (0 for Vorbis); -1 where no audio page came before it.
  std::int64_t granuleBefore = -1;
  std::int64_t preSkip = 0;
  bool opus = false;
};

// The pages of the length bytes of fd, an Ogg file, from the page at from (a link of a chain).
SOggPages ReadOggPages(int fd, std::uint64_t length, std::uint64_t from = 0);

} // namespace WavelornHost
