/*
 * Drives a page view by hand, with no network. Show starts a navigation, completes the page
 * request itself, pumps the posted messages, then takes turns serving pictures and painting until
 * painting asks for nothing new or the rounds run out. OnMessage counts the loaded messages, and
 * DeliverMessages pumps until that count is reached. In the loader's request list, index 0 is the
 * page and later ones are pictures.
 */
#include "controls/testing/ServedPageView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

ServedPageView::ServedPageView() : ServedPageView(new FakeHtmlLoader) {}

// The base takes ownership through the unique_ptr; m_pLoader just borrows the same object for
// scripting.
ServedPageView::ServedPageView(FakeHtmlLoader *pLoader)
    : CFixHtmlView(nullptr, std::unique_ptr<IHtmlLoader>(pLoader)), m_pLoader(pLoader)
{
    resize(300, 200);
}

void ServedPageView::OnDocumentComplete(const std::string & /*strUrl*/)
{
    m_bComplete = true;
}

platform::LRESULT ServedPageView::OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                            std::unique_ptr<platform::MessagePayload> payload)
{
    if (message == WM_HTML_PAGELOADED || message == WM_HTML_PICTURELOADED)
        ++m_nMessages;
    return CFixHtmlView::OnMessage(message, wParam, lParam, std::move(payload));
}

void ServedPageView::DeliverMessages(size_t nMessages)
{
    // Each pass ends a slice at most; a slice hands out 16 messages at least.
    for (size_t nPass = 0; m_nMessages < nMessages && nPass < 4 * nMessages + 16; ++nPass)
        QCoreApplication::sendPostedEvents();
}

ServedPageView::Shown ServedPageView::Show(const std::string &strBody, const std::string &strPicture, size_t nMaxRounds)
{
    // Reset before Navigate, so that a repeated Show finds its page at request 0 and counts
    // messages from zero.
    m_pLoader->Clear();
    m_bComplete = false;
    m_nMessages = 0;
    Navigate("http://ads.example.com/zq.htm");
    Shown shown;
    if (!m_pLoader->Complete(0, strBody))
        return shown;
    DeliverMessages(1);
    shown.bComplete = m_bComplete;
    // Laying the page out and painting it ask for its pictures.
    document()->size();
    grab();
    size_t nDone = 1;
    for (; shown.nRounds < nMaxRounds && nDone < m_pLoader->GetRequests().size(); ++shown.nRounds) {
        for (; nDone < m_pLoader->GetRequests().size(); ++nDone) {
            if (strPicture.empty())
                m_pLoader->Fail(nDone, 404);
            else
                m_pLoader->Complete(nDone, strPicture);
        }
        // nDone includes the page: after three pictures it is 4, the page's message plus three. If
        // fewer come, the pass cap ends the wait.
        DeliverMessages(nDone);
        grab();
    }
    // Also counts pictures left unserved when the rounds ran out.
    shown.nPictureRequests = m_pLoader->GetRequests().size() - 1;
    return shown;
}

std::string MakePngPicture(int nWidth, int nHeight)
{
    QImage image(nWidth, nHeight, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(0, 128, 128)});
    image.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}
