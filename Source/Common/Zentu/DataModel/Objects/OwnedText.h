#pragma once

#include <cstring>
#include <memory>

namespace Zentu {
namespace DataModel {
namespace Objects {

// A heap copy of a C text held by an info; null means no text.
using COwnedText = std::unique_ptr<char[]>;

inline COwnedText CopyOwnedText(const char* text)
{
  if (text == nullptr)
    return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  COwnedText copy(new char[size]);
  std::memcpy(copy.get(), text, size);
  return copy;
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
