#include "controls/AdvertHostList.h"
#include "controls/AdvertHostListKey.h"
#include "net/channel/ZelCipher.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// One record enciphered by hand, so the reader is checked against the format
// and not only against its own writer.
std::vector<uint8_t> MakeRecord(const std::string &strPlain)
{
    std::vector<uint8_t> plain(kAdvertHostRecordBytes, 0);
    std::copy_n(strPlain.begin(), std::min(strPlain.size(), plain.size()), plain.begin());
    std::vector<uint8_t> cipher(kAdvertHostRecordBytes + 16);
    uint32_t nOut = 0;
    EXPECT_EQ(ZelCipher::Process(kAdvertHostListKey.data(), 128, plain, cipher.data(), &nOut, 0x101), 1);
    cipher.resize(kAdvertHostRecordBytes);
    return cipher;
}

std::vector<std::string> Allowing(std::vector<std::string> list)
{
    return list;
}

}  // namespace

TEST(AdvertHostListTest, RecordsDecodeToLowerCaseHostsAndAPartialTailIsIgnored)
{
    std::vector<uint8_t> bytes = MakeRecord("Ads.Example.COM");
    std::vector<uint8_t> second = MakeRecord(std::string(64, 'x'));  // no NUL: all 64 bytes
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.insert(bytes.end(), 63, 0x55);  // trailing partial record
    std::vector<std::string> expected = {"ads.example.com", std::string(64, 'x')};
    EXPECT_EQ(DecodeAdvertHostList(bytes), expected);

    EXPECT_TRUE(DecodeAdvertHostList(std::vector<uint8_t>(63, 0x41)).empty());
    EXPECT_TRUE(DecodeAdvertHostList({}).empty());
}

TEST(AdvertHostListTest, WrittenListReadsBackAndAMissingFileIsEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string strPath = dir.filePath("domain.dat").toStdString();
    EXPECT_TRUE(ReadAdvertHostListFile(strPath).empty());

    std::vector<std::string> hosts = {"a.example.com", "b.example.net:8080"};
    ASSERT_TRUE(WriteAdvertHostListFile(strPath, hosts));
    EXPECT_EQ(ReadAdvertHostListFile(strPath), hosts);
    EXPECT_EQ(EncodeAdvertHostList(hosts).size(), 2 * kAdvertHostRecordBytes);
    EXPECT_EQ(EncodeAdvertHostList({"Ads.Example.COM"}), MakeRecord("Ads.Example.COM"));
}

TEST(AdvertHostListTest, AHugeFileIsReadOnlyUpToTheCap)
{
    std::vector<uint8_t> record = MakeRecord("h.example.com");
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 4097; ++i)
        bytes.insert(bytes.end(), record.begin(), record.end());
    EXPECT_EQ(DecodeAdvertHostList(bytes).size(), 4096u);
}

TEST(AdvertHostListTest, FilterRules)
{
    const std::vector<std::string> list = {"ads.example.com", "example.net", "ad.host.org:8080", "about:blank"};
    struct Row {
        const char *url;
        bool bAllowed;
    } rows[] = {
        {"http://ads.example.com/window/1/zq.htm", true},   // whole host
        {"HTTP://ADS.Example.Com/x", true},                 // prefix and host ignore case
        {"http://www.ads.example.com/x", true},             // without its first label
        {"http://a.b.example.net/", true},                  // last two labels
        {"http://www.example.net", true},                   // no path at all
        {"http://example.org/", false},
        {"https://ads.example.com/", false},                // only http:// is stripped
        {"ads.example.com/page", true},                     // no scheme
        {"http://ad.host.org:8080/p", true},                // the port is part of the host
        {"http://ad.host.org/p", false},
        {"http://www.ad.host.org:8080/", true},
        {"http:///x", false},                               // empty host
        {"", false},
        {"about:blank", true},
        {"javascript:void(0)", true},
        {"JavaScript:go('/x')", true},
        {"localhost", false},                               // no dot, not listed
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(IsUrlAllowedByHostList(row.url, [&] { return Allowing(list); }), row.bAllowed);
    }
}

TEST(AdvertHostListTest, AnEmptyListRefusesAllButJavascriptWhichNeverLoadsIt)
{
    int nLoads = 0;
    auto empty = [&] {
        ++nLoads;
        return std::vector<std::string>();
    };
    EXPECT_FALSE(IsUrlAllowedByHostList("http://ads.example.com/", empty));
    EXPECT_EQ(nLoads, 1);
    EXPECT_TRUE(IsUrlAllowedByHostList("javascript:x()", empty));
    EXPECT_EQ(nLoads, 1);
}
