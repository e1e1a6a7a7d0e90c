#pragma once
// The bytes of one ini file, parsed the way the Windows profile functions read
// them, and edited so that every byte outside the changed line stays as it was.
//
// Lines end in LF or CRLF. "[name]" opens a section; a line whose first
// non-blank byte is ';' is a comment; "key=value" lines before the first
// section belong to none and are never found. Section and key names compare
// without ASCII case (the two bytes of a GBK character compare exactly).
// Blanks around names and values are not part of them. Values are GBK bytes,
// returned and written untouched.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string strBytes);

    // The value of the first key of that name in a section of that name,
    // blanks trimmed, quotes kept. Empty when there is no such key.
    std::optional<std::string_view> FindValue(std::string_view section, std::string_view key) const;
    // The same lookup straight over a file's bytes, without building the
    // section index: a program reads one or two keys per file read.
    static std::optional<std::string_view> FindValueIn(std::string_view bytes, std::string_view section,
                                                       std::string_view key);

    // Replaces the value of the key FindValue would find, or adds the key at
    // the end of the first section of that name, or adds the section at the
    // end of the file. A value is cut at its first line end, so that it cannot
    // add lines. Fails, changing nothing, for a name that would not read back
    // as itself (empty, blanks at its ends, a line end, ']' in a section,
    // '=' in a key or a key starting with '[' or ';').
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);

    const std::string &GetBytes() const { return m_strBytes; }

private:
    struct Span {
        size_t nStart = 0;
        size_t nLength = 0;
    };
    struct Entry {
        Span key;
        Span value;
        size_t nContentEnd = 0;  // end of the line before its line end
    };
    struct Section {
        Span name;
        std::vector<Entry> entries;
        size_t nInsertAt = 0;  // after the section's last non-blank line
        bool bInsertNeedsLineEnd = false;  // that line ends the file without a line end
    };

    // One line as the profile functions read it.
    enum class LineKind { Ignored, Section, Comment, Entry };
    struct Line {
        LineKind eKind = LineKind::Ignored;
        size_t nStart = 0;  // the line's first byte
        size_t nNext = 0;   // the next line's first byte
        size_t nContentEnd = 0;  // before the line end
        bool bHasLineEnd = false;
        Span name;  // a section's name, or an entry's key
        Span value;
    };

    // The line that starts at nStart (< bytes.size()).
    static Line ReadLine(std::string_view bytes, size_t nStart);
    void Parse();
    std::string_view Text(Span span) const;
    const Entry *FindEntry(std::string_view section, std::string_view key) const;
    const Section *FindSection(std::string_view section) const;
    std::string_view GetLineEnd() const;

    std::string m_strBytes;
    std::vector<Section> m_sections;
};

}  // namespace platform
