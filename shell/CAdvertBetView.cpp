/*
 * Shows a browser page and a score board under a tab strip that the pane paints itself and that
 * reacts to the mouse passing over it, without a click. m_nCurTab is the shared state: painting,
 * hit testing, page visibility and the timer all go by it, and ShowCurrentPage must follow a
 * change to it. The timer leads from the board back to the browser page. The start message
 * rebuilds the list from the seat records, and AddHandScores then adds one column for each hand.
 */
#include "shell/CAdvertBetView.h"

#include "net/GamePushReader.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"
#include "platform/qt/TimerService.h"
#include "shell/AdvertMessages.h"
#include "shell/CAdvertAppBridge.h"
#include "shell/HallLayouts.h"
#include "shell/IBrowserApp.h"
#include "shell/ICursorPosition.h"
#include "shell/ShellPaths.h"
#include "shell/ShellText.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr platform::COLORREF kStripColor = 0x293E08;
constexpr platform::COLORREF kDefaultSelColor = 0x78AC54;
constexpr platform::COLORREF kDefaultUnSelColor = 0x437401;
constexpr int kInitTabHeight = 24;
constexpr int kTabTextMargin = 10;
constexpr uint32_t kScoreListId = 1;

}  // namespace

CAdvertBetView::CAdvertBetView(QWidget *pParent, IAdvertPaneApp *pApp, std::unique_ptr<IHtmlLoader> pLoader)
    : CGameFormView(pParent), m_pApp(pApp != nullptr ? pApp : &CAdvertAppBridge::Instance()), m_pCursor(&CQtCursorPosition::Instance())
{
    // Without tracking, Qt sends move events only while a button is held, and the tabs could not
    // switch on a mere hover.
    setMouseTracking(true);
    // m_pApp must be set by now, because the set-up reads the ini path and the colours through it.
    OnInitialUpdate(std::move(pLoader));
}

CAdvertBetView::~CAdvertBetView() = default;

void CAdvertBetView::SetCursorPosition(const ICursorPosition *pCursor)
{
    m_pCursor = pCursor != nullptr ? pCursor : &CQtCursorPosition::Instance();
}

void CAdvertBetView::OnInitialUpdate(std::unique_ptr<IHtmlLoader> pLoader)
{
    auto *pPlaceholder = new QWidget(this);
    pPlaceholder->setObjectName("135");
    m_pBrowser = new CAdvertHtmlCtrl(nullptr, std::move(pLoader));
    m_pBrowser->CreateFromStatic(pPlaceholder);
    m_pBrowser->SetBrowserApp(m_pApp);
    // The filter goes by the host list named in the next call.
    m_pBrowser->EnableUrlFilter(1);
    m_pBrowser->SetUrlListFile(GetAdvertDomainPath());
    Init();
    m_pScores = new CColumnListCtrl(this);
    m_pScores->setObjectName(QString::number(kScoreListId));
    m_pScores->AddExtendedStyle(CColumnListCtrl::LVS_EX_GRIDLINES | CColumnListCtrl::LVS_EX_FULLROWSELECT);
    QPalette palette = m_pScores->palette();
    QColor background = platform::ColorrefToQColor(m_pApp->GetListBkColor());
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::AlternateBase, background);
    m_pScores->setPalette(palette);
    // Comes last because it needs both child widgets and the m_nCurTab that Init chose.
    ShowCurrentPage();
}

std::string CAdvertBetView::GetIniPath() const
{
    return m_pApp->GetGameIniPath();
}

void CAdvertBetView::Init()
{
    m_fontNormal = font();
    m_fontBold = m_fontNormal;
    m_fontBold.setWeight(QFont::Bold);
    SetTabHeight(kInitTabHeight);
    m_tabLabels.clear();
    m_tabWidths.clear();
    // The order fixes the indexes: 0 is the browser page and 1 the score board, as ShowCurrentPage
    // and OnTimer expect.
    AddTab("Velmora");
    AddTab(platform::Gbk(u8"战绩榜"));
    m_nCurTab = 1;
    std::string strIni = GetIniPath();
    m_nReturnSeconds = platform::GetPrivateProfileInt("GAMESET", "AdvertACSencond", 5, strIni);
    // How many hovers onto the board may still start the return timer; OnMouseMove counts it down.
    m_nReturnsLeft = platform::GetPrivateProfileInt("GAMESET", "AdvertACMaxCount", 3, strIni);
    // A tab colour is looked up in three steps: the ini value wins, then the skin's colour, then
    // the constant above.
    platform::COLORREF crSkinSel = m_pApp->GetSkinColor("CommColors", "WaitBarfg", kDefaultSelColor);
    platform::COLORREF crSkinUnSel = m_pApp->GetSkinColor("CommColors", "WaitBarbg", kDefaultUnSelColor);
    m_crSel = platform::COLORREF(platform::GetPrivateProfileInt("GAMESET", "TabSelColor", int(crSkinSel), strIni));
    m_crUnSel =
        platform::COLORREF(platform::GetPrivateProfileInt("GAMESET", "TabUnSelColor", int(crSkinUnSel), strIni));
}

