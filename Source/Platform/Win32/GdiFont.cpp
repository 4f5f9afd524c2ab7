#include "Platform/Win32/GdiFont.h"

#include "Platform/Win32/Notices.h"
#include "Platform/Win32/Utf8.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Win32StandIn {

namespace {

// A FreeType face, shared by every font that uses its file, and the size it was last set to:
// setting a size costs, and text mostly comes in one font at a time.
struct CSharedFace
{
  FT_Face face = nullptr;
  FT_UInt xPixels = 0;
  FT_UInt yPixels = 0;
  bool oblique = false;
  bool sized = false;
};

// A shared face at one font's size and style.
struct CSizedFace
{
  CSharedFace* shared = nullptr;
  FT_UInt xPixels = 0;
  FT_UInt yPixels = 0;
  bool embolden = false;
  bool oblique = false;
  bool mono = false;
};

// Where a character's glyph comes from and how far it moves the pen (whole pixels, -1 until
// resolved).
struct CGlyph
{
  int advance = -1;
  int source = 0;
  FT_UInt index = 0;
};

} // namespace

struct CFontFace
{
  // [0] is the font's own face; the others are fallback faces added for characters it lacks.
  std::vector<CSizedFace> sources;
  std::string family; // as asked, to choose fallbacks like it
  LONG weight = FW_NORMAL;
  bool italic = false;
  CTextMetrics metrics;
  CGlyph ascii[128];
  std::unordered_map<char32_t, CGlyph> others;
};

namespace {

// fontconfig leaves some of its own allocations unchecked (while it applies its rules to a
// pattern, for one) and crashes on the null one gives: it is called only with room to spare, and
// short of it the caller is told as by any allocation that fails.
constexpr std::size_t kFontconfigRoom = std::size_t(1) << 20;

// The room is probed as a mapping, which leaves the allocator's heap and its thresholds as they were.
void EnsureFontconfigRoom(std::uintmax_t room = kFontconfigRoom)
{
  void* const probe =
      room <= std::numeric_limits<std::size_t>::max()
          ? ::mmap(nullptr, std::size_t(room), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
          : MAP_FAILED;
  if (probe == MAP_FAILED)
    throw std::bad_alloc();
  ::munmap(probe, std::size_t(room));
}

// Room for fontconfig to scan a font folder and those within: FreeType maps each file whole, and
// what fontconfig keeps of the fonts grows with the files, by far less than an eighth of them.
constexpr std::uintmax_t kScanWorkRoom = std::uintmax_t(8) << 20;

void AddScanRoom(char const* folder, std::uintmax_t& largest, std::uintmax_t& total)
{
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && entry != end; entry.increment(error))
  {
    std::error_code unread;
    if (!entry->is_regular_file(unread))
      continue;
    std::uintmax_t const size = entry->file_size(unread);
    if (unread)
      continue;
    largest = std::max(largest, size);
    total += size;
  }
}

// fontconfig scans a font folder whose cache it cannot use (there is none yet, or reading it
// failed for want of memory) and writes what it found as that folder's cache; a scan short of
// memory leaves out the fonts it could not read, unsaid, and every program that uses the cache
// then misses them. So the caches it can read are read first, and held so that building the list
// reads them again at no cost; the list is built only with room for every scan left.
class CFontCaches
{
public:
  explicit CFontCaches(FcConfig* config)
  {
    std::vector<std::string> folders;
    if (FcStrList* list = FcConfigGetFontDirs(config))
    {
      for (FcChar8* folder; (folder = FcStrListNext(list));)
        folders.emplace_back(reinterpret_cast<char const*>(folder));
      FcStrListDone(list);
    }
    else
    {
      throw std::bad_alloc();
    }
    std::uintmax_t largest = 0;
    std::uintmax_t total = 0;
    bool scans = false;
    std::set<std::string> seen;
    for (std::size_t n = 0; n < folders.size(); ++n)
    {
      std::string const folder = folders[n];
      struct stat status;
      if (!seen.insert(folder).second || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        continue;
      FcCache* const cache = FcDirCacheLoad(reinterpret_cast<FcChar8 const*>(folder.c_str()), config, nullptr);
      if (!cache)
      {
        scans = true;
        AddScanRoom(folder.c_str(), largest, total);
        continue;
      }
      m_held.push_back(cache);
      for (int i = 0; i < FcCacheNumSubdir(cache); ++i)
        folders.emplace_back(reinterpret_cast<char const*>(FcCacheSubdir(cache, i)));
    }
    m_scanRoom = scans ? kScanWorkRoom + 2 * largest + total / 8 : 0;
  }
  ~CFontCaches()
  {
    for (FcCache* cache : m_held)
      FcDirCacheUnload(cache);
  }
  CFontCaches(CFontCaches const&) = delete;
  CFontCaches& operator=(CFontCaches const&) = delete;

  std::uintmax_t ScanRoom() const { return m_scanRoom; }

private:
  std::vector<FcCache*> m_held;
  std::uintmax_t m_scanRoom = 0;
};

// The machine's fonts as its configuration lists them.
FcConfig* LoadFonts()
{
  EnsureFontconfigRoom();
  std::unique_ptr<FcConfig, void (*)(FcConfig*)> config(FcInitLoadConfig(), FcConfigDestroy);
  if (!config)
    throw std::bad_alloc();
  {
    CFontCaches const caches(config.get());
    EnsureFontconfigRoom(kFontconfigRoom + caches.ScanRoom());
    if (!FcConfigBuildFonts(config.get()))
      throw std::bad_alloc();
  }
  return config.release();
}

struct CLibrary
{
  FT_Library library = nullptr;
  // An own configuration rather than fontconfig's global one.
  FcConfig* config = nullptr;
  std::map<std::pair<std::string, int>, CSharedFace> faces;
  struct CPrivateFile
  {
    int count = 0;
    int faces = 0;
  };
  std::map<std::string, CPrivateFile> privateFiles;
  // The fonts in fontconfig's order of likeness to a family and style, for fallback glyphs.
  std::map<std::tuple<std::string, LONG, bool>, FcFontSet*> sortedFonts;
  bool toldNoFont = false;
  bool checkedLatin = false; // the fonts were looked through for Latin letters

