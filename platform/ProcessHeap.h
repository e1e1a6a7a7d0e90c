#pragma once
// How the program's heap gives memory back. The client runs for hours at a
// table; its resident size should stand still once the table has settled,
// not creep with what the allocator keeps for later.

namespace platform {

// Heap arenas the process keeps. Each thread that allocates while another
// holds the heap's lock gets an arena of its own, and the client has twenty
// threads (the relay, the sound, Qt's pools, its network and D-Bus), each of
// which allocates little but keeps an arena's touched pages resident: the
// UI thread's arena and one shared by the rest.
constexpr int kHeapArenas = 2;

// Call first in main, before any thread starts.
void ConfigureProcessHeap();

// Gives the free pages inside the heap back to the system. It walks the
// whole heap (a few milliseconds), so it waits for a moment when much was
// just freed and nothing hurries, such as a hand's end.
void ReturnFreedHeap();

}  // namespace platform
