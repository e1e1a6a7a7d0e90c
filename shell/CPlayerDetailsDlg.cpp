/*
 * Shows one user's record as read-only text rows under a portrait, in a dialog that is refilled
 * rather than rebuilt. The constructor makes one edit per row of the layout table and files it
 * under its field id; SetUser later writes through those ids, turning GBK text into Qt strings.
 * ShowBeside is the full path: place, fill, paint, show. The record is kept, because the refresh
 * link needs its user id to ask the host again.
 */
#include "shell/CPlayerDetailsDlg.h"

#include "controls/CHyperLinkStatic.h"
#include "controls/PlainText.h"
#include "platform/GbkText.h"
#include "platform/qt/SystemColors.h"
#include "shell/IPaneAppHost.h"
#include "shell/PortraitFile.h"
#include "shell/ShellText.h"

#include <QBitmap>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <array>
#include <charconv>

namespace {

// Used when the user's own portrait can't be loaded.
constexpr int kDefaultPortraitIcon = 151;
constexpr int kPortraitX = 10;
constexpr int kPortraitY = 4;
constexpr int kBesideGap = 5;

// Ties a field id to its row label. The order of the table is the order of the rows from top to
// bottom, independent of the numeric ids.
struct FieldLayout {
    int nField;
    const char8_t *pszLabel;
};

constexpr std::array<FieldLayout, 16> kFieldLayout = {{
    {CPlayerDetailsDlg::kName, u8"用户名"},
    {CPlayerDetailsDlg::kNickName, u8"昵称"},
    {CPlayerDetailsDlg::kWealth, u8"财富"},
    {CPlayerDetailsDlg::kSilver, u8"银子"},
    {CPlayerDetailsDlg::kLevel, u8"级别"},
    {CPlayerDetailsDlg::kScore, u8"积分"},
    {CPlayerDetailsDlg::kExperience, u8"经验"},
    {CPlayerDetailsDlg::kDisconnectRate, u8"断线率"},
    {CPlayerDetailsDlg::kNetSpeed, u8"网速"},
    {CPlayerDetailsDlg::kWins, u8"胜"},
    {CPlayerDetailsDlg::kLosses, u8"负"},
    {CPlayerDetailsDlg::kDraws, u8"和"},
    {CPlayerDetailsDlg::kWinRate, u8"胜率"},
    {CPlayerDetailsDlg::kFriend, u8"好友"},
    {CPlayerDetailsDlg::kUnwelcome, u8"黑名单"},
    {CPlayerDetailsDlg::kWatched, u8"旁观"},
}};

// "%.2f%%" without the process locale: the decimal point is always '.'.
std::string FormatPercent(double dValue)
{
    // 64 characters hold any realistic rate; a value too long for the buffer makes to_chars report
    // an error, and the text falls back to "0.00%".
    std::array<char, 64> buffer {};
    auto [pEnd, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), dValue, std::chars_format::fixed, 2);
    if (ec != std::errc())
        return "0.00%";
    return std::string(buffer.data(), pEnd) + "%";
}

// Counts from the hall are summed in 64 bits.
int64_t GamesPlayed(const UserRecord &record)
{
    // Widening the first term makes the whole sum 64-bit, so large counts can't overflow an int.
    return int64_t(record.nWins) + record.nLosses + record.nDraws;
}

}  // namespace

std::string FormatDisconnectRate(const UserRecord &record)
{
    int64_t nGames = GamesPlayed(record);
    // Testing for zero avoids a division by zero. With 1 disconnect in 8 games the result is
    // 12.50%. Disconnects are not part of the games sum, so the rate can exceed 100%.
    return nGames == 0 ? "0.00%" : FormatPercent(double(record.nDisconnects) * 100.0 / double(nGames));
}

std::string FormatWinRate(const UserRecord &record)
{
    int64_t nGames = GamesPlayed(record);
    // A user without games counts as unbeaten here, unlike the disconnect rate, which starts at
    // zero. Draws stay in the divisor: 3 wins, 1 loss and 2 draws give 50.00%.
    return nGames == 0 ? "100%" : FormatPercent(double(record.nWins) * 100.0 / double(nGames));
}

