// Feeds arbitrary bytes to the PNG reader and to the BMP and cursor parsers: nothing may crash,
// leak or read outside the input, and whatever loads must be a bitmap of a size within limits.

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/ImageLoading.h"

#include "Platform/Win32/ImageFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Zentu::Graphics;

namespace {

void CheckAndDelete(HBITMAP bitmap)
{
    if (!bitmap)
        return;
    Zentu::Core::C2DPoint const size = GetBitmapSize(bitmap);
    if (size.x < 1 || size.y < 1 || size.x > kMaxImageSide || size.y > kMaxImageSide)
        std::abort();
    DeleteObject(bitmap);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    if (size > 0) {
        if (std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
            bool hasAlpha = false;
            CheckAndDelete(ReadPNGStream(stream, "fuzz", hasAlpha));
            std::fclose(stream);
        }
    }
    CheckAndDelete(Win32StandIn::ReadBitmapFile(data, size));
    if (HCURSOR const cursor = Win32StandIn::ReadCursorFile(data, size)) {
        ICONINFO info{};
        if (GetIconInfo(cursor, &info)) {
            CheckAndDelete(info.hbmColor);
            CheckAndDelete(info.hbmMask);
        }
        DestroyCursor(cursor);
    }
    return 0;
}
