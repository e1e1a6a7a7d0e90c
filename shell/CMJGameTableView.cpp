/*
 * Draws the classic table into a back buffer and passes button, mouse and timer input to the
 * application's current game object. HostGame installs the view as that game's host, so the game
 * can call back for the background, the buttons and the clock. A paint event composes background,
 * seats and table in the buffer, then copies it to the pane. OnGameStart prepares the table on
 * entry, even in mid-hand, and ResetForNextHand clears it between hands. Game and seat panel may
 * be null, so they are fetched and tested where they are used.
 */
#include "shell/CMJGameTableView.h"

#include "mahjong/CMJGameBase.h"
#include "mahjong/rules/CGameRule.h"
#include "platform/ChatText.h"
#include "platform/GbkText.h"
#include "platform/qt/SystemColors.h"
#include "shell/CSeatPanel.h"
#include "shell/ShellMessages.h"
#include "shell/SoundWarmUp.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cstdio>

CMJGameTableView::CMJGameTableView(IClassicViewApp &app, QWidget *pParent) : CZQGameTableView(pParent), m_app(app)
{
    m_buttonFont = font();
    m_buttonFont.setBold(true);
    // COLORREF keeps red in the low byte, so 0x004000 is a dark green with red 0, green 64, blue
    // 0.
    m_tableColor = platform::ColorrefToQColor(kDefaultTableColor);
    AddButton(kIdPeng, u8"碰");
    AddButton(kIdHu, u8"胡");
    m_pGang = AddButton(kIdGang, u8"杠");
    AddButton(kIdPass, u8"过");
    AddButton(kIdChi, u8"吃");
    m_pLookOn = AddButton(kIdLookOn, u8"看牌");
    m_pStart = AddButton(kIdStart, u8"开始");
    // The loop has no null test: it relies on the calls above filling all seven slots of
    // m_buttons.
    for (QPushButton *pButton : m_buttons)
        pButton->hide();
    // Comes last because the game may call back once it has its host, and those callbacks use
    // m_pStart, m_pLookOn and m_pGang.
    HostGame();
}

CMJGameTableView::~CMJGameTableView()
{
    StopSecondTimer();
    // The application side may already be gone: only the game we hosted is
    // told, and only if it still points here.
    if (m_pHostedGame != nullptr && m_pHostedGame->GetClassicHost() == this)
        m_pHostedGame->SetClassicHost(nullptr);
}

void CMJGameTableView::HostGame()
{
    CMJGameBase *pGame = m_app.GetClassicGame();
    if (pGame == nullptr)
        return;
    // When the application has changed its game object, the old one is released first, but only if
    // no other host has taken it over.
    if (m_pHostedGame != nullptr && m_pHostedGame != pGame && m_pHostedGame->GetClassicHost() == this)
        m_pHostedGame->SetClassicHost(nullptr);
    pGame->SetClassicHost(this);
    m_pHostedGame = pGame;
}

QPushButton *CMJGameTableView::AddButton(uint32_t dwId, const char8_t *pszText)
{
    auto *pButton = new QPushButton(QString::fromUtf8(reinterpret_cast<const char *>(pszText)), this);
    pButton->setFont(m_buttonFont);
    pButton->setProperty("commandId", dwId);
    // The id is captured by value, and the view as context object ends the connection when it is
    // destroyed.
    connect(pButton, &QPushButton::clicked, this, [this, dwId] { OnCommand(dwId); });
    // Takes the first free slot. With all slots taken, a further button would work but be unknown
    // to GetButton and the constructor's hiding loop.
    for (QPushButton *&pSlot : m_buttons) {
        if (pSlot == nullptr) {
            pSlot = pButton;
            break;
        }
    }
    return pButton;
}

QPushButton *CMJGameTableView::GetButton(uint32_t dwId) const
{
    for (QPushButton *pButton : m_buttons) {
        if (pButton != nullptr && pButton->property("commandId").toUInt() == dwId)
            return pButton;
    }
    return nullptr;
}

