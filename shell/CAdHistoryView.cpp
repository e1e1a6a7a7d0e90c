#include "shell/CAdHistoryView.h"
#include "controls/ColumnFit.h"
#include "controls/PlainText.h"

#include "platform/GbkText.h"
#include "platform/qt/TimerService.h"
#include "platform/qt/WidgetFonts.h"
#include "shell/AdvertMessages.h"
#include "shell/CAdvertAppBridge.h"
#include "shell/CSkinLibrary.h"
#include "shell/ICursorPosition.h"
#include "shell/IBrowserApp.h"
#include "shell/ShellPaths.h"
#include "shell/ShellText.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kAdvertTabData = 4;
constexpr uint32_t kScoreTabData = 5;
constexpr const char *kBrowserPlaceholder = "135";

}  // namespace

CAdHistoryView::CAdHistoryView(QWidget *pParent, std::unique_ptr<IHtmlLoader> pLoader)
    : CGameFormView(pParent), m_pApp(&CAdvertAppBridge::Instance()), m_pCursor(&CQtCursorPosition::Instance())
{
    OnInitialUpdate(std::move(pLoader));
}

CAdHistoryView::~CAdHistoryView() = default;

void CAdHistoryView::SetAdvertApp(IAdvertPaneApp *pApp)
{
    m_pApp = pApp != nullptr ? pApp : &CAdvertAppBridge::Instance();
}

void CAdHistoryView::SetCursorPosition(const ICursorPosition *pCursor)
{
    m_pCursor = pCursor != nullptr ? pCursor : &CQtCursorPosition::Instance();
}

void CAdHistoryView::OnInitialUpdate(std::unique_ptr<IHtmlLoader> pLoader)
{
    auto *pPlaceholder = new QWidget(this);
    pPlaceholder->setObjectName(kBrowserPlaceholder);
    m_pBrowser = new CHtmlCtrl(nullptr, std::move(pLoader));
    m_pBrowser->CreateFromStatic(pPlaceholder);
    // The hall's host list, which the tabbed pane names too: with none the
    // filter refuses every address and the advert never shows.
    m_pBrowser->EnableUrlFilter(1);
    m_pBrowser->SetUrlListFile(GetAdvertDomainPath());
    // An advert's link to a window of its own opens in the desktop's browser.
    m_pBrowser->SetNewWindowHandler([this](const std::string &strUrl) { m_pApp->OpenUrl(strUrl, false); });
    CreateTabs();
    platform::LogFont logFont = platform::GetDefaultGuiLogFont();
    logFont.lfHeight = -14;
    logFont.lfWeight = 400;
    m_boardFont = platform::CreateFontIndirect(logFont);
    CreateScoreList();
    ShowPage(0);
}

void CAdHistoryView::CreateTabs()
{
    m_pTabs = new CCustomTabCtrl(this);
    m_pTabs->SetDlgCtrlID(kTabCtrlId);
    m_pTabs->setGeometry(0, 0, width(), kTabStripHeight);
    m_pTabs->SetNotifyHandler([this](const TabNotifyRecord &record) { return OnTabNotify(record); });
    m_pTabs->InsertItem(0, "Velmora", kAdvertTabData);
    m_pTabs->InsertItem(1, platform::Gbk(u8"战绩榜"), kScoreTabData);
    m_pTabs->SetCurSel(0);
    m_pTabs->ModifyStyle(0, CCustomTabCtrl::kStyleTop | CCustomTabCtrl::kStyleAutoHideButtons);
    m_nShownPage = 0;
}

void CAdHistoryView::CreateScoreList()
{
    m_pScores = new CColumnListCtrl(this);
    m_pScores->hide();
    m_pScores->setGeometry(0, m_pTabs->height(), width(), std::max(0, height() - m_pTabs->height()));
    m_pScores->AddExtendedStyle(CColumnListCtrl::LVS_EX_GRIDLINES | CColumnListCtrl::LVS_EX_FULLROWSELECT);
    // Every row 22 pixels high, as the one-pixel image list made them.
    m_pScores->verticalHeader()->setMinimumSectionSize(kScoreRowHeight);
    m_pScores->verticalHeader()->setDefaultSectionSize(kScoreRowHeight);
    m_pScores->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    std::string strSpec = platform::Gbk(u8"用户名|130|上一局|60|总银子|60");
    std::vector<char> spec(strSpec.begin(), strSpec.end());
    spec.push_back('\0');
    char *fields[6] = {};
    int nFields = SplitByBar(spec.data(), fields, 6, nullptr);
    m_pScores->InsertColumns(nFields / 2, fields);
    m_pScores->setFont(m_boardFont);
    QPalette palette = m_pScores->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, Qt::white);
    m_pScores->setPalette(palette);
}

