#pragma once
// The operate pane at the top of the right-hand column: four skinned buttons
// (the rules page, the settings dialog, one without an action, closing the
// main window) on the skin's tiled "OperateBK" background. The buttons' size
// comes from the skin's [DLGBAR] BTNWidth and BTNHeight; a skin without them
// gives buttons of size 0. UI thread only.
#include "shell/CGameFormView.h"

#include <QPointer>
#include <QPushButton>
#include <array>

class IOperateHost;
class QPixmap;

class CMJOperateView : public CGameFormView {
public:
    enum ButtonId : int { kRules = 1001, kSettings = 1002, kNothing = 1003, kClose = 1004 };
    static constexpr int kDefaultButtonWidth = 50;
    static constexpr int kDefaultButtonHeight = 36;
    // The least room between two buttons in a row, and at the ends.
    static constexpr int kLeastButtonGap = 4;

    explicit CMJOperateView(IOperateHost &host, QWidget *pParent = nullptr);

    // Background and button size (and pictures) from the current skin.
    virtual void ApplySkin();
    virtual void LayoutButtons(int cx, int cy);
    // The narrowest pane that shows every button whole, as LayoutButtons
    // places them: the row of four with its gaps, or one stacked button.
    int GetLeastWidth() const;

    void SetButtonSize(int nWidth, int nHeight);
    int GetButtonWidth() const { return m_nButtonWidth; }
    int GetButtonHeight() const { return m_nButtonHeight; }
    QPushButton *GetButton(int nId) const;
    void OnButton(int nId);

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override;

protected:
    void OnLayout() override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    // A small screen under the seat flag that stacks the buttons.
    bool IsStacked() const;

    IOperateHost &m_host;
    const QPixmap *m_pBackground = nullptr;
    int m_nButtonWidth = kDefaultButtonWidth;
    int m_nButtonHeight = kDefaultButtonHeight;
    std::array<QPushButton *, 4> m_buttons {};
};
