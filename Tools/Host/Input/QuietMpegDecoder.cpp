// The MPEG decoder that the audio library makes prints notes of its own on standard error where
// it meets bytes that are no frame ("Note: Illegal Audio-MPEG-Header ..."), or a Xing tag whose
// byte count is not the file's: beside the host's one warning, which says what was found and
// rendered, they are noise. The library gives no way to the decoder's settings, so the decoder
// is made quiet, by its own setting, as the library makes it: this file is built into each
// program that reads audio, whose maker of decoders the library then calls.

#include <mpg123.h>

#include <dlfcn.h>

extern "C" mpg123_handle* mpg123_new(const char* decoder, int* error)
{
  using FMake = mpg123_handle* (*)(const char*, int*);
  static const auto make = reinterpret_cast<FMake>(::dlsym(RTLD_NEXT, "mpg123_new"));
  if (make == nullptr)
  {
    if (error != nullptr)
      *error = MPG123_ERR;
    return nullptr;
  }
  mpg123_handle* handle = make(decoder, error);
  if (handle != nullptr)
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  return handle;
}
