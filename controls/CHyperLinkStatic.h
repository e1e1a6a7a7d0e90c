#pragma once
// A static text that behaves as a link: drawn in the link colour, in the
// hover colour while the pointer is over it, with a hand cursor, a tooltip of
// its text and a clicked signal for its owner. The link font is the
// control's font, underlined only when asked.
#include "platform/qt/SystemColors.h"

#include <QCursor>
#include <QLabel>
#include <optional>
#include <string>

class CHyperLinkStatic : public QLabel {
    Q_OBJECT

public:
    // -1 as the hover colour: the system highlight colour at the call.
    static constexpr platform::COLORREF kSysHighlight = static_cast<platform::COLORREF>(-1);

    explicit CHyperLinkStatic(QWidget *pParent = nullptr);

    // Ties the control to its layout text: takes the label's text when the
    // link text is still empty, makes the link font and the tooltip. Owners
    // call it once the layout has given the label its text and font.
    void PreSubclassWindow();

    void SetColours(platform::COLORREF crLink, platform::COLORREF crVisited, platform::COLORREF crHover = kSysHighlight);
    // Null shows the class cursor (the arrow).
    void SetLinkCursor(const QCursor *pCursor);

    void SetLinkText(const std::string &strGbkText) { m_strText = strGbkText; }
    const std::string &GetLinkText() const { return m_strText; }
    bool IsHovering() const { return m_bHovering; }
    // The colour the text is drawn in now.
    platform::COLORREF GetTextColour() const;

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;

private:
    void SetHovering(bool bHovering);
    void ApplyTextColour();

    platform::COLORREF m_crLink = 0xEE0000;
    platform::COLORREF m_crVisited = 0x8B1A55;  // only in the visited state, which nothing enters
    platform::COLORREF m_crHover;
    bool m_bHovering = false;
    bool m_bVisited = false;
    bool m_bUnderline = false;
    std::string m_strText;  // GBK
    std::optional<QCursor> m_cursor;
};
