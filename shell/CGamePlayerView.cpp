/*
 * Shows the seated players and onlookers of the table in a column list and serves its clicks, its
 * context menu and the request pop-ups. The records belong to the host; a row holds texts taken
 * from a record and the user id as item data, which is the way back to the record. WM_GAME_START
 * builds the columns, empties the list and fills it from seats, then onlookers. Changed rows or
 * texts only ask for a fit, which runs later, once for many changes, and settles column widths,
 * font size and icon size. Menu commands act on the user id remembered when the row was chosen.
 */
#include "shell/CGamePlayerView.h"

#include "controls/CColumnListCtrl.h"
#include "controls/CNotifyPopup.h"
#include "controls/COwnerDrawMenu.h"
#include "controls/ColumnFit.h"
#include "controls/PlainText.h"
#include "controls/MenuFlags.h"
#include "net/GamePushReader.h"
#include "net/IGameChatView.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"
#include "shell/BuiltinSound.h"
#include "shell/CLookOnRequestPopup.h"
#include "shell/HallLayouts.h"
#include "shell/IPaneAppHost.h"
#include "shell/PaneStartLog.h"
#include "shell/RequestPopupGeometry.h"
#include "shell/ShellDrawing.h"
#include "shell/ShellMessages.h"
#include "shell/ShellText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>
#include <numeric>
#include <cstring>

namespace {

constexpr int kListControlId = 1;
// The menu resource of a player's row.
constexpr int kPlayerMenuId = 130;
constexpr int kSmallIconSize = 16;
constexpr int kLargeIconSize = 32;
constexpr int kBoldWeight = 700;
constexpr uint32_t kSoundCall = 29013;
// Colour of both ends of the request pop-ups' gradient.
constexpr platform::COLORREF kRequestPopupColour = 0x808000;
constexpr int kRequestPopupStaySeconds = 30;

// Push 211080: the seat count, then per seat i the words below (+ i).
constexpr size_t kHandSeatCountWord = 2;
constexpr size_t kHandScoreDeltaWord = 40;
constexpr size_t kHandSilverDeltaWord = 48;
constexpr size_t kHandScoreWord = 72;
constexpr size_t kHandSilverWord = 80;
constexpr size_t kHandLevelIdWord = 96;
// A title takes 16 bytes, which is four words, so seat i starts at word 104 + 4 i, while the other
// fields take one word per seat.
constexpr size_t kHandLevelTitleWord = 104;
constexpr size_t kHandLevelTitleBytes = 16;
// Push 211030: word 0 the item count, then 13-word items; the user id of
// item i is word 5 + 13 i.
constexpr size_t kUpdateHeadBytes = 4;
// 13 words of 4 bytes; this and kUpdateItemWords must change together.
constexpr size_t kUpdateItemBytes = 52;
constexpr size_t kUpdateUserIdWord = 5;
constexpr size_t kUpdateItemWords = 13;

// The titles are also the keys to the cells: GetColumnText and SetColumnText find a column by
// them. They must match the titles in SetupColumns byte for byte, or the cell reads as empty and
// is not written.
const std::string &ColumnName()
{
    static const std::string s = platform::Gbk(u8"用户名");
    return s;
}
const std::string &ColumnLevel()
{
    static const std::string s = platform::Gbk(u8"级别");
    return s;
}
const std::string &ColumnScore()
{
    static const std::string s = platform::Gbk(u8"积分");
    return s;
}
const std::string &ColumnSilver()
{
    static const std::string s = platform::Gbk(u8"银子");
    return s;
}
const std::string &ColumnWatched()
{
    static const std::string s = platform::Gbk(u8"旁观对象");
    return s;
}

// Sums of server words wrap as the system's 32-bit addition did, without
// the undefined behaviour of a signed overflow.
int32_t AddWrapping(int32_t a, int32_t b)
{
    // Unsigned arithmetic wraps by definition: 2147483647 + 1 comes out as -2147483648.
    return int32_t(uint32_t(a) + uint32_t(b));
}

}  // namespace

