#pragma once
// The process-wide cache of skin images: an image file used by many widgets or editor windows
// is loaded once and shared by reference count. Beside the plain images it keeps images
// combined with a separate mask file, the hit-test masks derived from images with alpha, and
// black-and-white mask bitmaps. Used on the windows' thread only.

#include "Zentu/Core/CharString.h"

#include <string>
#include <unordered_map>

namespace Zentu {
namespace Core {
class IMessageLog;
}
namespace Graphics {

class ISharedBitmap;
class ISharedImage;

class CGraphicResourcesManager
{
public:
  CGraphicResourcesManager() = default;
  virtual ~CGraphicResourcesManager();
  CGraphicResourcesManager(CGraphicResourcesManager const&) = delete;
  CGraphicResourcesManager& operator=(CGraphicResourcesManager const&) = delete;

  // Where files that fail to load are reported; not owned, may be null.
  void SetMessageLog(Core::IMessageLog* log) { m_log = log; }

  // Each call returns a new reference owned by the caller, or null; nothing is cached for a
  // file that failed, so the next request tries again.
  ISharedImage* GetImage(char const* path, bool* hasAlpha = nullptr);
  // The image premultiplied by the grey level of the mask image; the plain image when the
  // mask path is empty or the mask cannot be loaded.
  ISharedImage* GetImageWithMask(char const* maskPath, char const* imagePath, bool& hasAlpha);
  // A 1-bit hit-test mask of an image with alpha; null for an image without alpha.
  ISharedBitmap* GetAlphaMask(char const* path);
  // The image reduced to black and white.
  ISharedBitmap* GetMaskBitmap(char const* path);

  // Releases every cached entry (all), or only those no one outside the cache holds.
  void Purge(bool all);

private:
  struct CImageEntry
  {
    ISharedImage* image;
    bool hasAlpha;
  };

  void CacheImage(std::string const& key, ISharedImage* image, bool hasAlpha);
  void CacheBitmap(std::string const& key, ISharedBitmap* bitmap);

  std::unordered_map<std::string, ISharedBitmap*> m_bitmaps;
  std::unordered_map<std::string, CImageEntry> m_images;
  Core::IMessageLog* m_log = nullptr;
};

} // namespace Graphics
} // namespace Zentu
