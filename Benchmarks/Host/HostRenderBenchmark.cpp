// The host rendering 60 s of stereo audio at 44.1 kHz through one instance of the loaded module
// at blocks of 16, 64 and 512 (the argument), beside the product's filter alone on the same
// blocks; and the whole run of the program on a 10 s WAV file into a WAV file at blocks of 16 and
// 512, where the files' reading and writing is to cost the same whatever the block; and the input
// alone, the same 10 s read as FLAC beside WAV and beside the audio library's own FLAC read (one
// decode of the stream, the least a FLAC can cost). All report the time per stereo frame
// ("per_frame", seconds with an SI prefix). Then FLAC files damaged in runs of frames, and one of
// frame headers alone, read in time in proportion to their bytes; and an Ogg FLAC file with a
// million Ogg pages of no packet among its own, read in time in proportion to its pages.

#include "Input/AudioFiles.h"
#include "HostBenchmarkInstance.h"
#include "HostInstance.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "PluginModule.h"

#include "Host/DamagedFlac.h"
#include "Host/OggPages.h"
#include "Support/TempFolder.h"

#include "PluginsFilters/PluginDefinition.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/OutputDataSync.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"

#include <FLAC/stream_encoder.h>
#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;
constexpr int kFrames = kRate * kSeconds;

struct SSignal
{
  std::vector<float> left;
  std::vector<float> right;
  SSignal() : left(kFrames), right(kFrames)
  {
    // The built-in signal's tones, without its silent tail.
    for (int n = 0; n < kFrames; ++n)
    {
      const std::int64_t k = n % (kRate * 3);
      left[static_cast<std::size_t>(n)] = WavelornHost::CDefaultSignal::Sample(0, k, kRate);
      right[static_cast<std::size_t>(n)] = WavelornHost::CDefaultSignal::Sample(1, k, kRate);
    }
  }
};

const SSignal& Signal()
{
  static const SSignal signal;
  return signal;
}

