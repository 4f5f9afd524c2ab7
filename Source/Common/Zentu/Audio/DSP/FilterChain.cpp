/*
 * Runs the sub-filters in index order over one block and adds up their tails and latencies. Each
 * stage gets its own copy of the block data, in which only the streams and variations are
 * redirected, so the caller's data stays unchanged. Both block methods skip empty slots and hand
 * the rest to the item helpers, which go through the bypass switch where there is one.
 */
#include "Zentu/Audio/DSP/FilterChain.h"

#include <climits>
#include <cstdint>

namespace Zentu {
namespace Audio {
namespace DSP {

namespace {

// The sum is kept in 64 bits so that adding large int values cannot wrap: two tails of INT_MAX
// come out as INT_MAX.
int ClampedSum(std::int64_t sum)
{
  return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

} // namespace

int CFilterChain::GetTailLength() const
{
  std::int64_t sum = 0;
  for (int i = 0; i < GetItemCount(); ++i)
  {
    if (const IFilter* filter = GetItem(i).filter.Get())
      sum += filter->GetTailLength();
  }
  return ClampedSum(sum);
}

int CFilterChain::GetLatency() const
{
  std::int64_t sum = 0;
  for (int i = 0; i < GetItemCount(); ++i)
  {
    if (const IFilter* filter = GetItem(i).filter.Get())
      sum += filter->GetLatency();
  }
  return ClampedSum(sum);
}

// The filter is dereferenced unchecked, so the slot must not be empty; the callers test that
// first.
void CFilterChain::ProcessItem(int index, const CProcessData& data)
{
  if (CFilterBypassManager* bypass = GetItemBypass(index))
    bypass->Process(data, *GetItemFilter(index));
  else
    GetItemFilter(index)->Process(data);
}

bool CFilterChain::ProcessItemSilence(int index, const CProcessData& data)
{
  if (CFilterBypassManager* bypass = GetItemBypass(index))
    return bypass->ProcessSilence(data, *GetItemFilter(index));
  return GetItemFilter(index)->ProcessSilence(data);
}

void CFilterChain::Process(const CProcessData& data)
{
  const int chainOutputs = GetProcessInfo().GetOutputs().GetCount();
  const bool hasSets = data.variations != nullptr && data.variations->GetCount() > 0;
  // Becomes true once a stage with outputs has been met; from then on the stages read the chain's
  // output.
  bool inPlace = false;
  for (int i = 0; i < GetItemCount(); ++i)
  {
    IFilter* filter = GetItemFilter(i);
    if (filter == nullptr)
      continue;
    CProcessData item = data;
    item.variations = hasSets ? BuildItemVariations(i, data.variations) : nullptr;
    if (inPlace)
    {
      item.inputs = data.outputs;
    }
    else
    {
      // With a stereo chain and a mono first stage, both channels are copied, the stage rewrites
      // the first, and the second keeps the input.
      const int outputs = filter->GetProcessInfo().GetOutputs().GetCount();
      if (outputs > 0 && outputs < chainOutputs)
      {
        // The channels this stage does not write must carry the input.
        if (data.inputs != nullptr && data.outputs != nullptr)
          CopyStreams(*data.inputs, *data.outputs, data.sampleCount);
        item.inputs = data.outputs;
      }
      // An analyser leaves this false, so the next stage still reads the chain's input.
      inPlace = outputs > 0;
    }
    ProcessItem(i, item);
  }
}

bool CFilterChain::ProcessSilence(const CProcessData& data)
{
  bool result = false;
  for (int i = 0; i < GetItemCount(); ++i)
  {
    if (GetItemFilter(i) == nullptr)
      continue;
    CProcessData item = data;
    item.variations = data.variations != nullptr ? BuildItemVariations(i, data.variations) : nullptr;
    // If the second of three stages is the first to return true, the first two run on silence and
    // the third processes their output. The result then stays true to the end.
    if (!result)
    {
      // Until a stage produces signal the chain is silent: each stage plays out its own tail.
      result = ProcessItemSilence(i, item);
    }
    else
    {
      // An earlier stage's tail runs through the later stages.
      item.inputs = data.outputs;
      ProcessItem(i, item);
    }
  }
  return result;
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
