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
  if (after == before)
    return ERestored::kRefused;
  skipped = DescribeSkipped(stored, after, 8);
  return ERestored::kInPart;
}

} // namespace WavelornHost