void PerFrame(benchmark::State& state, int frames = kFrames)
{
  state.SetItemsProcessed(state.iterations() * frames);
  state.counters["per_frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_HostRender60s(benchmark::State& state)
{
  const int block = static_cast<int>(state.range(0));
  WavelornHost::CPluginModule module;
  WavelornHost::CHostInstance instance;
  if (!OpenStereoInstance(state, WAVELORN_BENCH_MODULE, kRate, module, instance))
    return;
  std::string error;
  const SSignal& signal = Signal();
  std::vector<float> outLeft(static_cast<std::size_t>(block));
  std::vector<float> outRight(static_cast<std::size_t>(block));
  float* outputs[] = {outLeft.data(), outRight.data()};
  for (auto _ : state)
  {
    for (int start = 0; start < kFrames; start += block)
    {
      float* inputs[] = {const_cast<float*>(signal.left.data() + start),
                         const_cast<float*>(signal.right.data() + start)};
      instance.Render(inputs, outputs, std::min(block, kFrames - start));
      benchmark::DoNotOptimize(outLeft.data());
    }
  }
  PerFrame(state);
}
BENCHMARK(BM_HostRender60s)->ArgName("block")->Arg(16)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// The product's filter fed the same blocks directly, with the display update when due.
void BM_FilterOnly60s(benchmark::State& state)
{
  using namespace Zentu::Audio::DSP;
  const int block = static_cast<int>(state.range(0));
  std::unique_ptr<IFilter> filter(Zentu::Audio::Plugin::CreatePluginFilter());
  filter->GetOutputDataSync()->SetRefreshRate(Zentu::Audio::Plugin::GetDefaultOutputRefreshRate());
  bool reset = true;
  filter->SetSampleRate(kRate, reset);
  CDynamicParamsVariations none(0, 0);
  const SSignal& signal = Signal();
  for (auto _ : state)
  {
    for (int start = 0; start < kFrames; start += block)
    {
      const int count = std::min(block, kFrames - start);
      CAudioStream in[2] = {CAudioStream(const_cast<float*>(signal.left.data() + start), count),
                            CAudioStream(const_cast<float*>(signal.right.data() + start), count)};
      CAudioStreams inputs(in, 2);
      CAudioStreams outputs(nullptr, 0);
      CProcessData data;
      data.inputs = &inputs;
      data.outputs = &outputs;
      data.sampleCount = count;
      data.variations = &none;
      filter->Process(data);
      IOutputDataSync* sync = filter->GetOutputDataSync();
      if (sync->IsDataReady())
      {
        sync->DataRead();
        filter->UpdateOutputs();
      }
    }
  }
  PerFrame(state);
}
BENCHMARK(BM_FilterOnly60s)->ArgName("block")->Arg(16)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

constexpr int kFileSeconds = 10;
constexpr int kFileFrames = kRate * kFileSeconds;

// The first frames of the signal as a 16-bit stereo file of the container given at path, or of
// the coding given: false where it could not be written.
bool WriteSignal(const std::string& path, int container, int frames, int coding = SF_FORMAT_PCM_16)
{
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = kRate;
  info.format = container | coding;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return false;
  const SSignal& signal = Signal();
  std::vector<float> interleaved(static_cast<std::size_t>(frames) * 2);
  for (std::size_t n = 0; n < static_cast<std::size_t>(frames); ++n)
  {
    interleaved[2 * n] = signal.left[n];
    interleaved[2 * n + 1] = signal.right[n];
  }
  const bool written = sf_writef_float(file, interleaved.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

// The first ten seconds of the signal as a 16-bit WAV file in folder, or of the container given;
// empty when it could not be written.
std::string WriteInputFile(const ZentuTest::CTempFolder& folder, int container = SF_FORMAT_WAV)
{
  const std::string path = (folder.Path() / (container == SF_FORMAT_FLAC ? "in.flac" : "in.wav")).string();
  return WriteSignal(path, container, kFileFrames) ? path : "";
}

// The program's whole run: the module loaded, the input read, the output written and put in place.
void BM_HostFileRender10s(benchmark::State& state)
{
  const ZentuTest::CTempFolder folder("wavelorn-bench-");
  const std::string input = WriteInputFile(folder);
  if (input.empty())
  {
    state.SkipWithError("the input file could not be written");
    return;
  }
  const std::string block = std::to_string(state.range(0));
  const std::string output = (folder.Path() / "out.wav").string();
  const char* argv[] = {"wavelorn-host", "-q", "-i", input.c_str(), "-o", output.c_str(), "-b", block.c_str()};
  WavelornHost::SHostOptions options;
  std::string error;
  if (!WavelornHost::ParseOptions(static_cast<int>(std::size(argv)), argv, options, error))
  {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state)
  {
    std::ostringstream out;
    std::ostringstream err;
    if (WavelornHost::RunHost(options, WAVELORN_BENCH_MODULE, out, err) != WavelornHost::kExitOK)
    {
      state.SkipWithError(err.str().c_str());
      return;
    }
  }
  PerFrame(state, kFileFrames);
}
BENCHMARK(BM_HostFileRender10s)->ArgName("block")->Arg(16)->Arg(512)->Unit(benchmark::kMillisecond);

// The host's input opened and read to its end in blocks of 512: a WAV file, or the same audio
// as FLAC (the argument, 0 or 1), decoded once with its MD5 sum checked on the way (the sum is
// most of what it costs beyond the library's read, which checks none).
void BM_HostFileRead10s(benchmark::State& state)
{
  const bool flac = state.range(0) != 0;
  const ZentuTest::CTempFolder folder("wavelorn-bench-");
  const std::string input = WriteInputFile(folder, flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV);
  if (input.empty())
  {
    state.SkipWithError("the input file could not be written");
    return;
  }
  std::vector<float> left(512);
  std::vector<float> right(512);
  float* channels[] = {left.data(), right.data()};
  for (auto _ : state)
  {
    WavelornHost::CFileSource source;
    std::string error;
    if (!source.Open(input, error))
    {
      state.SkipWithError(error.c_str());
      return;
    }
    std::int64_t read = 0;
    for (int got = 0; (got = source.Read(channels, 512)) > 0;)
      read += got;
    benchmark::DoNotOptimize(left.data());
    if (read != kFileFrames || source.IsUnlikeItsSum())
    {
      state.SkipWithError("the input was not read whole");
      return;
    }
  }
  PerFrame(state, kFileFrames);
}
BENCHMARK(BM_HostFileRead10s)->ArgName("flac")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The bytes of a FLAC stream of the signal's 60 s as the audio library writes it (frames of
// 4096), and where each of its frames starts (the last place its end); empty where it could not
// be written.
struct SFlacFile
{
  std::string bytes;
  std::vector<std::size_t> starts;
};

SFlacFile WriteFlac60s(const ZentuTest::CTempFolder& folder)
{
  SFlacFile flac;
  const std::string path = (folder.Path() / "whole.flac").string();
  if (!WriteSignal(path, SF_FORMAT_FLAC, kFrames))
    return flac;
  flac.starts = ZentuTest::FlacFrameStarts(path);
  std::ifstream in(path, std::ios::binary);
  flac.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return flac;
}

// The host's input opened and read to its end in blocks of 512, as BM_HostFileRead10s, where it is
// damaged: false with the reason where it could not be.
bool ReadToItsEnd(benchmark::State& state, const std::string& input, std::int64_t frames)
{
  std::vector<float> left(512);
  std::vector<float> right(512);
  float* channels[] = {left.data(), right.data()};
  WavelornHost::CFileSource source;
  std::string error;
  if (!source.Open(input, error))
  {
    state.SkipWithError(error.c_str());
    return false;
  }
  std::int64_t read = 0;
  for (int got = 0; (got = source.Read(channels, 512)) > 0;)
    read += got;
  benchmark::DoNotOptimize(left.data());
  if (frames >= 0 && read != frames)
  {
    state.SkipWithError("the input was not read to its end");
    return false;
  }
  return true;
}

// A FLAC file of 60 s whose frames from the tenth on are damaged, as many as the argument (a byte
// of each turned over), read to its end: a damaged frame costs what it holds, however many come
// before it in the run, as a whole frame does ("per_byte" of the file, seconds with an SI prefix).
void BM_HostDamagedFlacRead60s(benchmark::State& state)
{
  const ZentuTest::CTempFolder folder("wavelorn-bench-");
  SFlacFile flac = WriteFlac60s(folder);
  const auto damaged = static_cast<std::size_t>(state.range(0));
  if (flac.starts.size() < 10 + damaged + 1)
  {
    state.SkipWithError("the input file could not be written");
    return;
  }
  flac.bytes = ZentuTest::DamageFrames(std::move(flac.bytes), flac.starts, 10, 10 + damaged - 1);
  const std::string input = (folder.Path() / "damaged.flac").string();
  std::ofstream(input, std::ios::binary) << flac.bytes;
  for (auto _ : state)
    if (!ReadToItsEnd(state, input, kFrames))
      return;
  state.counters["per_byte"] = benchmark::Counter(static_cast<double>(flac.bytes.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostDamagedFlacRead60s)
    ->ArgName("damaged")
    ->Arg(0)
    ->Arg(160)
    ->Arg(320)
    ->Arg(620)
    ->Unit(benchmark::kMillisecond);

// A FLAC stream's metadata followed by the argument's KiB of 32-byte pieces, each a frame header
// that checks (its CRC-8) and then zeros, none a frame that decodes: read to its end in time in
// proportion to its bytes ("per_byte").
void BM_HostFlacOfFrameHeaders(benchmark::State& state)
{
  const ZentuTest::CTempFolder folder("wavelorn-bench-");
  const SFlacFile flac = WriteFlac60s(folder);
  if (flac.starts.empty())
  {
    state.SkipWithError("the input file could not be written");
    return;
  }
  const auto pieces = static_cast<std::size_t>(state.range(0)) * 1024 / 32;
  const std::string bytes = ZentuTest::FrameHeadersAlone(flac.bytes.substr(0, flac.starts.front()), pieces);
  const std::string input = (folder.Path() / "headers.flac").string();
  std::ofstream(input, std::ios::binary) << bytes;
  for (auto _ : state)
    if (!ReadToItsEnd(state, input, -1))
      return;
  state.counters["per_byte"] = benchmark::Counter(static_cast<double>(bytes.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostFlacOfFrameHeaders)->ArgName("KiB")->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The audio library's own read of the same FLAC file, as floats in blocks of 512.
void BM_LibraryFlacRead10s(benchmark::State& state)
{
  const ZentuTest::CTempFolder folder("wavelorn-bench-");
  const std::string input = WriteInputFile(folder, SF_FORMAT_FLAC);
  if (input.empty())
  {
    state.SkipWithError("the input file could not be written");
    return;
  }
  std::vector<float> interleaved(2 * 512);
  for (auto _ : state)
  {
    SF_INFO info{};
    SNDFILE* file = sf_open(input.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
      state.SkipWithError("the library does not open the input");
      return;
    }
    while (sf_readf_float(file, interleaved.data(), 512) > 0)
      benchmark::DoNotOptimize(interleaved.data());
    sf_close(file);
  }
  PerFrame(state, kFileFrames);
}
BENCHMARK(BM_LibraryFlacRead10s)->Unit(benchmark::kMillisecond);

// The signal's first ten seconds as the FLAC library writes them in Ogg (16 bits, frames of 4096),
// into path; false where they could not be.
bool WriteOggFlac(const std::string& path)
{
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  if (encoder == nullptr)
    return false;
  FLAC__stream_encoder_set_channels(encoder, 2);
  FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
  FLAC__stream_encoder_set_sample_rate(encoder, kRate);
  FLAC__stream_encoder_set_blocksize(encoder, 4096);
  FLAC__stream_encoder_set_total_samples_estimate(encoder, kFileFrames);
  bool done = FLAC__stream_encoder_init_ogg_file(encoder, path.c_str(), nullptr, nullptr) ==
              FLAC__STREAM_ENCODER_INIT_STATUS_OK;
  if (done)
  {
    const SSignal& signal = Signal();
    std::vector<FLAC__int32> samples(2 * static_cast<std::size_t>(kFileFrames));
    for (std::size_t n = 0; n < static_cast<std::size_t>(kFileFrames); ++n)
    {
      samples[2 * n] = static_cast<FLAC__int32>(signal.left[n] * 32767);
      samples[2 * n + 1] = static_cast<FLAC__int32>(signal.right[n] * 32767);
    }
    done = FLAC__stream_encoder_process_interleaved(encoder, samples.data(), static_cast<unsigned>(kFileFrames));
    done = FLAC__stream_encoder_finish(encoder) && done;
  }
  FLAC__stream_encoder_delete(encoder);
  return done;
}

// The Ogg file at whole (written, or empty where it could not be) with the first argument's count
// of 27-byte pages of no packet of its stream after its page after, numbered as given, read to
// its end: a page costs a few of its bytes' worth, not a read of its own ("per_page": the time
// over the pages, seconds with an SI prefix).
void ReadWithEmptyPages(benchmark::State& state, const ZentuTest::CTempFolder& folder, const std::string& whole,
                        std::size_t after, ZentuTest::EPageNumbers numbers)
{
  const auto pages = static_cast<std::size_t>(state.range(0));
  if (whole.empty())
  {
    state.SkipWithError("the input file could not be written");
    return;
  }
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string input =
      (folder.Path() / ("empty pages" + std::filesystem::path(whole).extension().string())).string();
  std::ofstream(input, std::ios::binary) << ZentuTest::WithEmptyPages(bytes, after, pages, numbers);
  for (auto _ : state)
    if (!ReadToItsEnd(state, input, kFileFrames))
      return;
  state.counters["per_page"] = benchmark::Counter(static_cast<double>(std::max<std::size_t>(pages, 1)),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// The signal's ten seconds of Ogg FLAC, its empty pages after its tenth page.
void BM_HostOggOfEmptyPages(benchmark::State& state)
{
  const ZentuTest::CTempFolder folder("wavelorn-bench-");
  const std::string whole = (folder.Path() / "whole.oga").string();
  ReadWithEmptyPages(state, folder, WriteOggFlac(whole) ? whole : "", 10, ZentuTest::EPageNumbers::kOn);
}
BENCHMARK(BM_HostOggOfEmptyPages)->ArgName("pages")->Arg(0)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The signal's ten seconds of Ogg Vorbis, its empty pages after its sixth page numbered on from
// the page before them ("repeated" 0), or all with the number of the page after them (1), which
// the audio library would take for a page lost at each.
void BM_HostOggVorbisOfEmptyPages(benchmark::State& state)
{
  const ZentuTest::CTempFolder folder("wavelorn-bench-");
  const std::string whole = (folder.Path() / "whole.ogg").string();
  const auto numbers = state.range(1) != 0 ? ZentuTest::EPageNumbers::kRepeated : ZentuTest::EPageNumbers::kOn;
  ReadWithEmptyPages(state, folder, WriteSignal(whole, SF_FORMAT_OGG, kFileFrames, SF_FORMAT_VORBIS) ? whole : "", 5,
                     numbers);
}
BENCHMARK(BM_HostOggVorbisOfEmptyPages)
    ->ArgNames({"pages", "repeated"})
    ->Args({0, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
