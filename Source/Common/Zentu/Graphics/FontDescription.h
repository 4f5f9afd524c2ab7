#pragma once
// The nine settings of a GDI font, as a record that notifies its listeners when it changes.

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/EventProvider.h"

#include "Platform/Win32/Gdi.h"

#include <cstdint>

namespace Zentu {
namespace Graphics {

class IFontDescription
{
public:
  virtual void SetFaceName(char const* name) = 0;
  virtual char const* GetFaceName() const = 0;
  // GDI logical width; 0 is the font's own.
  virtual void SetWidth(int32_t width) = 0;
  virtual int32_t GetWidth() const = 0;
  // GDI logical height: negative for the character height, positive for the cell height.
  virtual void SetHeight(int32_t height) = 0;
  virtual int32_t GetHeight() const = 0;
  // 0 default, 1 antialiased, 2 ClearType, 3 not antialiased.
  virtual void SetQuality(uint32_t quality) = 0;
  virtual uint32_t GetQuality() const = 0;
  virtual void SetWeight(uint32_t weight) = 0;
  virtual uint32_t GetWeight() const = 0;
  virtual void SetItalic(bool italic) = 0;
  virtual bool IsItalic() const = 0;
  virtual void SetUnderline(bool underline) = 0;
  virtual bool IsUnderline() const = 0;
  virtual void SetStrikeOut(bool strikeOut) = 0;
  virtual bool IsStrikeOut() const = 0;
  // Degrees, counter-clockwise.
  virtual void SetEscapement(float degrees) = 0;
  virtual float GetEscapement() const = 0;
  virtual ~IFontDescription() = default;
};

// Setters store and notify only on a real change.
class CFontDescription : public virtual IFontDescription
{
public:
  static constexpr uint32_t kDefaultQuality = 0;
  static constexpr uint32_t kAntialiasedQuality = 1;
  static constexpr uint32_t kClearTypeQuality = 2;
  static constexpr uint32_t kNonAntialiasedQuality = 3;

  CFontDescription();
  // Copies the settings; the listeners stay with the original.
  CFontDescription(CFontDescription const& other);
  explicit CFontDescription(IFontDescription const& other);
  CFontDescription& operator=(CFontDescription const& other);
  CFontDescription& operator=(IFontDescription const& other);
  ~CFontDescription() override = default;

  void SetFaceName(char const* name) override;
  char const* GetFaceName() const override;
  void SetWidth(int32_t width) override;
  int32_t GetWidth() const override { return m_width; }
  void SetHeight(int32_t height) override;
  int32_t GetHeight() const override { return m_height; }
  void SetQuality(uint32_t quality) override;
  uint32_t GetQuality() const override { return m_quality; }
  void SetWeight(uint32_t weight) override;
  uint32_t GetWeight() const override { return m_weight; }
  void SetItalic(bool italic) override;
  bool IsItalic() const override { return m_italic; }
  void SetUnderline(bool underline) override;
  bool IsUnderline() const override { return m_underline; }
  void SetStrikeOut(bool strikeOut) override;
  bool IsStrikeOut() const override { return m_strikeOut; }
  void SetEscapement(float degrees) override;
  float GetEscapement() const override { return m_escapement; }

  // Copies all nine settings with one notification; nothing happens when they are equal.
  void Assign(IFontDescription const& other);
  void Reset();
  bool Equals(IFontDescription const& other) const;

  Core::IEventProvider& GetChangeEvent() { return m_changeEvent; }

private:
  template <typename T>
  void Store(T& field, T value);

  Core::CCharString m_faceName;
  int32_t m_width = 0;
  int32_t m_height = 0;
  uint32_t m_quality = kAntialiasedQuality;
  uint32_t m_weight = 400;
  bool m_italic = false;
  bool m_underline = false;
  bool m_strikeOut = false;
  float m_escapement = 0.0f;
  Core::CEventProvider m_changeEvent;
};

bool operator==(CFontDescription const& a, CFontDescription const& b);

// A new GDI font of the description (the caller owns it); null when GDI makes none.
HFONT CreateFontHandle(IFontDescription const& description);
// Fills the description from a GDI font; leaves it alone when the handle is no font.
void FontDescriptionFromHandle(HFONT handle, IFontDescription& description);

} // namespace Graphics
} // namespace Zentu
