#pragma once
// The chat pane of this game: a white display, and the input box that the
// frame moves the focus to when Enter is pressed elsewhere.
#include "shell/CMJGameChatView.h"

class CGameChatViewvok : public CMJGameChatView {
public:
    explicit CGameChatViewvok(QWidget *pParent = nullptr) : CMJGameChatView(pParent)
    {
        SetChatBackground(Qt::white);
    }
};
