#pragma once
// Helpers the rule tests share: GBK bytes of a UTF-8 literal (through iconv,
// so the code's hand-written GBK bytes are checked against an independent
// encoder) and message bodies built from 32-bit words.
#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

inline std::string Gbk(const std::string &utf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string out(utf8.size() * 2 + 4, '\0');
    char *in = const_cast<char *>(utf8.data());
    size_t inLeft = utf8.size();
    char *outPtr = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

inline std::vector<uint8_t> MakeBody(const std::vector<int32_t> &words)
{
    std::vector<uint8_t> body;
    body.reserve(words.size() * 4);
    for (int32_t nWord : words) {
        const auto n = static_cast<uint32_t>(nWord);
        for (int shift = 0; shift < 32; shift += 8)
            body.push_back(static_cast<uint8_t>(n >> shift));
    }
    return body;
}
