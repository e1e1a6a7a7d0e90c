// mjassets OUTDIR: writes every art and sound file the program loads into
// OUTDIR (the program directory), the same bytes on every run.
#include "assets/CommonArt.h"
#include "assets/SoundArt.h"
#include "assets/StyleArt.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mjassets OUTDIR\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    assets::AssetCanvas canvas(argv[1]);
    assets::CommonArt common(canvas);
    common.Generate();
    assets::StyleArt classic(canvas, {"Classic", QColor(250, 248, 235), QColor(40, 120, 80), false});
    classic.Generate();
    for (const assets::WindowSkinLook *pLook : {&assets::GetFirstWindowSkin(), &assets::GetSecondWindowSkin()}) {
        common.GenerateWindowSkin(*pLook);
        classic.GenerateClassic(pLook->strFolder);
    }
    assets::StyleArt(canvas, {"Carton", QColor(255, 245, 225), QColor(200, 110, 40), true}).Generate();
    assets::SoundArt sound(canvas);
    sound.GenerateEffects();
    sound.GenerateVoices();
    sound.GenerateMusic("Classic");
    sound.GenerateMusic("Carton");
    std::printf("mjassets: %d files\n", canvas.GetFileCount());
    return canvas.GetFailures() == 0 ? 0 : 1;
}