void CMJGameTableView::OnCommand(uint32_t dwId)
{
    // Handled before the game is fetched, since a look-on request goes through the application and
    // needs no game object.
    if (dwId == kIdLookOn) {
        OnLookOnRequest();
        return;
    }
    CMJGameBase *pGame = m_app.GetClassicGame();
    if (pGame == nullptr)
        return;
    switch (dwId) {
    case kIdStart:
        pGame->OnStartCommand();
        break;
    case kIdPeng:
        pGame->OnPengCommand();
        break;
    case kIdGang:
        pGame->OnGangCommand();
        break;
    case kIdChi:
        pGame->OnChiCommand();
        break;
    case kIdHu:
        pGame->OnHuCommand();
        break;
    case kIdPass:
        pGame->OnPassCommand();
        break;
    // Ids 1815 to 1817 map to hooks 1 to 3, so 1816 calls hook 2; other ids are ignored.
    default:
        // The first three extra hooks have buttons; the fourth and fifth none.
        if (dwId >= kIdExtra1 && dwId <= kIdExtra3)
            pGame->OnExtraCommand(static_cast<int32_t>(dwId - kIdExtra1 + 1));
        break;
    }
}

void CMJGameTableView::OnInitialUpdate()
{
    // The skin comes first: it also hosts the game and has it create its drawing resources before
    // the scene is reset.
    LoadSkinBitmaps();
    if (CMJGameBase *pGame = m_app.GetClassicGame()) {
        pGame->ResetScene();
        pGame->OnViewHook();
    }
}

void CMJGameTableView::LoadSkinBitmaps()
{
    m_tableColor = platform::ColorrefToQColor(m_app.GetSkinColor("CommColors", "TableColor", kDefaultTableColor));
    const QPixmap *pCloth = m_app.GetSkinBitmap("TableCloth");
    // A skin without a cloth gives a null pixmap, which drops the previous skin's cloth and leaves
    // the plain colour.
    m_cloth = pCloth != nullptr ? *pCloth : QPixmap();
    // The game object may have appeared or changed since the constructor ran, so hosting is
    // repeated before its resources are made.
    HostGame();
    if (m_pHostedGame != nullptr)
        m_pHostedGame->InitGdiResources();
    if (CSeatPanel *pSeats = m_app.GetClassicSeatPanel())
        pSeats->LoadBankerBitmap();
    m_bRebuild = true;
}

void CMJGameTableView::LayoutButtons(int32_t cx, int32_t cy)
{
    const int32_t h = m_app.GetLookOnButtonHeight();
    m_pLookOn->setGeometry(0, cy - h, kLookOnWidth, h);
    // Centred, with its top 160 above the bottom edge: a pane of 1000 by 700 puts it at x 460, y
    // 540.
    m_pStart->setGeometry(cx / 2 - kStartWidth / 2, cy - kStartRise, kStartWidth, kStartHeight);
}

// The game can ask for a part of the background. As the cloth is scaled to the pane and not to the
// rectangle, a part matches a full repaint.
void CMJGameTableView::PaintBackground(QPainter &painter, const QRect &rect)
{
    painter.fillRect(rect, m_tableColor);
    if (m_cloth.isNull())
        return;
    // The cloth is stretched over the whole pane; only the rectangle is painted.
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawPixmap(QRect(0, 0, width(), height()), m_cloth);
    painter.restore();
}

void CMJGameTableView::RedrawOffscreen()
{
    if (m_bRebuild || m_offscreen.size() != size()) {
        // A pixmap with a zero side is null and cannot be painted on, hence at least 1 by 1.
        m_offscreen = QPixmap(std::max(width(), 1), std::max(height(), 1));
        m_bRebuild = false;
    }
    // The order is the stacking: seats cover the background, and the game's drawing covers both.
    QPainter painter(&m_offscreen);
    PaintBackground(painter, QRect(0, 0, width(), height()));
    if (CSeatPanel *pSeats = m_app.GetClassicSeatPanel())
        pSeats->DrawAllSeats(painter);
    if (CMJGameBase *pGame = m_app.GetClassicGame())
        pGame->DrawTable(painter);
}