void CAdvertBetView::AddTab(const std::string &strLabel)
{
    // Labels are kept in GBK and turned into UTF-8 for Qt, both for measuring here and for drawing
    // in DrawTabs. The stored width includes the margin, so 40 pixels of text give a tab of 50.
    QFontMetrics metrics(m_fontNormal);
    int nWidth = metrics.horizontalAdvance(QString::fromStdString(platform::GbkToUtf8(strLabel)));
    m_tabWidths.push_back(nWidth + kTabTextMargin);
    m_tabLabels.push_back(strLabel);
}

// Tabs stand half a strip height apart, with the same gap before the first. With height 24 and
// widths 50 and 40, tab 0 has its top edge from 12 to 62 and tab 1 from 74 to 114; the slope adds
// 24 / 4 = 6, so tab 1 ends at 120 on the bottom line. An index out of range gives an empty
// polygon.
QPolygon CAdvertBetView::GetTabPolygon(int nIndex) const
{
    if (nIndex < 0 || nIndex >= int(m_tabWidths.size()))
        return QPolygon();
    int h = m_nTabHeight;
    int x = h / 2;
    for (int i = 0; i < nIndex; ++i)
        x += m_tabWidths[i] + h / 2;
    int w = m_tabWidths[nIndex];
    QPolygon polygon;
    polygon << QPoint(x, h) << QPoint(x, 0) << QPoint(x + w, 0);
    // The last tab slopes straight down to its far corner; the others step
    // back halfway so the next tab's edge shows.
    if (nIndex + 1 == int(m_tabWidths.size()))
        polygon << QPoint(x + w + h / 4, h);
    else
        polygon << QPoint(x + w + h / 4, h / 2) << QPoint(x + w + h / 4, h);
    polygon << QPoint(x, h);
    return polygon;
}

// The current tab is left out of the search and is also the answer when nothing matches, so a
// point outside the other tabs never changes the selection.
int CAdvertBetView::HitTestTab(int x, int y) const
{
    for (int i = 0; i < int(m_tabWidths.size()); ++i) {
        if (i != m_nCurTab && GetTabPolygon(i).containsPoint(QPoint(x, y), Qt::OddEvenFill))
            return i;
    }
    return m_nCurTab;
}

void CAdvertBetView::DrawTabs(QPainter &painter)
{
    painter.fillRect(rect(), platform::ColorrefToQColor(kStripColor));
    for (int i = 0; i < int(m_tabWidths.size()); ++i) {
        QPolygon polygon = GetTabPolygon(i);
        QColor fill = platform::ColorrefToQColor(i == m_nCurTab ? m_crSel : m_crUnSel);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPolygon(polygon);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // At most four lines: a tab with six points goes without its bottom edge, while the last
        // tab, with five, is outlined all round.
        for (int n = 0; n + 1 < polygon.size() && n < 4; ++n)
            painter.drawLine(polygon[n], polygon[n + 1]);
        painter.setFont(i == m_nCurTab ? m_fontBold : m_fontNormal);
        painter.setPen(Qt::white);
        // polygon[1] is the upper left corner, so the text is centred under the top edge and the
        // slope on the right is not counted.
        QRect textRect(polygon[1].x(), 0, m_tabWidths[i], m_nTabHeight);
        painter.drawText(textRect, Qt::AlignCenter, QString::fromStdString(platform::GbkToUtf8(m_tabLabels[i])));
    }
}