  CLibrary() : config(LoadFonts())
  {
    if (FT_Init_FreeType(&library) != 0)
    {
      FcConfigDestroy(config);
      throw std::bad_alloc();
    }
  }
  ~CLibrary()
  {
    ForgetSortedFonts();
    for (auto& entry : faces)
      FT_Done_Face(entry.second.face);
    FT_Done_FreeType(library);
    FcConfigDestroy(config);
  }

  CSharedFace* Open(std::string const& path, int index)
  {
    auto found = faces.find({path, index});
    if (found != faces.end())
      return &found->second;
    FT_Face face = nullptr;
    FT_Error const error = FT_New_Face(library, path.c_str(), index, &face);
    // FreeType tells a font it could not map or read for want of memory as one of an unknown
    // format: where the room to read it is missing, that is no font the machine lacks.
    struct stat status;
    if (error != 0 && ::stat(path.c_str(), &status) == 0)
      EnsureFontconfigRoom(kFontconfigRoom + std::uintmax_t(status.st_size));
    if (error != 0)
      return nullptr;
    CSharedFace shared;
    shared.face = face;
    return &faces.emplace(std::make_pair(path, index), shared).first->second;
  }

  void ForgetSortedFonts()
  {
    for (auto& entry : sortedFonts)
      if (entry.second)
        FcFontSetDestroy(entry.second);
    sortedFonts.clear();
  }
};

CLibrary& Library()
{
  static CLibrary& library = *new CLibrary;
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

// A pattern short of its family or style would match another font: fontconfig's failures to
// make one, all for want of memory, are told as that.
FcPattern* StylePattern(FcConfig* config, std::initializer_list<char const*> families, LONG weight, bool italic)
{
  FcPattern* pattern = FcPatternCreate();
  if (!pattern)
    throw std::bad_alloc();
  bool made = true;
  for (char const* family : families)
    if (*family)
      made = made && FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family));
  made = made && FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : 400)) &&
         FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN) &&
         FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL) &&
         FcConfigSubstitute(config, pattern, FcMatchPattern);
  if (!made)
  {
    FcPatternDestroy(pattern);
    throw std::bad_alloc();
  }
  FcDefaultSubstitute(pattern);
  return pattern;
}

