#include "shell/CSettlementDlg.h"

#include "controls/CColumnListCtrl.h"
#include "controls/PlainText.h"
#include "mahjong/rules/CGameRule.h"
#include "platform/GbkText.h"
#include "shell/HallLayouts.h"
#include "shell/ISettlementGame.h"
#include "shell/IPaneAppHost.h"
#include "shell/DialogPlacement.h"
#include "shell/ShellDrawing.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

namespace {

constexpr int kWindowWidth = 480;
// The form's height with a player list of kFormListHeight and a fan list of
// kFormFanHeight; taller lists make the window taller by as much.
constexpr int kWindowHeight = 340;
constexpr int kFormListHeight = 130;
constexpr int kFormFanHeight = 140;
constexpr int kListTop = 10;
constexpr int kGap = 10;
// The name, points and silver labels left of the fan list, at their least.
constexpr int kLabelLeft = 10;
constexpr int kLeastLabelWidth = 105;
constexpr int kLabelGap = 5;
// The least a name column keeps when even the smallest font (kMinFontPixels)
// leaves too little room on a narrow screen.
constexpr int kLeastNameWidth = 40;
constexpr uint32_t kCloseSoundFlags = 1;

QString ToQt(const std::string &strGbk)
{
    return QString::fromStdString(platform::GbkToUtf8(strGbk));
}

std::string G(const char8_t *pszText)
{
    return platform::Gbk(pszText);
}

// Non-negative amounts carry a leading blank, negative ones their sign.
std::string FormatSigned(int64_t nValue, const std::string &strUnit)
{
    return (nValue >= 0 ? " " : "") + std::to_string(nValue) + strUnit;
}

// Multiplies fans in 64 bits and stops at the largest value a 32-bit count
// can show, so a hostile block cannot overflow the product.
int64_t MultiplyFans(int64_t nProduct, int64_t nFans)
{
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (nProduct > kMax / nFans)
        return kMax;
    return nProduct * nFans;
}

}  // namespace

CSettlementWindow::CSettlementWindow(CSettlementDlg &owner, QWidget *pParent)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_owner(owner), m_nWindowWidth(kWindowWidth), m_nLabelWidth(kLeastLabelWidth)
{
    setWindowTitle(QString());
    setModal(false);
    pPlayerList = new CColumnListCtrl(this);
    pPlayerList->setObjectName("1093");
    pFanList = new CColumnListCtrl(this);
    pFanList->setObjectName("1092");
    for (CColumnListCtrl *pList : {pPlayerList, pFanList}) {
        pList->AddExtendedStyle(CColumnListCtrl::LVS_EX_GRIDLINES | CColumnListCtrl::LVS_EX_FULLROWSELECT);
        pList->setSelectionBehavior(QAbstractItemView::SelectRows);
        pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        pList->setShowGrid(true);
    }
    pPlayerList->setIconSize(QSize(16, 16));
    pPlayerList->viewport()->installEventFilter(this);
    pFanList->viewport()->installEventFilter(this);
    pPortrait = NewPlainLabel(this);
    pName = NewPlainLabel(this);
    pScore = NewPlainLabel(this);
    pSilver = NewPlainLabel(this);
    auto *pOk = new QPushButton(QString::fromUtf8(u8"确定"), this);
    pOk->setObjectName("1");
    m_pOk = pOk;
    LayOut(kFormListHeight, kFormFanHeight);
    connect(pOk, &QPushButton::clicked, this, [this] { m_owner.Close(false); });
    connect(pPlayerList, &QTableWidget::cellClicked, this, [this](int nRow, int) { m_owner.ShowItems(nRow); });
}

