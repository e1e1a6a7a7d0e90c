/*
 * Makes a uniquely named directory, lets a test write and read whole files as raw bytes, and
 * deletes the tree in the destructor.
 */
#pragma once
// A fresh directory under the system's temp folder, removed with everything
// in it when the test ends.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace platform::testing {

class TempDir {
public:
    TempDir()
    {
        std::string strTemplate = (std::filesystem::temp_directory_path() / "mjtest.XXXXXX").string();
        // mkdtemp writes the unique name into the string itself. If it fails, the path stays
        // empty, which tells the destructor to remove nothing.
        if (mkdtemp(strTemplate.data()) != nullptr)
            m_strPath = strTemplate + "/";
    }
    ~TempDir()
    {
        std::error_code error;
        if (!m_strPath.empty())
            std::filesystem::remove_all(m_strPath, error);
    }
    // A copy would remove the directory while the other object still used it.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    // The directory, ending with '/'.
    const std::string &GetPath() const { return m_strPath; }

    std::string Write(std::string_view name, std::string_view bytes) const
    {
        std::string strPath = m_strPath + std::string(name);
        // The unnamed stream closes at the end of this statement, so the bytes are written out
        // before the path is returned.
        std::ofstream(strPath, std::ios::binary) << bytes;
        return strPath;
    }

    static std::string Read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::string m_strPath;
};

}  // namespace platform::testing
