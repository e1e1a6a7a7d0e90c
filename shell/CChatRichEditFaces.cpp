/*
 * Reserves room for a picture from the size in its format, and paints the image that the document
 * stores under the format's name.
 */
#include "shell/CChatRichEditFaces.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

QSizeF CChatRichEditFaces::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const QTextImageFormat image = format.toImageFormat();
    return QSizeF(image.width(), image.height());
}

void CChatRichEditFaces::drawObject(QPainter *pPainter, const QRectF &rect, QTextDocument *pDocument, int,
                                    const QTextFormat &format)
{
    const QVariant resource =
        pDocument->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
    const QImage image = resource.value<QImage>();
    // A name without an image draws nothing, though its room stays reserved.
    if (!image.isNull())
        pPainter->drawImage(rect, image);
}