void CMJGameTableView::CopyToScreen(const QPixmap &buffer, const QRect &rect)
{
    // Before the first redraw there is no back buffer to copy into.
    if (m_offscreen.isNull())
        return;
    {
        QPainter painter(&m_offscreen);
        painter.drawPixmap(rect, buffer, rect);
    }
    // This only queues a paint event, and paintEvent composes the whole buffer again before it
    // reaches the screen.
    update(rect);
}

void CMJGameTableView::paintEvent(QPaintEvent *)
{
    RedrawOffscreen();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_offscreen);
    if (m_app.GetClassicGame() != nullptr)
        PostSoundWarmUp();
}

void CMJGameTableView::resizeEvent(QResizeEvent *pEvent)
{
    m_bRebuild = true;
    QWidget::resizeEvent(pEvent);
    LayoutButtons(width(), height());
}

void CMJGameTableView::mouseMoveEvent(QMouseEvent *pEvent)
{
    if (CMJGameBase *pGame = m_app.GetClassicGame()) {
        // A move event names no single button, so the held state is read from buttons().
        const uint32_t dwFlags = (pEvent->buttons() & Qt::RightButton) ? CMJGameBase::kMouseRButton : 0;
        pGame->OnTableMouseMove(dwFlags, pEvent->pos().x(), pEvent->pos().y());
    }
}

void CMJGameTableView::mousePressEvent(QMouseEvent *pEvent)
{
    CMJGameBase *pGame = m_app.GetClassicGame();
    if (pGame == nullptr)
        return;
    const int32_t x = pEvent->pos().x();
    const int32_t y = pEvent->pos().y();
    if (pEvent->button() == Qt::LeftButton) {
        pGame->OnTableLButtonDown(0, x, y);
    } else if (pEvent->button() == Qt::RightButton) {
        // A result of 2 changes the cursor to a closed hand until mouseReleaseEvent restores it.
        if (pGame->OnTableRButtonDown(CMJGameBase::kMouseRButton, x, y) == 2)
            setCursor(Qt::ClosedHandCursor);
    }
}

void CMJGameTableView::mouseReleaseEvent(QMouseEvent *pEvent)
{
    CMJGameBase *pGame = m_app.GetClassicGame();
    if (pGame == nullptr || pEvent->button() != Qt::RightButton || m_app.IsLookOn())
        return;
    unsetCursor();
    pGame->OnTableRButtonUp(0, pEvent->pos().x(), pEvent->pos().y());
}

platform::LRESULT CMJGameTableView::OnMessage(platform::UINT message, platform::WPARAM wParam,
                                              platform::LPARAM lParam,
                                              std::unique_ptr<platform::MessagePayload> payload)
{
    // The base counts the start; no engine is attached, so it starts none.
    const platform::LRESULT lResult = CZQGameTableView::OnMessage(message, wParam, lParam, std::move(payload));
    // The payload has been moved into the base by now; OnGameStart takes its state from the
    // application instead.
    if (message == WM_GAME_START)
        OnGameStart();
    return lResult;
}

void CMJGameTableView::OnTimer(uint32_t nIDEvent)
{
    if (CMJGameBase *pGame = m_app.GetClassicGame())
        pGame->OnTimer(nIDEvent);
}

