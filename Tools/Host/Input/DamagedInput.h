#pragma once

// Reading on where an input's audio is damaged or cut short. The audio library gives up on a
// FLAC stream at its first damaged frame, and tells a cut-short or damaged Ogg stream from a
// whole one no more than by reading fewer frames: the host reads on, and finds what it was.

#include <sndfile.h>

#include <cstdint>
#include <deque>
#include <map>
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

// What a FLAC stream holds after the frames its stream information counts, all of them found:
// none of it is rendered.
struct SFlacAfter
{
  enum class EKind
  {
    kFrames, // frames numbered past the count
    kCopy,   // a frame numbered among the frames counted: a copy
    kBytes,  // bytes that are no frame
    kStream, // the magic of another stream: a file joined on
  };
  EKind kind = EKind::kBytes;
  // Where it starts in the file.
  std::uint64_t byte = 0;
  // Of frames, where their numbers put them and their length.
  std::int64_t at = 0;
  std::int64_t frames = 0;
};

// Where the numbers a FLAC stream's frames carry put them elsewhere than the order they lie in:
// each place by its first frame (sample) and its length.
struct SFlacOrder
{
  // Audio no frame holds, between frames whose numbers skip it: rendered as silence.
  std::vector<SDamagedPlace> missing;
  // Frames held a second time: left out.
  std::vector<SDamagedPlace> twice;
  // Frames met after frames that follow them: rendered in their place.
  std::vector<SDamagedPlace> moved;
  // Frames met too far from their place, once it was given silence, or numbered past the frames
  // the stream holds: left out.
  std::vector<SDamagedPlace> misplaced;
  // Frames whose numbers put them further on than the frames the file holds could fill with
  // silence, or past the frames counted: rendered after the frames before them.
  std::vector<SDamagedPlace> unbelieved;
  // Frames whose headers give another channel count, or another rate, than the stream's first
  // frame: rendered as the stream's.
  std::vector<SDamagedPlace> otherChannels;
  std::vector<SDamagedPlace> otherRate;
  // What follows the frames counted, in the file's order.
  std::vector<SFlacAfter> after;

  bool IsEmpty() const
  {
    return missing.empty() && twice.empty() && moved.empty() && misplaced.empty() && unbelieved.empty() &&
           otherChannels.empty() && otherRate.empty() && after.empty();
  }
};

// A FLAC stream decoded once from its start through io (the file as the library reads it), each
// frame handed on where the number in its header puts it: a gap between numbers is silence of its
// length, a number met before is left out, and frames met out of order wait a few frames for
// those before them. A number is believed only as far as the file bears it out: within the frames
// counted, where they are, and asking no more silence, with all given before, than the audio of
// the frames kept so far (a damaged run's bytes counted at the densest frame's samples a byte);
// a frame numbered further follows the frames before it. A frame-numbered frame's number counts
// frames of the block its first frame holds, whatever the stream information says. A damaged
// frame is decoded as silence of its length and the decoder goes on at the next frame header
// after the damaged frame's start. Left to itself, the decoder looks for the next frame where its
// reading of the damage ended, which can be past the next frame's header, and loses that whole
// frame too. The audio decoded is checked against the MD5 sum the stream information gives,
// where it gives one, as it is decoded.
class CFlacReader
{
public:
  // frames: the frames the stream holds, -1 where that is not known. Throws std::bad_alloc where
  // the decoder cannot be made.
  CFlacReader(const SF_VIRTUAL_IO& io, void* file, int channels, std::int64_t frames);
  ~CFlacReader();
  CFlacReader(const CFlacReader&) = delete;
  CFlacReader& operator=(const CFlacReader&) = delete;

  // Up to count frames into channels[c][0..]; 0 at the stream's end, -1 where a signal came (see
  // CInterruptionScope). Throws std::bad_alloc where the decoder runs short of memory.
  int Read(float* const* channels, int count);
  // Decodes what is left of the stream without handing it on, to find what it holds (damage
  // after the frames counted, the sum); stops short where a signal came. Throws as Read does.
  void ReadToEnd();
  bool HasEnded() const { return m_ended; }
  // The damaged places found so far, in the stream's order; the end of a stream cut short
  // inside a frame is none of them.
  const std::vector<SDamagedPlace>& GetDamage() const { return m_damage; }
  // Whether the stream ended inside a frame that did not decode: the file cut short in it, or
  // damage in it that runs on to the file's end, which a stream that counts no frames tells of
  // no other way.
  bool EndsInFrame() const { return m_endsInFrame; }
  // What the frames' numbers found out of order so far.
  const SFlacOrder& GetOrder() const { return m_order; }
  // Whether the audio of a stream read to its end, in which every frame decoded and lay where its
  // number puts it, is not that whose MD5 sum its stream information gives. False for a stream
  // that gives no sum.
  bool IsUnlikeItsSum() const { return m_unlikeSum; }

private:
  struct SCallbacks;
  // The FLAC decoder, as its header declares it.
  struct SDecoder;
  // Frames decoded, planar (each channel's samples in turn), or silence where samples is empty.
  struct SChunk
  {
    std::vector<float> samples;
    std::int64_t frames = 0;
  };

