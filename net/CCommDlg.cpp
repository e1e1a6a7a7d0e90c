/*
 * Shows a small notice window whose text, hide delay and skin arrive as messages or direct calls.
 * A text message leads to ShowText, which centres and shows the window and replaces the hide
 * timer; a text message without a payload hides it. Showing and hiding in turn start and stop the
 * waiting bar through the widget's events. A skin path, set at construction or by message, reloads
 * the background and the bar's colours together and repaints.
 */
#include "net/CCommDlg.h"

#include "controls/CWaitingBar.h"
#include "controls/PlainText.h"
#include "net/CommMessages.h"
#include "net/ICommDlgApp.h"
#include "platform/GbkText.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/qt/BlockingWait.h"
#include "platform/qt/SystemColors.h"
#include "platform/qt/TimerService.h"
#include "platform/qt/WidgetFonts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <algorithm>

using platform::COLORREF;
using platform::RGB;

namespace {

// The dialog's layout in dialog units, and the units of its font ("宋体"
// 9 pt at 96 dpi: 6 pixels across, 12 down, per 4 and 8 dialog units).
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 12;
struct DluRect {
    int x, y, cx, cy;
};
// In pixels the dialog is 311 by 68: 207 * 6 / 4 is 310.5, rounded up, and 45 * 12 / 8 is 67.5,
// rounded up.
constexpr DluRect kDialogRect = {0, 0, 207, 45};
constexpr DluRect kBarRect = {5, 32, 197, 9};
constexpr DluRect kTextRect = {17, 12, 174, 18};

constexpr COLORREF kDefaultBarForeground = RGB(46, 70, 26);
constexpr COLORREF kDefaultBarBackground = RGB(115, 148, 66);

// The profile buffer the skin reads use.
constexpr size_t kSkinValueBytes = 258;
// WM_TIMER periods are 32-bit milliseconds.
constexpr int64_t kMaxHideSeconds = UINT32_MAX / 1000;

// MulDiv rounds halves away from zero.
int DluToPixels(int nUnits, int nBaseUnit, int nDluPerBase)
{
    // Adding half the divisor rounds to nearest only for non-negative products, which all the
    // rectangles above give.
    return (nUnits * nBaseUnit + nDluPerBase / 2) / nDluPerBase;
}

QRect DluToRect(const DluRect &r)
{
    return QRect(DluToPixels(r.x, kBaseUnitX, 4), DluToPixels(r.y, kBaseUnitY, 8), DluToPixels(r.cx, kBaseUnitX, 4),
                 DluToPixels(r.cy, kBaseUnitY, 8));
}

// The drive and directory of a system path: up to its last separator.
std::string GetFolderOfAnySlash(const std::string &path)
{
    // Skin paths may use either separator. The result keeps its trailing one, so a file name can
    // be appended directly; a path without any gives an empty folder.
    const size_t nSlash = path.find_last_of("\\/");
    return nSlash == std::string::npos ? std::string() : path.substr(0, nSlash + 1);
}

}  // namespace

CCommDlg::CCommDlg(ICommDlgApp &app, QWidget *pParent)
    : QWidget(pParent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      platform::MessageTarget(this),
      m_app(app)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The size is in tenths of a point, so 90 is the 9 pt font on which the base units rest.
    setFont(platform::CreatePointFont(90, platform::Gbk(u8"宋体")));
    setFixedSize(DluToRect(kDialogRect).size());
    CreateControls();
    // It takes no input; its controls still draw in their normal colours.
    setEnabled(false);
    platform::BlockingWait::RegisterWaitingDialog(this);
    // Must follow CreateControls, because loading the skin sets colours on the waiting bar.
    OnSetSkinPath(m_app.GetSkinPath());
}

CCommDlg::~CCommDlg()
{
    StopHideTimer();
}

void CCommDlg::CreateControls()
{
    m_pWaitingBar = new CWaitingBar(this);
    m_pWaitingBar->setGeometry(DluToRect(kBarRect));
    // Connection notices carry the server's and the hall's words.
    m_pText = NewPlainLabel(this);
    m_pText->setGeometry(DluToRect(kTextRect));
    m_pText->setWordWrap(true);
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = m_pText->palette();
    const QColor text = platform::ColorrefToQColor(platform::GetSysColor(platform::COLOR_WINDOWTEXT));
    palette.setColor(QPalette::Active, QPalette::WindowText, text);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, text);
    // The label inherits the dialog's disabled state and draws from this group, which would
    // otherwise show the text greyed.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, text);
    m_pText->setPalette(palette);
}

