#include "controls/page/PageDecoding.h"

#include "controls/page/CHtmlPageReader.h"
#include "platform/GbkText.h"

#include <QByteArrayView>
#include <QStringConverter>
#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// A byte-order mark (at most 4 bytes) and the character the cap splits.
constexpr qsizetype kPageCutSlackBytes = 8;
// The most bytes of GBK, and of the encodings Qt decodes, that give one
// UTF-16 unit: a bad byte gives at most one replacement.
constexpr qsizetype kGbkBytesPerChar = 2;
constexpr qsizetype kWidestBytesPerChar = 4;

qsizetype GetPageCap(qsizetype nBytesPerChar)
{
    return CHtmlPageReader::kMaxPageChars * nBytesPerChar + kPageCutSlackBytes;
}

qsizetype GetBytesPerChar(QStringConverter::Encoding encoding)
{
    switch (encoding) {
    case QStringConverter::Latin1:
        return 1;
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
        return 2;
    case QStringConverter::Utf8:
        return 3;
    default:
        // UTF-32, and the locale's encoding, whatever it is.
        return kWidestBytesPerChar;
    }
}

// The length of the body cut at the cap, back to the start of a character.
// The locale's encoding is cut at the cap alone: a character it splits is
// past every character the reader keeps.
qsizetype CutForEncoding(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    const qsizetype nCap = GetPageCap(GetBytesPerChar(encoding));
    if (bytes.size() <= nCap)
        return bytes.size();
    switch (encoding) {
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
        return nCap & ~qsizetype{1};
    case QStringConverter::Utf32:
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return nCap & ~qsizetype{3};
    case QStringConverter::Utf8: {
        // Back over the continuation bytes of the sequence the cap splits.
        qsizetype n = nCap;
        for (int i = 0; i < 3 && (static_cast<uint8_t>(bytes[n]) & 0xC0) == 0x80; ++i)
            --n;
        return n;
    }
    default:
        return nCap;
    }
}

QString DecodeGbkPage(QByteArrayView bytes)
{
    const std::string_view gbk(bytes.data(), static_cast<size_t>(bytes.size()));
    const size_t nCut = platform::GbkCutLength(gbk, static_cast<size_t>(GetPageCap(kGbkBytesPerChar)));
    return QString::fromStdString(platform::GbkToUtf8(gbk.substr(0, nCut)));
}

}  // namespace

qsizetype GetMaxDecodedPageBytes()
{
    return GetPageCap(kWidestBytesPerChar);
}

QString DecodePage(std::span<const uint8_t> body)
{
    const QByteArrayView bytes(body.data(), static_cast<qsizetype>(body.size()));
    // A charset declared past what any encoding decodes belongs to text the
    // reader never reads.
    const QByteArrayView head = bytes.first(std::min(bytes.size(), GetMaxDecodedPageBytes()));
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForHtml(head);
    if (!encoding)
        return DecodeGbkPage(bytes);
    QStringDecoder decoder(*encoding);
    QString text = decoder.decode(bytes.first(CutForEncoding(bytes, *encoding)));
    if (*encoding != QStringConverter::Utf8 || !decoder.hasError())
        return text;
    return DecodeGbkPage(bytes);
}