CGamePlayerView::CGamePlayerView(IPaneAppHost &host, QWidget *pParent) : CGameFormView(pParent), m_host(host)
{
    m_pList = new CColumnListCtrl(this);
    m_pList->setObjectName(QString::number(kListControlId));
    m_pList->AddExtendedStyle(CColumnListCtrl::LVS_EX_FULLROWSELECT);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->verticalHeader()->setVisible(false);
    int nIcon = m_host.IsSmallScreen() ? kSmallIconSize : kLargeIconSize;
    m_pList->setIconSize(QSize(nIcon, nIcon));
    // Both are watched because a right click arrives at the viewport, while the menu key's event
    // goes to the list, which has the focus.
    m_pList->installEventFilter(this);
    m_pList->viewport()->installEventFilter(this);
    connect(m_pList, &QTableWidget::cellClicked, this, [this](int nRow, int) { OnListClick(nRow); });
    connect(m_pList, &QTableWidget::cellDoubleClicked, this, [this](int nRow, int) { OnListDoubleClick(nRow); });

    m_normalFont = QApplication::font();
    // QFontInfo gives the size in pixels even for a font set in points, where QFont::pixelSize()
    // answers -1. Each fit steps down from this base.
    m_nBasePixels = QFontInfo(m_normalFont).pixelSize();
    m_nBaseIcon = nIcon;
    m_normalFont.setPixelSize(m_nBasePixels);
    m_boldFont = m_normalFont;
    m_boldFont.setWeight(QFont::Bold);
    // New rows and texts may need more room than the columns give. A fit
    // measures every cell, so a storm of rows or texts waits for one.
    const auto refit = [this] { ScheduleFit(); };
    connect(m_pList->model(), &QAbstractItemModel::rowsInserted, this, refit);
    connect(m_pList->model(), &QAbstractItemModel::rowsRemoved, this, refit);
    connect(m_pList->model(), &QAbstractItemModel::dataChanged, this, refit);
}

// A request pop-up answers through this pane and its host: none outlives it.
CGamePlayerView::~CGamePlayerView()
{
    // A pop-up that is already gone has left a null QPointer, and deleting null does nothing.
    for (const QPointer<CNotifyPopup> &pOpen : m_requestPopups)
        delete pOpen.data();
}

std::vector<CNotifyPopup *> CGamePlayerView::GetOpenRequestPopups() const
{
    std::vector<CNotifyPopup *> open;
    // Entries of closed pop-ups stay in the list until the next one opens, so null ones are passed
    // over here.
    for (const QPointer<CNotifyPopup> &pOpen : m_requestPopups)
        if (!pOpen.isNull())
            open.push_back(pOpen.data());
    return open;
}

void CGamePlayerView::resizeEvent(QResizeEvent *pEvent)
{
    CGameFormView::resizeEvent(pEvent);
    m_pList->setGeometry(rect());
    // Fitted at once, not through ScheduleFit, so the columns already match the new width when the
    // pane paints.
    FitColumns();
}

ColumnNeeds CGamePlayerView::MeasureColumns(const QFont &font, int nIcon) const
{
    // The own row is bold: every text is measured so, wherever it stands.
    QFont bold = font;
    bold.setWeight(QFont::Weight(kBoldWeight));
    return MeasureColumnTexts(*m_pList, {nIcon, &bold});
}

void CGamePlayerView::ApplyListFont(int nPixels, int nIcon)
{
    m_normalFont.setPixelSize(nPixels);
    m_boldFont.setPixelSize(nPixels);
    m_pList->setFont(m_normalFont);
    m_pList->horizontalHeader()->setFont(m_normalFont);
    m_pList->setIconSize(QSize(nIcon, nIcon));
    // A font set on an item overrides the list's, so each item needs the new size as well. Its
    // bold flag tells which of the two fonts it carries.
    for (int nRow = 0; nRow < m_pList->rowCount(); ++nRow)
        for (int nCol = 0; nCol < m_pList->columnCount(); ++nCol)
            if (QTableWidgetItem *pItem = m_pList->item(nRow, nCol))
                pItem->setFont(pItem->font().bold() ? m_boldFont : m_normalFont);
}

