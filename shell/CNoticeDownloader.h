#pragma once
// The notice downloads of the main window on Qt Network, on the UI thread.
// Each download fetches one address and, when the answer begins with the
// marker "<notify>" (in any case), writes it into a file of its own (two
// downloads in flight never share a file) and posts WM_FRAME_NOTIFYFILE
// with its NoticeDownload to the frame; the slots do nothing else, so none
// of the frame's logic runs inside a blocking wait. A download that fails or
// is not a notice posts a NoticeDownload whose result flag is clear, and so
// does one whose answer is longer than kMaxNoticeBytes: it is cut off as
// soon as that shows, and never held whole in memory.
// Downloads in flight end with this object, which the frame owns: nothing
// of a gone frame is touched, nothing is freed twice.
#include "platform/qt/MessageLayer.h"

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// One download: the address, the local file and the outcome.
struct NoticeDownload : platform::MessagePayload {
    std::string strAddress;
    std::string strLocalFile;
    bool bWritten = false;
};

class CNoticeDownloader : public QObject {
public:
    // The marker a notice text begins with, compared without case.
    static constexpr const char *kMarker = "<notify>";
    // Chunks of at most this many bytes, as the file has always been written.
    static constexpr qint64 kChunkBytes = 1023;
    // The longest notice taken. A notice is a few lines of chat markup shown
    // at the table (well under 4 KiB in practice); 64 KiB leaves room for
    // any real one while a server that answers with an endless or huge body
    // costs at most this much memory and chat text.
    static constexpr qint64 kMaxNoticeBytes = 64 * 1024;

    CNoticeDownloader(platform::HWND hFrame, QObject *pParent = nullptr);
    ~CNoticeDownloader() override;

    // Starts one download. "http://" goes in front of an address without it.
    void Start(std::string strAddress, const std::string &strLocalFile);
    size_t GetStartedCount() const { return m_nStarted; }
    size_t GetRunningCount() const { return m_running.size(); }

private:
    void OnFinished(QNetworkReply *pReply);
    static bool WriteNotice(QNetworkReply *pReply, const std::string &strFile);

    platform::HWND m_hFrame;
    QNetworkAccessManager *m_pManager = nullptr;
    size_t m_nStarted = 0;
    std::vector<std::pair<QNetworkReply *, std::unique_ptr<NoticeDownload>>> m_running;
};
