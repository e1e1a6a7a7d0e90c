#pragma once
// The table pane of the classic drawn table (view mode 1): the game object
// draws the whole table into the pane's back buffer with its skin bitmaps,
// the seat panel draws the seats into it, and real buttons carry the player
// commands, the start and the look-on request. It shares the engine view's
// base for the one-second turn-clock timer (id 10000) and the start
// message, but hosts no engine: the window timers and the mouse go to the
// game object directly. UI thread only.
#include "mahjong/IClassicTableHost.h"
#include "shell/CZQGameTableView.h"
#include "shell/IClassicViewApp.h"

#include <QFont>
#include <QPixmap>
#include <array>

class CMJGameBase;

class QPushButton;

class CMJGameTableView : public CZQGameTableView, public IClassicTableHost {
public:
    // Command ids of the buttons.
    enum : uint32_t {
        kIdStart = 1800,
        kIdLookOn = 1801,
        kIdPass = 1810,
        kIdHu = 1811,
        kIdGang = 1812,
        kIdPeng = 1813,
        kIdChi = 1814,
        kIdExtra1 = 1815,
        kIdExtra3 = 1817,
    };
    static constexpr uint32_t kSecondTimerId = 10000;
    static constexpr uint32_t kTimerLookOn = 7;
    static constexpr uint32_t kLookOnMs = 15000;
    static constexpr uint32_t kDefaultTableColor = 0x004000;
    static constexpr int32_t kLookOnWidth = 70;
    static constexpr int32_t kStartWidth = 80;
    static constexpr int32_t kStartHeight = 30;
    static constexpr int32_t kStartRise = 160;
    static constexpr int32_t kLookOnLineColor = 0x2C5858;
    static constexpr int32_t kSoundButton = 29010;
    static constexpr uint32_t kSoundButtonFlags = 5;

    explicit CMJGameTableView(IClassicViewApp &app, QWidget *pParent = nullptr);
    ~CMJGameTableView() override;

    uint32_t GetSecondTimerId() const override { return kSecondTimerId; }

    // The buttons' commands.
    void OnCommand(uint32_t dwId);
    void OnGameStart();
    void OnLookOnRequest();
    void ResetForNextHand();
    // Background, seats and table into the back buffer, not yet on screen.
    void RedrawOffscreen();
    void LayoutButtons(int32_t cx, int32_t cy);
    void LoadSkinBitmaps();
    void OnInitialUpdate();

    const QPixmap &GetOffscreen() const { return m_offscreen; }
    bool IsOffscreenStale() const { return m_bRebuild; }
    QPushButton *GetButton(uint32_t dwId) const;
    QColor GetTableColor() const { return m_tableColor; }

    // IClassicTableHost
    const QPixmap *GetSkinBitmap(const std::string &strName) override { return m_app.GetSkinBitmap(strName); }
    void PaintBackground(QPainter &painter, const QRect &rect) override;
    void CopyToScreen(const QPixmap &buffer, const QRect &rect) override;
    bool IsStartButtonVisible() const override;
    void HideStartButton() override;
    void EnableLookOnButton() override;
    std::string GetGangButtonText() const override;
    void SetGangButtonText(const std::string &gbkText) override;
    void UpdateView() override { update(); }
    uint32_t GetClockTimerId() const override { return IsSecondTimerRunning() ? kSecondTimerId : 0; }
    void RestartClockTimer() override;
    bool IsGameRunning() const override { return m_app.IsGameRunning(); }
    bool IsSilent() const override { return m_app.IsSilent(); }
    uint32_t GetMyUserId() const override { return m_app.GetMyUserId(); }
    uint32_t GetRoomId() const override { return m_app.GetRoomId(); }
    int32_t GetTableNo() const override { return m_app.GetTableNo(); }
    bool SendReady(std::string &gbkText) override { return m_app.SendReady(gbkText); }
    bool SendStalledReport() override { return m_app.Send229405(); }
    void NotifyPlayerStarted(std::span<const uint8_t> body) override { m_app.NotifyPlayerStarted(body); }
    void ShowErrorAndClose(const std::string &gbkText) override { m_app.ShowErrorAndClose(gbkText); }

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;
    void OnTimer(uint32_t nIDEvent) override;

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;

private:
    QPushButton *AddButton(uint32_t dwId, const char8_t *pszText);
    // Installs the view as the host of the application's game object.
    void HostGame();

    IClassicViewApp &m_app;
    CMJGameBase *m_pHostedGame = nullptr;
    std::array<QPushButton *, 7> m_buttons {};
    QPushButton *m_pLookOn = nullptr;
    QPushButton *m_pStart = nullptr;
    QPushButton *m_pGang = nullptr;
    bool m_bRebuild = true;
    QFont m_buttonFont;
    QPixmap m_offscreen;
    QPixmap m_cloth;
    QColor m_tableColor;
};
