#pragma once
// What stands in the chat pane's place when the pane cannot be made: an
// empty white pane. Lines for the chat are dropped then.
#include "shell/CGameFormView.h"

#include <QPainter>

class CMJChatView2 : public CGameFormView {
public:
    explicit CMJChatView2(QWidget *pParent = nullptr) : CGameFormView(pParent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
    }
};
