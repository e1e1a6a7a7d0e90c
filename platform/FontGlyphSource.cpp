#include "platform/FontGlyphSource.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/FontFileMapping.h"
#include "platform/GbkText.h"

namespace platform {

namespace {

// The engine never asks for more: its renderer caps font sizes at 300 pixels.
constexpr int32_t kMaxGlyphSize = 300;
// Weight from which GDI picks a bold face; the face has none, so it is made.
constexpr int32_t kBoldWeight = 600;
constexpr uint32_t kReplacementChar = 0xFFFD;

bool IsControlByte(uint8_t byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// The first code point of a UTF-8 text that our own converter produced.
uint32_t DecodeFirstCodePoint(std::string_view utf8)
{
    if (utf8.empty())
        return kReplacementChar;
    auto lead = static_cast<uint8_t>(utf8[0]);
    size_t nTrail = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (nTrail >= utf8.size() && nTrail != 0)
        return kReplacementChar;
    uint32_t code = nTrail == 0 ? lead : lead & (0x3Fu >> nTrail);
    for (size_t i = 1; i <= nTrail; ++i)
        code = (code << 6) | (static_cast<uint8_t>(utf8[i]) & 0x3Fu);
    return code;
}

bool FamilyMatches(FcPattern *pattern, const char *pszFamily)
{
    FcChar8 *pszValue = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &pszValue) == FcResultMatch; ++i) {
        if (std::strcmp(reinterpret_cast<const char *>(pszValue), pszFamily) == 0)
            return true;
    }
    return false;
}

bool ReadMatchedFile(FcPattern *match, const char *pszFamily, FontFile &file)
{
    FcChar8 *pszPath = nullptr;
    int nIndex = 0;
    // A face registered from memory names no file the engine could open.
    if (!FamilyMatches(match, pszFamily) || FcPatternGetString(match, FC_FILE, 0, &pszPath) != FcResultMatch ||
        pszPath[0] != '/')
        return false;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &nIndex) != FcResultMatch)
        nIndex = 0;
    file.path = reinterpret_cast<const char *>(pszPath);
    file.nFaceIndex = nIndex;
    return true;
}

void CopyBitmap(const FT_Bitmap &bitmap, int32_t nLeft, int32_t nTop, GlyphCoverage &glyph)
{
    // Bitmaps rendered by FreeType itself always run top-down.
    if (bitmap.pitch <= 0 || bitmap.buffer == nullptr)
        return;
    bool bMono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!bMono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    for (int32_t r = 0; r < static_cast<int32_t>(bitmap.rows); ++r) {
        int32_t y = nTop + r;
        if (y < 0 || y >= glyph.nHeight)
            continue;
        const uint8_t *pRow = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
        for (int32_t c = 0; c < static_cast<int32_t>(bitmap.width); ++c) {
            int32_t x = nLeft + c;
            if (x < 0 || x >= glyph.nWidth)
                continue;
            uint8_t value = bMono ? ((pRow[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0) : pRow[c];
            uint8_t &cell = glyph.coverage[static_cast<size_t>(y) * glyph.nWidth + x];
            cell = std::max(cell, value);
        }
    }
}

// The face's Latin letters are 0.6 em wide, the engine's one-byte cell half
// an em; the cell would cut the right side of "M" or "W" away, so glyphs
// wider than their cell are condensed into it, as a half-width face draws them.
void FitToCell(FT_GlyphSlot slot, int32_t nCellWidth)
{
    FT_Pos nCell = FT_Pos{nCellWidth} * 64;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->advance.x <= nCell || nCell <= 0)
        return;
    FT_Matrix matrix{FT_DivFix(nCell, slot->advance.x), 0, 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &matrix);
    slot->advance.x = nCell;
}

bool FindFontFileNow(const char *pszFamily, FontFile &file)
{
    if (!FcInit())
        return false;
    FcPattern *pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(pszFamily));
    FcLangSet *langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8 *>("zh-cn"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    bool bFound = match != nullptr && ReadMatchedFile(match, pszFamily, file);
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return bFound;
}

}  // namespace

bool FindEngineFontFile(FontFile &file)
{
    return FindFontFile(kEngineFontFamily, file);
}

bool FindFontFile(const char *pszFamily, FontFile &file)
{
    // A family keeps the file it was first found in: the widgets' fonts take
    // their files out of what fontconfig lists once they share one mapping of
    // them (ShareWidgetFontFiles), and the engine still reads the file itself.
    static std::mutex s_lock;
    static std::map<std::string, FontFile> s_found;
    std::lock_guard<std::mutex> guard(s_lock);
    if (auto it = s_found.find(pszFamily); it != s_found.end()) {
        file = it->second;
        return true;
    }
    if (!FindFontFileNow(pszFamily, file))
        return false;
    s_found.emplace(pszFamily, file);
    return true;
}


namespace {

// FreeType's read callback: count 0 is a seek, answered 0 when it lands
// inside the file; otherwise the bytes read.
unsigned long ReadFontBytes(FT_Stream pStream, unsigned long nOffset, unsigned char *pBuffer, unsigned long nCount)
{
    if (nCount == 0)
        return nOffset <= pStream->size ? 0 : 1;
    const int fd = static_cast<int>(pStream->descriptor.value);
    unsigned long nDone = 0;
    while (nDone < nCount) {
        const ssize_t n = pread(fd, pBuffer + nDone, nCount - nDone, static_cast<off_t>(nOffset + nDone));
        if (n <= 0)
            break;
        nDone += static_cast<unsigned long>(n);
    }
    return nDone;
}

}  // namespace

