/*
 * Packs a header and its data into one flat block and reads such a block back. Both directions
 * must keep the same layout: three data bytes give 24 + 4 + 3 = 31 bytes.
 */
#include "net/channel/ZelMessage.h"

#include "net/channel/ZelByteReader.h"

std::vector<uint8_t> ZelBuildMessageBlock(const ZelAppHeader &header, std::span<const uint8_t> data)
{
    std::vector<uint8_t> block(kZelMessageHeadBytes + data.size());
    for (size_t i = 0; i < header.dwWords.size(); ++i)
        ZelStoreU32(block.data() + 4 * i, header.dwWords[i]);
    ZelStoreU32(block.data() + kZelAppHeaderBytes, static_cast<uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), block.begin() + kZelMessageHeadBytes);
    return block;
}

bool ZelParseMessageBlock(std::span<const uint8_t> block, ZelMessage &message)
{
    ZelByteReader reader(block);
    ZelAppHeader header;
    for (auto &dwWord : header.dwWords)
        dwWord = reader.ReadU32();
    uint32_t nData = reader.ReadU32();
    auto data = reader.ReadBytes(nData);
    // One check covers all the reads above; the caller's message stays untouched on failure.
    if (!reader.IsValid())
        return false;
    message.header = header;
    message.data.assign(data.begin(), data.end());
    return true;
}
