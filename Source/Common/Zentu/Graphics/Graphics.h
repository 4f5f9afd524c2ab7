#pragma once
// The 2D graphics layer: geometry and colour values, HSV ramps, the pen with plain and
// antialiased plotting. Depends on the foundation layer and, for drawing, on the Win32 GDI
// stand-in (Source/Platform/Win32).

#include "Zentu/Graphics/2DPoint.h"
#include "Zentu/Graphics/2DRectangle.h"
#include "Zentu/Graphics/HSVColor.h"
#include "Zentu/Graphics/Pen.h"
#include "Zentu/Graphics/RGBColor.h"
#include "Zentu/Graphics/SmoothPlotter.h"
