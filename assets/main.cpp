// mjassets OUTDIR [GAME_INI]: writes every art and sound file the program
// loads into OUTDIR (the program directory), the same bytes on every run;
// with GAME_INI, a file name in OUTDIR, it also names there the table styles
// it made, so that the skin button steps through them.
// mjassets --name-styles PATH: only names the styles in the game ini at PATH
// (the install step), keeping everything else the file holds.
#include "assets/CommonArt.h"
#include "assets/SoundArt.h"
#include "assets/StyleArt.h"
#include "platform/IniFile.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

const assets::StyleLook kClassicLook{"Classic", QColor(250, 248, 235), QColor(40, 120, 80), false};
const assets::StyleLook kCartonLook{"Carton", QColor(255, 245, 225), QColor(200, 110, 40), true};

// [SKIN] Style0 and Style1; Style2 stays unnamed, which the program reads as
// its first style.
bool NameTableStyles(const std::string &strIni)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(strIni).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    const std::string *pNames[] = {&kClassicLook.strName, &kCartonLook.strName};
    for (size_t i = 0; i < std::size(pNames); ++i) {
        if (!platform::WritePrivateProfileString("SKIN", "Style" + std::to_string(i), *pNames[i], strIni)) {
            std::fprintf(stderr, "mjassets: cannot write %s\n", strIni.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--name-styles") == 0)
        return NameTableStyles(argv[2]) ? 0 : 1;
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: mjassets OUTDIR [GAME_INI] | mjassets --name-styles PATH\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    assets::AssetCanvas canvas(argv[1]);
    assets::CommonArt common(canvas);
    common.Generate();
    assets::StyleArt classic(canvas, kClassicLook);
    classic.Generate();
    for (const assets::WindowSkinLook *pLook : {&assets::GetFirstWindowSkin(), &assets::GetSecondWindowSkin()}) {
        common.GenerateWindowSkin(*pLook);
        classic.GenerateClassic(pLook->strFolder);
    }
    assets::StyleArt(canvas, kCartonLook).Generate();
    assets::SoundArt sound(canvas);
    sound.GenerateEffects();
    sound.GenerateVoices();
    sound.GenerateMusic(kClassicLook.strName);
    sound.GenerateMusic(kCartonLook.strName);
    if (argc == 3 && !NameTableStyles(std::string(argv[1]) + "/" + argv[2]))
        return 1;
    std::printf("mjassets: %d files\n", canvas.GetFileCount());
    return canvas.GetFailures() == 0 ? 0 : 1;
}
