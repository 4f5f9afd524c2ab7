/*
 * Supplies what a chain test needs around its stages. A test adds stages to a CTestChain, passes
 * the result of CTestBlock::Data to Process or ProcessSilence, and reads the samples from out.
 * Data hands out plain pointers into the block, so the block must outlive their use.
 */
#pragma once

// Fixtures shared by the aggregate and chain tests: a chain whose building operations are open
// to the test, and a block of two-channel buffers.

#include "Audio/DSP/ChainTestStage.h"

#include "Zentu/Audio/DSP/AudioStream.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/FilterChain.h"

#include <vector>

namespace ZentuTest {

class CTestChain : public Zentu::Audio::DSP::CFilterChain
{
public:
  CTestChain() = default;
  // The virtual base IFilter has to be initialised here, by the most derived class.
  CTestChain(const CTestChain& other) : IFilter(), CFilterChain(other) {}
  // Without this override a clone would lose the CTestChain type and its opened-up methods.
  IFilter* Clone() const override { return new CTestChain(*this); }

  using CAggregateFilter::AddAllCurves;
  using CAggregateFilter::AddAllInputParams;
  using CAggregateFilter::AddAllOutputParams;
  using CAggregateFilter::AddAnalysisParam;
  using CAggregateFilter::AddCurve;
  using CAggregateFilter::AddFilter;
  using CAggregateFilter::AddInputParam;
  using CAggregateFilter::AddOutputParam;
  using CAggregateFilter::BuildItemVariations;
  using CAggregateFilter::GetItemBypass;
  using CAggregateFilter::GetItemFilter;
};

// channels x length buffers for input and output, inputs filled with 1, 2, ... per channel.
struct CTestBlock
{
  // Members are initialised in declaration order, so in already has its size when out asks for it.
  CTestBlock(int channels, int length) : count(length), in(static_cast<std::size_t>(channels)), out(in.size())
  {
    for (int c = 0; c < channels; ++c)
    {
      in[static_cast<std::size_t>(c)].assign(static_cast<std::size_t>(length), static_cast<float>(c + 1));
      // No test input gives -1, so a sample still at -1 shows that nothing wrote it.
      out[static_cast<std::size_t>(c)].assign(static_cast<std::size_t>(length), -1.0f);
      // The sample vectors have their final length by now, so the data pointers stay valid.
      inStreams.emplace_back(in[static_cast<std::size_t>(c)].data(), length);
      outStreams.emplace_back(out[static_cast<std::size_t>(c)].data(), length);
    }
    // Taken after the loop because emplace_back may move the stream objects while the vectors
    // grow.
    inputs.reset(new Zentu::Audio::DSP::CAudioStreams(inStreams.data(), channels));
    outputs.reset(new Zentu::Audio::DSP::CAudioStreams(outStreams.data(), channels));
  }

  // The variations belong to the caller; null means the block has none.
  Zentu::Audio::DSP::CProcessData Data(const Zentu::Audio::DSP::IParamsVariations* variations = nullptr)
  {
    Zentu::Audio::DSP::CProcessData data;
    data.inputs = inputs.get();
    data.outputs = outputs.get();
    data.sampleCount = count;
    data.variations = variations;
    return data;
  }

  int count;
  std::vector<std::vector<float>> in;
  std::vector<std::vector<float>> out;
  std::vector<Zentu::Audio::DSP::CAudioStream> inStreams;
  std::vector<Zentu::Audio::DSP::CAudioStream> outStreams;
  std::unique_ptr<Zentu::Audio::DSP::CAudioStreams> inputs;
  std::unique_ptr<Zentu::Audio::DSP::CAudioStreams> outputs;
};

} // namespace ZentuTest
