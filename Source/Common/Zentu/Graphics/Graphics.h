#pragma once
// The 2D graphics layer: geometry and colour values, HSV ramps, the pen with plain and
// antialiased plotting, reference-counted bitmaps with pixel access, shared images loaded from
// PNG and BMP files and cached, offscreen paint buffers, regions, and draw surfaces over device
// contexts and DIBs, and the drawers that widgets paint with (colours, texts, image catalogs,
// film strips). Depends on the foundation layer and, for drawing, on the Win32 GDI stand-in
// (Source/Platform/Win32).

#include "Zentu/Graphics/2DGraphics.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/2DPoint.h"
#include "Zentu/Graphics/2DRectangle.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/BitmapSurface.h"
#include "Zentu/Graphics/DIBPixelFormats.h"
#include "Zentu/Graphics/DIBSurface.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Font.h"
#include "Zentu/Graphics/FontDescription.h"
#include "Zentu/Graphics/FontManager.h"
#include "Zentu/Graphics/GDIDrawSurface.h"
#include "Zentu/Graphics/GDIObjectHolder.h"
#include "Zentu/Graphics/GraphicResourcesManager.h"
#include "Zentu/Graphics/HSVColor.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/ImageCatalog.h"
#include "Zentu/Graphics/ImageDrawers.h"
#include "Zentu/Graphics/ImageHelpers.h"
#include "Zentu/Graphics/ImageLoading.h"
#include "Zentu/Graphics/Offscreen.h"
#include "Zentu/Graphics/Pen.h"
#include "Zentu/Graphics/PixelAccess.h"
#include "Zentu/Graphics/RGBColor.h"
#include "Zentu/Graphics/SharedFont.h"
#include "Zentu/Graphics/Simple2DRegion.h"
#include "Zentu/Graphics/SimpleGraphics.h"
#include "Zentu/Graphics/SmoothPlotter.h"
#include "Zentu/Graphics/TextDrawer.h"