void CAdvertBetView::paintEvent(QPaintEvent * /*pEvent*/)
{
    // The strip is drawn into a pixmap first and copied in one go, which avoids flicker. The inner
    // block ends the painter on the pixmap before the pixmap is drawn itself.
    QPixmap buffer(size());
    {
        QPainter memory(&buffer);
        DrawTabs(memory);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, buffer);
}

void CAdvertBetView::ShowCurrentPage()
{
    m_pScores->setVisible(m_nCurTab == 1);
    m_pBrowser->setVisible(m_nCurTab == 0);
    update();
}

void CAdvertBetView::StartReturnTimer()
{
    // Clamped before the cast, since a negative ini value would become a huge unsigned period; the
    // default of 5 gives 5000 ms.
    platform::SetTimer(GetHandle(), kReturnTimerId, uint32_t(std::max(0, m_nReturnSeconds)) * 1000);
}

void CAdvertBetView::OnMouseMove(const QPoint &point)
{
    int nTab = HitTestTab(point.x(), point.y());
    if (nTab == m_nCurTab)
        return;
    m_nCurTab = nTab;
    // Only a move onto the board uses up a return. With the default of 3, a fourth hover still
    // shows the board but starts no timer.
    if (nTab > 0 && m_nReturnsLeft > 0) {
        StartReturnTimer();
        --m_nReturnsLeft;
    }
    ShowCurrentPage();
}

void CAdvertBetView::mouseMoveEvent(QMouseEvent *pEvent)
{
    OnMouseMove(pEvent->position().toPoint());
    CGameFormView::mouseMoveEvent(pEvent);
}

bool CAdvertBetView::IsCursorInside() const
{
    // The cursor position is in screen coordinates, so the pane's rectangle is moved there before
    // the test.
    QRect rect(mapToGlobal(QPoint(0, 0)), size());
    return rect.contains(m_pCursor->GetCursorPos());
}

void CAdvertBetView::OnTimer(uint32_t nIDEvent)
{
    if (nIDEvent != kReturnTimerId) {
        CGameFormView::OnTimer(nIDEvent);
        return;
    }
    // The mouse has already brought the browser page back, so there is nothing left to return
    // from.
    if (m_nCurTab == 0) {
        platform::KillTimer(GetHandle(), kReturnTimerId);
        return;
    }
    // While the page is not loaded or the mouse is over the pane, the timer keeps running and the
    // test is made again at the next tick.
    if (m_pBrowser->IsLoaded() && !IsCursorInside()) {
        m_nCurTab = 0;
        ShowCurrentPage();
        platform::KillTimer(GetHandle(), kReturnTimerId);
    }
}

void CAdvertBetView::OnLayout()
{
    int cx = GetClientWidth();
    // A pane lower than the tab strip gives its pages height 0 instead of a negative one.
    int cy = std::max(0, GetClientHeight() - m_nTabHeight);
    m_pBrowser->setGeometry(0, m_nTabHeight, cx, cy);
    m_pScores->setGeometry(0, m_nTabHeight, cx, cy);
}

int64_t CAdvertBetView::GetTotal(int nChair) const
{
    return nChair >= 0 && nChair < kChairCount ? m_totals[nChair] : 0;
}

void CAdvertBetView::ResetScores()
{
    // Columns 0 and 1 hold name and total, and the hands start at 2. Removing column 2 moves the
    // next hand into its place, so the index stays the same.
    while (m_pScores->columnCount() > 2)
        m_pScores->removeColumn(2);
    m_totals.fill(0);
    m_hands.clear();
    for (int nRow = 0; nRow < m_pScores->GetItemCount(); ++nRow)
        m_pScores->SetItemText(nRow, 1, "0");
}

void CAdvertBetView::AddUserRow(const UserRecord &record)
{
    std::string strName = ReadTextField(record.szName);
    if (record.nUserId == 0 || strName.empty())
        return;
    // The user id is the row's key. It goes through uint32_t so that a negative id is not
    // sign-extended in a 64-bit value; RemoveUserRow must convert it the same way to find the row.
    uintptr_t data = uintptr_t(uint32_t(record.nUserId));
    int nOld = m_pScores->FindItemByData(data);
    // A user already listed is taken out and added again at the end, so an id never has two rows
    // from here.
    if (nOld >= 0)
        m_pScores->DeleteItem(nOld);
    int nRow = m_pScores->InsertItem(m_pScores->GetItemCount(), strName);
    m_pScores->SetItemText(nRow, 1, "0");
    m_pScores->SetItemData(nRow, data);
}

