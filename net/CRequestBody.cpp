#include "net/CRequestBody.h"

#include <algorithm>
#include <cassert>

#include "net/IGameConnectionApp.h"
#include "net/channel/ZelByteReader.h"
#include "platform/GbkText.h"

bool CRequestBody::Fits(size_t nOffset, size_t nLength) const
{
    const bool bFits = nOffset <= m_bytes.size() && nLength <= m_bytes.size() - nOffset;
    assert(bFits);
    return bFits;
}

void CRequestBody::PutU32(size_t nOffset, uint32_t dwValue)
{
    if (Fits(nOffset, 4))
        ZelStoreU32(m_bytes.data() + nOffset, dwValue);
}

namespace {

bool EndsInLoneLeadByte(std::string_view gbk)
{
    size_t i = 0;
    while (i + 1 < gbk.size())
        i += platform::IsGbkLeadByte(static_cast<uint8_t>(gbk[i])) ? 2 : 1;
    return i + 1 == gbk.size() && platform::IsGbkLeadByte(static_cast<uint8_t>(gbk[i]));
}

}  // namespace

void CRequestBody::PutText(size_t nOffset, size_t nField, std::string_view gbk)
{
    if (nField == 0 || !Fits(nOffset, nField))
        return;
    // The text ends at its first NUL, as the fixed field on the other side reads it.
    gbk = gbk.substr(0, gbk.find('\0'));
    size_t nLength = platform::GbkCutLength(gbk, nField - 1);
    // A lead byte that ends the text has lost its partner: half a character
    // would garble the reader's next byte, so it goes. Only a character's
    // first byte can be one; the second byte of a whole character often
    // lies in the same range and stays.
    if (nLength > 0 && nLength == gbk.size() && EndsInLoneLeadByte(gbk))
        --nLength;
    std::copy_n(gbk.begin(), nLength, m_bytes.begin() + static_cast<ptrdiff_t>(nOffset));
    std::fill_n(m_bytes.begin() + static_cast<ptrdiff_t>(nOffset + nLength), nField - nLength, uint8_t{0});
}

void CRequestBody::PutBytes(size_t nOffset, std::span<const uint8_t> bytes)
{
    if (Fits(nOffset, bytes.size()))
        std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + static_cast<ptrdiff_t>(nOffset));
}

void CRequestBody::PutHead(const IGameConnectionApp &app)
{
    PutU32(0, app.GetMyUserId());
    PutU32(4, app.GetRoomId());
    PutI32(8, app.GetTableNo());
    PutI32(12, app.GetMyChair());
}
