/*
 * Starts an Xvfb server of the given size and polls a file in a temporary directory for its
 * display number; the display string stays empty on failure.
 */
#include "PrivateDisplay.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

PrivateDisplay::PrivateDisplay(QSize size)
{
    char pattern[] = "/tmp/mj-acceptance-x-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    m_strDir = pattern;
    const std::string strFd = m_strDir + "/display";
    const int fd = open(strFd.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    // The server writes its display number to the descriptor it is given.
    const std::string strSize = std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24";
    // exec puts Xvfb in the shell's place, so m_server watches and stops the server itself.
    m_server.Start({"/bin/sh", "-c", "exec Xvfb -displayfd 3 -screen 0 " + strSize + " -nolisten tcp 3>" + strFd}, {},
                   m_strDir + "/xvfb.log");
    close(fd);
    // Waits about a minute at most (600 x 100 ms), less if the server ends early.
    for (int i = 0; i < 600 && m_strDisplay.empty() && m_server.IsRunning(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::FILE *pFile = std::fopen(strFd.c_str(), "r");
        int nDisplay = -1;
        if (pFile != nullptr && std::fscanf(pFile, "%d", &nDisplay) == 1)
            m_strDisplay = ":" + std::to_string(nDisplay);
        if (pFile != nullptr)
            std::fclose(pFile);
    }
}

PrivateDisplay::~PrivateDisplay()
{
    // Stopped first, since its log lies in the directory removed next.
    m_server.Stop();
    std::error_code error;
    std::filesystem::remove_all(m_strDir, error);
}