void CGamePlayerView::FitColumns()
{
    const int nColumns = m_pList->columnCount();
    // m_bFitting stops the fit from feeding itself: new item fonts raise dataChanged, which asks
    // for another fit. The size test leaves the columns alone while their number and the stored
    // widths do not belong together, as during a rebuild.
    if (m_bFitting || nColumns == 0 || m_specWidths.size() != size_t(nColumns))
        return;
    m_bFitting = true;
    ++m_nFitCount;
    const QScrollBar *pVertical = m_pList->verticalScrollBar();
    // The list fills the pane, whose size is known before the list's own
    // (it gets it when the pane is first shown).
    const int nRoom = width() - 2 * m_pList->frameWidth() -
                      (pVertical != nullptr && pVertical->isVisibleTo(m_pList) ? pVertical->width() : 0);
    const auto sum = [](const std::vector<int> &v) { return std::accumulate(v.begin(), v.end(), 0); };
    const int nSpec = sum(m_specWidths);
    // Where the titles and the texts do not fit, the font steps down (and
    // the portraits take their small size) until they do.
    int nPixels = m_nBasePixels;
    // Font and icon start from their base values in each fit, so they grow back when the pane gets
    // wider.
    int nIcon = m_nBaseIcon;
    QFont font = m_normalFont;
    font.setPixelSize(nPixels);
    ColumnNeeds needs = MeasureColumns(font, nIcon);
    // Shrinking starts only if both the wished widths and the measured texts exceed the room. With
    // 440 wished, 340 needed and room for 300, the font loses a pixel per round until the texts
    // need 300 or less, or kMinFontPixels is reached. The icon takes its small size in the first
    // round.
    while (nRoom < nSpec && sum(needs.widths) > nRoom && nPixels > kMinFontPixels) {
        --nPixels;
        nIcon = kSmallIconSize;
        font.setPixelSize(nPixels);
        needs = MeasureColumns(font, nIcon);
    }
    // Applied only on a real change, because it touches every item of the list.
    if (nPixels != m_normalFont.pixelSize() || nIcon != m_pList->iconSize().width())
        ApplyListFont(nPixels, nIcon);
    // Even then a long name may not fit: the amounts stay whole, a column
    // with nothing in it gives way to its title's ellipsis, then the names
    // down to their portraits and two characters with an ellipsis. Where
    // even that needs more than the pane, the list scrolls sideways.
    const std::vector<int> widths =
        FitColumnWidths({m_specWidths, needs.widths, nRoom, 0, needs.nLeastName, needs.least});
    for (int i = 0; i < nColumns && size_t(i) < widths.size(); ++i)
        m_pList->setColumnWidth(i, widths[size_t(i)]);
    // Cleared last: changes made by the fit itself must not schedule a new one.
    m_bFitting = false;
}

// A score update changes three cells of every row, and a fit measures every
// cell, at each font size it tries in a narrow pane: fitting at each change
// made a storm of updates cost a dozen fits a push. The fit is a posted call
// of normal priority, so it runs behind the messages already queued and
// ahead of the paint request, which Qt posts at low priority.
void CGamePlayerView::ScheduleFit()
{
    // Further changes join the fit that is already due: three cells in each of ten rows raise the
    // request many times and cost one fit.
    if (m_bFitDue || m_bFitting)
        return;
    m_bFitDue = true;
    // The pane is the context of the queued call, so Qt drops the call if the pane is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the fit runs, so that changes made after it can schedule the next
            // one.
            m_bFitDue = false;
            FitColumns();
        },
        Qt::QueuedConnection);
}

void CGamePlayerView::OnInitialUpdate()
{
    // The colours come from the user's own file under the hall's folder; a missing file or key
    // gives the default.
    std::string strPath = m_host.GetHallRootDir() + "users/" + std::to_string(m_host.GetMyUserId()) + ".dat";
    m_crFriend = platform::COLORREF(
        platform::GetPrivateProfileInt("PLAYER", "FriendColor", int(kDefaultFriendColour), strPath));
    m_crKnown = platform::COLORREF(
        platform::GetPrivateProfileInt("PLAYER", "KnowColor", int(kDefaultKnownColour), strPath));
    m_crUnwelcome = platform::COLORREF(
        platform::GetPrivateProfileInt("PLAYER", "UnwelcomeColor", int(kDefaultUnwelcomeColour), strPath));
}

void CGamePlayerView::SetupColumns()
{
    // The option moves silver up to the second column. Both specs use the same five titles, and
    // cells are found by title, so filling a row works for either. The name must stay first, as
    // tooltip and portrait go to column 0.
    if (m_host.TestRoomOption4())
        m_pList->SetColumnSpec(platform::Gbk(u8"用户名|140|0|银子|80|0|级别|60|0|积分|60|0|旁观对象|100|0|"));
    else
        m_pList->SetColumnSpec(platform::Gbk(u8"用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|0|"));
    m_pList->BuildColumns();
    // The widths as built are kept as the wish each fit starts from, since FitColumns overwrites
    // the columns' own widths. Reading them after a fit would make a narrow pane's widths
    // permanent.
    m_specWidths.clear();
    for (int i = 0; i < m_pList->columnCount(); ++i)
        m_specWidths.push_back(m_pList->columnWidth(i));
    FitColumns();
    // ApplyRowFont colours friends, known and unwelcome users only while this flag is set, so a
    // new setup starts without colours.
    m_bRelationColours = false;
}

void CGamePlayerView::OnGameStart()
{
    // The columns have to exist before the rows are filled: a text whose title finds no column is
    // dropped.
    SetupColumns();
    m_pList->DeleteAllItems();
    FillAllRows();
}

