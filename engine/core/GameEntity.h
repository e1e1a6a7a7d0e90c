#pragma once
// One object of the scene: geometry, opacity, shown flag and, per kind, a type
// record the renderer draws from. Entities live by value in GameCore's map
// under an id that is never reused, so their address (and the geometry block
// the render layer points at) is stable until they are erased. Parent and
// children are named by id and resolved through the core, so a link to an
// entity that is gone is skipped, never followed.
//
// Every change applies itself to the children whose link carries the
// matching flag (moves, depth and size pass the difference, rotations turn
// the child about this centre, opacity, visibility and interactivity pass
// the value), recursively. With kLinkGuard a link is followed only while
// this entity's layer still maps the stored child handle to the child's id.
#include "engine/core/EngineGeometry.h"
#include "engine/core/EntityGeometry.h"
#include "engine/core/EntityTypeRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class GameCore;
class IEntityRenderer;

enum ChildLinkFlags : uint32_t {
    kLinkOwned = 0x1,        // deleted with the parent
    kLinkRotate = 0x2,
    kLinkShow = 0x4,
    kLinkAlpha = 0x8,
    kLinkInteractive = 0x10,
    kLinkRefresh = 0x20,
    kLinkSize = 0x40,
    kLinkGuard = 0x100,
    kLinkHideRemembered = 0x1000,
    kLinkHiddenByParent = 0x2000,
    kLinkClip = 0x4000,      // takes the parent's clip rectangle (a widget's)
    kLinkDepth = 0x8000,
    kLinkMove = 0x10000,
};

struct ChildLink {
    uint32_t dwChildId = 0;
    uint32_t dwChildHandle = 0;  // the child's layer handle when linked
    uint32_t dwFlags = 0;
};

class GameEntity {
public:
    GameEntity(GameCore &core, uint32_t dwId, uint32_t dwType) : m_pCore(&core), m_dwId(dwId), m_dwType(dwType) {}
    GameEntity(const GameEntity &) = delete;
    GameEntity &operator=(const GameEntity &) = delete;

    void Init(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, double dAngle, int32_t nDepth, uint32_t bShown,
              double dAlpha);

    void MoveBy(int32_t dx, int32_t dy);
    void MoveTo(int32_t x, int32_t y);
    void SetAngle(double dDegrees);
    void RotateBy(double dDegrees);
    void RotateAbout(int32_t px, int32_t py, double dDegrees);
    void ChangeDepth(int32_t nDelta);
    void SetDepth(int32_t nDepth);
    void ResizeBy(int32_t dw, int32_t dh);
    void SetSize(int32_t nWidth, int32_t nHeight);
    void ScaleBy(double sx, double sy);
    // Not clamped; the next refresh pushes it.
    void SetAlpha(double dAlpha);
    void Show();
    void Hide();
    void SetInteractive(uint32_t bInteractive);
    void SetGeometryFlags(uint32_t dwFlags);
    // Pushes the state to the layer entry: the whole geometry when it
    // changed, else shown flag and opacity only.
    void Refresh();

    // New child count, or 0 for a null child, this entity, one of its
    // ancestors (a link cycle would make every change recurse forever) or a
    // failed kLinkGuard check. A child with another parent is moved here.
    uint32_t AddChild(GameEntity *pChild, uint32_t dwFlags);
    void RemoveChild(uint32_t dwChildId);
    // The child at an index, or null out of range or when it is gone.
    GameEntity *GetChild(size_t nIndex) const;
    size_t GetChildCount() const { return m_children.size(); }
    const std::vector<ChildLink> &GetChildLinks() const { return m_children; }
    uint32_t GetParentId() const { return m_dwParentId; }

    // Handle, 0 on failure; a kind other than plain needs its type record.
    uint32_t Attach(IEntityRenderer *pRenderer, int32_t nLayer);
    void Detach();
    // Unlinks children and parent, detaches and releases the type record.
    // Deleting children and controls is GameCore::DeleteEntity's.
    void Destroy();