void CAdvertBetView::RemoveUserRow(const UserRecord &record)
{
    // The scores of the whole table start over when a user goes, even if that user has no row.
    ResetScores();
    int nRow = m_pScores->FindItemByData(uintptr_t(uint32_t(record.nUserId)));
    if (nRow >= 0)
        m_pScores->DeleteItem(nRow);
}

void CAdvertBetView::RefillSeatRows()
{
    ResetScores();
    m_pScores->DeleteAllItems();
    for (int i = 0; i < int(kSeatRecordCount); ++i) {
        if (const UserRecord *pRecord = m_pApp->GetSeatRecord(i))
            AddUserRow(*pRecord);
    }
}

// Books one hand from the raw message: the amounts join the totals and m_hands, then a new column
// shows them. Without a running hand nothing is changed.
void CAdvertBetView::AddHandScores(std::span<const uint8_t> message)
{
    int nHand = m_pApp->GetHandNumber();
    // A message too short for the amounts' words is dropped whole.
    if (nHand <= 0 || message.size() < kMinHandEndBytes)
        return;
    // The four amounts lie in consecutive words by chair, so chair 2 is read from word nFirst + 2;
    // the kind of game decides where the group begins.
    size_t nFirst = m_pApp->IsSilverGame() ? kSilverWord : kPointsWord;
    HandRecord hand{nHand, {}};
    for (int i = 0; i < kChairCount; ++i) {
        hand.amounts[i] = GamePush::WordAt(message, nFirst + i);
        m_totals[i] += hand.amounts[i];
    }
    m_hands.push_back(hand);
    std::string strTitle = platform::Gbk(u8"第") + FormatInt(nHand) + platform::Gbk(u8"局");
    // Inserting at 2 puts the newest hand beside the total and pushes older ones to the right:
    // after hand 2 the order is name, total, hand 2, hand 1. It must come before the loop, which
    // writes the amounts into column 2.
    m_pScores->InsertColumn(2, strTitle.c_str(), kHandColumnWidth, CColumnListCtrl::LVCFMT_CENTER);
    // Rows stand for chairs 0 to 3 here; a list with fewer rows gets fewer.
    for (int i = 0; i < kChairCount && i < m_pScores->GetItemCount(); ++i) {
        m_pScores->SetItemText(i, 1, std::to_string(m_totals[i]));
        m_pScores->SetItemText(i, 2, FormatInt(hand.amounts[i]));
    }
}

void CAdvertBetView::OnGameStart(std::unique_ptr<platform::MessagePayload> payload)
{
    // Without an address in the payload the browser is left as it is, but the list is still
    // rebuilt.
    if (auto *pUrl = dynamic_cast<platform::ValuePayload<std::string> *>(payload.get()))
        m_pBrowser->Navigate(pUrl->value);
    m_pScores->SetColumnSpec(platform::Gbk(u8"用户名|100|0|总成绩|75|2|"));
    m_pScores->BuildColumns();
    m_pScores->verticalHeader()->setMinimumSectionSize(m_nRowHeight);
    m_pScores->verticalHeader()->setDefaultSectionSize(m_nRowHeight);
    m_pScores->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_pScores->AddExtendedStyle(CColumnListCtrl::LVS_EX_FULLROWSELECT);
    // Emptied before the seats are read again, so users who have left do not stay listed.
    m_pScores->DeleteAllItems();
    for (int i = 0; i < int(kSeatRecordCount); ++i) {
        if (const UserRecord *pRecord = m_pApp->GetSeatRecord(i))
            AddUserRow(*pRecord);
    }
    ShowCurrentPage();
    // This start does not count against m_nReturnsLeft.
    StartReturnTimer();
}

platform::LRESULT CAdvertBetView::OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                            std::unique_ptr<platform::MessagePayload> payload)
{
    if (message == WM_GAME_START) {
        OnGameStart(std::move(payload));
        return 0;
    }
    if (message == WM_ADVERT_NAVIGATE) {
        // dynamic_cast gives null for a missing payload as well as for one of another type; the
        // message then counts as handled with no navigation.
        if (auto *pUrl = dynamic_cast<platform::ValuePayload<std::string> *>(payload.get()))
            m_pBrowser->Navigate(pUrl->value);
        return 0;
    }
    return CGameFormView::OnMessage(message, wParam, lParam, std::move(payload));
}
