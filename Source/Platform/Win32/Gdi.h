#pragma once
// gdi32 of the stand-in: memory device contexts drawing into DIB sections with a software
// rasterizer. Names, structures and numeric values are Win32's. All calls are thread-safe.
//
// Present so far: memory DCs, DIB sections of 1, 8, 16, 24 and 32 bits, compatible (device)
// bitmaps, stock and solid pens and brushes, SaveDC / RestoreDC, viewport origin, rectangular
// clipping, pixels, lines, polylines, rectangles, FillRect, BitBlt, StretchBlt and the msimg32
// AlphaBlend. Window DCs (user32's GetDC, BeginPaint) are memory DCs over the window's surface
// with the window system's clip on top of the application's.
// Pens are drawn one pixel wide (cosmetic) whatever their width.
//
// Alpha on 32-bit bitmaps, the one rule of the stand-in (Windows leaves it undefined and in
// practice writes 0, which makes opaque drawing add to the background when the bitmap is later
// alpha-blended): 32-bit pixels hold premultiplied colour, and GDI keeps them valid.
//  - Opaque writes (pixels, pens, FillRect, the cell of opaque text, BitBlt and StretchBlt from
//    bitmaps of other depths) store alpha 255.
//  - Antialiased writes (glyph edges of coverage c) compose the text colour over the pixel:
//    colour = (t * c + d * (255 - c)) / 255 and alpha = c + a * (255 - c) / 255, so a pixel that
//    was opaque stays opaque and a transparent one gets the coverage as its alpha.
//  - Copies between 32-bit bitmaps keep the alpha byte; AlphaBlend composes it as below.

#include "Platform/Win32/Types.h"

// Object types (GetCurrentObject, GetObjectType)
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_MEMDC = 10;

// Pen styles
constexpr UINT PS_SOLID = 0;
constexpr UINT PS_DASH = 1;
constexpr UINT PS_DOT = 2;
constexpr UINT PS_DASHDOT = 3;
constexpr UINT PS_DASHDOTDOT = 4;
constexpr UINT PS_NULL = 5;
constexpr UINT PS_INSIDEFRAME = 6;
constexpr UINT PS_STYLE_MASK = 0x0000000F;

// Brush styles
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;

// Stock objects
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;

// Background modes
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Region kinds (GetClipBox, IntersectClipRect)
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Raster operations (BitBlt, StretchBlt)
constexpr DWORD SRCCOPY = 0x00CC0020;

// Stretch modes
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;

// DrawText formats (user32)
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_EDITCONTROL = 0x00002000;

// AlphaBlend
constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;

struct BLENDFUNCTION
{
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};

// DIBs
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

struct LOGPEN
{
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};

struct LOGBRUSH
{
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};

struct BITMAP
{
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits; // null unless the bitmap is a DIB section
};

