#pragma once
// OpenJPEG's functions as the JPEG 2000 decoder calls them, from the
// library opened at the first JPEG 2000 decode (LazyLibrary). Only
// OpenJPEG's header is taken at build time.
#include <openjpeg.h>

#include "image/LazyLibrary.h"

// The runtime name of the library the development package links to.
inline constexpr const char *kOpenJpegLibraryName = "libopenjp2.so.7";

#define MJ_OPENJPEG_FUNCTIONS(X)          \
    X(opj_stream_create)                  \
    X(opj_stream_destroy)                 \
    X(opj_stream_set_user_data)           \
    X(opj_stream_set_user_data_length)    \
    X(opj_stream_set_read_function)       \
    X(opj_stream_set_skip_function)       \
    X(opj_stream_set_seek_function)       \
    X(opj_create_decompress)              \
    X(opj_destroy_codec)                  \
    X(opj_set_default_decoder_parameters) \
    X(opj_setup_decoder)                  \
    X(opj_read_header)                    \
    X(opj_decode)                         \
    X(opj_end_decompress)                 \
    X(opj_image_destroy)

class OpenJpegLibrary : public LazyFunctionTable<OpenJpegLibrary> {
public:
    static constexpr const char *kLibraryName = kOpenJpegLibraryName;
    MJ_OPENJPEG_FUNCTIONS(MJ_LIBRARY_FUNCTION_MEMBER)

private:
    friend class LazyFunctionTable<OpenJpegLibrary>;
    bool Resolve(void *hLibrary);
};

inline const OpenJpegLibrary &GetOpenJpegLibrary()
{
    return OpenJpegLibrary::Get();
}
