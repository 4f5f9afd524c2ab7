#include "Platform/Win32/GdiFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <utility>

namespace Win32StandIn {

struct CFontFace
{
  FT_Face face = nullptr; // shared, owned by the face cache
  FT_UInt xPixels = 0;
  FT_UInt yPixels = 0;
  bool embolden = false;
  bool oblique = false;
  bool mono = false;
  CTextMetrics metrics;
  int advances[256]; // whole pixels, -1 until measured
};

namespace {

struct CLibrary
{
  FT_Library library = nullptr;
  // An own configuration rather than fontconfig's global one, so that everything it holds
  // is given back at exit.
  FcConfig* config = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces;
  struct CPrivateFile
  {
    int count = 0;
    int faces = 0;
  };
  std::map<std::string, CPrivateFile> privateFiles;

  CLibrary() : config(FcInitLoadConfigAndFonts()) { FT_Init_FreeType(&library); }
  ~CLibrary()
  {
    for (auto& entry : faces)
      FT_Done_Face(entry.second);
    if (library)
      FT_Done_FreeType(library);
    if (config)
      FcConfigDestroy(config);
  }

  FT_Face Open(std::string const& path, int index)
  {
    auto found = faces.find({path, index});
    if (found != faces.end())
      return found->second;
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, path.c_str(), index, &face) != 0)
      return nullptr;
    faces.emplace(std::make_pair(path, index), face);
    return face;
  }
};

CLibrary& Library()
{
  static CLibrary library;
  return library;
}

struct CMatch
{
  std::string path;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

bool FamilyMatches(FcPattern* pattern, char const* family)
{
  FcChar8* value = nullptr;
  for (int n = 0; FcPatternGetString(pattern, FC_FAMILY, n, &value) == FcResultMatch; ++n)
    if (strcasecmp(reinterpret_cast<char const*>(value), family) == 0)
      return true;
  return false;
}

// fontconfig always answers some font: only a match of the asked family counts.
bool MatchFamily(char const* family, LONG weight, bool italic, CMatch& match)
{
  FcConfig* config = Library().config;
  if (!config)
    return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : 400));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  bool ok = false;
  if (found && FamilyMatches(found, family))
  {
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
    {
      match.path = reinterpret_cast<char const*>(file);
      FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
      FcPatternGetInteger(found, FC_WEIGHT, 0, &match.weight);
      FcPatternGetInteger(found, FC_SLANT, 0, &match.slant);
      ok = true;
    }
  }
  if (found)
    FcPatternDestroy(found);
  FcPatternDestroy(pattern);
  return ok;
}

FT_Int32 LoadFlags(CFontFace const& face)
{
  return face.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT;
}

int CeilPixels(FT_Pos value)
{
  return int((value + 63) >> 6);
}

void Activate(CFontFace const& face)
{
  FT_Set_Pixel_Sizes(face.face, face.xPixels, face.yPixels);
  if (face.oblique)
  {
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000}; // about 12 degrees
    FT_Set_Transform(face.face, &shear, nullptr);
  }
  else
  {
    FT_Set_Transform(face.face, nullptr, nullptr);
  }
}

bool LoadGlyph(CFontFace const& face, unsigned char c, bool render)
{
  FT_UInt const index = FT_Get_Char_Index(face.face, c);
  if (FT_Load_Glyph(face.face, index, LoadFlags(face)) != 0)
    return false;
  if (face.embolden)
    FT_GlyphSlot_Embolden(face.face->glyph);
  if (render)
    return FT_Render_Glyph(face.face->glyph, face.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_LIGHT) == 0;
  return true;
}

int Advance(CFontFace const& face)
{
  return int((face.face->glyph->advance.x + 32) >> 6);
}

