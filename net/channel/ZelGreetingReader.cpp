/*
 * Collects a greeting from pieces of any size, four length bytes and then the declared text, until
 * the state is Done or Failed, after which Feed consumes nothing.
 */
#include "net/channel/ZelGreetingReader.h"

#include <algorithm>

#include "net/channel/ZelByteReader.h"

ZelGreetingReader::Status ZelGreetingReader::Feed(std::span<const uint8_t> bytes, size_t *pnConsumed)
{
    size_t nPos = 0;
    while (m_eStatus == Status::NeedMore && nPos < bytes.size()) {
        if (m_nLengthSeen < 4) {
            m_length[m_nLengthSeen++] = bytes[nPos++];
            if (m_nLengthSeen < 4)
                continue;
            m_nDeclared = ZelLoadU32(m_length);
            // Checked before any text is stored, so a declared length past the cap never fills
            // m_text.
            if (m_nDeclared == 0 || m_nDeclared > kZelMaxGreetingBytes)
                m_eStatus = Status::Failed;
        } else {
            // Stops at the declared end, leaving bytes after the greeting to the caller.
            size_t nTake = std::min(size_t(m_nDeclared) - m_text.size(), bytes.size() - nPos);
            m_text.insert(m_text.end(), bytes.begin() + nPos, bytes.begin() + nPos + nTake);
            nPos += nTake;
        }
        if (m_eStatus == Status::NeedMore && m_nLengthSeen == 4 && m_text.size() == m_nDeclared)
            m_eStatus = Status::Done;
    }
    if (pnConsumed != nullptr)
        *pnConsumed = nPos;
    return m_eStatus;
}
