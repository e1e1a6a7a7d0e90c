/*
 * Turns a picture description and its component samples into an encoded byte vector. MakeJpeg2000
 * builds the OpenJPEG image and coding parameters and hands both to EncodeJpeg2000, which runs the
 * codec against three callbacks sharing one MemoryStream through the user pointer. The position in
 * that struct, not the end of the bytes, decides where the next write lands, so the encoder can go
 * back and fill in lengths it learns late. A failed image creation or encoding step comes out as
 * an empty result.
 */
#pragma once
// JPEG 2000 files encoded losslessly by OpenJPEG into memory for the tests.
#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/testing/ImageFixtures.h"

namespace fixtures {

struct Jp2Component {
    uint32_t nPrecision = 8;
    // Must not be zero, since the component's size is found by dividing by it.
    uint32_t nStep = 1;  // subsampling in both directions
    bool bSigned = false;
    // Copied into OpenJPEG's buffer with no length check, so there must be no more values than the
    // component has samples.
    std::vector<int32_t> samples = {};  // rows top row first, at the component's own size
};

struct Jp2Spec {
    OPJ_CODEC_FORMAT eCodec = OPJ_CODEC_JP2;
    uint32_t nWidth = 1;
    uint32_t nHeight = 1;
    OPJ_COLOR_SPACE eColorSpace = OPJ_CLRSPC_SRGB;
    bool bColorTransform = false;
    std::vector<Jp2Component> components = {};
};

struct MemoryStream {
    Bytes bytes;
    size_t nPosition = 0;
};

inline OPJ_SIZE_T MemoryStreamWrite(void *pBuffer, OPJ_SIZE_T nBytes, void *pUser)
{
    MemoryStream *m = static_cast<MemoryStream *>(pUser);
    // Grows only when the write passes the end: 4 bytes at position 4 of a 10-byte stream
    // overwrite bytes 4 to 7 and the size stays 10.
    if (m->bytes.size() < m->nPosition + nBytes)
        m->bytes.resize(m->nPosition + nBytes);
    std::memcpy(m->bytes.data() + m->nPosition, pBuffer, nBytes);
    m->nPosition += nBytes;
    return nBytes;
}

inline OPJ_OFF_T MemoryStreamSkip(OPJ_OFF_T nBytes, void *pUser)
{
    MemoryStream *m = static_cast<MemoryStream *>(pUser);
    // Signed arithmetic, so that a negative skip moves back.
    m->nPosition = static_cast<size_t>(static_cast<OPJ_OFF_T>(m->nPosition) + nBytes);
    return nBytes;
}

inline OPJ_BOOL MemoryStreamSeek(OPJ_OFF_T nPosition, void *pUser)
{
    static_cast<MemoryStream *>(pUser)->nPosition = static_cast<size_t>(nPosition);
    return OPJ_TRUE;
}

// Encodes the picture into memory and frees it; empty when OpenJPEG fails.
inline Bytes EncodeJpeg2000(opj_image_t *image, opj_cparameters_t &coding, OPJ_CODEC_FORMAT eCodec)
{
    opj_codec_t *codec = opj_create_compress(eCodec);
    MemoryStream memory;
    opj_stream_t *stream = opj_stream_default_create(OPJ_FALSE);
    // No free function is given because the stream's memory is a local of this function.
    opj_stream_set_user_data(stream, &memory, nullptr);
    opj_stream_set_write_function(stream, MemoryStreamWrite);
    opj_stream_set_skip_function(stream, MemoryStreamSkip);
    opj_stream_set_seek_function(stream, MemoryStreamSeek);
    // The chain stops at the first step that fails; the cleanup below runs either way.
    const bool bDone = opj_setup_encoder(codec, &coding, image) && opj_start_compress(codec, image, stream) &&
                       opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return bDone ? memory.bytes : Bytes{};
}

inline Bytes MakeJpeg2000(const Jp2Spec &spec)
{
    std::vector<opj_image_cmptparm_t> parameters(spec.components.size());
    for (size_t i = 0; i < spec.components.size(); ++i) {
        opj_image_cmptparm_t &p = parameters[i];
        std::memset(&p, 0, sizeof(p));
        p.dx = p.dy = spec.components[i].nStep;
        // Rounds up so a partly covered last sample counts: width 5 at step 2 gives 3 samples.
        p.w = (spec.nWidth + p.dx - 1) / p.dx;
        p.h = (spec.nHeight + p.dy - 1) / p.dy;
        p.prec = spec.components[i].nPrecision;
        p.sgnd = spec.components[i].bSigned ? 1 : 0;
    }
    opj_image_t *image = opj_image_create(static_cast<OPJ_UINT32>(parameters.size()), parameters.data(),
                                          spec.eColorSpace);
    if (image == nullptr)
        return {};
    // The image's extent is in full-size pixels, whatever the components' steps.
    image->x1 = spec.nWidth;
    image->y1 = spec.nHeight;
    for (size_t i = 0; i < spec.components.size(); ++i) {
        const std::vector<int32_t> &samples = spec.components[i].samples;
        std::copy(samples.begin(), samples.end(), image->comps[i].data);
    }
    opj_cparameters_t coding;
    opj_set_default_encoder_parameters(&coding);
    // One layer with rate 0 makes OpenJPEG keep all the coded data, which is what makes the result
    // lossless.
    coding.tcp_numlayers = 1;
    coding.tcp_rates[0] = 0;
    coding.cp_disto_alloc = 1;
    coding.numresolution = 1;  // pictures one row high allow no more
    coding.tcp_mct = spec.bColorTransform ? 1 : 0;
    return EncodeJpeg2000(image, coding, spec.eCodec);
}

}  // namespace fixtures