void CAdHistoryView::ApplySkin()
{
    m_pSkinBackground = CSkinLibrary::Instance().GetBitmapRes("OperateBK");
    if (m_pTabs)
        m_pTabs->SetBackground(m_pSkinBackground);
}

void CAdHistoryView::RefillScoreNames(int nResetTotals)
{
    m_pScores->DeleteAllItems();
    if (nResetTotals != 0) {
        m_lastHand.fill(0);
        m_totals.fill(0);
    }
    for (int nChair = 0; nChair < kChairCount; ++nChair) {
        m_seatNames[nChair] = m_pApp->GetSeatName(nChair);
        if (m_seatNames[nChair].empty())
            continue;
        int nRow = m_pScores->InsertItem(m_pScores->GetItemCount(), m_seatNames[nChair]);
        m_pScores->SetItemText(nRow, 1, FormatInt(m_lastHand[nChair]));
        m_pScores->SetItemText(nRow, 2, std::to_string(m_totals[nChair]));
        if (QTableWidgetItem *pName = m_pScores->item(nRow, 0))
            pName->setToolTip(MakePlainToolTip(pName->text()));
    }
    FitScoreColumns();
}

void CAdHistoryView::AddHandScore(int nChair, int nAmount)
{
    if (nChair < 0 || nChair >= kChairCount)
        return;
    m_lastHand[nChair] = nAmount;
    m_totals[nChair] += nAmount;
    WriteScoreRows();
}

void CAdHistoryView::SetScores(const std::array<int, kChairCount> &lastHand,
                               const std::array<int, kChairCount> &totals)
{
    m_lastHand = lastHand;
    std::copy(totals.begin(), totals.end(), m_totals.begin());
    WriteScoreRows();
}

void CAdHistoryView::WriteScoreRows()
{
    // Rows are written by chair number even where free chairs left no row,
    // as the board always did; rows that do not exist stay absent.
    for (int i = 0; i < kChairCount && i < m_pScores->GetItemCount(); ++i) {
        m_pScores->SetItemText(i, 1, FormatInt(m_lastHand[i]));
        m_pScores->SetItemText(i, 2, std::to_string(m_totals[i]));
    }
    FitScoreColumns();
}

std::string CAdHistoryView::GetScoreRowName(int nRow) const
{
    return m_pScores->GetItemText(nRow, 0);
}

int CAdHistoryView::GetLastHand(int nChair) const
{
    return nChair >= 0 && nChair < kChairCount ? m_lastHand[nChair] : 0;
}

int64_t CAdHistoryView::GetTotal(int nChair) const
{
    return nChair >= 0 && nChair < kChairCount ? m_totals[nChair] : 0;
}

void CAdHistoryView::ShowPage(int nPage)
{
    m_nShownPage = nPage;
    m_pBrowser->setVisible(nPage == 0);
    m_pScores->setVisible(nPage != 0);
    m_pTabs->SetCurSel(nPage);
    update();
}

platform::LRESULT CAdHistoryView::OnTabNotify(const TabNotifyRecord &record)
{
    if (record.hdr.idFrom != kTabCtrlId || record.hdr.code != CCustomTabCtrl::kNotifySelChange)
        return 0;
    ShowPage(record.nItem);
    if (m_nShownPage != 0)
        platform::SetTimer(GetHandle(), kReturnTimerId, kReturnPeriodMs);
    return 0;
}

bool CAdHistoryView::IsCursorInside() const
{
    QRect rect(mapToGlobal(QPoint(0, 0)), size());
    return rect.contains(m_pCursor->GetCursorPos());
}

