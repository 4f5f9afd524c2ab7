#pragma once

// An output written into a FIFO. A FIFO keeps its writer waiting: for a reader to open it, and
// for the reader to read. A signal must end either wait however close to it it came, which a
// blocking open or write cannot promise (a writer that checked for a signal just before it
// blocks misses one that comes in between). So the host opens the FIFO without blocking,
// waiting on the interruption's wake alongside; the writers write into a pipe of the host's own,
// and a pump moves what they wrote on to the FIFO, waiting the same way. When the pump stops (a
// signal, the reader went away) it closes the pipe, and a writer blocked on it fails at once.

#include <cstddef>
#include <string>
#include <thread>

namespace WavelornHost {

// Why the audio output at path cannot be written: a FIFO named for a type that goes back to its
// header once the audio is written (WAV, AIFF, CAF), which a FIFO cannot; "" for any other. A
// reader waiting on a FIFO so refused is let go with an empty stream.
std::string FifoRefusal(const std::string& path);

// As the program ends: a reader waiting on the FIFO at path (an output the run named) that the
// run neither wrote into nor let go already is let go with an empty stream, rather than wait for
// good for a run that failed or wrote no audio. Anything else at path is left as it is, and
// nothing is made where there is nothing. Takes no memory: a run short of it ends so too.
void LetUnwrittenReaderGo(const char* path);

// What the readers of this run's FIFO outputs were sent, as a run interrupted before its outputs
// were in place says it: "no output was written", or "the reader of 'x.au' got part of the render;
// no other output was written".
std::string SentBeforeInterruption();
// At a run's start: no reader was sent anything yet.
void ForgetFifosSent();

class CFifoOutput
{
public:
  CFifoOutput() = default;
  // Stops the pump without waiting for the reader to take what is left.
  ~CFifoOutput();
  CFifoOutput(const CFifoOutput&) = delete;
  CFifoOutput& operator=(const CFifoOutput&) = delete;

  // Opens the FIFO at path, waiting for its reader when it has none yet, and starts the pump;
  // one held moves nothing on until Release. False with a message when it cannot be opened or a
  // signal ended the wait.
  bool Open(const std::string& path, std::string& error, bool held = false);
  // What the writer opens and writes: the host's pipe (while this object lives).
  const std::string& GetWritePath() const { return m_writePath; }
  // Lets what the writer wrote go on to the FIFO, once the render starts: a run that fails
  // before it sends the reader nothing (no header of an output without audio). The writer must
  // write no more than a pipe holds before.
  void Release();
  // Once the writer closed what it opened: waits until everything it wrote went on to the FIFO.
  // False with a message when the reader went away or a signal ended the wait.
  bool Finish(std::string& error);

  // Tests only: called on the thread that is about to wait on the FIFO (for its reader, or for
  // room), just before it waits; null for none.
  static void SetWaitHook(void (*hook)());

private:
  enum class EPumped
  {
    kAll,         // up to the writer's end
    kReaderLeft,  // the FIFO's write failed
    kInterrupted, // a signal came
    kStopped,     // this object went away first
  };

  void Pump();
  // Waits until fd has events, a signal came or the pump was stopped; false for the latter two.
  bool WaitFor(int fd, short events);
  bool MoveOn(const char* data, std::size_t size);

  std::string m_path;
  std::string m_writePath;
  int m_fifo = -1;
  int m_pipeRead = -1; // closed by the pump when it ends
  int m_pipeWrite = -1;
  int m_stop = -1;    // readable: the pump ends
  int m_release = -1; // readable: the pump moves what it reads on to the FIFO
  std::thread m_pump;
  EPumped m_pumped = EPumped::kStopped; // the pump's outcome, read after it was joined
  int m_error = 0;                      // errno of a failed write to the FIFO
};

} // namespace WavelornHost
