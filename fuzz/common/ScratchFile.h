#pragma once
// Inputs of the fuzz targets that the program reads from a file go to disk
// first, so the target reads them through the program's own file calls.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

namespace fuzz {

// Where scratch folders go: $TMPDIR, else the memory file system where there
// is one. A target writes its input and the program may rewrite it on every
// input; on a disk file system each replace-by-rename waits for the data to
// reach the disk, which cost more than everything else the target did.
inline std::string GetScratchRoot()
{
    const char *pszTemp = std::getenv("TMPDIR");
    if (pszTemp != nullptr && *pszTemp != '\0')
        return pszTemp;
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return "/tmp";
}

// A folder of this process's own under the scratch root, ending with '/';
// made on the first call and removed when the process exits.
inline const std::string &GetScratchDir()
{
    static const std::string strDir = [] {
        std::string strTemplate = GetScratchRoot() + "/mjfuzz-XXXXXX";
        if (mkdtemp(strTemplate.data()) == nullptr)
            std::abort();
        return strTemplate + "/";
    }();
    static const bool bCleanup = [] {
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(GetScratchDir(), error);
        });
        return true;
    }();
    (void)bCleanup;
    return strDir;
}

// Writes the input as the file strName of the scratch folder (replacing it)
// and returns its path.
inline std::string WriteScratchFile(const std::string &strName, const uint8_t *data, size_t size)
{
    std::string strPath = GetScratchDir() + strName;
    FILE *pFile = std::fopen(strPath.c_str(), "wb");
    if (pFile == nullptr)
        std::abort();
    if (size != 0 && std::fwrite(data, 1, size, pFile) != size)
        std::abort();
    std::fclose(pFile);
    return strPath;
}

}  // namespace fuzz