void CSettlementWindow::LayOut(int nListHeight, int nFanHeight)
{
    const int nGrow = nListHeight - kFormListHeight + nFanHeight - kFormFanHeight;
    setFixedSize(m_nWindowWidth, kWindowHeight + nGrow);
    pPlayerList->setGeometry(kListTop, kListTop, m_nWindowWidth - 2 * kListTop, nListHeight);
    const int nBelow = kListTop + nListHeight + kGap;
    const int nFanLeft = GetFanListLeft();
    pFanList->setGeometry(nFanLeft, nBelow, m_nWindowWidth - nFanLeft - kListTop, nFanHeight);
    pPortrait->setGeometry(40, nBelow, 32, 32);
    pName->setGeometry(kLabelLeft, nBelow + 40, m_nLabelWidth, 20);
    pScore->setGeometry(kLabelLeft, nBelow + 65, m_nLabelWidth, 20);
    pSilver->setGeometry(kLabelLeft, nBelow + 90, m_nLabelWidth, 20);
    m_pOk->setGeometry(m_nWindowWidth / 2 - 40, height() - 40, 80, 28);
    FillListWidths();
}

int CSettlementWindow::GetFanListLeft() const
{
    return kLabelLeft + m_nLabelWidth + kLabelGap;
}

CSettlementWindow::Widths CSettlementWindow::MeasureWidths(const std::vector<std::array<std::string, 2>> &fanRows,
                                                           const std::vector<std::string> &labelTexts)
{
    Widths widths;
    for (int nCol = 0; nCol < pPlayerList->columnCount(); ++nCol) {
        pPlayerList->resizeColumnToContents(nCol);
        widths.players.push_back(pPlayerList->columnWidth(nCol));
    }
    // Every chair's rows at once: showing another chair then keeps them.
    pFanList->DeleteAllItems();
    for (const auto &row : fanRows) {
        const int nRow = pFanList->InsertItem(pFanList->GetItemCount(), row[0]);
        pFanList->SetItemText(nRow, 1, row[1]);
    }
    for (int nCol = 0; nCol < pFanList->columnCount(); ++nCol) {
        pFanList->resizeColumnToContents(nCol);
        widths.fans.push_back(pFanList->columnWidth(nCol));
    }
    pFanList->DeleteAllItems();
    const QFontMetrics metrics(pName->font());
    widths.nLabels = kLeastLabelWidth;
    for (const std::string &strText : labelTexts)
        widths.nLabels = std::max(widths.nLabels, metrics.horizontalAdvance(ToQt(strText)) + 2);
    return widths;
}

void CSettlementWindow::FitWidths(const std::vector<std::array<std::string, 2>> &fanRows,
                                  const std::vector<std::string> &labelTexts)
{
    ensurePolished();
    pPlayerList->ensurePolished();
    pFanList->ensurePolished();
    // The column spec's widths are the least each column keeps.
    std::vector<int> playerSpec, fanSpec;
    for (int nCol = 0; nCol < pPlayerList->columnCount(); ++nCol)
        playerSpec.push_back(pPlayerList->columnWidth(nCol));
    for (int nCol = 0; nCol < pFanList->columnCount(); ++nCol)
        fanSpec.push_back(pFanList->columnWidth(nCol));
    const auto sum = [](const std::vector<int> &v) { return std::accumulate(v.begin(), v.end(), 0); };
    const auto keepSpec = [](std::vector<int> &v, const std::vector<int> &spec) {
        for (size_t i = 0; i < v.size() && i < spec.size(); ++i)
            v[i] = std::max(v[i], spec[i]);
    };
    // A list's columns, its frame and, for the fan list, the scroll bar it
    // shows when its rows are more than the screen's height holds.
    const auto playersNeed = [&](const Widths &w) {
        return 2 * kListTop + 2 * pPlayerList->frameWidth() + sum(w.players);
    };
    const int nScrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pFanList);
    const auto fansNeed = [&](const Widths &w) {
        return kLabelLeft + w.nLabels + kLabelGap + 2 * pFanList->frameWidth() + nScrollBar + sum(w.fans) + kListTop;
    };
    const int nRoom = GetScreenRoom().width();
    QFont font = this->font();
    int nPixels = QFontInfo(font).pixelSize();
    Widths widths;
    for (;;) {
        widths = MeasureWidths(fanRows, labelTexts);
        keepSpec(widths.players, playerSpec);
        keepSpec(widths.fans, fanSpec);
        widths.nWindow = std::max({kWindowWidth, playersNeed(widths), fansNeed(widths)});
        if (widths.nWindow <= nRoom || nPixels <= kMinFontPixels)
            break;
        font.setPixelSize(--nPixels);
        setFont(font);
    }
    // Names too long even for the smallest font give up their room; the
    // amounts stay whole.
    if (nRoom > 0 && widths.nWindow > nRoom) {
        widths.nWindow = std::max(kWindowWidth, nRoom);
        if (!widths.players.empty())
            widths.players[0] = std::max(kLeastNameWidth, widths.players[0] - (playersNeed(widths) - widths.nWindow));
        if (!widths.fans.empty())
            widths.fans[0] = std::max(kLeastNameWidth, widths.fans[0] - (fansNeed(widths) - widths.nWindow));
    }
    m_playerWidths = widths.players;
    m_fanWidths = widths.fans;
    m_nWindowWidth = widths.nWindow;
    m_nLabelWidth = widths.nLabels;
    LayOut(pPlayerList->height(), pFanList->height());
}

