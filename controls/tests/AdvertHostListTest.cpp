#include "controls/page/AdvertHostList.h"
#include "controls/page/AdvertHostListKey.h"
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

bool IsAllowed(std::string_view url, const std::vector<std::string> &list)
{
    return IsUrlAllowedByHostList(ParseAdvertUrl(url), [&] { return Allowing(list); });
}

}  // namespace

TEST(AdvertHostListTest, FilterRules)
{
    const std::vector<std::string> list = {"ads.example.com", "example.net", "ad.host.org:8080", "about:blank"};
    struct Row {
        const char *url;
        bool bAllowed;
    } rows[] = {
        {"http://ads.example.com/window/1/zq.htm", true},   // whole host
        {"HTTP://ADS.Example.Com/x", true},                 // scheme and host ignore case
        {"http://www.ads.example.com/x", true},             // without its first label
        {"http://a.b.example.net/", true},                  // last two labels
        {"http://www.example.net", true},                   // no path at all
        {"http://example.org/", false},
        {"https://ads.example.com/", true},
        {"ftp://ads.example.com/", false},
        {"ads.example.com/page", false},                    // no scheme: no host either
        {"http://ad.host.org:8080/p", true},                // a listed port
        {"http://ad.host.org/p", false},
        {"http://ad.host.org:9090/p", false},
        {"http://www.ad.host.org:8080/", true},
        {"http://ads.example.com:8080/", false},            // a port the list does not name
        {"http://ads.example.com:99999/", false},           // no port at all: invalid
        {"http:///x", false},                               // empty host
        {"", false},
        {"about:blank", false},                             // not the web, listed or not
        {"javascript:void(0)", true},
        {"JavaScript:go('/x')", true},
        {"localhost", false},
        // What a user or page writes loosely is still the listed address.
        {"http://ads.example.com/window 1/zq.htm", true},
        {"http://ads.example.com/a|b\"c.htm?x=50%", true},
        {"http://ads.example.com /x", false},              // a space in the host
        {"http://ads .example.com/x", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(IsAllowed(row.url, list), row.bAllowed);
    }
}

// The host checked is the host the loader connects to: where the text up
// to its first '/' and the parsed address disagree, the address wins.
TEST(AdvertHostListTest, TheHostCheckedIsTheHostConnectedTo)
{
    struct Row {
        const char *url;
        std::vector<std::string> list;
        bool bAllowed;
    } rows[] = {
        {"http://evil.example#@ads.example.com/x.png", {"example.com"}, false},           // reaches evil.example
        {"http://localhost:8080#.ads.example.com/x.png", {"ads.example.com"}, false},     // reaches localhost
        {"http://localhost:8080?.ads.example.com/x.png", {"ads.example.com"}, false},
        {"http://ads.example.com/x#frag?q=1", {"ads.example.com"}, true},
        {"http://evil.example@ads.example.com/", {"ads.example.com"}, false},             // user information
        {"http://@ads.example.com/", {"ads.example.com"}, false},
        {"http://evil.example\\.ads.example.com/x", {"example.com"}, false},              // a backslash in the host
        {"http://ads.example.com\\@evil.example/", {"ads.example.com"}, false},
        {"http://127.0.0.1:8080/a.png", {"127.0.0.1:8080"}, true},                        // a port
        {"http://127.0.0.1:8081/a.png", {"127.0.0.1:8080"}, false},
        {"http://127.0.0.1/a.png", {"127.0.0.1:8080"}, false},
        {"http://[::1]:8080/", {"[::1]:8080"}, true},                                     // an IPv6 literal
        {"http://[::1]/ads.example.com/", {"ads.example.com"}, false},
        {"http://[::ffff:1.2.3.4]/", {"2.3.4]"}, false},
        {"http://ads%2Eexample.com/", {"ads.example.com"}, true},                         // read as the listed host
        {"http://ads%2Eexample.com/", {"example.com"}, true},
        {"http://evil%2Eexample/", {"ads.example.com"}, false},
        {"http://evil.example%2F.ads.example.com/", {"example.com"}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(IsAllowed(row.url, row.list), row.bAllowed);
    }
}

TEST(AdvertHostListTest, AnEmptyListRefusesAllButJavascriptWhichNeverLoadsIt)
{
    int nLoads = 0;
    auto empty = [&] {
        ++nLoads;
        return std::vector<std::string>();
    };
    EXPECT_FALSE(IsUrlAllowedByHostList(ParseAdvertUrl("http://ads.example.com/"), empty));
    EXPECT_EQ(nLoads, 1);
    EXPECT_TRUE(IsUrlAllowedByHostList(ParseAdvertUrl("javascript:x()"), empty));
    EXPECT_EQ(nLoads, 1);
}
