#include "shell/CFacePicker.h"

#include "controls/CImageButton.h"
#include "platform/IniFile.h"
#include "shell/ChatMarkup.h"
#include "shell/ShellMessages.h"

#include <QDir>
#include <QPainter>

namespace {

using platform::kWhite;
// The hovered face shows on white less 255 per channel: black.
constexpr int kHoverOffset = -255;
// A remark as the system's 255-byte buffer holds it.
constexpr size_t kRemarkBytes = 255;

// The face picture as an image list of 20 x 20 cells with a white mask keeps
// it: the first cell, white made transparent.
QImage MakeFaceIcon(const QImage &bitmap)
{
    QImage icon = bitmap.copy(0, 0, CFacePicker::kImageSize, CFacePicker::kImageSize)
                      .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < icon.height(); ++y) {
        auto *pRow = reinterpret_cast<QRgb *>(icon.scanLine(y));
        for (int x = 0; x < icon.width(); ++x) {
            if ((pRow[x] & 0xFFFFFF) == 0xFFFFFF)
                pRow[x] = 0;
        }
    }
    return icon;
}

}  // namespace

CFacePicker::CFacePicker(QWidget *pParent) : QWidget(pParent, Qt::Popup)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int CFacePicker::Create()
{
    if (!m_bCreated) {
        m_bCreated = true;
        LoadFaces();
    }
    return GetFaceCount();
}

void CFacePicker::GetSize(int &nWidth, int &nHeight) const
{
    nWidth = kFacesPerRow * kCellSize;
    nHeight = kCellSize * ((GetFaceCount() + kFacesPerRow - 1) / kFacesPerRow);
}

CImageButton *CFacePicker::GetButton(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetFaceCount() ? m_buttons[nIndex] : nullptr;
}

int CFacePicker::GetButtonFace(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetFaceCount() ? m_faces[nIndex] : 0;
}

void CFacePicker::LoadFaces()
{
    // The system lists the folder in the file system's order; names sorted
    // without case are the nearest stable order here. Hall files may be
    // installed read-only, so read-only files count like any other.
    QDir dir(QString::fromStdString(m_strFolder));
    const QStringList names = dir.entryList({QStringLiteral("*.bmp")}, QDir::Files | QDir::Readable,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        if (GetFaceCount() >= kMaxFaces)
            break;
        QImage bitmap(dir.filePath(name), "BMP");
        int nFace = ParseChatNumber(name.toStdString());
        if (bitmap.isNull() || nFace <= 0)
            continue;
        AddFace(nFace, bitmap);
    }
}

void CFacePicker::AddFace(int nFace, const QImage &image)
{
    const int nIndex = GetFaceCount();
    std::string strRemark = platform::GetPrivateProfileString("Remark", std::to_string(nFace), "",
                                                              m_strFolder + "face.ini", kRemarkBytes);
    auto *pButton = new CImageButton(this);
    pButton->setGeometry((nIndex % kFacesPerRow) * kCellSize, (nIndex / kFacesPerRow) * kCellSize, kCellSize,
                         kCellSize);
    pButton->SetIcons(MakeFaceIcon(image), CImageButton::RestIcon::None);
    pButton->SetTooltipText(strRemark.c_str(), true);
    pButton->SetColor(CImageButton::kColorActiveBack, kWhite, false);
    pButton->SetColor(CImageButton::kColorRestBack, kWhite, false);
    pButton->OffsetColor(CImageButton::kColorActiveBack, kHoverOffset, false);
    connect(pButton, &CImageButton::clicked, this, [this, nFace] { ChooseFace(nFace); });
    m_buttons.push_back(pButton);
    m_faces.push_back(nFace);
}

void CFacePicker::ChooseFace(int nFace)
{
    // A face numbered above the grid's 256 has a button that does nothing.
    if (nFace < 1 || nFace > kMaxFaces)
        return;
    hide();
    if (m_hOwner != 0)
        platform::SendMessage(m_hOwner, WM_GAME_FACESELECTED, static_cast<platform::WPARAM>(nFace), 0);
}

void CFacePicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
