#pragma once

// The XML reader the editors' skins are read with: the bundle's own reader library, which the
// module opens by the same path for its readings, so that both have the one reader. Its set-up
// (the XML library's platform, and the network and crypto libraries it brings in, each with exit
// handlers of its own) is done for good as this shared object loads, on the host's thread: an exit
// the host calls while an editor opens, on the editors' thread, then never finds it half done.

namespace WavelornLV2 {

class CUiXmlReader
{
public:
  // Opens the reader beside this shared object and sets it up for good, its exit handler arranged
  // after it. As this shared object loads; once. A failure leaves the set-up to the first reading.
  static void SetUpFromLoad();
  // The process is ending: the readings under way stop at their next element and are waited for a
  // moment, and none starts from now on. From the editors' thread's exit handler, so that the
  // thread, whose end the exit waits for, does not read a skin to its end first.
  static void Close();
};

} // namespace WavelornLV2