void CGamePlayerView::FillAllRows()
{
    // Seats go in before onlookers, which gives the list its order. Empty records are passed over
    // by AddUserRow, which wants a user id other than 0 and a name.
    for (size_t i = 0; i < kSeatRecordCount; ++i) {
        if (UserRecord *pRecord = m_host.GetSeatRecord(int(i)))
            AddUserRow(*pRecord);
    }
    for (size_t i = 0; i < kLookerRecordCount; ++i) {
        if (UserRecord *pRecord = m_host.GetLookerRecord(int(i)))
            AddUserRow(*pRecord);
    }
}

int CGamePlayerView::FindRow(uint32_t dwUserId) const
{
    // Rows are found by the user id stored with them, as row numbers shift whenever a row is
    // deleted.
    return m_pList->FindItemByData(uintptr_t(dwUserId));
}

std::string CGamePlayerView::GetColumnText(int nRow, const std::string &strTitle) const
{
    int nCol = m_pList->FindColumn(strTitle);
    return nCol >= 0 ? m_pList->GetItemText(nRow, nCol) : std::string();
}

void CGamePlayerView::SetColumnText(int nRow, const std::string &strTitle, const std::string &strText)
{
    int nCol = m_pList->FindColumn(strTitle);
    if (nCol >= 0)
        m_pList->SetItemText(nRow, nCol, strText);
}

void CGamePlayerView::SetRowScores(int nRow, const UserRecord &record)
{
    SetColumnText(nRow, ColumnLevel(), ReadTextField(record.szLevelTitle));
    SetColumnText(nRow, ColumnScore(), FormatInt(record.nScore));
    SetColumnText(nRow, ColumnSilver(), FormatInt(record.nSilver));
}

void CGamePlayerView::AddUserRow(UserRecord &record)
{
    std::string strName = ReadTextField(record.szName);
    if (record.nUserId == 0 || strName.empty())
        return;
    uint32_t dwUserId = uint32_t(record.nUserId);
    // A user who is already listed loses the old row first, so an id has one row at most; the new
    // row goes to the end.
    if (int nOld = FindRow(dwUserId); nOld >= 0)
        m_pList->DeleteItem(nOld);
    int nRow = m_pList->InsertItem(m_pList->GetItemCount(), strName);
    if (nRow < 0)
        return;
    // A long name is cut to what its column has left; the row's tooltip
    // shows it whole, as plain text.
    if (QTableWidgetItem *pName = m_pList->item(nRow, 0))
        pName->setToolTip(MakePlainToolTip(pName->text()));
    SetRowScores(nRow, record);
    // Must come before ApplyRowFont, which reads the id back from the row to find the record for
    // the colours.
    m_pList->SetItemData(nRow, uintptr_t(dwUserId));
    // For an onlooker the record's chair is the one he watches, and the column names the player
    // there. A seated player's cell stays empty.
    if (record.nLookOn != 0)
        SetColumnText(nRow, ColumnWatched(), m_host.GetSeatName(record.nChair));
    ApplyRowFont(nRow, record.nUserId == m_host.GetMyUserId());
    // Onlookers get no picture.
    if (record.nLookOn == 0) {
        const QPixmap *pPortrait = m_host.GetPortrait(m_host.GetPortraitIndex(record.nPortraitId),
                                                      m_host.IsSmallScreen());
        // Without a portrait from the host the row simply has no icon.
        if (pPortrait != nullptr && m_pList->item(nRow, 0) != nullptr)
            m_pList->item(nRow, 0)->setIcon(QIcon(*pPortrait));
    }
}

void CGamePlayerView::ApplyRowFont(int nRow, bool bOwnRow)
{
    // The result is null for a user the host does not know; the row then gets its font but no
    // colour.
    const UserRecord *pRecord = m_host.FindUserRecord(int32_t(m_pList->GetItemData(nRow)));
    for (int nCol = 0; nCol < m_pList->columnCount(); ++nCol) {
        // Every cell gets an item, so that the whole row carries the font.
        m_pList->SetItemText(nRow, nCol, m_pList->GetItemText(nRow, nCol));
        QTableWidgetItem *pItem = m_pList->item(nRow, nCol);
        if (pItem == nullptr)
            continue;
        pItem->setFont(bOwnRow ? m_boldFont : m_normalFont);
        // The own row stands out by its bold type alone and gets no relation colour.
        if (bOwnRow || !m_bRelationColours || pRecord == nullptr)
            continue;
        // The first relation that is set wins: a friend who is also marked unwelcome shows the
        // friend colour.
        if (pRecord->nFriend != 0)
            pItem->setBackground(platform::ColorrefToQColor(m_crFriend));
        else if (pRecord->nKnown != 0)
            pItem->setBackground(platform::ColorrefToQColor(m_crKnown));
        else if (pRecord->nUnwelcome != 0)
            pItem->setBackground(platform::ColorrefToQColor(m_crUnwelcome));
    }
}

