#pragma once
// The base of every pane of the main window. Panes paint their whole area
// (no background erase), remember their client size so a relayout happens
// only on a real change, tell the skin library before a window is hidden,
// and receive window messages. The one-pixel overlap with the splitter
// borders is the splitter container's work, not the pane's.
#include "platform/qt/MessageLayer.h"

#include <QWidget>

class CGameApp;

class CGameFormView : public QWidget, public platform::MessageTarget {
public:
    explicit CGameFormView(QWidget *pParent = nullptr);

    enum ShowCommand { SW_HIDE = 0, SW_SHOW = 5 };
    virtual void ShowPane(QWidget *pWindow, int nCmdShow);
    virtual void Repaint();
    virtual CGameApp *GetApp() const;

    int GetClientWidth() const { return m_nClientWidth; }
    int GetClientHeight() const { return m_nClientHeight; }

protected:
    // Stores the size and answers true when neither side is 0 and it
    // differs from the stored one; the panes lay out only then.
    bool OnSize(int cx, int cy);
    // Called after a size change that OnSize accepted.
    virtual void OnLayout() {}
    void resizeEvent(QResizeEvent *pEvent) override;

private:
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
};