bool ReadMatch(FcPattern* found, CMatch& match)
{
  FcChar8* file = nullptr;
  if (FcPatternGetString(found, FC_FILE, 0, &file) != FcResultMatch)
    return false;
  match.path = reinterpret_cast<char const*>(file);
  match.index = 0;
  match.weight = FC_WEIGHT_REGULAR;
  match.slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
  FcPatternGetInteger(found, FC_WEIGHT, 0, &match.weight);
  FcPatternGetInteger(found, FC_SLANT, 0, &match.slant);
  return true;
}

// fontconfig always answers some font: only a match of the asked family counts.
bool MatchFamily(char const* family, LONG weight, bool italic, CMatch& match)
{
  FcConfig* config = Library().config;
  EnsureFontconfigRoom();
  FcPattern* pattern = StylePattern(config, {family}, weight, italic);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  bool const ok = found && FamilyMatches(found, family) && ReadMatch(found, match);
  if (found)
    FcPatternDestroy(found);
  FcPatternDestroy(pattern);
  return ok;
}

// The fonts in fontconfig's order of likeness to the family (then "DejaVu Sans") and style, all
// of them: a font that adds no characters to those before it is still the first that can be drawn
// when those before are bitmaps.
FcFontSet const* SortedFonts(std::string const& family, LONG weight, bool italic)
{
  CLibrary& library = Library();
  auto key = std::make_tuple(family, weight, italic);
  auto found = library.sortedFonts.find(key);
  if (found == library.sortedFonts.end())
  {
    EnsureFontconfigRoom();
    FcPattern* pattern = StylePattern(library.config, {family.c_str(), kFallbackFamily}, weight, italic);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(library.config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!sorted)
      return nullptr;
    std::unique_ptr<FcFontSet, void (*)(FcFontSet*)> held(sorted, FcFontSetDestroy);
    found = library.sortedFonts.emplace(key, sorted).first;
    held.release();
  }
  return found->second;
}

// Whether FreeType can scale the font as fontconfig describes it (colour bitmap fonts cannot be
// drawn as coverage either).
bool Scalable(FcPattern* font)
{
  FcBool scalable = FcFalse;
  FcBool color = FcFalse;
  if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
    return false;
  return !(FcPatternGetBool(font, FC_COLOR, 0, &color) == FcResultMatch && color);
}

// The font most like the family and style that has the character and that FreeType can scale.
bool MatchFallback(std::string const& family, LONG weight, bool italic, char32_t character, CMatch& match)
{
  FcFontSet const* sorted = SortedFonts(family, weight, italic);
  for (int n = 0; sorted && n < sorted->nfont; ++n)
  {
    FcPattern* font = sorted->fonts[n];
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !FcCharSetHasChar(charset, character))
      continue;
    if (Scalable(font) && ReadMatch(font, match))
      return true;
  }
  return false;
}

int CeilPixels(FT_Pos value)
{
  return int((value + 63) >> 6);
}

void Activate(CSizedFace const& face)
{
  CSharedFace& shared = *face.shared;
  if (shared.sized && shared.xPixels == face.xPixels && shared.yPixels == face.yPixels &&
      shared.oblique == face.oblique)
    return;
  FT_Set_Pixel_Sizes(shared.face, face.xPixels, face.yPixels);
  if (face.oblique)
  {
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000}; // about 12 degrees
    FT_Set_Transform(shared.face, &shear, nullptr);
  }
  else
  {
    FT_Set_Transform(shared.face, nullptr, nullptr);
  }
  shared.xPixels = face.xPixels;
  shared.yPixels = face.yPixels;
  shared.oblique = face.oblique;
  shared.sized = true;
}

// The glyph into the face's slot, at the face's size; the slot's advance is then the glyph's.
bool LoadGlyph(CSizedFace const& face, FT_UInt index, bool render)
{
  Activate(face);
  FT_Face const ftFace = face.shared->face;
  if (FT_Load_Glyph(ftFace, index, face.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT) != 0)
    return false;
  if (face.embolden)
    FT_GlyphSlot_Embolden(ftFace->glyph);
  if (render)
    return FT_Render_Glyph(ftFace->glyph, face.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_LIGHT) == 0;
  return true;
}