void CGamePlayerView::AllowLooker(uint32_t dwUserId)
{
    // A full set first loses the ids of users the host no longer knows. If all are still known it
    // stays full and the new id is not taken in. An id already in the set needs no room, so
    // nothing is thrown out for it.
    if (m_allowedLookers.size() >= kMaxAllowedLookers && m_allowedLookers.count(dwUserId) == 0)
        std::erase_if(m_allowedLookers,
                      [this](uint32_t dwId) { return m_host.FindUserRecord(int32_t(dwId)) == nullptr; });
    if (m_allowedLookers.size() < kMaxAllowedLookers)
        m_allowedLookers.insert(dwUserId);
}

void CGamePlayerView::RemoveUserRow(UserRecord &record)
{
    if (int nRow = FindRow(uint32_t(record.nUserId)); nRow >= 0)
        m_pList->DeleteItem(nRow);
}

void CGamePlayerView::OnLookerLeave(UserRecord &record)
{
    // The order matters: the row and the permission are both found by the id in the record, and
    // the last step clears that record in place for the caller too.
    RemoveUserRow(record);
    ForbidLooker(uint32_t(record.nUserId));
    record = UserRecord {};
}

void CGamePlayerView::RefillSeatRows()
{
    // This takes the onlookers' rows away as well, and only the seats are put back here;
    // FillAllRows adds both.
    m_pList->DeleteAllItems();
    for (size_t i = 0; i < kSeatRecordCount; ++i) {
        if (UserRecord *pRecord = m_host.GetSeatRecord(int(i)))
            AddUserRow(*pRecord);
    }
}

void CGamePlayerView::OnHandScores(Payload result)
{
    // The seat count comes from the server: never more than the seat
    // records, and only the rows that exist are touched.
    int32_t nCount = std::clamp(GamePush::WordAt(result, kHandSeatCountWord), 0, int32_t(kSeatRecordCount));
    for (int i = 0; i < nCount; ++i) {
        UserRecord *pRecord = m_host.GetSeatRecord(i);
        if (pRecord == nullptr)
            continue;
        size_t n = size_t(i);
        // For seat 2 the level id is word 98, the score is word 74 plus the change in word 42, and
        // the silver is word 82 plus the change in word 50.
        pRecord->nLevelId = GamePush::WordAt(result, kHandLevelIdWord + n);
        // In bytes: seat 2 gives (104 + 4 * 2) * 4 = 448. A push that ends before this leaves the
        // title empty; one that ends inside the field gives the bytes it has. The text stops at
        // the first zero byte, or after 16 bytes if there is none.
        size_t nTitle = (kHandLevelTitleWord + 4 * n) * 4;
        std::string strTitle;
        if (nTitle < result.size()) {
            auto field = result.subspan(nTitle, std::min(kHandLevelTitleBytes, result.size() - nTitle));
            auto end = std::find(field.begin(), field.end(), uint8_t(0));
            strTitle.assign(field.begin(), end);
        }
        WriteTextField(pRecord->szLevelTitle, strTitle);
        // Score and change arrive apart and the record keeps their sum: 500 and -20 are stored as
        // 480.
        pRecord->nScore = AddWrapping(GamePush::WordAt(result, kHandScoreWord + n),
                                      GamePush::WordAt(result, kHandScoreDeltaWord + n));
        pRecord->nSilver = AddWrapping(GamePush::WordAt(result, kHandSilverWord + n),
                                       GamePush::WordAt(result, kHandSilverDeltaWord + n));
        if (i < m_pList->GetItemCount())
            SetRowScores(i, *pRecord);
    }
}

void CGamePlayerView::RefreshSeatRows(Payload payload)
{
    // Only the items the payload holds, and only rows that exist.
    uint32_t nCount = uint32_t(GamePush::WordAt(payload, 0));
    // Counts whole items only: 4 + 2 * 52 = 108 bytes hold two, and so do 150 bytes. If the first
    // word claims 8, two are used. A negative count becomes a huge unsigned one and is cut down
    // the same way.
    size_t nHeld = payload.size() >= kUpdateHeadBytes ? (payload.size() - kUpdateHeadBytes) / kUpdateItemBytes : 0;
    size_t nItems = std::min<size_t>({nCount, nHeld, size_t(m_pList->GetItemCount())});
    for (size_t i = 0; i < nItems; ++i) {
        // Item 0 has its user id in word 5, item 1 in word 5 + 13 = 18.
        const size_t nUserIdWord = kUpdateUserIdWord + kUpdateItemWords * i;
        // Only the user id is taken from the payload. The texts come from the host's record, which
        // must already hold the new values when this runs.
        UserRecord *pRecord = m_host.FindUserRecord(GamePush::WordAt(payload, nUserIdWord));
        if (pRecord != nullptr)
            SetRowScores(int(i), *pRecord);
    }
}