void CCommDlg::ShowText(const std::string &gbkText, int64_t nSeconds)
{
    update();
    m_pText->setText(QString::fromStdString(platform::GbkToUtf8(gbkText)));
    CentreOnScreen();
    show();
    raise();
    // A text that is to stay must not be hidden by the timer of an earlier
    // one.
    StopHideTimer();
    if (nSeconds > 0) {
        // The cap is applied before the multiplication: at most 4294967 seconds become 4294967000
        // ms, which still fits 32 bits. Zero and negative values start no timer.
        const auto uElapse = static_cast<uint32_t>(std::min(nSeconds, kMaxHideSeconds) * 1000);
        if (platform::SetTimer(GetHandle(), kHideTimerId, uElapse))
            m_nHideTimer = kHideTimerId;
    }
}

QString CCommDlg::GetText() const
{
    return m_pText->text();
}

platform::LRESULT CCommDlg::OnMessage(platform::UINT message, platform::WPARAM, platform::LPARAM lParam,
                                      std::unique_ptr<platform::MessagePayload> payload)
{
    if (message == WM_COMM_WAITTEXT) {
        // The hide timer may still be running here. Its tick then hides a hidden dialog, and a new
        // text stops it first.
        if (payload == nullptr) {
            hide();
            return 0;
        }
        // lParam carries the seconds to show the text. A payload of another type is dropped
        // without changing the dialog.
        if (auto *pText = dynamic_cast<TextPayload *>(payload.get()))
            ShowText(pText->value, lParam);
        return 0;
    }
    if (message == WM_COMM_SETSKINPATH) {
        if (auto *pPath = dynamic_cast<TextPayload *>(payload.get()))
            OnSetSkinPath(std::move(pPath->value));
        return 0;
    }
    return 0;
}

void CCommDlg::OnTimer(uint32_t nIDEvent)
{
    if (nIDEvent != kHideTimerId)
        return;
    hide();
    // The timer repeats until killed, so it is stopped at its first tick.
    StopHideTimer();
}

void CCommDlg::StopHideTimer()
{
    // The id is nonzero only after SetTimer succeeded, so this can be called at any time, also
    // twice.
    if (m_nHideTimer != 0)
        platform::KillTimer(GetHandle(), m_nHideTimer);
    m_nHideTimer = 0;
}

void CCommDlg::OnSetSkinPath(std::string strSkinPath)
{
    m_strSkinPath = std::move(strSkinPath);
    LoadBackground();
    LoadBarColors();
    update();
}

// A missing key or a file that does not load leaves no bitmap: the plain
// button-face background.
void CCommDlg::LoadBackground()
{
    const std::string ini = platform::ResolvePath(m_strSkinPath);
    const std::string name = platform::GetPrivateProfileString("BitmapResource", "CommDlgBK", "", ini, kSkinValueBytes);
    // Cleared before the early return, so that a skin without a bitmap does not keep the previous
    // skin's picture.
    m_background = QImage();
    if (name.empty())
        return;
    const std::string file = platform::ResolvePath(GetFolderOfAnySlash(m_strSkinPath) + name);
    m_background.load(QString::fromStdString(file));
}

void CCommDlg::LoadBarColors()
{
    const std::string ini = platform::ResolvePath(m_strSkinPath);
    const std::string fg = platform::GetPrivateProfileString("CommColors", "WaitBarfg", "", ini, kSkinValueBytes);
    const std::string bg = platform::GetPrivateProfileString("CommColors", "WaitBarbg", "", ini, kSkinValueBytes);
    m_pWaitingBar->SetColors(m_app.ParseRgbString(fg, kDefaultBarForeground),
                             m_app.ParseRgbString(bg, kDefaultBarBackground));
}

void CCommDlg::CentreOnScreen()
{
    // Subtracting the dialog's own centre aligns the two: on a free area of 1024 by 768 at the
    // origin, (511, 383) minus (155, 33) gives (356, 350). Without a primary screen the dialog
    // stays where it is.
    if (QScreen *pScreen = QGuiApplication::primaryScreen())
        move(pScreen->availableGeometry().center() - rect().center());
}

void CCommDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_background.isNull())
        painter.fillRect(rect(), platform::ColorrefToQColor(platform::GetSysColor(platform::COLOR_BTNFACE)));
    else
        painter.drawImage(rect(), m_background);
}

void CCommDlg::showEvent(QShowEvent *pEvent)
{
    QWidget::showEvent(pEvent);
    // A new text on a dialog already visible brings no show event, so the bar keeps turning
    // without a restart.
    m_pWaitingBar->Start(kBarPeriodMs);
}

void CCommDlg::hideEvent(QHideEvent *pEvent)
{
    QWidget::hideEvent(pEvent);
    m_pWaitingBar->Stop();
}
