#pragma once
// The tile record and the face numbering shared by every layer of the game
// object. A record is kept by value in the game object's rows; a zeroed
// record is an empty place.
#include <cstdint>

struct MJTile {
    int32_t nFace;       // 0-151, or kFaceHidden
    int32_t nX;          // position inside the row's area
    int32_t nY;
    int32_t nShow;       // 1 face, 0 back lying, 2 back standing
    int32_t nDirection;  // relative seat the tile's top points to
    int32_t bInHand;     // a concealed tile of the hand
    int32_t bRaised;
    int32_t bDragged;
    int32_t bUsed;
    int32_t bDisabled;
    int32_t nMeldType;  // MeldType
    int32_t nPlace;     // relative seat whose area shows the record
    int32_t bMark;
    int32_t bHighlight;
    int32_t bBack;
    int32_t nUnused;
    int32_t nObject;  // entity binding index, 0 = not bound
    int32_t nDepth;
};
static_assert(sizeof(MJTile) == 18 * sizeof(int32_t));

// The second word of an entity binding, and the row a record lives in.
enum TileRowKind : int32_t {
    kRowWall = 1,
    kRowHandShown = 2,
    kRowHandHidden = 3,
    kRowFlower = 4,
    kRowDiscard = 5,
    kRowCurrent = 6,
};

enum MeldType : int32_t {
    kMeldTypeNone = 0,
    kMeldTypePeng = 1,
    kMeldTypeGang = 2,
    kMeldTypeChi = 3,
};

enum TileShow : int32_t {
    kShowBackLying = 0,
    kShowFace = 1,
    kShowBackStanding = 2,
};

// A face this client may not see.
inline constexpr int32_t kFaceHidden = 200;
// An empty entry of a 32-entry face list.
inline constexpr int32_t kFaceNone = -1;
// Faces 0-151 exist; 151 has the highest sort key.
inline constexpr int32_t kFaceLimit = 152;
inline constexpr int32_t kHighestFace = 151;

// A face of the set: a tile the player may hold and see. The hidden face is
// none: the own hand never holds it for a seated player.
inline bool IsTileFace(int32_t nFace)
{
    return nFace >= 0 && nFace < kFaceLimit;
}

// A face taken from a server message: anything but a real face, a hidden
// face or (in a face list) an empty entry becomes a hidden face, so that no
// later lookup by face can go out of range.
inline int32_t SanitizeFace(int32_t nFace)
{
    if ((nFace >= 0 && nFace < kFaceLimit) || nFace == kFaceHidden)
        return nFace;
    return kFaceHidden;
}
inline int32_t SanitizeListFace(int32_t nFace)
{
    return nFace == kFaceNone ? kFaceNone : SanitizeFace(nFace);
}
