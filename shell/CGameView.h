#pragma once
// The template's view. The frame puts its own panes in its place, so it is
// never shown and draws nothing.
#include <QWidget>

class CGameView : public QWidget {
public:
    explicit CGameView(QWidget *pParent = nullptr) : QWidget(pParent) {}
};
