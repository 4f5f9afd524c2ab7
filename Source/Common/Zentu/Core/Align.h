#pragma once
// Alignments of text and content within a box.

namespace Zentu {
namespace Core {
namespace Align {

enum EHAlign
{
  kLeft = 0,
  kCenter = 1,
  kRight = 2,
};

enum EVAlign
{
  kTop = 0,
  kVCenter = 1,
  kBottom = 2,
};

} // namespace Align
} // namespace Core
} // namespace Zentu
