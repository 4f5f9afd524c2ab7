#include "Zentu/SkinEngine/SkinUIImageReaders.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GraphicResourcesManager.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/ImageCatalog.h"
#include "Zentu/SkinEngine/SkinParser.h"

namespace Zentu {
namespace SkinEngine {

namespace {

using CPath = std::unique_ptr<char[]>;

} // namespace

bool LoadImageAttribute(const CImageSource& source, const Containers::IConstNamedAttributes& attributes,
                        std::initializer_list<const char*> parts, std::unique_ptr<Graphics::ISharedImage>& image,
                        std::unique_ptr<Graphics::ISharedBitmap>& mask)
{
  image.reset();
  mask.reset();
  const CPath imagePath(source.parser.FindFilePathByParts(attributes, parts));
  if (imagePath == nullptr)
    return false;
  const CPath alphaPath(source.parser.FindCompanionFilePath(attributes, parts, {"_mask"}));
  bool alpha = false;
  if (alphaPath != nullptr)
    image.reset(source.resources.GetImageWithMask(alphaPath.get(), imagePath.get(), alpha));
  else
    image.reset(source.resources.GetImage(imagePath.get(), &alpha));
  if (image == nullptr)
    return false;
  const CPath hitPath(source.parser.FindCompanionFilePath(attributes, parts, {"_mouse", "_mask"}));
  if (hitPath != nullptr)
    mask.reset(source.resources.GetMaskBitmap(hitPath.get()));
  else if (alpha)
    mask.reset(source.resources.GetAlphaMask(imagePath.get()));
  return alpha;
}

bool LoadNamedImageAttribute(const CImageSource& source, const Containers::IConstNamedAttributes& attributes,
                             const char* name, std::unique_ptr<Graphics::ISharedImage>& image,
                             std::unique_ptr<Graphics::ISharedBitmap>& mask)
{
  return LoadImageAttribute(source, attributes, {name}, image, mask);
}

void ApplyImageStates(const CImageSource& source, const Containers::IConstNamedAttributes& attributes,
                      Graphics::CImageCatalog& catalog)
{
  struct CState
  {
    const char* suffix;
    int slot;
  };
  static const CState kStates[] = {{nullptr, kImageSlotNormal},
                                   {"_disabled", kImageSlotDisabled},
                                   {"_hover", kImageSlotHover},
                                   {"_focus", kImageSlotFocus},
                                   {"_pushed", kImageSlotPushed}};
  for (const CState& state : kStates)
  {
    std::unique_ptr<Graphics::ISharedImage> image;
    std::unique_ptr<Graphics::ISharedBitmap> mask;
    const bool alpha = state.suffix == nullptr
                           ? LoadImageAttribute(source, attributes, {"image"}, image, mask)
                           : LoadImageAttribute(source, attributes, {"image", state.suffix}, image, mask);
    if (image == nullptr)
      continue;
    if (alpha)
      catalog.SetAlphaImage(state.slot, *image, mask.get());
    else
      catalog.SetNormalImage(state.slot, *image, mask.get());
  }
}

} // namespace SkinEngine
} // namespace Zentu
