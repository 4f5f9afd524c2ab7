/*
 * Evens out the channel counts of the effect's two sides and maps a count to the host's stem
 * format.
 */
#include "ZentuExt/RTASPlugin/ChannelLayout.h"

namespace ZentuExt {
namespace RTASPlugin {

void GetChannelCounts(const Zentu::Audio::DSP::IProcessInfo& description, int& inputs, int& outputs)
{
  inputs = description.GetInputs().GetCount();
  outputs = description.GetOutputs().GetCount();
  if (inputs == 0 && outputs == 0)
  {
    inputs = 2;
    outputs = 2;
  }
  else if (inputs == 0)
  {
    inputs = outputs;
  }
  else if (outputs == 0)
  {
    outputs = inputs;
  }
}

std::int32_t ChannelCountToStemFormat(int count)
{
  // Indexed by the channel count: 6 gives 6, 7 gives 8, and 0 or 9 gives -1.
  static const std::int32_t formats[] = {-1, 0, 1, 2, 3, 5, 6, 8, 10};
  constexpr int known = static_cast<int>(sizeof(formats) / sizeof(formats[0]));
  return count >= 0 && count < known ? formats[count] : -1;
}

} // namespace RTASPlugin
} // namespace ZentuExt
