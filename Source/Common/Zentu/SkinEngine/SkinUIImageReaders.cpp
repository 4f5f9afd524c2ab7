/*
 * Finds and loads the images that skin elements name in their attributes, with the masks that go
 * with them. The public loaders differ only in how they put together the name parts; all end in
 * LoadImageParts, which asks the parser for paths and the resources manager for images. Nothing is
 * kept between calls: results go into the caller's pointers.
 */
#include "Zentu/SkinEngine/SkinUIImageReaders.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GraphicResourcesManager.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/ImageCatalog.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include <vector>

namespace Zentu {
namespace SkinEngine {

namespace {

using CPath = std::unique_ptr<char[]>;

// The result tells whether the image has alpha, not whether it was loaded: false also stands for a
// missing file or a failed load, so callers must test image.
bool LoadImageParts(const CImageSource& source, const Containers::IConstNamedAttributes& attributes,
                    const char* const* parts, int count, std::unique_ptr<Graphics::ISharedImage>& image,
                    std::unique_ptr<Graphics::ISharedBitmap>& mask)
{
  // Cleared first, so that an early return never leaves a previous image or mask in the caller's
  // pointers.
  image.reset();
  mask.reset();
  // CPath frees the parser's path array on every way out.
  const CPath imagePath(source.parser.FindFilePathByParts(attributes, parts, count));
  if (imagePath == nullptr)
    return false;
  const CPath alphaPath(source.parser.FindCompanionFilePath(attributes, parts, count, {"_mask"}));
  bool alpha = false;
  if (alphaPath != nullptr)
    image.reset(source.resources.GetImageWithMask(alphaPath.get(), imagePath.get(), alpha));
  else
    image.reset(source.resources.GetImage(imagePath.get(), &alpha));
  if (image == nullptr)
    return false;
  // For {"image", "_hover"} this looks for image_hover_mouse_mask. An opaque image without such a
  // companion leaves mask null.
  const CPath hitPath(source.parser.FindCompanionFilePath(attributes, parts, count, {"_mouse", "_mask"}));
  if (hitPath != nullptr)
    mask.reset(source.resources.GetMaskBitmap(hitPath.get()));
  else if (alpha)
    mask.reset(source.resources.GetAlphaMask(imagePath.get()));
  return alpha;
}

} // namespace

// Rows are in loading order, not slot order, so each names its slot. A slot added to the enum
// without a row here would leave a zeroed one, which loads the base image into the disabled slot.
const SImageState kPushableImageStates[kImageStateSlotCount] = {{nullptr, kImageSlotNormal},
                                                                {"_disabled", kImageSlotDisabled},
                                                                {"_hover", kImageSlotHover},
                                                                {"_focus", kImageSlotFocus},
                                                                {"_pushed", kImageSlotPushed}};

bool LoadImageAttribute(const CImageSource& source, const Containers::IConstNamedAttributes& attributes,
                        std::initializer_list<const char*> parts, std::unique_ptr<Graphics::ISharedImage>& image,
                        std::unique_ptr<Graphics::ISharedBitmap>& mask)
{
  return LoadImageParts(source, attributes, parts.begin(), static_cast<int>(parts.size()), image, mask);
}

bool LoadNamedImageAttribute(const CImageSource& source, const Containers::IConstNamedAttributes& attributes,
                             const char* name, std::unique_ptr<Graphics::ISharedImage>& image,
                             std::unique_ptr<Graphics::ISharedBitmap>& mask)
{
  return LoadImageAttribute(source, attributes, {name}, image, mask);
}

bool LoadStateImage(const CImageSource& source, const Containers::IConstNamedAttributes& attributes,
                    std::initializer_list<const char*> baseParts, const char* suffix,
                    std::unique_ptr<Graphics::ISharedImage>& image, std::unique_ptr<Graphics::ISharedBitmap>& mask)
{
  // Copied because an initializer_list cannot grow; a null or empty suffix leaves just the base
  // parts.
  std::vector<const char*> parts(baseParts);
  if (suffix != nullptr && suffix[0] != '\0')
    parts.push_back(suffix);
  return LoadImageParts(source, attributes, parts.data(), static_cast<int>(parts.size()), image, mask);
}

void ApplyImageStates(const CImageSource& source, const Containers::IConstNamedAttributes& attributes,
                      Graphics::CImageCatalog& catalog)
{
  // Five arguments select the header's template, so this does not call itself.
  ApplyImageStates(source, attributes, {"image"}, kPushableImageStates, catalog);
}

} // namespace SkinEngine
} // namespace Zentu