std::unique_ptr<CFontFace> Resolve(LOGFONTA const& log)
{
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, log.lfFaceName, LF_FACESIZE);
  bool const italic = log.lfItalic != 0;
  CMatch match;
  if (!name[0] || !MatchFamily(name, log.lfWeight, italic, match))
    if (!MatchFamily(kFallbackFamily, log.lfWeight, italic, match))
      return nullptr;
  FT_Face ftFace = Library().Open(match.path, match.index);
  if (!ftFace || !FT_IS_SCALABLE(ftFace))
    return nullptr;
  auto face = std::make_unique<CFontFace>();
  std::fill(std::begin(face->advances), std::end(face->advances), -1);
  face->face = ftFace;
  face->mono = log.lfQuality == NONANTIALIASED_QUALITY;
  face->embolden = log.lfWeight >= 600 && match.weight < FC_WEIGHT_DEMIBOLD;
  face->oblique = italic && match.slant == FC_SLANT_ROMAN;

  // A positive height is the cell height (ascent + descent), a negative one the em size.
  double const units = ftFace->units_per_EM;
  double const cellUnits = double(ftFace->ascender) - double(ftFace->descender);
  LONG const height = log.lfHeight == 0 ? 16 : log.lfHeight;
  double const em = height < 0 ? -double(height) : double(height) * units / cellUnits;
  face->yPixels = FT_UInt(std::max(1.0, std::floor(em + 0.5)));
  face->xPixels = face->yPixels;
  if (log.lfWidth > 0)
  {
    auto const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
    double const average = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth / units : 0.5;
    face->xPixels = FT_UInt(std::max(1.0, std::floor(log.lfWidth / average + 0.5)));
  }

  Activate(*face);
  FT_Size_Metrics const& size = ftFace->size->metrics;
  face->metrics.ascent = CeilPixels(size.ascender);
  face->metrics.descent = CeilPixels(-size.descender);
  face->metrics.maxWidth = CeilPixels(size.max_advance);
  face->metrics.averageWidth = LoadGlyph(*face, 'x', false) ? Advance(*face) : 0;
  return face;
}

CFontFace* Face(CFontObject& font)
{
  if (!font.face)
    font.face = Resolve(font.log).release();
  if (font.face)
    Activate(*font.face);
  return font.face;
}

struct CStockFont
{
  HFONT handle = nullptr;
  CStockFont()
  {
    auto font = std::make_unique<CFontObject>();
    font->log.lfHeight = kStockFontHeight;
    font->log.lfWeight = FW_NORMAL;
    font->log.lfQuality = DEFAULT_QUALITY;
    std::strncpy(font->log.lfFaceName, kFallbackFamily, LF_FACESIZE - 1);
    font->stock = true;
    handle = static_cast<HFONT>(Register(std::move(font)));
  }
};

// Underline and strike-out strokes as rows of the cell.
void Stroke(CCoverage& coverage, int top, int thickness, int width)
{
  for (int j = top; j < top + thickness; ++j)
  {
    int const row = j - coverage.originY;
    if (row < 0 || row >= coverage.height)
      continue;
    for (int x = 0; x < width; ++x)
      coverage.values[std::size_t(row) * coverage.width + (x - coverage.originX)] = 255;
  }
}

// The number of faces of a file FreeType can read, else 0.
int CountFaces(char const* path)
{
  FT_Face face = nullptr;
  if (!Library().library || FT_New_Face(Library().library, path, -1, &face) != 0)
    return 0;
  int const count = int(face->num_faces);
  FT_Done_Face(face);
  return count;
}

} // namespace

int AddPrivateFontFile(char const* path)
{
  CLibrary& library = Library();
  auto found = library.privateFiles.find(path);
  if (found != library.privateFiles.end())
  {
    ++found->second.count;
    return found->second.faces;
  }
  int const faces = CountFaces(path);
  if (faces <= 0 || !library.config || !FcConfigAppFontAddFile(library.config, reinterpret_cast<FcChar8 const*>(path)))
    return 0;
  library.privateFiles.emplace(path, CLibrary::CPrivateFile{1, faces});
  return faces;
}

bool RemovePrivateFontFile(char const* path)
{
  CLibrary& library = Library();
  auto found = library.privateFiles.find(path);
  if (found == library.privateFiles.end())
    return false;
  if (--found->second.count > 0)
    return true;
  library.privateFiles.erase(found);
  // fontconfig drops application fonts only all at once: the others are added again.
  FcConfigAppFontClear(library.config);
  for (auto const& file : library.privateFiles)
    FcConfigAppFontAddFile(library.config, reinterpret_cast<FcChar8 const*>(file.first.c_str()));
  return true;
}

CFontObject::~CFontObject()
{
  delete face;
}

HFONT StockFont()
{
  static CStockFont stock;
  return stock.handle;
}

CFontObject* SelectedFont(CDCObject const& dc)
{
  if (auto* font = FindHeldAs<CFontObject>(dc.state.font, OBJ_FONT))
    return font;
  return FindHeldAs<CFontObject>(StockFont(), OBJ_FONT);
}