struct BITMAPINFOHEADER
{
  DWORD biSize;
  LONG biWidth;
  LONG biHeight; // positive: bottom-up rows
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD
{
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO
{
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// Device contexts. A new memory DC holds the black pen, the white brush and a 1 x 1 monochrome
// bitmap; its background is opaque white.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int savedDC);
BOOL GetViewportOrgEx(HDC hdc, POINT* point);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous);
int GetClipBox(HDC hdc, RECT* rect);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
// user32: the window of a DC from GetDC or BeginPaint (null for other DCs); ReleaseDC deletes
// such a DC (1) and releases nothing else (0).
HWND WindowFromDC(HDC hdc);
int ReleaseDC(HWND hwnd, HDC hdc);

// Objects. Deleting a pen or brush that a DC still holds (selected or saved) defers the
// deletion until no DC holds it; a selected bitmap is not deleted; stock objects never are.
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
BOOL DeleteObject(HGDIOBJ object);
DWORD GetObjectType(HGDIOBJ object);
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
HPEN CreatePenIndirect(LOGPEN const* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(LOGBRUSH const* brush); // BS_SOLID and BS_NULL
// 1, 8, 16 (5-5-5), 24 or 32 bits per pixel, BI_RGB only; depths 1 and 8 take their colour
// table after the header (biClrUsed entries, all when 0). The pixel memory is zeroed and lives
// as long as the bitmap.
HBITMAP CreateDIBSection(HDC hdc, BITMAPINFO const* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A device bitmap (no pixel pointer) of the depth of the bitmap selected in the DC, 32 bits for
// the screen (null DC); an empty size gives a 1 x 1 monochrome bitmap, as on Windows.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);

// Drawing, in logical coordinates.
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y);                     // the end point is not drawn
BOOL Polyline(HDC hdc, POINT const* points, int count); // the last point is not drawn
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// user32: fills left .. right - 1, top .. bottom - 1; 0 on failure.
int FillRect(HDC hdc, RECT const* rect, HBRUSH brush);

// Copies between DCs (the same DC allowed, overlapping areas included). Only SRCCOPY. The
// destination clip applies; source pixels outside the source bitmap are skipped. 32-bit to
// 32-bit copies keep the alpha byte, other copies go through colours (opaque writes).
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
// Nearest pixel, or the mean of the covered source pixels in HALFTONE mode. Sizes must be
// positive (no mirroring).
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
// msimg32. With AC_SRC_ALPHA the source is premultiplied: after scaling the source by the
// constant alpha c (s' = (s * c + 127) / 255), d = min(255, s' + (d * (255 - a') + 127) / 255)
// per channel, the alpha byte of a 32-bit destination likewise. Without it
// d = (s * c + d * (255 - c) + 127) / 255. Fails (FALSE) when the source rectangle leaves the
// source bitmap or a size is not positive; scaling samples the nearest pixel.
BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend);

// Regions (gdi32): sets of disjoint rectangles. Results of the region calls are the kinds
// above (ERROR, NULLREGION, SIMPLEREGION, COMPLEXREGION).
constexpr DWORD OBJ_REGION = 8;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

HRGN CreateRectRgn(int left, int top, int right, int bottom); // corners in any order
HRGN CreateRectRgnIndirect(RECT const* rect);
// destination = source1 (mode) source2; source2 is not used by RGN_COPY. The destination may
// be one of the sources.
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
int GetRgnBox(HRGN region, RECT* rect); // (0, 0, 0, 0) for an empty region
int OffsetRgn(HRGN region, int x, int y);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL EqualRgn(HRGN region1, HRGN region2);
// Clip regions are in device coordinates (the viewport origin does not move them); the DC
// keeps a copy. A null region removes the clip (RGN_COPY). With no clip selected the DC's
// clip counts as its whole bitmap for the other modes. Drawing, FillRect and the blits write
// only inside the clip region.
int SelectClipRgn(HDC hdc, HRGN region);
int ExtSelectClipRgn(HDC hdc, HRGN region, int mode);
// 1 and a copy of the clip in the region when the DC has a clip, 0 when not, -1 on error.
int GetClipRgn(HDC hdc, HRGN region);

constexpr DWORD RDH_RECTANGLES = 1;
struct RGNDATAHEADER
{
  DWORD dwSize; // of the header
  DWORD iType;  // RDH_RECTANGLES
  DWORD nCount; // rectangles after the header
  DWORD nRgnSize;
  RECT rcBound;
};
struct RGNDATA
{
  RGNDATAHEADER rdh;
  char Buffer[1]; // nCount RECTs
};
// The region's rectangles after a header. Answers the size needed; with a null buffer only
// that, and 0 when the buffer is smaller.
DWORD GetRegionData(HRGN region, DWORD count, RGNDATA* data);

// Fonts and text (gdi32, user32). Glyphs come from FreeType through fontconfig; a face name the
// system does not know maps to "DejaVu Sans", as do empty names and the stock GUI font. Text is
// single-byte, read as Latin-1. TextOutA draws with the top-left alignment: the point is the
// top-left corner of the text cell; escapement turns the text counter-clockwise about it.
// Glyph coverage blends the text colour into the pixels; an opaque background mode first fills
// the text cell with the background colour. Alpha of 32-bit pixels follows the rule at the top.
constexpr DWORD OBJ_FONT = 6;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int LF_FACESIZE = 32;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_STROKE_PRECIS = 2;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;

struct LOGFONTA
{
  LONG lfHeight;     // < 0: character (em) height in pixels; > 0: cell height; 0: default
  LONG lfWidth;      // average character width; 0: the font's own
  LONG lfEscapement; // tenths of a degree, counter-clockwise
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality; // NONANTIALIASED_QUALITY draws without grey levels
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICA
{
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

// Font files made available to this process only: FR_PRIVATE is required. Each
// addition of a file is counted and undone by one removal; the faces stay until the last one.
// AddFontResourceExA answers the number of faces in the file, 0 when it holds no usable font.
constexpr DWORD FR_PRIVATE = 0x10;
constexpr DWORD FR_NOT_ENUM = 0x20;
int AddFontResourceExA(char const* name, DWORD flags, void* reserved);
BOOL RemoveFontResourceExA(char const* name, DWORD flags, void* reserved);

// A new DC holds the stock GUI font. GetObjectA of a font answers its LOGFONTA.
HFONT CreateFontIndirectA(LOGFONTA const* font);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, char const* faceName);
// count -1 (DrawTextA only) reads up to the NUL.
BOOL TextOutA(HDC hdc, int x, int y, char const* text, int count);
// Unrotated size: the sum of the glyph advances by the cell height.
BOOL GetTextExtentPoint32A(HDC hdc, char const* text, int count, SIZE* size);
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);
// user32. Lines end at "\n" (a "\r" before it is dropped) unless DT_SINGLELINE; DT_WORDBREAK
// wraps between words at the rectangle's width (a word wider than that keeps its own line, or
// with DT_EDITCONTROL is broken between characters, as a message box breaks a long path);
// vertical alignment applies to single lines only; the text is not clipped to the rectangle.
// DT_CALCRECT draws nothing and sets right and bottom to the laid-out block. Answers the
// height of the text.
int DrawTextA(HDC hdc, char const* text, int count, RECT* rect, UINT format);
