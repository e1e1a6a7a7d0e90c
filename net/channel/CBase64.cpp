/*
 * Turns bytes into Base64 text and back. One alphabet string serves both directions: EncodeInto
 * indexes it by 6-bit value, and Init inverts it into m_decode, where Decode looks up its
 * characters. Both encoders share EncodeInto and differ only in output container and line breaks.
 */
#include "net/channel/CBase64.h"

#include <string_view>

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kNotBase64 = -1;
constexpr int8_t kSkipped = -2;
constexpr size_t kCharsPerLine = 72;

template <typename Out>
void EncodeInto(const std::vector<uint8_t> &in, Out &out, bool bBreakLines)
{
    size_t nOnLine = 0;
    auto put = [&](char c) {
        out.push_back(static_cast<typename Out::value_type>(c));
        // The break follows the 72nd character at once, so 54 input bytes, which give exactly 72
        // characters, end with CR LF, while a shorter last line gets none.
        if (bBreakLines && ++nOnLine == kCharsPerLine) {
            out.push_back('\r');
            out.push_back('\n');
            nOnLine = 0;
        }
    };
    for (size_t i = 0; i < in.size(); i += 3) {
        size_t nGroup = std::min<size_t>(3, in.size() - i);
        // Bytes fill v from bit 23 down and missing ones stay zero: the single byte 0x4D gives v =
        // 0x4D0000, values 19 and 16, and so TQ==.
        uint32_t v = uint32_t(in[i]) << 16;
        if (nGroup > 1)
            v |= uint32_t(in[i + 1]) << 8;
        if (nGroup > 2)
            v |= in[i + 2];
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 0x3F]);
        put(nGroup > 1 ? kAlphabet[(v >> 6) & 0x3F] : '=');
        put(nGroup > 2 ? kAlphabet[v & 0x3F] : '=');
    }
}

}  // namespace

void CBase64::Init()
{
    m_decode.fill(kNotBase64);
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        m_decode[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    for (char c : {'\t', '\n', '\r', ' '})
        m_decode[static_cast<uint8_t>(c)] = kSkipped;
}

bool CBase64::DecodeText(const std::string &strIn, std::vector<uint8_t> &out)
{
    return Decode(std::vector<uint8_t>(strIn.begin(), strIn.end()), out);
}

bool CBase64::Decode(const std::vector<uint8_t> &in, std::vector<uint8_t> &out)
{
    // in and out must be different vectors, since the output is emptied before the input is read.
    out.clear();
    int values[4];
    size_t nInGroup = 0;
    bool bFailed = false;
    for (uint8_t c : in) {
        // Tested before the table lookup, because m_decode marks '=' as not Base64.
        if (c == '=') {
            // Padding ends the data: after 2 or 3 characters of a group it
            // gives 1 or 2 bytes; at the start of a group it adds nothing.
            if (nInGroup == 1) {
                bFailed = true;
                break;
            }
            // For TQ== the values 19 and 16 give 19 << 2 | 16 >> 4 = 77, or 0x4D.
            if (nInGroup >= 2)
                out.push_back(static_cast<uint8_t>(values[0] << 2 | values[1] >> 4));
            if (nInGroup == 3)
                out.push_back(static_cast<uint8_t>((values[1] & 0xF) << 4 | values[2] >> 2));
            return true;
        }
        int8_t v = m_decode[c];
        if (v == kSkipped)
            continue;
        if (v == kNotBase64) {
            bFailed = true;
            break;
        }
        values[nInGroup++] = v;
        if (nInGroup < 4)
            continue;
        out.push_back(static_cast<uint8_t>(values[0] << 2 | values[1] >> 4));
        out.push_back(static_cast<uint8_t>((values[1] & 0xF) << 4 | values[2] >> 2));
        out.push_back(static_cast<uint8_t>((values[2] & 0x3) << 6 | values[3]));
        nInGroup = 0;
    }
    // An unpadded tail also discards the whole groups before it: TWFuTQ fails and leaves out
    // empty.
    if (bFailed || nInGroup != 0) {
        out.clear();
        return false;
    }
    return true;
}

bool CBase64::Encode(const std::vector<uint8_t> &in, std::string &strOut)
{
    strOut.clear();
    EncodeInto(in, strOut, true);
    return true;
}

bool CBase64::EncodeToArray(const std::vector<uint8_t> &in, std::vector<uint8_t> &out)
{
    out.clear();
    EncodeInto(in, out, false);
    return true;
}