void CAdHistoryView::OnTimer(uint32_t nIDEvent)
{
    if (nIDEvent != kReturnTimerId) {
        CGameFormView::OnTimer(nIDEvent);
        return;
    }
    if (m_nShownPage != 0 && IsCursorInside())
        return;
    platform::KillTimer(GetHandle(), kReturnTimerId);
    if (m_nShownPage != 0)
        ShowPage(0);
}

void CAdHistoryView::OnGameStart(std::unique_ptr<platform::MessagePayload> payload)
{
    if (auto *pUrl = dynamic_cast<platform::ValuePayload<std::string> *>(payload.get())) {
        m_strAdvertUrl = pUrl->value;
        m_pBrowser->Navigate(m_strAdvertUrl);
    }
    RefillScoreNames(0);
}

platform::LRESULT CAdHistoryView::OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                            std::unique_ptr<platform::MessagePayload> payload)
{
    if (message == WM_GAME_START) {
        OnGameStart(std::move(payload));
        return 0;
    }
    return CGameFormView::OnMessage(message, wParam, lParam, std::move(payload));
}

void CAdHistoryView::OnLayout()
{
    int cx = GetClientWidth();
    int cy = GetClientHeight();
    int h = m_pTabs->height();
    m_pTabs->setGeometry(0, 0, cx, h);
    m_pBrowser->setGeometry(0, h, cx, std::max(0, cy - h));
    m_pScores->setGeometry(0, h, cx, std::max(0, cy - h));
    // The halves and quarters of the list's inside: of its outer width they
    // overran the frame and brought a scroll bar that hid the last row.
    FitScoreColumns();
    FitScoreRows();
    update();
}

void CAdHistoryView::FitScoreColumns()
{
    const int nInside = std::max(0, m_pScores->width() - 2 * m_pScores->frameWidth());
    if (m_pScores->columnCount() != 3)
        return;
    // Halves and quarters where the amounts fit them; a large amount takes
    // what it needs from the name, which is then cut (its tooltip whole)
    // down to two characters and an ellipsis. Two ten-digit amounts need
    // more than the narrowest column has: the board's font then steps down
    // until they fit beside that much of the names.
    const std::vector<int> preferred = {nInside / 2, nInside / 4, nInside - nInside / 2 - nInside / 4};
    QFont font = m_boardFont;
    ColumnNeeds needs;
    for (int nPixels = std::max(m_boardFont.pixelSize(), int(kMinScorePixels));; --nPixels) {
        font.setPixelSize(nPixels);
        if (m_pScores->font() != font) {
            m_pScores->setFont(font);
            m_pScores->horizontalHeader()->setFont(font);
        }
        needs = MeasureColumnTexts(*m_pScores, {});
        if (needs.widths[1] + needs.widths[2] + needs.nLeastName <= nInside || nPixels <= kMinScorePixels)
            break;
    }
    const std::vector<int> widths =
        FitColumnWidths({preferred, needs.widths, nInside, 0, needs.nLeastName, needs.least});
    for (size_t i = 0; i < widths.size(); ++i)
        m_pScores->setColumnWidth(int(i), widths[i]);
}

void CAdHistoryView::FitScoreRows()
{
    // Four rows of 22 pixels and the header fill the pane's height only just;
    // the board's font may need a little more, and then the rows give way
    // down to the font's own height so that every chair shows whole.
    const int nHeader = m_pScores->horizontalHeader()->sizeHint().height();
    const int nRoom = m_pScores->height() - nHeader - 2 * m_pScores->frameWidth();
    const int nFontRow = QFontMetrics(m_pScores->font()).height() + 2;
    const int nRow = std::max(nFontRow, std::min(int(kScoreRowHeight), nRoom / kChairCount));
    m_pScores->verticalHeader()->setMinimumSectionSize(std::min(nRow, int(kScoreRowHeight)));
    m_pScores->verticalHeader()->setDefaultSectionSize(nRow);
    for (int nItem = 0; nItem < m_pScores->rowCount(); ++nItem)
        m_pScores->setRowHeight(nItem, nRow);
}

void CAdHistoryView::paintEvent(QPaintEvent * /*pEvent*/)
{
    // The children cover the pane; what shows between them is the dialog face.
    QPainter painter(this);
    painter.fillRect(rect(), platform::ColorrefToQColor(platform::GetSysColor(platform::COLOR_BTNFACE)));
}