void CSettlementWindow::FillListWidths()
{
    const auto fill = [](CColumnListCtrl &list, const std::vector<int> &widths) {
        if (widths.empty() || int(widths.size()) != list.columnCount())
            return;
        const int nOthers = std::accumulate(widths.begin() + 1, widths.end(), 0);
        list.setColumnWidth(0, std::max(widths[0], list.viewport()->width() - nOthers));
        for (size_t i = 1; i < widths.size(); ++i)
            list.setColumnWidth(int(i), widths[i]);
    };
    fill(*pPlayerList, m_playerWidths);
    fill(*pFanList, m_fanWidths);
}

bool CSettlementWindow::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::Resize && (pWatched == pPlayerList->viewport() || pWatched == pFanList->viewport()))
        FillListWidths();
    return QDialog::eventFilter(pWatched, pEvent);
}

void CSettlementWindow::FitLists(int nFanRows)
{
    // The form's lists showed three and a half player rows and four fan
    // rows of the style's height: the player list is made as tall as its
    // header and a row for every chair, so the player who paid is never
    // below its fold, and the fan list as tall as its rows, so the total
    // shows as it opens. The style's sizes hold once the window is polished.
    ensurePolished();
    pPlayerList->ensurePolished();
    pFanList->ensurePolished();
    const int nRows = std::max(pPlayerList->rowCount(), int(CSettlementDlg::kChairs));
    int nNeeded = pPlayerList->horizontalHeader()->sizeHint().height() + 2 * pPlayerList->frameWidth();
    for (int nRow = 0; nRow < nRows; ++nRow)
        nNeeded += nRow < pPlayerList->rowCount() ? pPlayerList->rowHeight(nRow)
                                                   : pPlayerList->verticalHeader()->defaultSectionSize();
    const int nListHeight = std::max(kFormListHeight, nNeeded);
    const int nFanNeeded = pFanList->horizontalHeader()->sizeHint().height() + 2 * pFanList->frameWidth() +
                           nFanRows * pFanList->verticalHeader()->defaultSectionSize();
    // What is left of the screen's height beside the rest of the window;
    // beyond it the list scrolls to its total instead.
    const int nFanRoom = GetScreenRoom().height() - (kWindowHeight - kFormFanHeight + nListHeight - kFormListHeight);
    const int nFanHeight = std::max(kFormFanHeight, std::min(nFanNeeded, nFanRoom));
    LayOut(nListHeight, nFanHeight);
}

QSize CSettlementWindow::GetScreenRoom()
{
    // With the window made, the frame's borders are known wherever the
    // system tells them before mapping.
    winId();
    const QWidget *pOver = parentWidget() != nullptr ? parentWidget()->window() : this;
    const QScreen *pScreen = pOver->screen();
    if (pScreen == nullptr)
        pScreen = QGuiApplication::primaryScreen();
    if (pScreen == nullptr)
        return {};
    const QSize frame = frameGeometry().size() - size();
    return pScreen->availableGeometry().size() - frame;
}

void CSettlementWindow::ShowLastFanRow()
{
    const int nLast = pFanList->rowCount() - 1;
    if (nLast < 0 || !isVisible())
        return;
    // Rows just inserted are laid out later; the scroll range must hold
    // them before the list can scroll to its last.
    pFanList->doItemsLayout();
    pFanList->scrollToItem(pFanList->item(nLast, 0), QAbstractItemView::EnsureVisible);
}

