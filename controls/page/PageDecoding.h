#pragma once
// The text of a page body as the page view reads it. The pages of this
// system are GBK unless they say otherwise; a page that declares a charset
// Qt knows, or carries a byte-order mark, is read as it says, and a page
// that says UTF-8 but is not (in the bytes decoded) is read as GBK.
//
// The loader admits a body of up to 4 MiB, but the page reader keeps only
// its first CHtmlPageReader::kMaxPageChars characters (UTF-16 units). Only
// the bytes that can give those are decoded: the cap is kMaxPageChars times
// the most bytes one character takes in the page's encoding (GBK 2, UTF-8 3,
// UTF-16 2, UTF-32 4, Latin-1 1), plus room for a byte-order mark, cut back
// to a whole character. The reader sees the same characters as it would
// of the whole body decoded, and the cost of a page stops growing there.
#include <QString>

#include <cstdint>
#include <span>

// The most bytes of a body that are decoded, in the encoding that takes the
// most bytes for one character.
qsizetype GetMaxDecodedPageBytes();

QString DecodePage(std::span<const uint8_t> body);