void CGamePlayerView::PutNameInChat(int nRow)
{
    m_host.SetChatInput(GetColumnText(nRow, ColumnName()) + ",");
}

void CGamePlayerView::ShowUserInHall(int nRow)
{
    m_host.ShowUserInHall(int32_t(m_pList->GetItemData(nRow)));
}

void CGamePlayerView::OnListClick(int nRow)
{
    if (nRow >= 0 && nRow < m_pList->GetItemCount())
        PutNameInChat(nRow);
}

void CGamePlayerView::OnListDoubleClick(int nRow)
{
    if (nRow < 0 || nRow >= m_pList->GetItemCount())
        return;
    // Qt reports the first click of a double click as a single click, so the name has already gone
    // into the chat input. The row and the id are remembered here just as for the context menu.
    m_nCurrentRow = nRow;
    m_dwCurrentUserId = uint32_t(m_pList->GetItemData(nRow));
    ShowUserInHall(nRow);
}

bool CGamePlayerView::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::ContextMenu && (pWatched == m_pList || pWatched == m_pList->viewport())) {
        auto *pMenuEvent = static_cast<QContextMenuEvent *>(pEvent);
        // The point (-1, -1) marks a menu asked for by keyboard; OnContextMenu then works out a
        // place at the selected row.
        OnContextMenu(pMenuEvent->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1)
                                                                          : pMenuEvent->globalPos());
        // The event ends here, so the list's own context menu handling does not run as well.
        return true;
    }
    return CGameFormView::eventFilter(pWatched, pEvent);
}

void CGamePlayerView::OnContextMenu(QPoint screenPoint)
{
    int nRow = -1;
    if (screenPoint == QPoint(-1, -1)) {
        // From the keyboard the menu belongs to the selected row and opens at the middle of its
        // icon: with the cell at 0 and a 32 pixel icon that is x 16. Without a selection no menu
        // opens.
        QModelIndexList selected = m_pList->selectionModel()->selectedRows();
        if (selected.isEmpty())
            return;
        nRow = selected.first().row();
        QRect cell = m_pList->visualRect(m_pList->model()->index(nRow, 0));
        QPoint iconCentre(cell.left() + m_pList->iconSize().width() / 2, cell.center().y());
        screenPoint = m_pList->viewport()->mapToGlobal(iconCentre);
    } else {
        QPoint listPoint = m_pList->mapFromGlobal(screenPoint);
        // A point outside the list clears the selection. A point inside it but below the last row
        // leaves the selection alone and only opens no menu.
        if (!m_pList->rect().contains(listPoint)) {
            m_pList->ClearSelection();
            return;
        }
        // Over the header (above the rows' area) no menu shows.
        if (listPoint.y() < m_pList->viewport()->geometry().top())
            return;
        // rowAt counts from the top of the viewport, which lies under the header; the list's own
        // coordinates would be too large by the header's height. It answers -1 where there is no
        // row.
        nRow = m_pList->rowAt(m_pList->viewport()->mapFromGlobal(screenPoint).y());
        if (nRow < 0)
            return;
    }
    m_nCurrentRow = nRow;
    // The id is kept beside the row: the menu takes its texts from the row, while the commands go
    // by the id, as rows may move while the menu is open.
    m_dwCurrentUserId = uint32_t(m_pList->GetItemData(nRow));
    ShowContextMenu(nRow, screenPoint);
}