void CSettlementWindow::showEvent(QShowEvent *pEvent)
{
    QDialog::showEvent(pEvent);
    // Only a shown list knows how many rows its viewport holds.
    ShowLastFanRow();
}

void CSettlementWindow::closeEvent(QCloseEvent *pEvent)
{
    // Only "确定" closes the settlement; the close box leaves it on screen.
    pEvent->ignore();
}

CSettlementDlg::CSettlementDlg(ISettlementGame &game, IPaneAppHost &app) : m_game(game), m_app(app) {}

CSettlementDlg::~CSettlementDlg()
{
    delete m_pWindow.data();
    delete m_pClosing.data();
}

void CSettlementDlg::SetHandResult(std::span<const uint8_t> body)
{
    m_handResult.fill(0);
    std::memcpy(m_handResult.data(), body.data(), std::min(body.size(), sizeof m_handResult));
}

void CSettlementDlg::SetSeatResult(size_t nChair, std::span<const uint8_t> body)
{
    if (nChair >= kChairs)
        return;
    m_seatResults[nChair].fill(0);
    std::memcpy(m_seatResults[nChair].data(), body.data(), std::min(body.size(), kSeatResultBytes));
}

int32_t CSettlementDlg::GetSeatWord(size_t nChair, size_t nWord) const
{
    if (nChair >= kChairs || (nWord + 1) * 4 > kSeatResultBytes)
        return 0;
    int32_t nValue = 0;
    std::memcpy(&nValue, m_seatResults[nChair].data() + nWord * 4, 4);
    return nValue;
}

int CSettlementDlg::CountFanRows(size_t nChair) const
{
    if (GetResultWord(kKindWord) == kKindDrawn)
        return 1;
    int nItems = 0;
    for (size_t k = 0; k < kItemCount; ++k)
        nItems += GetSeatWord(nChair, kFirstItemWord + k) != 0 ? 1 : 0;
    // Every hand that is not drawn shows its total: the product starts at 1.
    return nItems + 2;
}

bool CSettlementDlg::HasWon(int nChair) const
{
    return nChair >= 0 && size_t(nChair) < kChairs && GetResultWord(kWonWord + size_t(nChair)) > 0;
}

