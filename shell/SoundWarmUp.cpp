#include "shell/SoundWarmUp.h"

#include "platform/SoundDevice.h"

#include <QTimer>

namespace {

// Long enough for the first picture to reach the screen and the table's
// first frames to run without the loading beside them; short beside the
// time a player takes to act on the table.
constexpr int kWarmUpDelayMs = 250;

}  // namespace

void PostSoundWarmUp()
{
    static bool s_bPosted = false;
    if (s_bPosted)
        return;
    s_bPosted = true;
    QTimer::singleShot(kWarmUpDelayMs, [] { platform::StartSoundWarmUp(); });
}
