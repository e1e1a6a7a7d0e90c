#pragma once
// What the settlement dialog needs of the game object: the table pane's size
// (the dialog is centred over it) and the call that hands control back when
// the player closes the dialog. The game object implements it. UI thread only.
#include <cstdint>

class ISettlementGame {
public:
    virtual ~ISettlementGame() = default;

    virtual int32_t GetTableWidth() const = 0;
    virtual int32_t GetTableHeight() const = 0;
    // The dialog has been hidden; the next hand may be prepared.
    virtual void OnSettlementClosed() = 0;
};
