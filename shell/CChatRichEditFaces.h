#pragma once
// Lays out and draws the chat display's emoticons: inline pictures kept as
// image resources of the document, at the size their image format names.
// The display's plain-text layout has no picture handler of its own.
#include <QObject>
#include <QTextObjectInterface>

class CChatRichEditFaces : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit CChatRichEditFaces(QObject *pParent) : QObject(pParent) {}

    QSizeF intrinsicSize(QTextDocument *pDocument, int nPosInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *pPainter, const QRectF &rect, QTextDocument *pDocument, int nPosInDocument,
                    const QTextFormat &format) override;
};