int Advance(CSizedFace const& face)
{
  return int((face.shared->face->glyph->advance.x + 32) >> 6);
}

CSizedFace Sized(CSharedFace* shared, CMatch const& match, LONG weight, bool italic, bool mono)
{
  CSizedFace face;
  face.shared = shared;
  face.mono = mono;
  face.embolden = weight >= 600 && match.weight < FC_WEIGHT_DEMIBOLD;
  face.oblique = italic && match.slant == FC_SLANT_ROMAN;
  return face;
}

CSharedFace* OpenScalable(CMatch const& match)
{
  CSharedFace* shared = Library().Open(match.path, match.index);
  return shared && FT_IS_SCALABLE(shared->face) ? shared : nullptr;
}

// Whether the face's Latin code points draw Latin letters. A PostScript pi font (URW's Dingbats, for
// one) maps them to its own glyphs through its built-in encoding, and fontconfig, which looks only
// at the code points, lists it for English; its glyph names tell it apart.
bool DrawsLetters(FT_Face face)
{
  FT_UInt const index = FT_Get_Char_Index(face, 'A');
  if (index == 0)
    return false;
  char const* format = FT_Get_Font_Format(face);
  bool const named = format && (std::strcmp(format, "CFF") == 0 || std::strcmp(format, "Type 1") == 0);
  char name[64] = {};
  if (!named || !FT_HAS_GLYPH_NAMES(face) || FT_Get_Glyph_Name(face, index, name, sizeof name) != 0)
    return true;
  return std::strcmp(name, "A") == 0 || std::strcmp(name, "uni0041") == 0 || std::strcmp(name, "u0041") == 0;
}

// The family's face, else that of "DejaVu Sans", else the nearest to both that FreeType can
// scale and that draws letters at the letters' code points, else the nearest it can scale: a
// machine without either family still shows its words, under a configuration without
// fontconfig's rules too, where a symbol font can come first. None only where no font can be
// scaled.
CSharedFace* OpenFace(char const* family, LONG weight, bool italic, CMatch& match)
{
  for (char const* asked : {family, strcasecmp(family, kFallbackFamily) != 0 ? kFallbackFamily : ""})
    if (*asked && MatchFamily(asked, weight, italic, match))
      if (CSharedFace* shared = OpenScalable(match))
        return shared;
  FcFontSet const* sorted = SortedFonts(family, weight, italic);
  CMatch first;
  CSharedFace* firstShared = nullptr;
  for (int n = 0; sorted && n < sorted->nfont; ++n)
    if (Scalable(sorted->fonts[n]) && ReadMatch(sorted->fonts[n], match))
      if (CSharedFace* shared = OpenScalable(match))
      {
        if (DrawsLetters(shared->face))
          return shared;
        if (!firstShared)
          first = match, firstShared = shared;
      }
  match = first;
  return firstShared;
}

std::unique_ptr<CFontFace> Resolve(LOGFONTA const& log)
{
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, log.lfFaceName, LF_FACESIZE);
  bool const italic = log.lfItalic != 0;
  CMatch match;
  CSharedFace* shared = OpenFace(name, log.lfWeight, italic, match);
  if (!shared)
  {
    CLibrary& library = Library();
    if (!library.toldNoFont)
      Notify("no scalable font was found on this machine: text is not drawn.");
    library.toldNoFont = true;
    return nullptr;
  }
  FT_Face const ftFace = shared->face;
  auto face = std::make_unique<CFontFace>();
  face->family = name;
  face->weight = log.lfWeight;
  face->italic = italic;
  CSizedFace own = Sized(shared, match, log.lfWeight, italic, log.lfQuality == NONANTIALIASED_QUALITY);

  // A positive height is the cell height (ascent + descent), a negative one the em size.
  double const units = ftFace->units_per_EM;
  double const cellUnits = double(ftFace->ascender) - double(ftFace->descender);
  LONG const height = log.lfHeight == 0 ? 16 : log.lfHeight;
  double const em = height < 0 ? -double(height) : double(height) * units / cellUnits;
  own.yPixels = FT_UInt(std::max(1.0, std::floor(em + 0.5)));
  own.xPixels = own.yPixels;
  if (log.lfWidth > 0)
  {
    auto const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
    double const average = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth / units : 0.5;
    own.xPixels = FT_UInt(std::max(1.0, std::floor(log.lfWidth / average + 0.5)));
  }
  face->sources.push_back(own);

  Activate(own);
  FT_Size_Metrics const& size = ftFace->size->metrics;
  face->metrics.ascent = CeilPixels(size.ascender);
  face->metrics.descent = CeilPixels(-size.descender);
  face->metrics.maxWidth = CeilPixels(size.max_advance);
  face->metrics.averageWidth = LoadGlyph(own, FT_Get_Char_Index(ftFace, 'x'), false) ? Advance(own) : 0;
  return face;
}

