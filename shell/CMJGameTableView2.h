#pragma once
// The mahjong layer of the engine table pane: the screen is set up on the
// first update and laid out at the start, the turn clock's one-second timer
// has id 10000, and the two fonts the table's own drawing uses.
#include "shell/CZQGameTableView.h"

#include <QFont>

class CMJGameTableView2 : public CZQGameTableView {
public:
    static constexpr uint32_t kSecondTimerId = 10000;

    explicit CMJGameTableView2(QWidget *pParent = nullptr);

    uint32_t GetSecondTimerId() const override { return kSecondTimerId; }
    // When the one-second timer runs, it starts again from now.
    void RestartSecondTimer();

    const QFont &GetTitleFont() const { return m_titleFont; }
    const QFont &GetSystemFont() const { return m_systemFont; }

private:
    void CreateFonts();

    QFont m_titleFont;
    QFont m_systemFont;
};
