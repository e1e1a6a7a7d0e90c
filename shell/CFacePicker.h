#pragma once
// The emoticon picker: a pop-up grid of up to 256 faces from the hall's face
// folder, ten to a row in 24-pixel cells, each a button showing the face's
// 20 x 20 picture with its remark from "face.ini" as tooltip. Choosing a face
// hides the picker and sends WM_GAME_FACESELECTED (wParam the face number) to
// the owner. The hall's folder is only read.
//
// UI thread only.
#include "platform/qt/MessageLayer.h"

#include <QWidget>
#include <string>
#include <vector>

class CImageButton;

class CFacePicker : public QWidget {
public:
    static constexpr int kMaxFaces = 256;
    static constexpr int kFacesPerRow = 10;
    static constexpr int kCellSize = 24;
    static constexpr int kImageSize = 20;

    explicit CFacePicker(QWidget *pParent = nullptr);

    // A file-system folder ending with '/'.
    void SetFolder(const std::string &strFolder) { m_strFolder = strFolder; }
    const std::string &GetFolder() const { return m_strFolder; }
    void SetOwner(platform::HWND hOwner) { m_hOwner = hOwner; }

    // Reads the folder (once: later calls keep the faces loaded) and builds
    // the buttons; the number of faces.
    int Create();
    bool IsCreated() const { return m_bCreated; }
    void GetSize(int &nWidth, int &nHeight) const;
    int GetFaceCount() const { return static_cast<int>(m_buttons.size()); }
    // The button of the face at index i (0 = first loaded), or null.
    CImageButton *GetButton(int nIndex) const;
    int GetButtonFace(int nIndex) const;
    // As a click on the button with that face number.
    void ChooseFace(int nFace);

protected:
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void LoadFaces();
    void AddFace(int nFace, const QImage &image);

    std::string m_strFolder;
    platform::HWND m_hOwner = 0;
    bool m_bCreated = false;
    std::vector<CImageButton *> m_buttons;
    std::vector<int> m_faces;
};