std::vector<std::string> CSettlementDlg::GetItemNames() const
{
    // The names fill the block's tail; the scan stops at its end even when
    // the server left no NUL.
    const auto *pBytes = reinterpret_cast<const char *>(m_handResult.data());
    std::string_view tail(pBytes + kItemNamesByte, sizeof m_handResult - kItemNamesByte);
    tail = tail.substr(0, std::min(tail.find('\0'), tail.size()));
    std::vector<std::string> names;
    size_t nStart = 0;
    while (nStart <= tail.size()) {
        size_t nEnd = std::min(tail.find('|', nStart), tail.size());
        names.emplace_back(tail.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return names;
}

void CSettlementDlg::SetupColumns()
{
    auto spec = [](std::initializer_list<std::pair<const char8_t *, int>> columns) {
        std::string strSpec;
        for (const auto &[pszTitle, nWidth] : columns)
            strSpec += G(pszTitle) + "|" + std::to_string(ScaleByDpiX(nWidth)) + "|";
        return strSpec;
    };
    // Title and width pairs: every column left-aligned.
    auto build = [](CColumnListCtrl &list, const std::string &strSpec) {
        list.DeleteAllColumns();
        std::string strCopy = strSpec;
        std::vector<char *> fields;
        char *pszField = strCopy.data();
        for (char &c : strCopy) {
            if (c == '|') {
                c = '\0';
                fields.push_back(pszField);
                pszField = &c + 1;
            }
        }
        list.InsertColumns(int(fields.size() / 2), fields.data());
    };
    build(*m_pWindow->pPlayerList,
          spec({{u8"用户名", 150}, {u8"杠积分", 45}, {u8"总积分", 55}, {u8"银子", 80}, {u8"状态", 75}}));
    build(*m_pWindow->pFanList, spec({{u8"名目", 117}, {u8"番数", 83}}));
}

void CSettlementDlg::Open(QWidget *pParent)
{
    if (m_bOpen)
        return;
    m_nFanTotal = 0;
    m_pParent = pParent;
    m_pWindow = new CSettlementWindow(*this, pParent);
    m_bOpen = true;
    SetupColumns();
    FillPlayerList();
    // As tall as the chair with the most items needs, so that showing
    // another chair's items does not resize the window.
    int nFanRows = 0;
    for (size_t c = 0; c < kChairs; ++c)
        nFanRows = std::max(nFanRows, CountFanRows(c));
    FitWidths();
    m_pWindow->FitLists(nFanRows);
    // Centred over the table pane where it is on the screen; the table's
    // size alone would centre it over a table at the screen's corner.
    if (pParent != nullptr) {
        CentreOver(m_pWindow, pParent);
    } else {
        m_pWindow->move((m_game.GetTableWidth() - m_pWindow->width()) / 2,
                        (m_game.GetTableHeight() - m_pWindow->height()) / 2);
    }
    int32_t nFirst = GetResultWord(kFirstChairWord);
    ShowItems(nFirst);
    m_pWindow->show();
    m_pWindow->update();
}

void CSettlementDlg::FillPlayerList()
{
    CColumnListCtrl &list = *m_pWindow->pPlayerList;
    CGameRule *pRule = m_app.GetGameRule();
    int32_t nBanker = pRule != nullptr ? pRule->GetBankerChair() : -1;
    int32_t nDiscarder = GetResultWord(kDiscarderWord);
    for (size_t c = 0; c < kChairs; ++c) {
        std::string strName = m_app.GetSeatName(int(c));
        if (int32_t(c) == nBanker)
            strName += G(u8"(庄)");
        int nRow = list.InsertItem(int(c), strName);
        if (const UserRecord *pSeat = m_app.GetSeatRecord(int(c))) {
            if (const QPixmap *pIcon = m_app.GetPortrait(m_app.GetPortraitIndex(pSeat->nPortraitId), true))
                list.item(nRow, 0)->setIcon(QIcon(*pIcon));
        }
        int64_t nGang = int64_t(GetSeatWord(c, kGangWord)) + GetSeatWord(c, kGangWord + 1) + GetSeatWord(c, kGangWord + 2);
        list.SetItemText(nRow, 1, nGang != 0 ? FormatSigned(nGang, G(u8"分")) : std::string());
        list.SetItemText(nRow, 2, FormatSigned(GetResultWord(kTotalScoreWord + c), G(u8"分")));
        list.SetItemText(nRow, 3, FormatSigned(GetResultWord(kSilverWord + c), G(u8"两")));
        list.SetItemText(nRow, 4, HasWon(int(c)) ? G(nDiscarder == -1 ? u8"自摸" : u8"胡") : std::string());
    }
    // Chairs from the server are marked only when they are chairs.
    if (nDiscarder >= 0 && size_t(nDiscarder) < kChairs && GetResultWord(kKindWord) != kKindDrawn)
        list.SetItemText(nDiscarder, 4, G(u8"放冲"));
    if (int32_t nLiable = GetResultWord(kLiableWord); nLiable != 0) {
        int nChair = m_app.GetUserChair(nLiable);
        if (nChair >= 0 && size_t(nChair) < kChairs)
            list.SetItemText(nChair, 4, G(HasWon(nChair) ? u8"胡(承包)" : u8"承包"));
    }
}

std::vector<std::array<std::string, 2>> CSettlementDlg::MakeItemRows(size_t nChair, int64_t &nProduct) const
{
    std::vector<std::array<std::string, 2>> rows;
    const std::vector<std::string> names = GetItemNames();
    // A hand with penalties only still counts one fan.
    nProduct = 1;
    for (size_t k = 0; k < kItemCount; ++k) {
        const int64_t nValue = GetSeatWord(nChair, kFirstItemWord + k);
        if (nValue == 0)
            continue;
        std::string strName = k < names.size() ? names[k] : std::string();
        if (nValue > 0) {
            rows.push_back({std::move(strName), std::to_string(nValue) + G(u8"番")});
            nProduct = MultiplyFans(nProduct, nValue);
        } else {
            rows.push_back({std::move(strName), "-" + std::to_string(-nValue) + G(u8"分")});
        }
    }
    return rows;
}

std::array<std::string, 3> CSettlementDlg::MakeLabelTexts(size_t nChair) const
{
    const int64_t nScore = GetResultWord(kTotalScoreWord + nChair);
    const int64_t nSilver = GetResultWord(kSilverWord + nChair);
    return {m_app.GetSeatName(int(nChair)),
            nScore >= 0 ? G(u8"得：") + std::to_string(nScore) + G(u8"分") : G(u8"失：") + std::to_string(-nScore) + G(u8"分"),
            nSilver >= 0 ? G(u8"赢：") + std::to_string(nSilver) + G(u8"两")
                         : G(u8"输：") + std::to_string(-nSilver) + G(u8"两")};
}

void CSettlementDlg::FitWidths()
{
    std::vector<std::array<std::string, 2>> fanRows {{G(u8"流局"), std::string()}};
    std::vector<std::string> labelTexts;
    for (size_t c = 0; c < kChairs; ++c) {
        int64_t nProduct = 1;
        std::vector<std::array<std::string, 2>> rows = MakeItemRows(c, nProduct);
        fanRows.insert(fanRows.end(), rows.begin(), rows.end());
        fanRows.push_back({G(u8"总番数"), std::to_string(nProduct) + G(u8"番")});
        for (std::string &strText : MakeLabelTexts(c))
            labelTexts.push_back(std::move(strText));
    }
    m_pWindow->FitWidths(fanRows, labelTexts);
}

void CSettlementDlg::ShowItems(int nChair)
{
    if (m_pWindow == nullptr)
        return;
    size_t c = nChair >= 0 && size_t(nChair) < kChairs ? size_t(nChair) : 0;
    CColumnListCtrl &fans = *m_pWindow->pFanList;
    fans.DeleteAllItems();
    fans.setUpdatesEnabled(false);
    if (GetResultWord(kKindWord) == kKindDrawn) {
        fans.InsertItem(0, G(u8"流局"));
    } else {
        if (const UserRecord *pSeat = m_app.GetSeatRecord(int(c))) {
            const QPixmap *pPortrait = m_app.GetPortrait(m_app.GetPortraitIndex(pSeat->nPortraitId), false);
            m_pWindow->pPortrait->setPixmap(pPortrait != nullptr ? *pPortrait : QPixmap());
        }
        const std::array<std::string, 3> labels = MakeLabelTexts(c);
        m_pWindow->pName->setText(ToQt(labels[0]));
        m_pWindow->pScore->setText(ToQt(labels[1]));
        m_pWindow->pSilver->setText(ToQt(labels[2]));
        int64_t nProduct = 1;
        for (const auto &row : MakeItemRows(c, nProduct)) {
            const int nRow = fans.InsertItem(fans.GetItemCount(), row[0]);
            fans.SetItemText(nRow, 1, row[1]);
        }
        // The total of the player shown first stands for the hand.
        if (m_nFanTotal == 0)
            m_nFanTotal = nProduct;
        if (m_nFanTotal > 0) {
            fans.InsertItem(fans.GetItemCount(), "");
            int nRow = fans.InsertItem(fans.GetItemCount(), G(u8"总番数"));
            fans.SetItemText(nRow, 1, std::to_string(m_nFanTotal) + G(u8"番"));
        }
    }
    fans.setUpdatesEnabled(true);
    m_pWindow->ShowLastFanRow();
}

void CSettlementDlg::Close(bool bSilent)
{
    if (!m_bOpen)
        return;
    if (!bSilent)
        m_app.PlayBuiltinSound(kSoundClose, kCloseSoundFlags);
    if (m_pWindow != nullptr)
        m_pWindow->hide();
    m_game.OnSettlementClosed();
    m_bOpen = false;
    // The button that called us is a child of the window: it goes once the
    // click has returned to the event loop.
    // A window still waiting from an earlier close goes now; this one waits
    // for the event loop, or for this object's end, whichever comes first.
    delete m_pClosing.data();
    m_pClosing = m_pWindow;
    if (m_pWindow != nullptr)
        m_pWindow->deleteLater();
    m_pWindow = nullptr;
}
