#pragma once
// How the dispatch runs one decoder. Each decoder is a class derived from
// PixImage with `bool Decode(PixFile *)` (or `bool Decode(PixFile *,
// uint32_t dwType)` when it needs the id it was asked for) and a default
// constructor passing its type id to PixImage. Registering one is one line
// in the table of PixImageDecode.cpp:
//
//     {PixType::Gif, &RunDecoder<PixImageGIF>, PixFailure::TextAndFrameCount, true},
//
// placed where the format comes in the detection order.
#include <cstdint>
#include <new>

#include "image/PixImage.h"

// What a decoder that failed on a known id hands to the target image.
enum class PixFailure {
    Text,               // its last error
    TextAndFrameCount,  // its last error and the frame count it found
};

// While detecting (type 0) a failure hands over nothing.
enum class PixReport { Discard, Text, TextAndFrameCount };

using PixRunDecoderFn = bool (*)(PixImage &target, PixFile *pFile, uint32_t dwType, PixReport eReport);

struct PixDecoderEntry {
    uint32_t dwType;
    PixRunDecoderFn pfnRun;
    PixFailure eFailure;
    bool bDetect;  // tried when the type is 0, in table order
};

// Moves a finished decoder's picture into the target, or reports its
// failure. A decoder that claims success without a picture has failed.
bool FinishDecode(PixImage &target, PixImage &decoder, bool bDecoded, PixReport eReport);

template <class TDecoder>
bool RunDecoder(PixImage &target, PixFile *pFile, uint32_t dwType, PixReport eReport)
{
    // No exception may leave the layer; a decoder that runs out of memory
    // fails like any other.
    try {
        TDecoder decoder;
        decoder.CopyInfo(target);
        bool bDecoded = false;
        if constexpr (requires { decoder.Decode(pFile, dwType); })
            bDecoded = decoder.Decode(pFile, dwType);
        else
            bDecoded = decoder.Decode(pFile);
        return FinishDecode(target, decoder, bDecoded, eReport);
    } catch (...) {
        if (eReport != PixReport::Discard)
            target.SetLastError("can't allocate memory", PixErrorKind::OutOfMemory);
        return false;
    }
}
