#pragma once
// The text of the A-suffixed calls is UTF-8. Bytes that are no UTF-8 read as U+FFFD, one for
// each maximal ill-formed part (a lead byte with the continuation bytes that still fit it), so
// that a cut or foreign string still shows where it goes wrong and never stops the text.

namespace Win32StandIn {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// A byte inside a character, not its first.
inline bool IsContinuation(char byte)
{
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// How many bytes the character that starts with lead takes (1 for a byte that starts none).
inline int SequenceLength(unsigned char lead)
{
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The character at text[at] (at < count), with at moved past it.
inline char32_t NextCharacter(char const* text, int count, int& at)
{
  auto const byte = [&](int i) { return static_cast<unsigned char>(text[i]); };
  unsigned const lead = byte(at++);
  if (lead < 0x80)
    return lead;
  int length = 0;
  char32_t value = 0;
  unsigned low = 0x80, high = 0xBF; // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2, value = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF)
  {
    length = 3, value = lead & 0x0F;
    if (lead == 0xE0)
      low = 0xA0; // no overlong forms
    else if (lead == 0xED)
      high = 0x9F; // no surrogates
  }
  else if (lead >= 0xF0 && lead <= 0xF4)
  {
    length = 4, value = lead & 0x07;
    if (lead == 0xF0)
      low = 0x90;
    else if (lead == 0xF4)
      high = 0x8F; // nothing past U+10FFFF
  }
  else
    return kReplacementCharacter;
  for (int i = 1; i < length; ++i)
  {
    if (at >= count)
      return kReplacementCharacter;
    unsigned const next = byte(at);
    if (next < low || next > high)
      return kReplacementCharacter;
    value = value << 6 | (next & 0x3F);
    low = 0x80, high = 0xBF;
    ++at;
  }
  return value;
}

} // namespace Win32StandIn