    // Image kind: builds the type record on first use; returns the back colour.
    uint32_t SetImage(uint32_t dwResourceId, int32_t nSourceX, int32_t nSourceY, int32_t nWidth, int32_t nHeight,
                      uint32_t dwBackColor);
    void SetTypeRecord(std::unique_ptr<EntityTypeRecord> pRecord);
    EntityTypeRecord *GetTypeRecord() const { return m_pTypeRecord.get(); }
    bool HasTypeRecord() const { return m_pTypeRecord != nullptr; }

    uint32_t GetId() const { return m_dwId; }
    uint32_t GetType() const { return m_dwType; }
    uint32_t GetHandle() const { return m_dwHandle; }
    int32_t GetLayer() const { return m_nLayer; }
    bool IsAttached() const { return m_nLayer >= 0; }
    uint32_t GetControlId() const { return m_dwControlId; }
    void SetControlId(uint32_t dwControlId) { m_dwControlId = dwControlId; }
    int32_t GetX() const { return m_geometry.nCenterX; }
    int32_t GetY() const { return m_geometry.nCenterY; }
    int32_t GetWidth() const { return m_geometry.nWidth; }
    int32_t GetHeight() const { return m_geometry.nHeight; }
    int32_t GetDepth() const { return m_geometry.nDepth; }
    double GetAngle() const { return m_geometry.dAngle; }
    double GetAlpha() const { return m_dAlpha; }
    int32_t GetLeft() const { return m_geometry.nCenterX - (m_geometry.nWidth + 1) / 2; }
    int32_t GetRight() const { return (m_geometry.nWidth + 1) / 2 + m_geometry.nCenterX; }
    int32_t GetTop() const { return m_geometry.nCenterY - (m_geometry.nHeight + 1) / 2; }
    int32_t GetBottom() const { return (m_geometry.nHeight + 1) / 2 + m_geometry.nCenterY; }
    EnginePoint GetTopLeft() const { return {GetLeft(), GetTop()}; }
    const EntityGeometry &GetGeometry() const { return m_geometry; }
    EntityGeometry &GetGeometryBlock() { return m_geometry; }
    uint32_t IsShown() const { return m_bShown; }
    uint32_t IsInteractive() const { return m_bInteractive; }
    bool IsDirty() const { return m_bDirty; }
    bool IsInView() const { return (m_geometry.dwFlags & kGeometryInView) == kGeometryInView; }
    // A screen point in this entity's layer coordinates.
    EnginePoint ScreenToLayer(int32_t x, int32_t y) const;
    IEntityRenderer *GetRenderer() const { return m_pRenderer; }
    GameCore &GetCore() const { return *m_pCore; }

private:
    // Calls fn(child, link) for every live child whose link has dwFlag and
    // passes the guard. Links may change during the walk (a hide marks them).
    template <class Function>
    void ForEachFollower(uint32_t dwFlag, Function fn);
    bool PassesGuard(const ChildLink &link) const;
    bool IsSelfOrAncestor(const GameEntity &other) const;
    void MarkDirty(bool bChanged) { m_bDirty = m_bDirty || bChanged; }

    GameCore *m_pCore;
    uint32_t m_dwId;
    uint32_t m_dwHandle = 0;
    int32_t m_nLayer = -1;
    uint32_t m_dwControlId = 0;
    std::unique_ptr<EntityTypeRecord> m_pTypeRecord;
    uint32_t m_dwParentId = 0;
    std::vector<ChildLink> m_children;
    IEntityRenderer *m_pRenderer = nullptr;
    uint32_t m_dwType;
    EntityGeometry m_geometry;
    uint32_t m_bShown = 0;
    double m_dAlpha = 1.0;
    bool m_bDirty = true;
    uint32_t m_bInteractive = 0;
};

}  // namespace engine
