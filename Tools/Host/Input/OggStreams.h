#pragma once

// Ogg files as the audio library is not able to read them alone. It decodes the first stream of a
// chain (files joined end to end, each a stream of its own) and none after it: each link is shown
// to it through a view of its bytes, one after another. It refuses a Vorbis or Opus stream whose
// last page gives it no length, and decodes an Opus stream of no stated input rate at the lowest
// it decodes: the view gives it the fields it reads right.

#include "DamagedInput.h"
#include "SourceViews.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace WavelornHost {

// One link of an Ogg file: its bytes, from its first beginning-of-stream page, and the last page
// of its first stream. Its first stream is the first of audio or other data: a Skeleton stream
// (an index of the others, no audio) before it is passed over.
struct SOggLink
{
  std::uint64_t at = 0;
  std::uint64_t bytes = 0;
  std::uint32_t serial = 0;
  // The kind of its first stream ("FLAC", "Vorbis", "Opus", "" for another), and those of the
  // streams multiplexed with it (starting with it, to be played at the same time), which are
  // not read.
  std::string kind;
  std::vector<std::string> others;
  // The pages of its Skeleton streams, which the audio library is shown without.
  std::vector<SByteRange> skeleton;
  // Runs of pages of its first stream that hold no packet and break the order of the pages'
  // numbers (see COggPageOrder), which the library is shown without: it takes each break for a
  // page lost, and loses audio there.
  std::vector<SByteRange> empty;
  // Opus pages of its first stream whose granule position is out of line with their audio, by
  // where they are, and the granule position they are shown with: the library would end the
  // stream there.
  struct SGranule
  {
    std::uint64_t at = 0;
    std::int64_t shown = 0;
  };
  std::vector<SGranule> granules;
  std::uint64_t lastPageAt = 0;
  std::uint64_t lastPageBytes = 0;
  std::int64_t lastGranule = -1;
  // The granule position of the last page before the last one that ends a packet; 0 for none.
  std::int64_t granuleBefore = 0;
};

// The links of the first length bytes of fd, an Ogg file whose first page is where the first
// starts; none where it is not one. Pages that do not read back whole are looked past.
std::vector<SOggLink> FindOggLinks(int fd, std::uint64_t length);

// The header packets of the Ogg stream whose first page is at from: three of Vorbis, two of
// Opus (the comment packet the second of each), each as the bytes its pages place it in, as far
// as the pages read give them (which may run past the file's end).
struct SOggHeaders
{
  bool opus = false;
  std::vector<std::vector<SByteRange>> packets;
};
SOggHeaders ReadOggHeaders(int fd, std::uint64_t length, std::uint64_t from = 0);

// What the view of a link shows in other words than its own.
struct SOggShown
{
  // Its last page's granule position, not a length, shown as one past any the link decodes: the
  // library reads it to its last packet, and the link's length is not known.
  bool lengthOpen = false;
  // The link's Opus pre-skip; 0 for Vorbis.
  std::int64_t preSkip = 0;
};

// Puts the fields of the link in file that the library would misread or refuse in words it reads,
// and leaves out of it what is not the link's or is its Skeleton's.
SOggShown ShowOggLink(CSourceFile& file, int fd, const SOggLink& link);

// Whether the first stream of the length bytes of fd, an Ogg file, is FLAC: its first packet
// that of FLAC's mapping to Ogg, with the stream's magic and stream information in it.
bool IsOggFlac(int fd, std::uint64_t length);

// Words for a warning where the first link of an Ogg file holds streams multiplexed with the one
// read, of the kinds others (see SOggLink); "" where it holds none.
std::string DescribeMultiplexed(const std::vector<std::string>& others);

// The FLAC stream of an Ogg FLAC file (see IsOggFlac) as a FLAC file holds it, into a new unnamed
// file (see MakeUnnamedFile) the caller closes: its metadata blocks, then its frames, taken from
// the pages of its first stream in their order up to the page that ends it. A page that does not
// read back whole gives its bytes all the same, as far as the next page: the frames in it carry
// their own checks, and the FLAC decoder finds what is damaged among them; a file cut short of
// length since it was opened gives the stream as far as it holds it. False with the reason where
// a signal came (strerror(EINTR)), a read failed, or the copy could not be made or written. links:
// the links of the file (see FindOggLinks), the one read first among them. Where inPlace, fd is a
// copy of the input the run made (of a stream), which the stream is written over from its start
// and cut to: no second copy of its size; copy is then fd.
bool UnwrapOggFlac(int fd, std::uint64_t length, bool inPlace, int& copy, std::vector<SOggLink>& links,
                   std::string& reason);

// The links of a chained Ogg file after the first, read in turn where they have its rate and its
// channels.
class COggChain
{
public:
  // The links of fd; the first is open with info.
  COggChain(int fd, std::vector<SOggLink> links, const SF_INFO& info);
  ~COggChain();
  COggChain(const COggChain&) = delete;
  COggChain& operator=(const COggChain&) = delete;

  // The frames of the links read in turn, -1 where one of them does not count its own.
  std::int64_t GetFrames() const { return m_frames; }
  // The bytes of the link being read, and the frames read before it.
  const SOggLink& GetLink() const { return m_links[m_link]; }
  std::int64_t GetFramesBefore() const { return m_before; }
  // Whether a link to read follows the one being read.
  bool HasNext() const { return m_link + 1 < m_readable; }
  // Whether the link being read is the first.
  bool IsAtFirst() const { return m_link == 0; }
  // The next link to read, opened with read frames read before it; null where none is left.
  // Links the library refuses on the way are looked past, the first of them told in damage.
  SNDFILE* OpenNext(std::int64_t read, EDamage& damage);
  // The first link again, for reading from the start.
  SNDFILE* OpenFirst();
  // Words for a warning where reading ended at a link that does not have the first one's rate and
  // channels: what it has, and the frames rendered; "" where it did not.
  std::string DescribeEnd() const;

private:
  SNDFILE* Open(std::size_t link);

  int m_fd;
  std::vector<SOggLink> m_links;
  SF_INFO m_first;
  // Links from this one on are not read: the first that differs (or the end).
  std::size_t m_readable = 0;
  SF_INFO m_differs{};
  bool m_refused = false; // the first not read is refused by the library, its pages whole
  std::int64_t m_frames = 0;
  std::size_t m_link = 0;
  std::int64_t m_before = 0;
  bool m_stopped = false; // reading reached the first link not read
  std::int64_t m_stoppedAt = 0;
  std::unique_ptr<CSourceFile> m_view;
};

} // namespace WavelornHost
