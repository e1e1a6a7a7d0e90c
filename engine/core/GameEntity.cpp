/*
 * Keeps an entity's geometry, alpha and visibility and carries changes down a tree of child links.
 * Changes such as MoveBy or SetAlpha alter the entity first and then go through ForEachFollower,
 * which picks links by flag and calls the child's matching method, so they recurse through the
 * tree. Refresh pushes the result to the renderer once Attach has made an entry there. Parent and
 * child know each other by id through the core, and AddChild, RemoveChild and Destroy keep both
 * sides in step. The recursion depends on the tree having no cycles.
 */
#include "engine/core/GameEntity.h"

#include "engine/core/EntityRenderer.h"
#include "engine/core/GameCore.h"
#include "engine/resource/ResourceManager.h"

#include <cmath>

namespace engine {

namespace {

// The child array grows in steps of this many links.
constexpr size_t kChildGrowth = 10;

}  // namespace

void GameEntity::Init(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, double dAngle, int32_t nDepth,
                      uint32_t bShown, double dAlpha)
{
    m_geometry.nCenterX = x;
    m_geometry.nCenterY = y;
    m_geometry.nWidth = nWidth;
    m_geometry.nHeight = nHeight;
    m_geometry.dAngle = dAngle;
    m_geometry.nDepth = nDepth;
    m_geometry.nRadius = GetBoundingRadius(nWidth, nHeight);
    m_bShown = bShown;
    m_dAlpha = dAlpha;
    // Makes the first Refresh send the full geometry.
    m_bDirty = true;
}

template <class Function>
void GameEntity::ForEachFollower(uint32_t dwFlag, Function fn)
{
    // By index and by id: a child's change may reach back here (a hide marks
    // this entity's links), and a child may be gone.
    for (size_t i = 0; i < m_children.size(); ++i) {
        // The reference points into m_children, so a function that changes the link must do so
        // before it calls anything that could add or remove children here.
        ChildLink &link = m_children[i];
        if ((link.dwFlags & dwFlag) == 0 || !PassesGuard(link))
            continue;
        GameEntity *pChild = m_pCore->GetEntity(link.dwChildId);
        if (pChild != nullptr)
            fn(*pChild, link);
    }
}

// A guarded link counts only while the renderer still has the child's id under the handle noted
// when it was linked. The lookup uses this entity's layer, so guarded links rest while this entity
// is detached.
bool GameEntity::PassesGuard(const ChildLink &link) const
{
    if ((link.dwFlags & kLinkGuard) == 0)
        return true;
    if (m_pRenderer == nullptr || !IsAttached())
        return false;
    return m_pRenderer->GetEntityId(m_nLayer, link.dwChildHandle) == link.dwChildId;
}

void GameEntity::MoveBy(int32_t dx, int32_t dy)
{
    m_geometry.nCenterX += dx;
    m_geometry.nCenterY += dy;
    MarkDirty(dx != 0 || dy != 0);
    // Followers get the same offset and not the position, so they keep their distance from this
    // entity.
    ForEachFollower(kLinkMove, [dx, dy](GameEntity &child, ChildLink &) { child.MoveBy(dx, dy); });
}

void GameEntity::MoveTo(int32_t x, int32_t y)
{
    MoveBy(x - m_geometry.nCenterX, y - m_geometry.nCenterY);
}

void GameEntity::SetAngle(double dDegrees)
{
    // Taken before the angle is overwritten, since followers turn by the difference: going from 30
    // to 90 degrees turns them by 60 about this centre.
    double dDelta = dDegrees - m_geometry.dAngle;
    MarkDirty(dDegrees != m_geometry.dAngle);
    m_geometry.dAngle = dDegrees;
    int32_t cx = m_geometry.nCenterX;
    int32_t cy = m_geometry.nCenterY;
    ForEachFollower(kLinkRotate, [=](GameEntity &child, ChildLink &) { child.RotateAbout(cx, cy, dDelta); });
}

void GameEntity::RotateBy(double dDegrees)
{
    m_geometry.dAngle += dDegrees;
    MarkDirty(dDegrees != 0.0);
    int32_t cx = m_geometry.nCenterX;
    int32_t cy = m_geometry.nCenterY;
    ForEachFollower(kLinkRotate, [=](GameEntity &child, ChildLink &) { child.RotateAbout(cx, cy, dDegrees); });
}

void GameEntity::RotateAbout(int32_t px, int32_t py, double dDegrees)
{
    if (dDegrees == 0.0)
        return;
    double dTheta = dDegrees * kEnginePi / 180.0;
    double dx = static_cast<double>(m_geometry.nCenterX) - px;
    // Measured upwards, opposite to dx's axis sense in screen rows, so a positive angle turns
    // counter-clockwise where y grows downwards. A centre at (110, 100) turned by 90 degrees about
    // (100, 100) has dx 10 and dy 0 and lands at (100, 90).
    double dy = static_cast<double>(py) - m_geometry.nCenterY;
    double dCos = std::cos(dTheta);
    double dSin = std::sin(dTheta);
    int32_t x = px + RoundHalfAway(dx * dCos - dy * dSin);
    int32_t y = py - RoundHalfAway(dy * dCos + dx * dSin);
    // The move carries this entity's own followers along first; RotateBy then adds to its angle
    // and turns its rotate followers about the new centre.
    MoveTo(x, y);
    RotateBy(dDegrees);
}

void GameEntity::ChangeDepth(int32_t nDelta)
{
    m_geometry.nDepth += nDelta;
    MarkDirty(nDelta != 0);
    ForEachFollower(kLinkDepth, [nDelta](GameEntity &child, ChildLink &) { child.ChangeDepth(nDelta); });
}

void GameEntity::SetDepth(int32_t nDepth)
{
    // Followers shift by the difference and so keep their order relative to this entity: a change
    // from 10 to 15 takes a child at 12 to 17.
    int32_t nDelta = nDepth - m_geometry.nDepth;
    MarkDirty(nDelta != 0);
    m_geometry.nDepth = nDepth;
    ForEachFollower(kLinkDepth, [nDelta](GameEntity &child, ChildLink &) { child.ChangeDepth(nDelta); });
}

void GameEntity::ResizeBy(int32_t dw, int32_t dh)
{
    m_geometry.nWidth += dw;
    m_geometry.nHeight += dh;
    // The bounding radius is not updated here; Refresh works it out when the geometry is dirty.
    MarkDirty(dw != 0 || dh != 0);
    ForEachFollower(kLinkSize, [dw, dh](GameEntity &child, ChildLink &) { child.ResizeBy(dw, dh); });
}

void GameEntity::SetSize(int32_t nWidth, int32_t nHeight)
{
    // The differences must be taken before the new size is stored, because followers grow by the
    // same number of pixels rather than to the same size.
    int32_t dw = nWidth - m_geometry.nWidth;
    int32_t dh = nHeight - m_geometry.nHeight;
    MarkDirty(dw != 0 || dh != 0);
    m_geometry.nWidth = nWidth;
    m_geometry.nHeight = nHeight;
    ForEachFollower(kLinkSize, [dw, dh](GameEntity &child, ChildLink &) { child.ResizeBy(dw, dh); });
}

void GameEntity::ScaleBy(double sx, double sy)
{
    // The cast cuts off the fraction, so scaling does not reverse exactly: 15 by 0.5 gives 7, and
    // 7 by 2 gives 14. Followers apply the factor to their own size.
    m_geometry.nWidth = static_cast<int32_t>(m_geometry.nWidth * sx);
    m_geometry.nHeight = static_cast<int32_t>(m_geometry.nHeight * sy);
    MarkDirty(sx != 1.0 || sy != 1.0);
    ForEachFollower(kLinkSize, [sx, sy](GameEntity &child, ChildLink &) { child.ScaleBy(sx, sy); });
}

void GameEntity::SetAlpha(double dAlpha)
{
    // Followers take the same alpha, not a share of it. The entity is not marked dirty, since
    // Refresh sends alpha on both of its paths.
    m_dAlpha = dAlpha;
    ForEachFollower(kLinkAlpha, [dAlpha](GameEntity &child, ChildLink &) { child.SetAlpha(dAlpha); });
}

void GameEntity::Show()
{
    m_bShown = 1;
    // Followers of kLinkShow show; children this entity's hide put away
    // (kLinkHiddenByParent) come back.
    ForEachFollower(kLinkShow | kLinkHiddenByParent, [](GameEntity &child, ChildLink &link) {
        // The mark is good for one Show. It is cleared before the child shows, while the link
        // reference is certain to be valid.
        if ((link.dwFlags & kLinkShow) == 0)
            link.dwFlags &= ~kLinkHiddenByParent;
        child.Show();
    });
}

void GameEntity::Hide()
{
    m_bShown = 0;
    ForEachFollower(kLinkShow | kLinkHideRemembered, [](GameEntity &child, ChildLink &link) {
        if ((link.dwFlags & kLinkShow) != 0) {
            child.Hide();
            return;
        }
        // A child that was already hidden gets no mark, so the next Show of this entity does not
        // bring it out against its own state.
        if (child.IsShown() == 0)
            return;
        link.dwFlags |= kLinkHiddenByParent;
        child.Hide();
    });
}

void GameEntity::SetInteractive(uint32_t bInteractive)
{
    m_bInteractive = bInteractive;
    // Goes to the renderer at once rather than with Refresh. While detached the value is just
    // stored, and Attach passes it on.
    if (m_pRenderer != nullptr && IsAttached())
        m_pRenderer->SetInteractive(m_nLayer, m_dwHandle, bInteractive);
    ForEachFollower(kLinkInteractive,
                    [bInteractive](GameEntity &child, ChildLink &) { child.SetInteractive(bInteractive); });
}

void GameEntity::SetGeometryFlags(uint32_t dwFlags)
{
    m_geometry.dwFlags = dwFlags;
    m_bDirty = true;
}

void GameEntity::Refresh()
{
    if (m_pRenderer != nullptr && IsAttached()) {
        // Geometry is sent only after a change, with the radius brought up to date first;
        // otherwise visibility and alpha are enough.
        if (m_bDirty) {
            m_geometry.nRadius = GetBoundingRadius(m_geometry.nWidth, m_geometry.nHeight);
            m_pRenderer->UpdateEntryGeometry(m_nLayer, m_dwHandle, 0, m_bShown, m_dAlpha, &m_geometry);
        } else {
            m_pRenderer->UpdateEntry(m_nLayer, m_dwHandle, 0, m_bShown, m_dAlpha);
        }
        // Cleared only when something was sent, so changes made while detached stay marked for a
        // later Refresh.
        m_bDirty = false;
    }
    // Runs even if this entity is detached, since its children may have entries of their own.
    ForEachFollower(kLinkRefresh, [](GameEntity &child, ChildLink &) { child.Refresh(); });
}

bool GameEntity::IsSelfOrAncestor(const GameEntity &other) const
{
    // Walks up from this entity; a chain longer than the map would be a
    // cycle already, which AddChild never lets form.
    const GameEntity *pWalk = this;
    for (size_t nSteps = 0; pWalk != nullptr && nSteps <= m_pCore->GetEntityCount(); ++nSteps) {
        if (pWalk == &other)
            return true;
        // Parent id 0, or a parent the core no longer knows, ends the walk.
        pWalk = pWalk->m_dwParentId != 0 ? m_pCore->GetEntity(pWalk->m_dwParentId) : nullptr;
    }
    return false;
}

uint32_t GameEntity::AddChild(GameEntity *pChild, uint32_t dwFlags)
{
    // Refusing the entity itself and its ancestors keeps the links a tree; a loop would make moves
    // and refreshes recurse without end.
    if (pChild == nullptr || IsSelfOrAncestor(*pChild))
        return 0;
    ChildLink link {pChild->GetId(), pChild->GetHandle(), dwFlags};
    if (!PassesGuard(link))
        return 0;
    if (pChild->m_dwParentId != 0) {
        // The old parent must let go before the new id is stored, because RemoveChild zeroes the
        // child's parent id when it names that parent. Adding a child again to the same parent
        // thus replaces its link and leaves no duplicate.
        if (GameEntity *pOld = m_pCore->GetEntity(pChild->m_dwParentId))
            pOld->RemoveChild(pChild->GetId());
    }
    pChild->m_dwParentId = m_dwId;
    if (m_children.size() == m_children.capacity())
        m_children.reserve(m_children.size() + kChildGrowth);
    m_children.push_back(link);
    return static_cast<uint32_t>(m_children.size());
}

void GameEntity::RemoveChild(uint32_t dwChildId)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->dwChildId != dwChildId)
            continue;
        m_children.erase(it);
        GameEntity *pChild = m_pCore->GetEntity(dwChildId);
        // The parent id is cleared only if it still names this entity, so a child that has moved
        // to another parent keeps it.
        if (pChild != nullptr && pChild->m_dwParentId == m_dwId)
            pChild->m_dwParentId = 0;
        return;
    }
}

