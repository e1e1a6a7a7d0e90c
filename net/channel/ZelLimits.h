#pragma once
// Caps on sizes that the peer controls.
#include <cstddef>

// The largest message the channel puts together or inflates. The game's
// biggest messages (table snapshots, game data blocks) stay far below a
// mebibyte; 16 MiB keeps a hostile peer from growing a buffer without end.
inline constexpr size_t kZelMaxMessageBytes = size_t(16) << 20;

// A part is staged in a 4000-byte buffer on both ends, so no channel may use
// a larger maximum part size.
inline constexpr size_t kZelMaxPartBytes = 4000;
