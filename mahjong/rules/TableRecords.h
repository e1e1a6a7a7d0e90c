#pragma once
// The meld, discard and flower block the rule object keeps for the table
// restore. Chairs are the server's 0-3. The layout is the one the restore
// reads, word for word.
#include <cstdint>

// Order of the five meld tables.
enum MeldTableKind : int32_t {
    kMeldPeng = 0,
    kMeldChi = 1,
    kMeldExposedGang = 2,
    kMeldConcealedGang = 3,
    kMeldAddedGang = 4,
    kMeldTableCount = 5,
};

struct MeldTable {
    // Per chair six records of seven words, then one count per chair.
    int32_t nRecord[4][6][7];
    int32_t nCount[4];
};

struct TableRecords {
    MeldTable meld[kMeldTableCount];
    // Per chair, faces in order, -1 after the last.
    int32_t nDiscard[4][36];
    int32_t nDiscardCount[4];
    int32_t nFlower[4][36];
    int32_t nFlowerCount[4];
};

static_assert(sizeof(MeldTable) == 172 * 4);
static_assert(sizeof(TableRecords) == (5 * 172 + 4 * 36 + 4 + 4 * 36 + 4) * 4);
