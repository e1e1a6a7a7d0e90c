/*
 * Serves the view's queries from public members and keeps the painted result in m_screen, where a
 * test can read pixels. Drawing and calls are recorded separately: copied rectangles in m_copies,
 * backgrounds as a number, most actions as text in m_calls. Skin pictures are loaded on first
 * request and then kept. Since it handles QPixmap, a test needs a QGuiApplication before using it.
 */
#pragma once
// A classic table host for tests: skin bitmaps loaded from a folder (or
// given by the test), a plain background colour, a screen image that the
// back-buffer copies land in, and a record of the button, timer and
// application calls.
#include "mahjong/IClassicTableHost.h"

#include <QImage>
#include <QPainter>

#include <map>
#include <string>
#include <vector>

class FakeClassicTableHost : public IClassicTableHost {
public:
    static constexpr QRgb kBackground = 0xFF004000;

    explicit FakeClassicTableHost(int nWidth = 995, int nHeight = 990)
        : m_screen(nWidth, nHeight, QImage::Format_ARGB32)
    {
        // The same colour that PaintBackground uses, so an area not yet copied looks like painted
        // background.
        m_screen.fill(kBackground);
    }

    // Loads "<dir><name>.bmp" for every name that has no picture yet.
    void LoadSkinFolder(const std::string &strDir) { m_strSkinDir = strDir; }

    // A failed load is stored as a null picture, so the name gives nullptr from then on without
    // another try, even if the folder changes later. A test can put its own picture into m_bitmaps
    // first. The returned pointer survives later requests because inserting into a std::map does
    // not move its elements.
    const QPixmap *GetSkinBitmap(const std::string &strName) override
    {
        auto it = m_bitmaps.find(strName);
        if (it == m_bitmaps.end()) {
            QPixmap picture;
            // Folder and name are joined as they are, so the folder must end with its separator.
            if (!m_strSkinDir.empty())
                picture.load(QString::fromStdString(m_strSkinDir + strName + ".bmp"));
            it = m_bitmaps.emplace(strName, picture).first;
        }
        return it->second.isNull() ? nullptr : &it->second;
    }
    void PaintBackground(QPainter &painter, const QRect &rect) override
    {
        painter.fillRect(rect, QColor::fromRgba(kBackground));
        ++m_nBackgrounds;
    }
    void CopyToScreen(const QPixmap &buffer, const QRect &rect) override
    {
        QPainter painter(&m_screen);
        // One rectangle serves as source and target, so the buffer must use the same coordinates
        // as the screen.
        painter.drawPixmap(rect, buffer, rect);
        m_copies.push_back(rect);
    }
    bool IsStartButtonVisible() const override { return m_bStartVisible; }
    void HideStartButton() override
    {
        // Later visibility queries see the change, as they would with a real button.
        m_bStartVisible = false;
        m_calls.push_back("hide start");
    }
    void EnableLookOnButton() override { m_calls.push_back("enable look-on"); }
    std::string GetGangButtonText() const override { return m_strGangText; }
    // Leaves no entry in m_calls; a test checks m_strGangText instead.
    void SetGangButtonText(const std::string &gbkText) override { m_strGangText = gbkText; }
    void UpdateView() override { m_calls.push_back("update"); }
    uint32_t GetClockTimerId() const override { return m_dwClockTimer; }
    void RestartClockTimer() override { m_calls.push_back("restart clock"); }
    bool IsGameRunning() const override { return m_bRunning; }
    bool IsSilent() const override { return m_bSilent; }
    uint32_t GetMyUserId() const override { return 7001; }
    uint32_t GetRoomId() const override { return 12; }
    int32_t GetTableNo() const override { return 5; }
    bool SendReady(std::string &gbkText) override
    {
        m_calls.push_back("ready");
        // Overwrites the caller's text even when the call succeeds; by default it becomes empty.
        gbkText = m_strReadyError;
        return m_bReadyOk;
    }
    bool SendStalledReport() override
    {
        m_calls.push_back("229405");
        return true;
    }
    // Copies the bytes because a span does not own them. Each call replaces the previous body, so
    // only the last one can be checked.
    void NotifyPlayerStarted(std::span<const uint8_t> body) override { m_startedBody.assign(body.begin(), body.end()); }
    void ShowErrorAndClose(const std::string &gbkText) override { m_calls.push_back("error+close " + gbkText); }

    QImage m_screen;
    std::string m_strSkinDir;
    std::map<std::string, QPixmap> m_bitmaps;
    std::vector<QRect> m_copies;
    std::vector<std::string> m_calls;
    std::vector<uint8_t> m_startedBody;
    std::string m_strGangText;
    std::string m_strReadyError;
    uint32_t m_dwClockTimer = 10000;
    int m_nBackgrounds = 0;
    bool m_bStartVisible = true;
    bool m_bRunning = true;
    bool m_bSilent = false;
    bool m_bReadyOk = true;
};
