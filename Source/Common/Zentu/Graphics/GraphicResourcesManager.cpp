/*
 * Serves images and masks from two maps keyed by path. The cache keeps one reference of its own
 * per entry and hands out clones, which the caller deletes. Masked images, alpha masks and
 * black-and-white bitmaps are all built from GetImage, so making one leaves its plain source image
 * cached as well. Purge gives back the cache's own references.
 */
#include "Zentu/Graphics/GraphicResourcesManager.h"

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/ImageHelpers.h"
#include "Zentu/Graphics/ImageLoading.h"

#include <memory>

namespace Zentu {
namespace Graphics {

namespace {

bool IsEmpty(char const* path)
{
  return !path || !*path;
}

} // namespace

CGraphicResourcesManager::~CGraphicResourcesManager()
{
  // The maps hold raw pointers and would not release the references themselves.
  Purge(true);
}

ISharedImage* CGraphicResourcesManager::GetImage(char const* path, bool* hasAlpha)
{
  // Set first, so that the failing returns below leave it false.
  if (hasAlpha)
    *hasAlpha = false;
  if (IsEmpty(path))
    return nullptr;
  auto const found = m_images.find(path);
  if (found != m_images.end())
  {
    if (hasAlpha)
      *hasAlpha = found->second.hasAlpha;
    return found->second.image->Clone();
  }
  bool alpha = false;
  HBITMAP const handle = LoadImageFile(path, alpha, m_log);
  if (!handle)
    return nullptr;
  auto* image = new CSharedImage(handle);
  // The cache gets its own clone, so the entry outlives the image returned to the caller.
  CacheImage(path, image->Clone(), alpha);
  if (hasAlpha)
    *hasAlpha = alpha;
  return image;
}

ISharedImage* CGraphicResourcesManager::GetImageWithMask(char const* maskPath, char const* imagePath, bool& hasAlpha)
{
  hasAlpha = false;
  if (IsEmpty(maskPath))
    return GetImage(imagePath, &hasAlpha);
  // Image a.png with mask m.png gets the key a.png<+>m.png, which keeps the result apart from the
  // plain image in the same map.
  std::string const key = std::string(imagePath ? imagePath : "") + "<+>" + maskPath;
  auto const found = m_images.find(key);
  if (found != m_images.end())
  {
    hasAlpha = found->second.hasAlpha;
    return found->second.image->Clone();
  }
  std::unique_ptr<ISharedImage> image(GetImage(imagePath, &hasAlpha));
  if (!image)
    return nullptr;
  std::unique_ptr<ISharedImage> const mask(GetImage(maskPath));
  // The plain image is not stored under the combined key, so the next request tries the mask
  // again.
  if (!mask)
    return image.release();
  std::unique_ptr<IImage> combined(CreateAlphaImage(*image, *mask));
  auto* shared = dynamic_cast<ISharedImage*>(combined.get());
  if (!shared)
    return image.release();
  // shared points to the same object, which unique_ptr would otherwise delete on return.
  combined.release();
  hasAlpha = true;
  CacheImage(key, shared->Clone(), true);
  return shared;
}

ISharedBitmap* CGraphicResourcesManager::GetAlphaMask(char const* path)
{
  if (IsEmpty(path))
    return nullptr;
  // The suffix is needed because GetMaskBitmap stores its bitmaps in this map under the bare path.
  std::string const key = std::string(path) + ":alpha";
  auto const found = m_bitmaps.find(key);
  if (found != m_bitmaps.end())
    return found->second->Clone();
  bool hasAlpha = false;
  std::unique_ptr<ISharedImage> const image(GetImage(path, &hasAlpha));
  if (!image || !hasAlpha)
    return nullptr;
  ISharedBitmap* const mask = CreateAlphaMask(*image);
  if (mask)
    CacheBitmap(key, mask->Clone());
  return mask;
}

ISharedBitmap* CGraphicResourcesManager::GetMaskBitmap(char const* path)
{
  if (IsEmpty(path))
    return nullptr;
  auto const found = m_bitmaps.find(path);
  if (found != m_bitmaps.end())
    return found->second->Clone();
  std::unique_ptr<ISharedImage> const image(GetImage(path));
  if (!image)
    return nullptr;
  Core::C2DPoint const size = image->GetSize();
  auto bitmap = std::make_unique<CDIBBitmap>(1, size);
  std::unique_ptr<IDrawSurface> const surface(bitmap->CreateDrawSurface(nullptr));
  if (!surface)
    return nullptr;
  // Drawing into the 1-bit surface does the reduction; no threshold is applied here.
  surface->DrawImagePart(*image, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0), size);
  CacheBitmap(path, bitmap->Clone());
  return bitmap.release();
}

// A count of 1 means that only the cache holds the entry. The pointer is deleted before its entry
// is erased, and erase answers the next position, so the loop advances itself only for kept
// entries.
void CGraphicResourcesManager::Purge(bool all)
{
  for (auto it = m_images.begin(); it != m_images.end();)
  {
    if (all || it->second.image->GetReferenceCount() <= 1)
    {
      delete it->second.image;
      it = m_images.erase(it);
    }
    else
    {
      ++it;
    }
  }
  for (auto it = m_bitmaps.begin(); it != m_bitmaps.end();)
  {
    if (all || it->second->GetReferenceCount() <= 1)
    {
      delete it->second;
      it = m_bitmaps.erase(it);
    }
    else
    {
      ++it;
    }
  }
}

// Takes over the reference passed in: when the key is already present, the old entry stays and the
// new reference is deleted.
void CGraphicResourcesManager::CacheImage(std::string const& key, ISharedImage* image, bool hasAlpha)
{
  if (!m_images.emplace(key, CImageEntry{image, hasAlpha}).second)
    delete image;
}

void CGraphicResourcesManager::CacheBitmap(std::string const& key, ISharedBitmap* bitmap)
{
  // A refused duplicate is deleted here as well, or its reference would leak.
  if (!m_bitmaps.emplace(key, bitmap).second)
    delete bitmap;
}

} // namespace Graphics
} // namespace Zentu