CTextMetrics Metrics(CFontObject& font)
{
  CFontFace* face = Face(font);
  return face ? face->metrics : CTextMetrics{};
}

namespace {

int CachedAdvance(CFontFace& face, unsigned char c)
{
  int& advance = face.advances[c];
  if (advance < 0)
    advance = LoadGlyph(face, c, false) ? Advance(face) : 0;
  return advance;
}

} // namespace

int TextWidth(CFontObject& font, char const* text, int count)
{
  CFontFace* face = Face(font);
  if (!face || !text)
    return 0;
  long long width = 0;
  for (int i = 0; i < count; ++i)
    width += CachedAdvance(*face, static_cast<unsigned char>(text[i]));
  return int(std::min<long long>(width, std::numeric_limits<int>::max()));
}

CCharRange CharsReaching(CFontObject& font, char const* text, int count, long long from, long long to)
{
  CCharRange range;
  CFontFace* face = Face(font);
  if (!face || !text)
    return range;
  while (range.first < count)
  {
    int const advance = CachedAdvance(*face, static_cast<unsigned char>(text[range.first]));
    if (range.pen + advance > from)
      break;
    range.pen += advance;
    ++range.first;
  }
  range.last = range.first;
  for (long long end = range.pen; range.last < count && end < to; ++range.last)
    end += CachedAdvance(*face, static_cast<unsigned char>(text[range.last]));
  return range;
}

CCoverage RenderLine(CFontObject& font, char const* text, int count)
{
  CCoverage coverage;
  CFontFace* face = Face(font);
  if (!face || !text)
    return coverage;
  int const ascent = face->metrics.ascent;
  int const width = TextWidth(font, text, count);

  struct CGlyph
  {
    int left, top, width, height;
    std::vector<std::uint8_t> values;
  };
  std::vector<CGlyph> glyphs;
  int minX = 0, minY = 0, maxX = width, maxY = face->metrics.Height();
  int pen = 0;
  for (int i = 0; i < count; ++i)
  {
    if (!LoadGlyph(*face, static_cast<unsigned char>(text[i]), true))
      continue;
    FT_GlyphSlot slot = face->face->glyph;
    FT_Bitmap const& bitmap = slot->bitmap;
    CGlyph glyph{pen + slot->bitmap_left, ascent - slot->bitmap_top, int(bitmap.width), int(bitmap.rows), {}};
    glyph.values.resize(std::size_t(glyph.width) * glyph.height);
    for (int y = 0; y < glyph.height; ++y)
    {
      unsigned char const* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
      for (int x = 0; x < glyph.width; ++x)
      {
        std::uint8_t value =
            bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
        glyph.values[std::size_t(y) * glyph.width + x] = value;
      }
    }
    minX = std::min(minX, glyph.left);
    minY = std::min(minY, glyph.top);
    maxX = std::max(maxX, glyph.left + glyph.width);
    maxY = std::max(maxY, glyph.top + glyph.height);
    glyphs.push_back(std::move(glyph));
    pen += Advance(*face);
  }
  coverage.originX = minX;
  coverage.originY = minY;
  coverage.width = maxX - minX;
  coverage.height = maxY - minY;
  coverage.values.assign(std::size_t(coverage.width) * coverage.height, 0);
  for (CGlyph const& glyph : glyphs)
    for (int y = 0; y < glyph.height; ++y)
      for (int x = 0; x < glyph.width; ++x)
      {
        std::uint8_t& target =
            coverage.values[std::size_t(glyph.top + y - minY) * coverage.width + (glyph.left + x - minX)];
        target = std::uint8_t(std::min(255, target + glyph.values[std::size_t(y) * glyph.width + x]));
      }

  FT_Face ftFace = face->face;
  double const scale = double(face->yPixels) / ftFace->units_per_EM;
  int const thickness = std::max(1, int(std::lround(ftFace->underline_thickness * scale)));
  if (font.log.lfUnderline)
    Stroke(coverage, ascent - int(std::lround(ftFace->underline_position * scale)), thickness, width);
  if (font.log.lfStrikeOut)
    Stroke(coverage, ascent - int(std::lround(face->yPixels * 0.3)), thickness, width);
  return coverage;
}

} // namespace Win32StandIn