  // One step of the decoder: a frame, or a block of metadata. A step that found damage reads no
  // further and hands on nothing it decoded: the decoder goes on at the next frame header after
  // where the step began. A damaged run costs what it holds, read once.
  void Step();
  // The decoder found damage in its step: the damaged place is noted where it is damage (not
  // the zeros or bytes that follow the frames).
  void Erred();
  // The first sample of the frame whose header is at the file's place at, by its number; -1
  // where no frame header is there. Another stream's magic there ends the stream.
  std::int64_t StartAt(std::uint64_t at);
  // The decoder's next step reads from the first frame header after the file's place at, or
  // from the file's end where none follows.
  void ResumeAfter(std::uint64_t at);
  // Whether the bytes from the file's place at to its end, or to an ID3v1 tag that ends it, are
  // all zero: padding a writer left after its last frame, no audio.
  bool IsZeroToTheEnd(std::uint64_t at);
  // The frame decoded in the last step, starting at sample start, put where its number says.
  void Place(std::int64_t start, SChunk chunk);
  // Whether a frame numbered start, of length frames, lies where the stream's audio can be: it
  // starts within the frames counted, and the silence before it is believed.
  bool IsWithin(std::int64_t start, std::int64_t frames) const;
  // Whether frames of silence more are borne out by the frames found so far.
  bool IsBorneOut(std::int64_t frames) const;
  // All the frames counted are handed on: what the decoder finds next follows them.
  bool IsPastTheEnd() const { return m_frames >= 0 && m_placed >= m_frames && m_waiting.empty(); }
  void NoteAfter(SFlacAfter::EKind kind, std::int64_t start, std::int64_t frames);
  // A frame whose place is taken or passed: left out.
  void LeaveOut(std::int64_t start, std::int64_t frames);
  void Append(SChunk chunk);
  void Silence(std::int64_t frames);
  // The frames waiting for those before them that are next, handed on.
  void TakeWaiting();
  // The first gap before the frames waiting given up on: silence in its place.
  void FillFirstGap(bool damaged);
  // The stream ended: the frames waiting are handed on after silence in the gaps before them, a
  // damaged place it ended in is silence up to the frames counted; the sum is compared.
  void End();

  const SF_VIRTUAL_IO& m_io;
  void* m_file;
  int m_channels;
  std::int64_t m_frames;       // held by the stream, -1 where not known
  std::int64_t m_placed = 0;   // frames handed on, or ready to be, from the start
  std::vector<SDamagedPlace> m_damage;
  SFlacOrder m_order;
  // The block whose count a frame-numbered frame's number is: its first frame's.
  std::uint32_t m_fixedBlock = 0;
  // The rate of the stream's first frame; 0 before it.
  std::uint32_t m_rate = 0;
  // The audio of the frames decoded and not left out, and of the damaged runs by their bytes,
  // against which the silence given is weighed.
  std::int64_t m_found = 0;
  std::int64_t m_silenced = 0;
  double m_densest = 0;        // the most samples a byte of a frame decoded
  std::size_t m_block = 0;     // the samples of the last frame that decoded
  std::uint64_t m_damageFrom = 0; // the file's place the damage started at
  std::int64_t m_followed = -1;   // the number after the last frame whose number was not believed
  // Where the decoder takes the last frame it decoded to end, by its own count, and whether that
  // count is the frames' numbers: where it is not, each step is shown anew.
  std::int64_t m_lastEnd = -1;
  bool m_decoderCounts = true;
  std::int64_t m_stepStart = -1; // the number of the frame the step began at
  std::uint64_t m_stepAt = 0;    // the file's place the step began at
  bool m_inDamage = false;     // no frame has decoded since the last damage
  bool m_erredInStep = false;  // damage was found in the decoder's last step
  bool m_paddedEnd = false;    // what it found was zeros to the end: the stream's end
  bool m_resumable = false;    // the place the last step began at is known: it can be made again
  bool m_readAll = false;      // the decoder asked for bytes past the file's end
  bool m_endsInFrame = false;  // the file ended inside a frame that did not decode
  bool m_ended = false;
  bool m_shortOfMemory = false; // the frames decoded found no room
  bool m_unlikeSum = false;
  // The frame the decoder's last step wrote, and the sample the decoder puts it at.
  bool m_written = false;
  std::int64_t m_writtenAt = 0;
  bool m_otherChannels = false;
  bool m_otherRate = false;
  SChunk m_step;
  // What is ready to hand on, in order, and how much of the first was.
  std::deque<SChunk> m_ready;
  std::int64_t m_taken = 0;
  // Frames met before those that come before them, by where their numbers put them.
  std::map<std::int64_t, SChunk> m_waiting;
  // The room of frames handed on, for those decoded next.
  std::vector<std::vector<float>> m_spare;
  std::unique_ptr<SDecoder> m_decoder;
};

// How an Ogg file's pages read from its start: the first one that is not whole where it should
// be (its capture pattern, its checksum), that the file ends inside of, or that is out of the
// order of its first stream's pages, and whether the last stream ends as streams end.
struct SOggPages
{
  EDamage damage = EDamage::kNone;
  // The granule position of the last whole page before the damage, with the stream's Opus
  // pre-skip (0 for Vorbis); -1 where no audio page came before it.
  std::int64_t granuleBefore = -1;
  std::int64_t preSkip = 0;
  bool opus = false;
  // The damage is a whole page out of the order of those before it (see COggPageOrder): pages
  // missing before it, or a granule position out of line with its audio.
  bool outOfOrder = false;
};

// The pages of the length bytes of fd, an Ogg file, from the page at from (a link of a chain).
SOggPages ReadOggPages(int fd, std::uint64_t length, std::uint64_t from = 0);

} // namespace WavelornHost