void CGamePlayerView::BuildContextMenu(COwnerDrawMenu &menu)
{
    int32_t nUserId = int32_t(m_dwCurrentUserId);
    std::string strDisplayName = m_host.GetUserDisplayName(nUserId);
    const QPixmap *pIcon = nullptr;
    if (const UserRecord *pRecord = m_host.FindUserRecord(nUserId))
        pIcon = m_host.GetPortrait(m_host.GetPortraitIndex(pRecord->nPortraitId), true);
    // The first item carries the user's name, with the small portrait where the host has one. The
    // picture is passed as a list of one, so its index is 0.
    if (pIcon != nullptr)
        menu.SetItemIcon(strDisplayName.c_str(), kCmdHello, std::span<const QPixmap>(pIcon, 1), 0);
    else
        menu.SetMenuText(kCmdHello, strDisplayName.c_str(), MF_BYCOMMAND);
    // The menu follows the column order of this option: silver is taken out and put in again ahead
    // of the level. The text given here is replaced by SetMenuText below.
    if (m_host.TestRoomOption4()) {
        menu.RemoveMenu(kCmdSilver, MF_BYCOMMAND);
        menu.InsertMenu(kCmdLevel, MF_BYCOMMAND | MF_STRING, kCmdSilver, ColumnSilver().c_str());
    }
    // The values are read from the row's cells, not from the record, so the menu shows just what
    // the list shows.
    std::string strLevel = platform::Gbk(u8"级别：") + GetColumnText(m_nCurrentRow, ColumnLevel());
    std::string strScore =
        platform::Gbk(u8"积分：") + GetColumnText(m_nCurrentRow, ColumnScore()) + platform::Gbk(u8"分");
    std::string strSilver =
        platform::Gbk(u8"银子：") + GetColumnText(m_nCurrentRow, ColumnSilver()) + platform::Gbk(u8"两");
    menu.SetMenuText(kCmdLevel, strLevel.c_str(), MF_BYCOMMAND);
    menu.SetMenuText(kCmdScore, strScore.c_str(), MF_BYCOMMAND);
    menu.SetMenuText(kCmdSilver, strSilver.c_str(), MF_BYCOMMAND);
    // Calling is greyed out for the own user, for an onlooker's own client, and for a target who
    // is an onlooker.
    if (nUserId == m_host.GetMyUserId() || m_host.IsLookOn() || m_host.IsOnlookerUser(nUserId))
        menu.EnableMenuItem(kCmdCallPlayer, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    menu.SetBoldItem(kCmdDetails);
    // Called last, so that an override gets the finished menu and can still change any item.
    AdjustContextMenu(menu);
}

void CGamePlayerView::AdjustContextMenu(COwnerDrawMenu & /*menu*/) {}

int CGamePlayerView::TrackPopupMenu(COwnerDrawMenu &menu, QPoint screenPoint)
{
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it as a message; 0
    // means that the menu was closed without a choice.
    return int(menu.TrackPopupMenu(TPM_RETURNCMD, screenPoint.x(), screenPoint.y(), this));
}

void CGamePlayerView::ShowContextMenu(int /*nRow*/, QPoint screenPoint)
{
    COwnerDrawMenu menu;
    if (!menu.LoadMenu(kPlayerMenuId))
        return;
    // The loaded resource is the outer menu; the items for a row are in its first sub-menu.
    COwnerDrawMenu *pItems = menu.GetSubMenu(0);
    if (pItems == nullptr)
        return;
    BuildContextMenu(*pItems);
    if (int nCommand = TrackPopupMenu(*pItems, screenPoint); nCommand != 0)
        OnCommand(nCommand);
}

void CGamePlayerView::OnCommand(int nCommand)
{
    int32_t nUserId = int32_t(m_dwCurrentUserId);
    switch (nCommand) {
    case kCmdHello:
        // The user may have left while the menu was open: without a row for the id the command
        // does nothing. The details command below asks the same.
        if (FindRow(m_dwCurrentUserId) >= 0)
            m_host.SetChatInput(m_host.GetUserName(nUserId) + ",");
        break;
    case kCmdDetails:
        if (FindRow(m_dwCurrentUserId) >= 0)
            m_host.ShowUserInHall(nUserId);
        break;
    case kCmdCallPlayer:
        CallCurrentPlayer();
        break;
    default:
        break;
    }
}

std::vector<uint8_t> CGamePlayerView::MakeWordBlock(const std::array<int32_t, 10> &words)
{
    // Ten words of 4 bytes make a block of 40 bytes, in the machine's own byte order.
    std::vector<uint8_t> block(words.size() * 4);
    std::memcpy(block.data(), words.data(), block.size());
    return block;
}

void CGamePlayerView::CallCurrentPlayer()
{
    int32_t nUserId = int32_t(m_dwCurrentUserId);
    // A user the host no longer knows is not called, and no sound is played.
    if (m_host.FindUserRecord(nUserId) == nullptr)
        return;
    int nChair = m_host.GetUserChair(nUserId);
    m_host.CallPlayer(m_dwCurrentUserId);
    m_host.PlayBuiltinSound(kSoundCall);
    IGameChatView *pChat = m_host.GetChatView();
    // The call and the sound have gone out by now, so a missing chat pane only loses its own part.
    if (pChat == nullptr)
        return;
    // The caller comes first with user id, room, table and chair, then the called user with id and
    // chair. Four zero words fill the block up to its ten.
    std::vector<uint8_t> block = MakeWordBlock({m_host.GetMyUserId(), m_host.GetRoomId(), m_host.GetTableNo(),
                                                m_host.GetMyChair(), nUserId, nChair, 0, 0, 0, 0});
    pChat->OnCallPlayer(block);
}

RequestPopupGeometry CGamePlayerView::MakePopupGeometry(QSize baseSize, bool bHeightByX) const
{
    const QWidget *pMain = window();
    QScreen *pScreen = pMain->screen() != nullptr ? pMain->screen() : QGuiApplication::primaryScreen();
    const QRect workArea = GetPopupWorkArea();
    // With no screen at all the sizes count as unscaled at 96 dots per inch, and GetPopupWorkArea
    // answers 800 by 600.
    double dDpiX = pScreen != nullptr ? pScreen->logicalDotsPerInchX() : 96.0;
    double dDpiY = pScreen != nullptr ? pScreen->logicalDotsPerInchY() : 96.0;
    // bHeightByX picks the resolution that scales the height: the horizontal one when true,
    // otherwise the vertical one.
    return MakeRequestPopupGeometry(pMain->frameGeometry(), workArea, dDpiX, dDpiY, baseSize,
                                    bHeightByX ? PopupHeightScale::Horizontal : PopupHeightScale::Vertical);
}

QRect CGamePlayerView::GetPopupWorkArea() const
{
    const QWidget *pMain = window();
    QScreen *pScreen = pMain->screen() != nullptr ? pMain->screen() : QGuiApplication::primaryScreen();
    // availableGeometry leaves out space the desktop keeps for itself, such as a task bar, so the
    // pop-ups rest clear of it.
    return pScreen != nullptr ? pScreen->availableGeometry() : QRect(0, 0, 800, 600);
}

// Takes over pPopup in either case: when Create fails the pop-up is deleted here, and the caller
// must not touch the pointer after a false answer.
bool CGamePlayerView::OpenRequestPopup(CNotifyPopup *pPopup, QSize baseSize, bool bHeightByX)
{
    RequestPopupGeometry geometry = MakePopupGeometry(baseSize, bHeightByX);
    // An exit request and a look-on request may come at once: each rests
    // clear of those still open, not over them at the same corner.
    std::erase_if(m_requestPopups, [](const QPointer<CNotifyPopup> &pOpen) { return pOpen.isNull(); });
    std::vector<QRect> open;
    // Null entries were removed just above, so each pointer can be followed without a test.
    for (const QPointer<CNotifyPopup> &pOpen : m_requestPopups)
        open.push_back(pOpen->GetRestingRect());
    // Worked out before the new pop-up joins the list, so it is kept clear of the others and not
    // of itself.
    geometry.nBottomLift = StackRequestPopup(geometry, GetPopupWorkArea(), open);
    pPopup->SetGradientStartColour(kRequestPopupColour);
    pPopup->SetGradientEndColour(kRequestPopupColour);
    pPopup->SetSize(geometry.nWidth, geometry.nHeight);
    pPopup->SetLeft(geometry.nLeft);
    pPopup->LiftBottom(geometry.nBottomLift);
    pPopup->SetStayTime(kRequestPopupStaySeconds);
    if (!pPopup->Create(nullptr)) {
        delete pPopup;
        return false;
    }
    // Only a pop-up that was really created is listed. Its QPointer turns null when the pop-up is
    // deleted, so it need not report its end to this pane.
    m_requestPopups.emplace_back(pPopup);
    return true;
}

void CGamePlayerView::ShowLookOnRequest(uint32_t dwAskerId)
{
    m_host.PlayBuiltinSound(kBuiltinSoundRequest);
    // 160 by 80 is the size before scaling to the screen, with the height scaled vertically. The
    // answer can be ignored, as a pop-up that failed is already deleted.
    OpenRequestPopup(new CLookOnRequestPopup(m_host, GetHandle(), dwAskerId), QSize(160, 80), false);
}

// This pane shows nothing for an exit request.
void CGamePlayerView::ShowExitRequestPopup(uint32_t /*dwAskerId*/, Payload /*reason*/) {}

platform::LRESULT CGamePlayerView::OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                             std::unique_ptr<platform::MessagePayload> payload)
{
    if (message == WM_GAME_START) {
        // Drawn from the same counter as the chat pane's and before the rows are filled, so the
        // number marks when the start message came and not when the work was done.
        m_nStartSequence = NextPaneStartSequence();
        OnGameStart();
        return 0;
    }
    return CGameFormView::OnMessage(message, wParam, lParam, std::move(payload));
}