// Control characters keep the font's own (empty or missing) glyph: no other font should draw them.
bool MayFallBack(char32_t character)
{
  return character >= 0x20 && !(character >= 0x7F && character < 0xA0);
}

// The index of the fallback face that has the character, added to the font's sources when new;
// -1 when no font has it.
int FallbackSource(CFontFace& face, char32_t character, FT_UInt& index)
{
  CMatch match;
  if (!MatchFallback(face.family, face.weight, face.italic, character, match))
    return -1;
  CSharedFace* shared = Library().Open(match.path, match.index);
  if (!shared || !FT_IS_SCALABLE(shared->face) || (index = FT_Get_Char_Index(shared->face, character)) == 0)
    return -1;
  for (std::size_t n = 1; n < face.sources.size(); ++n)
    if (face.sources[n].shared == shared)
      return int(n);
  CSizedFace const& own = face.sources.front();
  CSizedFace fallback = Sized(shared, match, face.weight, face.italic, own.mono);
  fallback.xPixels = own.xPixels;
  fallback.yPixels = own.yPixels;
  face.sources.push_back(fallback);
  return int(face.sources.size() - 1);
}

CGlyph const& Glyph(CFontFace& face, char32_t character)
{
  CGlyph& glyph = character < 128 ? face.ascii[character] : face.others[character];
  if (glyph.advance >= 0)
    return glyph;
  glyph.source = 0;
  glyph.index = FT_Get_Char_Index(face.sources.front().shared->face, character);
  if (glyph.index == 0 && MayFallBack(character))
  {
    FT_UInt index = 0;
    int const source = FallbackSource(face, character, index);
    if (source > 0)
      glyph.source = source, glyph.index = index;
  }
  CSizedFace const& source = face.sources[std::size_t(glyph.source)];
  glyph.advance = LoadGlyph(source, glyph.index, false) ? std::max(0, Advance(source)) : 0;
  return glyph;
}

// Whether the face, or a fallback, draws any Latin letter.
bool DrawsLatinLetters(CFontFace& face)
{
  for (char32_t upper = 'A'; upper <= 'Z'; ++upper)
    if (Glyph(face, upper).index != 0 || Glyph(face, upper - 'A' + 'a').index != 0)
      return true;
  return false;
}

// A machine whose fonts have no Latin letter draws the editor's words as the fonts' missing glyph:
// a box (the Droid fallback's), or nothing where it is empty (symbol fonts): said once, as no font
// at all is.
CFontFace* Face(CFontObject& font)
{
  if (font.face)
    return font.face;
  font.face = Resolve(font.log).release();
  CLibrary& library = Library();
  if (font.face && !library.checkedLatin)
  {
    if (!DrawsLatinLetters(*font.face))
      Notify("no font on this machine has Latin letters: text in them is drawn as boxes, or not at all.");
    library.checkedLatin = true;
  }
  return font.face;
}

