#pragma once
// What the seat panel asks of the application and the game object: the
// players' records, the rule object, the seats' name rectangles, the
// caption display of the engine view, repainting the classic table view,
// skin bitmaps and the program's files. UI thread only.
#include "engine/core/Rect.h"
#include "shell/HallLayouts.h"

#include <QPixmap>
#include <cstdint>
#include <string>

class CGameRule;

class ISeatPanelHost {
public:
    virtual ~ISeatPanelHost() = default;

    // Null for an empty chair.
    virtual const UserRecord *GetSeatRecord(int nChair) const = 0;
    // Null before the rule object exists.
    virtual const CGameRule *GetGameRule() const = 0;
    // The game object's name rectangle of a relative seat, in table pane
    // coordinates.
    virtual engine::Rect GetSeatRect(int32_t nSeat) const = 0;
    // The engine view shows the seat's caption itself.
    virtual void ShowSeatText(int32_t nSeat) = 0;
    // The classic table view repaints a rectangle of its client area.
    virtual void RedrawTableRect(const engine::Rect &rect) = 0;
    // A named bitmap of the current skin; null when it has none.
    virtual const QPixmap *GetBitmapRes(const std::string &strName) = 0;
    // The program's directory, ending with '/'.
    virtual std::string GetProgramDir() const = 0;
    virtual std::string GetGameIniPath() const = 0;
};
