// The baseline of the program-level rows: the least a Qt 6 program does to
// show a table-sized picture. It opens one window of the given size at the
// given place and paints one 1024x768 picture into it, and the marker image
// (the table's start button) centred where the table draws it, so the
// bench script sees "drawn" the same way for both programs. It then idles
// until it is ended, for the idle and memory rows.
//
//   minimal_qt_window WIDTH HEIGHT X Y MARKER MARKER_X MARKER_Y
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPictureWidth = 1024;
constexpr int kPictureHeight = 768;

class PictureWindow : public QWidget {
public:
    PictureWindow(QImage picture, QImage marker, QPoint markerPlace)
        : m_picture(std::move(picture)), m_marker(std::move(marker)), m_markerPlace(markerPlace)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_picture);
        painter.drawImage(m_markerPlace.x() - m_marker.width() / 2, m_markerPlace.y() - m_marker.height() / 2,
                          m_marker);
    }

private:
    QImage m_picture;
    QImage m_marker;
    QPoint m_markerPlace;
};

bool ReadInt(const char *pText, int &nOut)
{
    char *pEnd = nullptr;
    const long nValue = std::strtol(pText, &pEnd, 10);
    if (*pText == '\0' || *pEnd != '\0' || nValue < 0 || nValue > 100000)
        return false;
    nOut = static_cast<int>(nValue);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int w = 0, h = 0, x = 0, y = 0, mx = 0, my = 0;
    if (argc != 8 || !ReadInt(argv[1], w) || !ReadInt(argv[2], h) || !ReadInt(argv[3], x) ||
        !ReadInt(argv[4], y) || !ReadInt(argv[6], mx) || !ReadInt(argv[7], my)) {
        std::fprintf(stderr, "usage: minimal_qt_window WIDTH HEIGHT X Y MARKER MARKER_X MARKER_Y\n");
        return 2;
    }
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    picture.fill(QColor(34, 96, 52));
    PictureWindow window(std::move(picture), QImage(QString::fromLocal8Bit(argv[5])), QPoint(mx, my));
    window.setWindowTitle(QStringLiteral("minimal"));
    window.setGeometry(x, y, w, h);
    window.show();
    return app.exec();
}
