#pragma once
// A game object for the settlement dialog: a table size a test sets and a
// count of the closing calls.
#include "shell/ISettlementGame.h"

class FakeSettlementGame : public ISettlementGame {
public:
    int32_t GetTableWidth() const override { return nTableWidth; }
    int32_t GetTableHeight() const override { return nTableHeight; }
    void OnSettlementClosed() override { ++nClosedCalls; }

    int32_t nTableWidth = 800;
    int32_t nTableHeight = 600;
    int nClosedCalls = 0;
};
