/*
 * Builds four buttons from one constant table, skins and places them, and turns their clicks into
 * calls on the host. ApplySkin takes pictures and button size from the skin and lays out again if
 * the pane has a size; later size changes arrive through OnLayout. The table, m_buttons and the
 * row on screen share one order, while the stacked layout finds its buttons by id.
 */
#include "shell/CMJOperateView.h"

#include "controls/ControlDrawing.h"
#include "controls/PlainText.h"
#include "net/CWaitCursor.h"
#include "shell/CSkinLibrary.h"
#include "shell/CSkinManager.h"
#include "shell/IOperateHost.h"
#include "shell/ShellMessages.h"

#include <QPainter>

namespace {

struct ButtonLook {
    int nId;
    // The picture's key in the skin's [BitmapResource].
    const char *pszSkinKey;
    // Serves as tooltip, and as the caption when the skin has no picture.
    const char8_t *pszTip;
};

// The position here is the index in m_buttons and the place in the row, left to right.
constexpr std::array<ButtonLook, 4> kButtonLooks = {{
    {CMJOperateView::kRules, "OperateRules", u8"游戏规则"},
    {CMJOperateView::kSettings, "OperateSettings", u8"游戏设置"},
    {CMJOperateView::kNothing, "OperateBlank", u8""},
    {CMJOperateView::kClose, "OperateClose", u8"退出游戏"},
}};

// The seat flag under which a small screen stacks the buttons.
constexpr int32_t kStackedSeatFlag = 2;

}  // namespace

CMJOperateView::CMJOperateView(IOperateHost &host, QWidget *pParent) : CGameFormView(pParent), m_host(host)
{
    for (size_t i = 0; i < kButtonLooks.size(); ++i) {
        auto *pButton = new QPushButton(this);
        int nId = kButtonLooks[i].nId;
        pButton->setObjectName(QString::number(nId));
        SetPlainToolTip(pButton, QString::fromUtf8(kButtonLooks[i].pszTip));
        pButton->setFlat(true);
        connect(pButton, &QPushButton::clicked, this, [this, nId] { OnButton(nId); });
        m_buttons[i] = pButton;
    }
}

// Returns null for an unknown id. LayoutButtons uses the result untested, so each id in its
// stacking order needs an entry in kButtonLooks.
QPushButton *CMJOperateView::GetButton(int nId) const
{
    for (size_t i = 0; i < kButtonLooks.size(); ++i) {
        if (kButtonLooks[i].nId == nId)
            return m_buttons[i];
    }
    return nullptr;
}

void CMJOperateView::SetButtonSize(int nWidth, int nHeight)
{
    m_nButtonWidth = nWidth;
    m_nButtonHeight = nHeight;
}

void CMJOperateView::ApplySkin()
{
    CSkinLibrary &skin = CSkinLibrary::Instance();
    // Only the pointer is kept, so this must run again whenever the library replaces its pixmaps.
    m_pBackground = skin.GetBitmapRes("OperateBK");
    // The size must be known before the icons and the layout below use it; without a manager the
    // previous size stays.
    if (const CSkinManager *pManager = m_host.GetSkinManager())
        SetButtonSize(pManager->GetButtonWidth(), pManager->GetButtonHeight());
    for (size_t i = 0; i < kButtonLooks.size(); ++i) {
        const QPixmap *pPicture = skin.GetBitmapRes(kButtonLooks[i].pszSkinKey);
        m_buttons[i]->setIcon(pPicture != nullptr ? QIcon(*pPicture) : QIcon());
        // A skin without the button's picture still shows what it does.
        m_buttons[i]->setText(pPicture != nullptr ? QString() : QString::fromUtf8(kButtonLooks[i].pszTip));
        m_buttons[i]->setIconSize(QSize(m_nButtonWidth, m_nButtonHeight));
    }
    // Before the pane has a size there is nothing to divide up, and OnLayout does the placing
    // later.
    if (GetClientWidth() != 0)
        LayoutButtons(GetClientWidth(), GetClientHeight());
    update();
}

bool CMJOperateView::IsStacked() const
{
    return m_host.GetSeatFlag() == kStackedSeatFlag && m_host.IsSmallScreen();
}

void CMJOperateView::LayoutButtons(int cx, int cy)
{
    int w = m_nButtonWidth;
    int h = m_nButtonHeight;
    if (IsStacked()) {
        // Stacking has its own order, from the top: with height 36 the tops are 0, 36, 72 and 108.
        const std::array<int, 4> order = {kSettings, kClose, kRules, kNothing};
        for (size_t i = 0; i < order.size(); ++i)
            GetButton(order[i])->setGeometry(0, int(i) * h, w, h);
        return;
    }
    // Four buttons leave five equal gaps. With cx 300 and w 50, m is 20 and the buttons start at
    // 20, 90, 160 and 230. Below 4 * w the gap turns negative and they overlap.
    int m = (cx - 4 * w) / 5;
    int y = (cy - h) / 2;
    for (size_t k = 0; k < m_buttons.size(); ++k)
        m_buttons[k]->setGeometry(m + int(k) * (w + m), y, w, h);
}

int CMJOperateView::GetLeastWidth() const
{
    if (IsStacked())
        return m_nButtonWidth;
    const int nButtons = static_cast<int>(m_buttons.size());
    // With the default width this is 4 * 50 + 5 * 4 = 220, for which LayoutButtons gets a gap of
    // exactly 4.
    return nButtons * m_nButtonWidth + (nButtons + 1) * kLeastButtonGap;
}

void CMJOperateView::OnLayout()
{
    update();
    LayoutButtons(GetClientWidth(), GetClientHeight());
}

void CMJOperateView::OnButton(int nId)
{
    switch (nId) {
    case kRules: {
        // The wait cursor lasts until the end of this block, so it covers the opening of the page.
        CWaitCursor wait;
        m_host.OpenUrl(m_host.GetRulesUrl(), false);
        break;
    }
    case kSettings:
        m_host.ShowSettingsDialog();
        break;
    case kClose:
        m_host.CloseMainWindow();
        break;
    default:
        break;
    }
}

void CMJOperateView::paintEvent(QPaintEvent * /*pEvent*/)
{
    QPainter painter(this);
    TileBitmap(painter, rect(), m_pBackground, m_host.GetTableBackgroundColour());
}

platform::LRESULT CMJOperateView::OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                            std::unique_ptr<platform::MessagePayload> payload)
{
    // The start message changes nothing here.
    if (message == WM_GAME_START)
        return 0;
    return CGameFormView::OnMessage(message, wParam, lParam, std::move(payload));
}
