#pragma once
// Base64 with the standard alphabet and '=' padding. The text encoder breaks
// lines with CR LF after every 72 characters; the array encoder does not.
// Decoding skips TAB, LF, CR and blanks; '=' ends the data; any other
// character outside the alphabet, or input ending inside a group, fails with
// an emptied output.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CBase64 {
public:
    CBase64() { Init(); }
    virtual ~CBase64() = default;

    virtual void Init();
    virtual bool DecodeText(const std::string &strIn, std::vector<uint8_t> &out);
    virtual bool Decode(const std::vector<uint8_t> &in, std::vector<uint8_t> &out);
    virtual bool Encode(const std::vector<uint8_t> &in, std::string &strOut);
    virtual bool EncodeToArray(const std::vector<uint8_t> &in, std::vector<uint8_t> &out);

private:
    // -1 not Base64, -2 skipped white space, else the value 0..63. Indexed by
    // the byte as unsigned, so bytes of 0x80 and up land inside the table.
    std::array<int8_t, 256> m_decode{};
};