void CMJGameTableView::OnGameStart()
{
    CSeatPanel *pSeats = m_app.GetClassicSeatPanel();
    if (pSeats != nullptr)
        pSeats->LoadSeats();
    const bool bPlayer = m_app.GetEnteredAsPlayer();
    const bool bLookOn = m_app.IsLookOn();
    const CGameRule *pRule = m_app.GetClassicRule();
    // True when a player or onlooker arrives while a hand is being played, so the table must be
    // rebuilt from the snapshot. The scene is reset before the hands are restored, or the reset
    // would wipe them.
    if ((bPlayer || bLookOn) && pRule != nullptr && pRule->IsHandRunning()) {
        // A refused snapshot keeps the whole table as it was.
        CMJGameBase *pGame = m_app.GetClassicGame();
        if (pGame != nullptr && pGame->CheckSnapshotOwnHand()) {
            pGame->ResetScene();
            pGame->RestoreHands();
        }
        if (pSeats != nullptr)
            pSeats->Refresh();
    }
    // Someone who is neither player nor onlooker gets the start button, an onlooker the look-on
    // button, and an entered player neither.
    if (!bPlayer && !bLookOn)
        m_pStart->show();
    if (bLookOn)
        m_pLookOn->show();
    update();
}

void CMJGameTableView::OnLookOnRequest()
{
    if (!m_app.IsLookOn() || !m_app.IsGameRunning())
        return;
    m_app.PlaySound(kSoundButton, kSoundButtonFlags);
    SetTimer(kTimerLookOn, kLookOnMs);
    // Blocks repeated requests until the game calls EnableLookOnButton.
    m_pLookOn->setEnabled(false);
    m_app.RequestLookAtTiles();
    char szLine[128];
    // The GBK text becomes the format of the next call, and passing it through "%s" keeps its own
    // %d and %s intact. Second bytes in GBK start at 0x40, so none can be mistaken for a percent
    // sign.
    std::snprintf(szLine, sizeof szLine, "%s", platform::Gbk(u8" <c=%d>请求%s给我看牌\r\n").c_str());
    char szChat[256];
    // The colour is written in decimal, 0x2C5858 as 2906200. The name is escaped because the line
    // carries chat markup, and the result is cut at 255 bytes.
    std::snprintf(szChat, sizeof szChat, szLine, kLookOnLineColor,
                  platform::EscapeChatText(m_app.GetSeatDisplayName(m_app.GetMyChair())).c_str());
    m_app.AddChatText(szChat);
}

void CMJGameTableView::ResetForNextHand()
{
    // A running game must keep its options, scene and banker marks, so nothing is cleared then.
    if (!m_app.HasMainWindow() || m_app.IsGameRunning())
        return;
    if (CGameRule *pRule = m_app.GetClassicRule())
        pRule->SetOptions(0);
    if (CMJGameBase *pGame = m_app.GetClassicGame())
        pGame->ResetScene();
    if (CSeatPanel *pSeats = m_app.GetClassicSeatPanel()) {
        pSeats->SetAllBanker(0);
        pSeats->SetAllHighlight(0);
    }
    update();
    if (!m_app.IsLookOn())
        m_pStart->show();
}

bool CMJGameTableView::IsStartButtonVisible() const
{
    // isVisible() would also be false while a parent is hidden; isHidden() tells only the button's
    // own state.
    return !m_pStart->isHidden();
}

void CMJGameTableView::HideStartButton()
{
    m_pStart->hide();
}

void CMJGameTableView::EnableLookOnButton()
{
    m_pLookOn->setEnabled(true);
}

std::string CMJGameTableView::GetGangButtonText() const
{
    // The game works with GBK text and Qt with Unicode, so both caption methods convert through
    // UTF-8.
    return platform::Utf8ToGbk(m_pGang->text().toStdString());
}

void CMJGameTableView::SetGangButtonText(const std::string &gbkText)
{
    m_pGang->setText(QString::fromStdString(platform::GbkToUtf8(gbkText)));
}

void CMJGameTableView::RestartClockTimer()
{
    // Gives the clock a full new interval, and starts it even if it was not running.
    StopSecondTimer();
    StartSecondTimer();
}
