#pragma once
// The skin library the program calls: skin folders described by "skin.ini",
// named skin bitmaps, and the skin button on the frame. Windows are drawn
// unskinned; the per-window calls succeed and do nothing beyond what the
// callers rely on. One instance for the process, UI thread only.
#include "platform/qt/MessageLayer.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <map>
#include <memory>
#include <string>

class QMainWindow;
#include <QToolButton>
class QWidget;

struct SkinButtonRect : platform::MessagePayload {
    explicit SkinButtonRect(const QRect &r) : rect(r) {}
    QRect rect;
};

class CSkinLibrary {
public:
    static CSkinLibrary &Instance();

    // Path of a skin's "skin.ini" (file-system path). False when it does not
    // exist; the current skin then stays.
    bool LoadSkin(const std::string &strSkinIni);
    bool SwitchSkin(const std::string &strSkinIni);
    void UnloadSkin();
    const std::string &GetSkinIni() const;

    // The bar above the frame's panes that holds the skin button at its
    // right end, in pixels: the panes start this far below the frame's top.
    static constexpr int kCaptionBarHeight = 24;

    // Gives the frame the skin button; a press posts WM_FRAME_SKINMENU to
    // hFrame with the button's rectangle relative to the frame window's
    // outer top left corner (its title bar included).
    bool PrepareFrame(QMainWindow *pFrame, platform::HWND hFrame);
    QToolButton *GetSkinButton() const { return m_pButton; }

    // The current skin's picture of that name (CSkinBitmaps); null when the
    // skin has none. Callers never free it.
    const QPixmap *GetBitmapRes(const std::string &strName);

    // Calls whose drawing the unskinned build does not need.
    void NotifyHiding(QWidget *pWindow);
    void SetWindowSkinOff(QWidget *pWindow);
    void SetBackground(QWidget *pWindow, const QPixmap &picture);
    void SetDialogEraseBackground(QWidget *pDialog, bool bErase);
    int GetHideNotifyCount() const { return m_nHideNotifies; }

private:
    QPointer<QToolButton> m_pButton;
    int m_nHideNotifies = 0;
};