GameEntity *GameEntity::GetChild(size_t nIndex) const
{
    // Null comes back for an index past the end and also when the linked entity is gone, so a
    // caller looping over children must test each result.
    if (nIndex >= m_children.size())
        return nullptr;
    return m_pCore->GetEntity(m_children[nIndex].dwChildId);
}

uint32_t GameEntity::Attach(IEntityRenderer *pRenderer, int32_t nLayer)
{
    // A type other than kEntityPlain needs its type record before it can be attached.
    if (pRenderer == nullptr || (m_dwType != kEntityPlain && !m_pTypeRecord))
        return 0;
    // A second entry would keep pointing at this geometry after the first
    // detach.
    Detach();
    // The renderer gets the address of m_geometry, so the entity must stay where it is in memory
    // while attached.
    uint32_t dwHandle = pRenderer->AddEntity(nLayer, m_dwId, &m_geometry, m_dAlpha, m_bShown, m_pTypeRecord.get());
    // The earlier entry is already gone at this point, so a failure leaves the entity detached.
    if (dwHandle == 0)
        return 0;
    m_pRenderer = pRenderer;
    m_dwHandle = dwHandle;
    m_nLayer = nLayer;
    if (m_bInteractive != 0)
        m_pRenderer->SetInteractive(m_nLayer, m_dwHandle, 1);
    return dwHandle;
}