// The advance of the character at text[at], with at moved past it; ASCII takes the short way.
int AdvanceAt(CFontFace& face, char const* text, int count, int& at)
{
  auto const byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80)
  {
    ++at;
    int const advance = face.ascii[byte].advance;
    return advance >= 0 ? advance : Glyph(face, byte).advance;
  }
  return Glyph(face, NextCharacter(text, count, at)).advance;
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
  if (FT_New_Face(Library().library, path, -1, &face) != 0)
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
  if (faces > 0)
    EnsureFontconfigRoom();
  if (faces <= 0 || !FcConfigAppFontAddFile(library.config, reinterpret_cast<FcChar8 const*>(path)))
    return 0;
  library.privateFiles.emplace(path, CLibrary::CPrivateFile{1, faces});
  library.ForgetSortedFonts();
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
  library.ForgetSortedFonts();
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

int TextWidth(CFontObject& font, char const* text, int count)
{
  CFontFace* face = Face(font);
  if (!face || !text)
    return 0;
  long long width = 0;
  for (int i = 0; i < count;)
    width += AdvanceAt(*face, text, count, i);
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
    int next = range.first;
    int const advance = AdvanceAt(*face, text, count, next);
    if (range.pen + advance > from)
      break;
    range.pen += advance;
    range.first = next;
  }
  range.last = range.first;
  for (long long end = range.pen; range.last < count && end < to;)
    end += AdvanceAt(*face, text, count, range.last);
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

  struct CGlyphBitmap
  {
    int left, top, width, height;
    std::vector<std::uint8_t> values;
  };
  std::vector<CGlyphBitmap> glyphs;
  int minX = 0, minY = 0, maxX = width, maxY = face->metrics.Height();
  int pen = 0;
  for (int i = 0; i < count;)
  {
    auto const byte = static_cast<unsigned char>(text[i]);
    char32_t const character = byte < 0x80 ? char32_t(text[i++]) : NextCharacter(text, count, i);
    CGlyph const& glyph = Glyph(*face, character);
    int const advance = glyph.advance;
    CSizedFace const& source = face->sources[std::size_t(glyph.source)];
    if (!LoadGlyph(source, glyph.index, true))
    {
      pen += advance;
      continue;
    }
    FT_GlyphSlot slot = source.shared->face->glyph;
    FT_Bitmap const& bitmap = slot->bitmap;
    CGlyphBitmap drawn{pen + slot->bitmap_left, ascent - slot->bitmap_top, int(bitmap.width), int(bitmap.rows), {}};
    drawn.values.resize(std::size_t(drawn.width) * drawn.height);
    for (int y = 0; y < drawn.height; ++y)
    {
      unsigned char const* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
      for (int x = 0; x < drawn.width; ++x)
      {
        std::uint8_t value =
            bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
        drawn.values[std::size_t(y) * drawn.width + x] = value;
      }
    }
    minX = std::min(minX, drawn.left);
    minY = std::min(minY, drawn.top);
    maxX = std::max(maxX, drawn.left + drawn.width);
    maxY = std::max(maxY, drawn.top + drawn.height);
    glyphs.push_back(std::move(drawn));
    pen += advance;
  }
  coverage.originX = minX;
  coverage.originY = minY;
  coverage.width = maxX - minX;
  coverage.height = maxY - minY;
  coverage.values.assign(std::size_t(coverage.width) * coverage.height, 0);
  for (CGlyphBitmap const& glyph : glyphs)
    for (int y = 0; y < glyph.height; ++y)
      for (int x = 0; x < glyph.width; ++x)
      {
        std::uint8_t& target =
            coverage.values[std::size_t(glyph.top + y - minY) * coverage.width + (glyph.left + x - minX)];
        target = std::uint8_t(std::min(255, target + glyph.values[std::size_t(y) * glyph.width + x]));
      }

  CSizedFace const& own = face->sources.front();
  FT_Face ftFace = own.shared->face;
  double const scale = double(own.yPixels) / ftFace->units_per_EM;
  int const thickness = std::max(1, int(std::lround(ftFace->underline_thickness * scale)));
  if (font.log.lfUnderline)
    Stroke(coverage, ascent - int(std::lround(ftFace->underline_position * scale)), thickness, width);
  if (font.log.lfStrikeOut)
    Stroke(coverage, ascent - int(std::lround(own.yPixels * 0.3)), thickness, width);
  return coverage;
}

} // namespace Win32StandIn
