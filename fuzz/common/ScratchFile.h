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

namespace fuzz {

// A folder of this process's own under the temporary directory, ending with
// '/'; made on the first call and removed when the process exits.
inline const std::string &GetScratchDir()
{
    static const std::string strDir = [] {
        const char *pszTemp = std::getenv("TMPDIR");
        std::string strTemplate = std::string(pszTemp != nullptr && *pszTemp != '\0' ? pszTemp : "/tmp")
                                  + "/mjfuzz-XXXXXX";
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
