#pragma once

// An output file that replaces its target only once it is complete, through the framework's
// one way of replacing a person's file: until Commit the target keeps what it held (or stays
// absent), and an output that is not committed is removed with this object.
// A target that exists and is not a regular file (a terminal, /dev/null, a FIFO) has nothing to
// lose and is written directly; a FIFO through a CFifoOutput, whose waits a signal ends.

#include "FifoOutput.h"

#include "Zentu/System/FileReplacement.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace WavelornHost {

class CPendingFile
{
public:
  CPendingFile() = default;
  CPendingFile(const CPendingFile&) = delete;
  CPendingFile& operator=(const CPendingFile&) = delete;

  // Makes the file to write for target; false with a message when it cannot be created.
  bool Create(const std::string& target, std::string& error);
  // Readies the file for its writer, just before it writes: a FIFO waits here for its reader.
  // What is written into a FIFO held goes on to its reader only after Release (see
  // CFifoOutput). False with a message when it cannot be had or a signal ended the wait.
  bool Open(std::string& error, bool held = false);
  void Release();
  // Where the writer writes, once open; it must have closed the file, checking every step,
  // before Commit.
  const std::string& GetWritePath() const;
  // Flushes the written file to the disk (or waits until a FIFO's reader has all of it); false
  // with a message. Every output is finished before the first is committed.
  bool Finish(std::string& error);
  // Finishes the file unless that was done and renames it over the target; false with a message.
  bool Commit(std::string& error);
  // Whether Commit replaces a file (not so for a target written directly, complete once finished).
  bool Replaces() const { return !m_direct; }

private:
  // "cannot write '<target>': " and the file replacement's reason.
  bool Fail(std::string& error) const;

  Zentu::System::CFileReplacement m_replacement;
  std::string m_name;   // the target as given
  std::string m_target; // set only for a target written directly
  bool m_direct = false;
  bool m_isFifo = false;
  std::unique_ptr<CFifoOutput> m_fifo;
  std::string m_fifoFailure; // why the FIFO's reader did not get everything, once finished
};

// A file written through a stream that keeps the reason of its first failed write, which a
// std::ofstream forgets: messages can say why ("No space left on device").
class COutputStream : public std::ostream
{
public:
  COutputStream();
  ~COutputStream() override;
  COutputStream(const COutputStream&) = delete;
  COutputStream& operator=(const COutputStream&) = delete;

  // Creates or empties the file at path; false with the reason in GetError().
  bool Open(const std::string& path);
  // Writes into an open descriptor, closed by Close. When unusable is an errno value, the first
  // write that has bytes fails with it (a standard output the caller had closed).
  void Attach(int fd, int unusable = 0);
  bool IsOpen() const { return m_buffer.IsOpen(); }
  // Writes what is buffered and closes the file; false when this or any write before failed.
  bool Close();
  // Closes the file without writing what is buffered.
  void Discard();
  // The reason of the first failure; "" when none.
  const std::string& GetError() const { return m_buffer.GetError(); }

private:
  class CBuffer : public std::streambuf
  {
  public:
    CBuffer();
    bool Open(const std::string& path);
    void Attach(int fd, int unusable);
    bool IsOpen() const { return m_fd >= 0; }
    bool Close();
    void Discard();
    const std::string& GetError() const { return m_error; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool Drain();
    void Fail(int error);

    int m_fd = -1;
    int m_unusable = 0;
    std::unique_ptr<char[]> m_bytes; // kStreamBufferBytes, never read past what was put
    std::string m_error;
  };

  CBuffer m_buffer;
};

// Writes the whole of data to the file at path (created or emptied); false with the reason.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& reason);

// Whether two output paths end in one file once every link is followed: the same existing
// regular file, or the same new file in the same folder (a link to a missing file names that
// file). Devices such as /dev/null may take several outputs.
bool IsSameTarget(const std::string& a, const std::string& b);

} // namespace WavelornHost
