#include "StateRestore.h"

#include "StateFile.h"

namespace WavelornHost {

ERestored RestoreState(CHostInstance& instance, const std::vector<unsigned char>& stored, std::string& skipped,
                       std::string& error, EStateReader reader)
{
  std::vector<unsigned char> before;
  instance.SaveState(before);
  if (!instance.LoadState(stored, error, reader))
    return ERestored::kFailed;
  if (instance.CompareState(stored))
    return ERestored::kWhole;
  std::vector<unsigned char> after;
  instance.SaveState(after);
  skipped = DescribeSkipped(stored, after, 8);
  // Every value of the state is in the instance, which wrote it in its own way or added values of
  // its own: a state it held already among them, which leaves it as it was.
  if (skipped.empty() && HoldsValues(stored))
    return ERestored::kWhole;
  if (after == before)
    return ERestored::kRefused;
  if (skipped.empty())
    skipped = "parts it does not know";
  return ERestored::kInPart;
}

} // namespace WavelornHost
