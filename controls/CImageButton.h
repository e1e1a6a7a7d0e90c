#pragma once
// The flat owner-drawn push button of the panes and pop-ups: a coloured face
// without border whose colours change while the pointer is over it, an
// optional icon (with a second icon or a grey copy of the first for the
// resting state), centred word-wrapped text, a tooltip and an optional
// check-box behaviour. A double click counts as two clicks.
#include "platform/qt/SystemColors.h"

#include <QAbstractButton>
#include <QImage>
#include <array>

class CImageButton : public QAbstractButton {
public:
    // How the button was made: the push, default-push and check-box styles of
    // a dialog template.
    enum class Kind { Push, DefaultPush, CheckBox };
    // The resting icon when none is given: nothing (the "in" icon serves at
    // rest too) or a grey copy of the "in" icon.
    enum class RestIcon { None, GreyCopy };

    enum ColorIndex {
        kColorActiveBack = 0,    // hovered or pressed
        kColorActiveText = 1,
        kColorRestBack = 2,
        kColorRestText = 3,
        kColorFocusBack = 4,
        kColorUnused = 5,
        kColorCount = 6,
    };
    // Results of the colour operations.
    static constexpr int kOk = 0;
    static constexpr int kBadIndex = 3;
    static constexpr int kBadOffset = 5;
    static constexpr int kNoIconInfo = 1;

    explicit CImageButton(QWidget *pParent = nullptr, Kind eKind = Kind::Push);

    // kNoIconInfo, with both icons dropped, when the "in" icon is null.
    int SetIcons(const QImage &iconIn, const QImage &iconOut);
    int SetIcons(const QImage &iconIn, RestIcon eRest);

    void SetDefaultColors(bool bRepaint = true);
    int SetColor(int nIndex, platform::COLORREF crColor, bool bRepaint = true);
    platform::COLORREF GetColor(int nIndex) const;
    // Adds the offset to the three channels; the offset is first shrunk so no
    // channel leaves 0..255.
    int OffsetColor(int nIndex, int nOffset, bool bRepaint = true);

    // A null text does nothing.
    void SetTooltipText(const char *pszGbkText, bool bActivate = true);

    bool IsCheckBox() const { return m_eKind == Kind::CheckBox; }
    bool IsDefaultButton() const { return m_bDefault; }
    void SetDefaultButton(bool bDefault) { m_bDefault = bDefault; }
    // Check-box mode only: 1 or 2 marks the button, anything else clears it.
    void SetCheck(int nState, bool bRepaint = true);
    int GetCheck() const { return m_nCheck; }
    bool IsHovering() const { return m_bHovering; }
    const QImage &GetIcon(int nIndex) const { return m_icons[nIndex & 1]; }

    // Every non-zero pixel becomes the grey 0.299 R + 0.587 G + 0.114 B
    // (truncated); the alpha stays as it was.
    static QImage MakeGreyCopy(const QImage &icon);

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void enterEvent(QEnterEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;
    void focusOutEvent(QFocusEvent *pEvent) override;
    void changeEvent(QEvent *pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *pEvent) override;

private:
    void OnClicked();
    void EndHover();
    void DrawBackground(QPainter &painter, bool bPressed, bool bFocused) const;
    void DrawIcon(QPainter &painter, bool bPressed, bool bDisabled) const;
    void DrawText(QPainter &painter, bool bPressed, bool bDisabled) const;
    bool IsActive(bool bPressed) const { return m_bHovering || bPressed; }

    Kind m_eKind;
    bool m_bDefault = false;
    bool m_bHovering = false;
    int m_nCheck = 0;
    std::array<platform::COLORREF, kColorCount> m_colors{};
    std::array<QImage, 2> m_icons;  // 0 "in" (hovered or pressed), 1 "out" (at rest)
    QPoint m_imageMargin{3, 3};
    QPoint m_pressedOffset{1, 1};
};