void GameEntity::Detach()
{
    // Removal needs the layer and handle, so it comes before they are reset.
    if (m_pRenderer != nullptr && IsAttached())
        m_pRenderer->RemoveEntity(m_nLayer, m_dwHandle);
    m_nLayer = -1;
    m_dwHandle = 0;
}

void GameEntity::Destroy()
{
    // Children are not destroyed with their parent: they lose their parent id and live on.
    for (const ChildLink &link : m_children) {
        GameEntity *pChild = m_pCore->GetEntity(link.dwChildId);
        if (pChild != nullptr && pChild->m_dwParentId == m_dwId)
            pChild->m_dwParentId = 0;
    }
    m_children.clear();
    m_children.shrink_to_fit();
    if (m_dwParentId != 0) {
        if (GameEntity *pParent = m_pCore->GetEntity(m_dwParentId))
            pParent->RemoveChild(m_dwId);
        // RemoveChild clears this id only if the core still finds this entity, so it is cleared
        // here in either case.
        m_dwParentId = 0;
    }
    // The renderer was given a raw pointer to the type record, so its entry goes before the record
    // is released.
    Detach();
    m_pTypeRecord.reset();
}

uint32_t GameEntity::SetImage(uint32_t dwResourceId, int32_t nSourceX, int32_t nSourceY, int32_t nWidth,
                              int32_t nHeight, uint32_t dwBackColor)
{
    // An existing image record is changed in place, which keeps the pointer passed to the renderer
    // at Attach valid. A record of another kind, or none, is replaced by a new one.
    auto *pRecord = dynamic_cast<ImageTypeRecord *>(m_pTypeRecord.get());
    if (pRecord == nullptr) {
        auto pNew = std::make_unique<ImageTypeRecord>();
        pRecord = pNew.get();
        m_pTypeRecord = std::move(pNew);
    }
    pRecord->dwType = kEntityImage;
    pRecord->dwResourceId = dwResourceId;
    pRecord->dwSubRecordSize = ImageTypeRecord::kSubRecordBytes;
    pRecord->nWidth = nWidth;
    pRecord->nHeight = nHeight;
    pRecord->dwBackColor = dwBackColor;
    ImageSubRecord &image = pRecord->image;
    // The sub-record is replaced as a whole, so an old image pointer cannot remain; with resource
    // id 0 it stays null.
    image = ImageSubRecord {dwResourceId, nSourceX, nSourceY, nWidth, nHeight, dwBackColor, 0, nullptr};
    if (dwResourceId != 0)
        image.pImage = m_pCore->GetResources().GetImage(dwResourceId);
    return dwBackColor;
}

void GameEntity::SetTypeRecord(std::unique_ptr<EntityTypeRecord> pRecord)
{
    // The entity takes ownership, and the record it held before is destroyed here.
    m_pTypeRecord = std::move(pRecord);
}

EnginePoint GameEntity::ScreenToLayer(int32_t x, int32_t y) const
{
    // Without an entry there is no layer to convert for, so the point comes back unchanged.
    if (m_pRenderer == nullptr || !IsAttached())
        return {x, y};
    return m_pRenderer->ScreenToWorld(m_nLayer, x, y);
}

}  // namespace engine
