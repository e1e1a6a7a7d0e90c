/*
 * Checks path resolution against a real temporary tree, then the program and system folders the
 * platform layer reports. Resolution takes GBK paths with either separator and any letter case and
 * must return the UTF-8 spelling on disk. The folder checks expect a trailing slash, so callers
 * can append a name directly. The system folder depends on process-wide environment variables, so
 * each override lives in a scoped object that undoes it.
 */
#include "platform/ProgramPaths.h"

#include "platform/GbkText.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using platform::GbkToUtf8;
using platform::ResolvePath;
using platform::testing::TempDir;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *pszName, const char *pszValue) : m_pszName(pszName)
    {
        // Copied before the change below, since setenv or unsetenv may invalidate the pointer
        // getenv returned.
        if (const char *pszOld = std::getenv(pszName))
            m_old = pszOld;
        if (pszValue != nullptr)
            setenv(pszName, pszValue, 1);
        else
            unsetenv(pszName);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            setenv(m_pszName, m_old->c_str(), 1);
        else
            unsetenv(m_pszName);
    }

private:
    // Not copied: the name must outlive this object, as the string literals used here do.
    const char *m_pszName;
    // Empty means the variable was unset, which differs from set to an empty string.
    std::optional<std::string> m_old;
};

TEST(ProgramPathsTest, ResolvesSystemNamesToFilesOnDisk)
{
    TempDir dir;
    const std::string root = dir.GetPath();
    std::filesystem::create_directories(root + "Share/Image/portrait");
    dir.Write("Share/Image/portrait/Abc_0.BMP", "bmp");
    // 头像 and a character whose GBK trail byte is 0x5C, the byte of '\\'.
    const std::string gbkHead = "\xCD\xB7\xCF\xF1";
    // Turning every 0x5C byte into a slash would cut this character in two and leave a lone 0xD5.
    const std::string gbkBackslashTrail = "\xD5\x5C";
    std::filesystem::create_directories(root + GbkToUtf8(gbkHead));
    dir.Write(GbkToUtf8(gbkHead) + "/" + GbkToUtf8(gbkBackslashTrail) + ".Txt", "x");

    struct Row {
        const char *name;
        std::string gbkPath;
        std::string expected;
    };
    // Once a component is not found, the rest keeps its letter case and only its separators
    // change: share\Temp\Shot.JPG gives Share/Temp/Shot.JPG.
    const Row rows[] = {
        {"exact with backslashes", root + "Share\\Image\\portrait\\Abc_0.BMP", root + "Share/Image/portrait/Abc_0.BMP"},
        {"case mismatch in every component", root + "share\\IMAGE\\Portrait\\abc_0.bmp",
         root + "Share/Image/portrait/Abc_0.BMP"},
        {"folder with a trailing separator", root + "SHARE\\image\\", root + "Share/Image/"},
        {"GBK names with a 0x5C trail byte", root + gbkHead + "\\" + gbkBackslashTrail + ".TXT",
         root + GbkToUtf8(gbkHead) + "/" + GbkToUtf8(gbkBackslashTrail) + ".Txt"},
        {"missing file keeps the found folders", root + "share\\image\\New.bmp", root + "Share/Image/New.bmp"},
        {"missing folder keeps the rest as asked", root + "share\\Temp\\Shot.JPG", root + "Share/Temp/Shot.JPG"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ResolvePath(row.gbkPath), row.expected);
    }
}

TEST(ProgramPathsTest, ProgramDirHoldsTheExecutable)
{
    std::string dir = platform::GetProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(dir + "platform_tests"));
}

TEST(ProgramPathsTest, SystemDirFollowsTheEnvironment)
{
    TempDir dir;
    {
        ScopedEnvironment system("MJ_SYSTEM_DIR", (dir.GetPath() + "sys").c_str());
        EXPECT_EQ(platform::GetSystemDir(), dir.GetPath() + "sys/");
        // Nothing in the test creates this folder, so GetSystemDir has to.
        EXPECT_TRUE(std::filesystem::is_directory(dir.GetPath() + "sys"));
    }
    // Stays unset to the end of the test, letting the fallbacks below be reached.
    ScopedEnvironment system("MJ_SYSTEM_DIR", nullptr);
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", (dir.GetPath() + "config").c_str());
        EXPECT_EQ(platform::GetSystemDir(), dir.GetPath() + "config/mjclient/system/");
    }
    // A relative value is passed over, so the answer comes from HOME.
    ScopedEnvironment config("XDG_CONFIG_HOME", "relative");
    ScopedEnvironment home("HOME", (dir.GetPath() + "home").c_str());
    EXPECT_EQ(platform::GetSystemDir(), dir.GetPath() + "home/.config/mjclient/system/");
}

}  // namespace
