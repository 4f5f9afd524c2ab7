#pragma once

// Image attributes of skin elements. An image is named by a list of name parts whose
// concatenation is an attribute name ("image", "_hover"); a state variant or mask without an
// attribute of its own is looked for as a file beside the base image with the missing parts
// inserted before the extension, and a state that has neither shows the base image. Every path
// goes through the parser, which refuses those that lead outside the skin's folders; images come
// from the process-wide cache. Window thread only.

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/Image.h"

#include <cstddef>
#include <initializer_list>
#include <memory>

namespace Zentu {
namespace Containers {
class IConstNamedAttributes;
}
namespace Graphics {
class CGraphicResourcesManager;
class CImageCatalog;
} // namespace Graphics

namespace SkinEngine {

class CSkinParser;

// Where images are found and loaded from; neither is owned.
struct CImageSource
{
  CSkinParser& parser;
  Graphics::CGraphicResourcesManager& resources;
};

// Loads the image named by parts with its alpha mask (parts + "_mask") and hit-test mask
// (parts + "_mouse_mask", else parts + "_mask", else the image's own alpha). True when the image
// has alpha. A missing or unloadable image leaves image empty and logs nothing here.
bool LoadImageAttribute(const CImageSource& source, const Containers::IConstNamedAttributes& attributes,
                        std::initializer_list<const char*> parts, std::unique_ptr<Graphics::ISharedImage>& image,
                        std::unique_ptr<Graphics::ISharedBitmap>& mask);
// The one-part form: the IMAGE element, the SKIN background.
bool LoadNamedImageAttribute(const CImageSource& source, const Containers::IConstNamedAttributes& attributes,
                             const char* name, std::unique_ptr<Graphics::ISharedImage>& image,
                             std::unique_ptr<Graphics::ISharedBitmap>& mask);

// Catalog slots of the pushable widget states.
enum EImageStateSlot
{
  kImageSlotDisabled = 0,
  kImageSlotNormal = 1,
  kImageSlotFocus = 2,
  kImageSlotHover = 3,
  kImageSlotPushed = 4,
  kImageStateSlotCount = 5,
};

// A state image: the attribute suffix after the base name parts (null for none) and the slot
// it fills.
struct SImageState
{
  const char* suffix;
  int slot;
};

// The pushable widget states in loading order: the base image, then _disabled, _hover, _focus
// and _pushed.
extern const SImageState kPushableImageStates[kImageStateSlotCount];

// LoadImageAttribute for baseParts followed by suffix (none when null).
bool LoadStateImage(const CImageSource& source, const Containers::IConstNamedAttributes& attributes,
                    std::initializer_list<const char*> baseParts, const char* suffix,
                    std::unique_ptr<Graphics::ISharedImage>& image, std::unique_ptr<Graphics::ISharedBitmap>& mask);

// Loads baseParts + each state's suffix into that state's slot of target (an image catalog, or
// a drawer with the catalog's SetAlphaImage and SetNormalImage); a state without an image of
// its own keeps what its slot held.
template <class TTarget, std::size_t N>
void ApplyImageStates(const CImageSource& source, const Containers::IConstNamedAttributes& attributes,
                      std::initializer_list<const char*> baseParts, const SImageState (&states)[N], TTarget& target)
{
  for (const SImageState& state : states)
  {
    std::unique_ptr<Graphics::ISharedImage> image;
    std::unique_ptr<Graphics::ISharedBitmap> mask;
    const bool alpha = LoadStateImage(source, attributes, baseParts, state.suffix, image, mask);
    if (image == nullptr)
      continue;
    if (alpha)
      target.SetAlphaImage(state.slot, *image, mask.get());
    else
      target.SetNormalImage(state.slot, *image, mask.get());
  }
}

// The pushable states from image, image_disabled, image_hover, image_focus and image_pushed.
void ApplyImageStates(const CImageSource& source, const Containers::IConstNamedAttributes& attributes,
                      Graphics::CImageCatalog& catalog);

} // namespace SkinEngine
} // namespace Zentu