// The face reads the program's shared mapping of its file when there is one
// (the widgets' fonts made it): the pages it reads are then resident once,
// for Qt and the engine, and FreeType keeps no copy of the tables. Otherwise
// it reads the file through pread, not a mapping of its own: a Chinese face
// is megabytes of outlines, and every glyph drawn from a mapping keeps the
// pages around it resident (the kernel maps 64 KiB around each fault), so a
// mapped face grows with every new character shown. Read, only the tables
// FreeType keeps and the glyph being drawn take memory.
struct FontGlyphSource::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_StreamRec stream {};
    int fd = -1;
    int32_t nPixelSize = 0;

    ~Face()
    {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
        if (fd >= 0)
            close(fd);
    }

    bool OpenStream(const std::string &path)
    {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || fstat(fd, &info) != 0 || info.st_size <= 0)
            return false;
        stream.size = static_cast<unsigned long>(info.st_size);
        stream.descriptor.value = fd;
        stream.read = ReadFontBytes;
        return true;
    }

    bool Open(const FontFile &file)
    {
        FT_Open_Args args {};
        const std::span<const uint8_t> shared = FindSharedFontFile(file.path);
        if (!shared.empty()) {
            args.flags = FT_OPEN_MEMORY;
            args.memory_base = shared.data();
            args.memory_size = static_cast<FT_Long>(shared.size());
        } else {
            if (!OpenStream(file.path))
                return false;
            args.flags = FT_OPEN_STREAM;
            args.stream = &stream;
        }
        if (FT_Init_FreeType(&library) != 0)
            return false;
        if (FT_Open_Face(library, &args, file.nFaceIndex, &face) != 0) {
            face = nullptr;
            return false;
        }
        return true;
    }

    bool SetPixelSize(int32_t nSize)
    {
        if (nSize == nPixelSize)
            return true;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(nSize)) != 0)
            return false;
        nPixelSize = nSize;
        return true;
    }
};

FontGlyphSource::FontGlyphSource()
{
    FontFile file;
    if (!FindEngineFontFile(file))
        return;
    auto pFace = std::make_unique<Face>();
    if (pFace->Open(file))
        m_pFace = std::move(pFace);
}

FontGlyphSource::FontGlyphSource(const FontFile &file)
{
    auto pFace = std::make_unique<Face>();
    if (pFace->Open(file))
        m_pFace = std::move(pFace);
}

FontGlyphSource::~FontGlyphSource() = default;

bool FontGlyphSource::IsReady() const
{
    return m_pFace != nullptr;
}

int32_t FontGlyphSource::GetBaseline(int32_t nSize) const
{
    if (m_pFace == nullptr)
        return nSize;
    int64_t nAscender = m_pFace->face->ascender;
    int64_t nSpan = nAscender - m_pFace->face->descender;
    if (nAscender <= 0 || nSpan <= 0)
        return nSize * 4 / 5;
    return static_cast<int32_t>((nSize * nAscender + nSpan / 2) / nSpan);
}

void FontGlyphSource::RenderGlyph(const FontSpec &font, std::string_view gbk, GlyphCoverage &glyph)
{
    int32_t nSize = std::clamp(font.nSize, 0, kMaxGlyphSize);
    glyph.Reset(nSize, nSize);
    if (m_pFace == nullptr || nSize < 1 || gbk.empty() || IsControlByte(static_cast<uint8_t>(gbk[0])))
        return;
    if (!m_pFace->SetPixelSize(nSize))
        return;
    int32_t nBaseline = GetBaseline(nSize);
    FT_Face face = m_pFace->face;
    FT_UInt nIndex = FT_Get_Char_Index(face, DecodeFirstCodePoint(GbkToUtf8(gbk)));
    int32_t nCellWidth = gbk.size() >= 2 ? nSize : (nSize + 1) / 2;
    // Index 0 is the face's "missing" box: a character the face lacks draws no ink.
    if (nIndex != 0 && FT_Load_Glyph(face, nIndex, FT_LOAD_DEFAULT) == 0) {
        FitToCell(face->glyph, nCellWidth);
        if (font.nWeight >= kBoldWeight)
            FT_GlyphSlot_Embolden(face->glyph);
        if (font.bItalic)
            FT_GlyphSlot_Oblique(face->glyph);
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
            CopyBitmap(face->glyph->bitmap, face->glyph->bitmap_left, nBaseline - face->glyph->bitmap_top, glyph);
    }
    if (font.bUnderline)
        DrawUnderline(nCellWidth, nBaseline, glyph);
}

void FontGlyphSource::DrawUnderline(int32_t nWidth, int32_t nBaseline, GlyphCoverage &glyph) const
{
    FT_Face face = m_pFace->face;
    FT_Fixed yScale = face->size->metrics.y_scale;
    int32_t nThickness = std::max<int32_t>(1, static_cast<int32_t>((FT_MulFix(face->underline_thickness, yScale) + 32) >> 6));
    int32_t nCentre = nBaseline - static_cast<int32_t>((FT_MulFix(face->underline_position, yScale) + 32) >> 6);
    int32_t nTop = nCentre - nThickness / 2;
    for (int32_t y = std::max(nTop, 0); y < nTop + nThickness && y < glyph.nHeight; ++y) {
        for (int32_t x = 0; x < nWidth && x < glyph.nWidth; ++x)
            glyph.coverage[static_cast<size_t>(y) * glyph.nWidth + x] = 255;
    }
}

}  // namespace platform
