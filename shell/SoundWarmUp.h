#pragma once
// The sound output's warm-up (loading the audio libraries, starting the audio
// system), started a moment after a table view has painted its first
// picture, so that it runs after the picture went to the screen. A sound
// asked for before then loads what it needs itself. UI thread only.

// The first call posts the warm-up; later calls do nothing.
void PostSoundWarmUp();