CPlayerDetailsDlg::CPlayerDetailsDlg(IPaneAppHost &host, QWidget *pParent) : QDialog(pParent), m_host(host)
{
    setWindowTitle(QString::fromUtf8(u8"详细信息"));
    setModal(false);
    const int nRowHeight = 22;
    // The first row starts 8 pixels below the portrait; y then moves down one row per field, and
    // the links and the dialog height follow from where it ends.
    int y = kPortraitY + kPortraitSize + 8;
    for (const FieldLayout &layout : kFieldLayout) {
        QLabel *pLabel = NewPlainLabel(this, QString::fromUtf8(layout.pszLabel));
        pLabel->setGeometry(10, y, 60, nRowHeight - 2);
        pLabel->setAttribute(Qt::WA_TranslucentBackground);
        auto *pEdit = new QLineEdit(this);
        pEdit->setReadOnly(true);
        pEdit->setGeometry(72, y, 150, nRowHeight - 2);
        // The dialog is the edit's parent and deletes it; the map only holds a pointer for lookup.
        m_fields[layout.nField] = pEdit;
        y += nRowHeight;
    }
    m_pRefresh = new CHyperLinkStatic(this);
    m_pRefresh->setText(QString::fromUtf8(u8"刷新"));
    m_pRefresh->setGeometry(120, y + 4, 40, 20);
    m_pRefresh->PreSubclassWindow();
    connect(m_pRefresh, &CHyperLinkStatic::clicked, this, [this] { OnRefresh(); });
    m_pClose = new CHyperLinkStatic(this);
    m_pClose->setText(QString::fromUtf8(u8"关闭"));
    m_pClose->setGeometry(180, y + 4, 40, 20);
    m_pClose->PreSubclassWindow();
    connect(m_pClose, &CHyperLinkStatic::clicked, this, [this] { OnClose(); });
    // 16 rows of 22 pixels add 352 to the starting y, and 32 more leave room for the links. A new
    // table row makes the dialog grow by itself.
    setFixedSize(232, y + 32);
}

void CPlayerDetailsDlg::SetField(int nField, const std::string &strGbk)
{
    // An id without a row is ignored.
    if (auto it = m_fields.find(nField); it != m_fields.end())
        it->second->setText(QString::fromStdString(platform::GbkToUtf8(strGbk)));
}

std::string CPlayerDetailsDlg::GetFieldText(int nField) const
{
    auto it = m_fields.find(nField);
    return it != m_fields.end() ? platform::Utf8ToGbk(it->second->text().toStdString()) : std::string();
}

void CPlayerDetailsDlg::SetUser(const UserRecord &record)
{
    // Kept whole, since OnRefresh takes the user id from it later.
    m_record = record;
    QPixmap portrait = LoadPortraitBitmap(m_host.GetPortraitDir(), record.nPortraitId);
    if (!portrait.isNull()) {
        // Pixels of the mask colour become transparent, so the white painted by paintEvent shows
        // through them.
        portrait.setMask(portrait.createMaskFromColor(platform::ColorrefToQColor(kPortraitMask), Qt::MaskInColor));
        m_portrait = portrait;
    } else {
        m_portrait = LoadDefaultPortrait(kDefaultPortraitIcon);
    }
    const std::string strYes = platform::Gbk(u8"是");
    SetField(kName, ReadTextField(record.szName));
    SetField(kNickName, ReadTextField(record.szNickName));
    SetField(kWealth, GetWealthTitle(record.nSilver));
    SetField(kSilver, FormatInt(record.nSilver) + platform::Gbk(u8"两"));
    SetField(kLevel, ReadTextField(record.szLevelTitle));
    SetField(kScore, FormatInt(record.nScore));
    SetField(kExperience, FormatInt(record.nExperience));
    SetField(kNetSpeed, FormatInt(record.nNetSpeed));
    SetField(kWins, FormatInt(record.nWins));
    SetField(kLosses, FormatInt(record.nLosses));
    SetField(kDraws, FormatInt(record.nDraws));
    SetField(kDisconnectRate, FormatDisconnectRate(record));
    SetField(kWinRate, FormatWinRate(record));
    // An empty text is written on purpose: the dialog is reused, and a "是" from the previous user
    // would otherwise stay.
    SetField(kFriend, record.nFriend != 0 ? strYes : std::string());
    SetField(kUnwelcome, record.nUnwelcome != 0 ? strYes : std::string());
    SetField(kWatched, ReadTextField(record.szWatchedName));
    update();
}

QPoint CPlayerDetailsDlg::PlaceBeside(QSize dialogSize, int nPlayerPaneLeft, int nTablePaneTop)
{
    // For example, a pane at x 800 and a dialog 232 wide give 800 - 5 - 232 = 563, so the right
    // edge lands at 795.
    return QPoint(nPlayerPaneLeft - kBesideGap - dialogSize.width(), nTablePaneTop);
}

void CPlayerDetailsDlg::ShowBeside(const UserRecord &record, int nPlayerPaneLeft, int nTablePaneTop)
{
    move(PlaceBeside(size(), nPlayerPaneLeft, nTablePaneTop));
    SetUser(record);
    // Paints at once when the dialog is already open for another user; on a hidden dialog it does
    // nothing and show brings the first paint.
    repaint();
    show();
    raise();
}

void CPlayerDetailsDlg::OnClose()
{
    m_host.PlayBuiltinSound(kSoundButton);
    hide();
}

void CPlayerDetailsDlg::OnRefresh()
{
    m_host.PlayBuiltinSound(kSoundButton);
    // Only asks; the fields keep their old values until SetUser or ShowBeside is called with a new
    // record.
    m_host.ShowUserInHall(m_record.nUserId);
}

void CPlayerDetailsDlg::paintEvent(QPaintEvent * /*pEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The pixmap is scaled to the square, whatever size the file had.
    if (!m_portrait.isNull())
        painter.drawPixmap(QRect(kPortraitX, kPortraitY, kPortraitSize, kPortraitSize), m_portrait);
}
