#pragma once
// Showing a built menu and waiting for the user's choice. The program uses
// the Qt tracker; tests install one that answers at once.
#include <QPoint>
#include <cstdint>

class QMenu;
class QWidget;

class IMenuTracker {
public:
    virtual ~IMenuTracker() = default;
    // Shows the menu at the point (with TPM_RIGHTALIGN its right edge lies
    // there) until the user chooses or cancels; the chosen action's command
    // id, 0 for none.
    virtual uint32_t Track(QMenu &menu, const QPoint &point, uint32_t nFlags, QWidget *pOwner) = 0;
};

class QtMenuTracker : public IMenuTracker {
public:
    uint32_t Track(QMenu &menu, const QPoint &point, uint32_t nFlags, QWidget *pOwner) override;
};

// The installed tracker, else the Qt one. The caller keeps an installed
// tracker alive until it installs nullptr again.
IMenuTracker &GetMenuTracker();
void SetMenuTracker(IMenuTracker *pTracker);
