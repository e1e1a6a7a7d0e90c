#include "shell/SoundWarmUp.h"

#include "platform/SoundDevice.h"

#include <QTimer>

void PostSoundWarmUp()
{
    static bool s_bPosted = false;
    if (s_bPosted)
        return;
    s_bPosted = true;
    QTimer::singleShot(0, [] { platform::StartSoundWarmUp(); });
}
