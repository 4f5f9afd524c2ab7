#pragma once
// Stream constructors of older ANTLR 3 C runtimes, mapped onto the 3.4 runtime's single
// constructor. The stream does not copy the text: keep it alive until the stream is closed.
#include <antlr3.h>

static inline pANTLR3_INPUT_STREAM antlr3NewAsciiStringInPlaceStream(pANTLR3_UINT8 text, ANTLR3_UINT32 size,
                                                                     pANTLR3_UINT8 name)
{
  return antlr3StringStreamNew(text, ANTLR3_ENC_8BIT, size, name);
}
