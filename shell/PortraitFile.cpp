/*
 * Loads a user's portrait from the given folder, or a fallback picture chosen by resource number.
 * The first loader reports failure with a null pixmap, the second goes on until it has something
 * to show.
 */
#include "shell/PortraitFile.h"

#include "platform/ProgramPaths.h"
#include "shell/ShellPaths.h"

#include <QImage>
#include <QPainter>

namespace {


}  // namespace

QPixmap LoadPortraitBitmap(const std::string &strPortraitDir, int32_t nPortraitId)
{
    std::string strPath = strPortraitDir + std::to_string(nPortraitId) + "_0.bmp";
    if (!FileExists(strPath, false))
        return {};
    QImage image(QString::fromStdString(strPath), "BMP");
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QPixmap LoadDefaultPortrait(int nResourceId)
{
    // The number may belong to a bitmap or an icon, so both folders are tried, bitmap first.
    std::string strBase = platform::GetProgramDir() + "res/";
    for (const char *pszFolder : {"bitmap/", "icon/"}) {
        QPixmap picture(QString::fromStdString(strBase + pszFolder + std::to_string(nResourceId) + ".png"));
        if (!picture.isNull())
            return picture;
    }
    QPixmap drawn(kPortraitSize, kPortraitSize);
    // A new pixmap has undefined contents, so it is cleared before the head and shoulders are
    // drawn, both centred on x = 16.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setBrush(QColor(128, 128, 128));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(10, 3, 12, 12));
    painter.drawRoundedRect(QRect(5, 17, 22, 14), 5, 5);
    return drawn;
}
