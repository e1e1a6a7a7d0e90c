#pragma once
// The files the hall keeps beside itself and in the system directory, as the
// program reads them, written for one user on one machine.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HallFiles {
    std::string strSystemDir;  // where the shared qarn.ini goes, ending with '/'
    std::string strHallRoot;   // the hall's directory, ending with '/'
    std::string strHallExe;    // ExePath; default <root>hall-standin
    int32_t nUserId = 0;
    std::vector<int32_t> portraitIds;
    int nFaceCount = 3;
    // The hosts the advert pane may open, written as the encrypted host list.
    std::vector<std::string> advertHosts = {"localhost", "127.0.0.1"};
};

// Writes qarn.ini [SYSTEM] ExePath, the hall ini [PROXY] (no proxy), the
// portraits <id>_0.bmp (MakePortraitBmp), the emoticons (MakeFaceBmp) with
// face.ini, the user's file with the relation colours and the advert host
// list Share/advert/domain.dat. False when a file cannot be written.
bool WriteHallFiles(const HallFiles &files);

// A 24-bit bottom-up BMP whose pixel (x, y), y from the top, is fnPixel's
// 0xRRGGBB.
std::vector<uint8_t> MakeBmp(int nWidth, int nHeight, const std::function<uint32_t(int x, int y)> &fnPixel);
// One colour with a centred square of another.
std::vector<uint8_t> MakeBmp(int nWidth, int nHeight, uint32_t dwBackground, uint32_t dwSquare);
// Emoticon n (from 1), 24 x 24 on white, the picker's mask colour: a face
// whose colour and mouth differ from its neighbours' (the kinds repeat).
std::vector<uint8_t> MakeFaceBmp(int nFace);
// Portrait <id>_0.bmp, 32 x 32 on the teal mask colour: a head over
// shoulders in clothes whose colour the id picks.
std::vector<uint8_t> MakePortraitBmp(int32_t nId);
