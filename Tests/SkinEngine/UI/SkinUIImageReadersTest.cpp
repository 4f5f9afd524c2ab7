// Image attributes: state variants and masks found by attribute or by sibling file, and paths
// that a skin may not read (outside its folders, devices, pipes) refused with an error.

#include "Zentu/SkinEngine/SkinUIImageReaders.h"

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GraphicResourcesManager.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/ImageCatalog.h"

#include "SkinEngine/SkinTestFiles.h"
#include "Support/ImageFileBuilder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using namespace Zentu;
using namespace Zentu::SkinEngine;

namespace {

// A 24-bit picture whose width tells which file was loaded.
std::string Picture(int width)
{
  ZentuTest::CDIBPicture picture;
  picture.width = width;
  picture.pixels.assign(static_cast<std::size_t>(width), 0x102030);
  return ZentuTest::BuildBMP(picture);
}

// A 32-bit picture with an alpha channel: left pixel opaque, right one transparent.
std::string AlphaPicture()
{
  ZentuTest::CDIBPicture picture;
  picture.width = 2;
  picture.depth = 32;
  picture.pixels = {0xFF102030, 0x00000000};
  return ZentuTest::BuildBMP(picture);
}

class ImageReaders : public ::testing::Test
{
protected:
  // Parses <SKIN><A attributes/></SKIN> and runs read on A's attributes; the parse result.
  bool Read(const std::string& attributes, const std::function<void(const Containers::IConstNamedAttributes&)>& read)
  {
    m_folder.Write("skin/skin.xml", "<SKIN><A " + attributes + "/></SKIN>");
    struct CHandler
    {
      const std::function<void(const Containers::IConstNamedAttributes&)>* read;
      bool Begin(const Containers::IConstNamedAttributes& attributes)
      {
        (*read)(attributes);
        return true;
      }
    } handler{&read};
    m_parser.ResetElementHandlers();
    m_parser.SetRootElementName("SKIN");
    m_parser.AddBeginHandler("SKIN", &handler, &CHandler::Begin);
    m_parser.AddBeginHandler("A", &handler, &CHandler::Begin);
    return m_parser.ParseFile(m_folder.Join("skin/skin.xml").c_str());
  }
  int Width(Graphics::CImageCatalog& catalog, int slot) { return static_cast<int>(catalog.GetImageSize(slot).x); }

  ZentuTest::CSkinFolder m_folder;
  CoreUtilities::CMemMessageLog m_log;
  CSkinParser m_parser{&m_log};
  Graphics::CGraphicResourcesManager m_resources;
  CImageSource m_source{m_parser, m_resources};
};

TEST_F(ImageReaders, StateImagesComeFromAttributesThenSiblingFilesThenTheBaseImage)
{
  m_folder.Write("skin/knob.bmp", Picture(2));
  m_folder.Write("skin/knob_hover.bmp", Picture(3));
  m_folder.Write("skin/other.bmp", Picture(4));
  Graphics::CImageCatalog catalog(kImageStateSlotCount);
  EXPECT_TRUE(Read(R"(image="knob.bmp" image_focus="other.bmp")",
                   [&](const Containers::IConstNamedAttributes& a) { ApplyImageStates(m_source, a, catalog); }));
  EXPECT_EQ(2, Width(catalog, kImageSlotNormal));
  EXPECT_EQ(3, Width(catalog, kImageSlotHover));  // the sibling file
  EXPECT_EQ(4, Width(catalog, kImageSlotFocus));  // the attribute
  EXPECT_EQ(2, Width(catalog, kImageSlotPushed)); // the base image
  EXPECT_EQ(2, Width(catalog, kImageSlotDisabled));
  EXPECT_EQ(0, m_log.GetCount(Core::IMessageLog::kError));
}

TEST_F(ImageReaders, MasksOfAnImage)
{
  m_folder.Write("skin/plain.bmp", Picture(2));
  m_folder.Write("skin/plain_mask.bmp", Picture(2));
  m_folder.Write("skin/alpha.bmp", AlphaPicture());
  m_folder.Write("skin/alpha_mouse_mask.bmp", Picture(2));
  struct CCase
  {
    const char* attribute;
    bool alpha;
    bool mask;
  } const cases[] = {
      {"plain.bmp", true, true},     // the sibling "_mask" file is its alpha and its hit mask
      {"alpha.bmp", true, true},     // its own alpha, the "_mouse_mask" file as hit mask
      {"missing.bmp", false, false}, // nothing, silently
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.attribute);
    std::unique_ptr<Graphics::ISharedImage> image;
    std::unique_ptr<Graphics::ISharedBitmap> mask;
    bool alpha = !c.alpha;
    EXPECT_TRUE(Read(std::string("image=\"") + c.attribute + "\"", [&](const Containers::IConstNamedAttributes& a) {
      alpha = LoadNamedImageAttribute(m_source, a, "image", image, mask);
    }));
    EXPECT_EQ(c.alpha, alpha);
    EXPECT_EQ(c.mask, mask != nullptr);
    EXPECT_EQ(c.attribute != std::string("missing.bmp"), image != nullptr);
  }
  EXPECT_EQ(0, m_log.GetCount(Core::IMessageLog::kError));
}

TEST_F(ImageReaders, PathsASkinMayNotReadAreRefused)
{
  m_folder.Write("secret.bmp", Picture(2));
  m_folder.Write("skin/knob.bmp", Picture(2));
  std::filesystem::create_symlink("/dev/zero", m_folder.Join("skin/zero.bmp"));
  ASSERT_EQ(0, mkfifo(m_folder.Join("skin/pipe.bmp").c_str(), 0600));
  struct CCase
  {
    const char* value;
    const char* error;
  } const cases[] = {
      {"../secret.bmp", "E: '../secret.bmp': the path leads outside the skin's folder (skin.xml, line 1)"},
      {"/dev/zero", "E: '/dev/zero': the path leads outside the skin's folder (skin.xml, line 1)"},
      {"zero.bmp", "E: 'zero.bmp': the path leads outside the skin's folder (skin.xml, line 1)"},
      // Opening a pipe would block the window's thread.
      {"pipe.bmp", "E: 'pipe.bmp': the path names a device or another special file (skin.xml, line 1)"},
      {"knob.bmp", ""},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.value);
    m_log.Clear();
    std::unique_ptr<Graphics::ISharedImage> image;
    std::unique_ptr<Graphics::ISharedBitmap> mask;
    const bool parsed = Read(std::string("image=\"") + c.value + "\"", [&](const Containers::IConstNamedAttributes& a) {
      LoadNamedImageAttribute(m_source, a, "image", image, mask);
    });
    EXPECT_EQ(c.error[0] == '\0', parsed);
    EXPECT_EQ(c.error[0] == '\0', image != nullptr);
    EXPECT_EQ(c.error, ZentuTest::FormatMessages(m_log, ""));
  }
}

} // namespace
