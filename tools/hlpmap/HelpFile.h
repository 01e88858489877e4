#pragma once
// A Windows help file (.HLP) as its internal file system: reading the few
// internal files that a numeric context map needs, and writing that map.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hlpmap {

// A file that is not a help file, or one whose structures do not hold together.
class TFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A context number and the topic it opens, as |CTXOMAP stores it.
struct TMapEntry {
    std::uint32_t Number;
    std::uint32_t TopicOffset;

    bool operator==(const TMapEntry&) const = default;
};

// One line of a context table: a context number and a topic's context name.
struct TTableEntry {
    std::uint32_t Number;
    std::string Topic;
    int Line;
};

// The hash under which |CONTEXT keeps a context name. Only the characters
// that every help compiler accepts in context names are allowed: letters,
// digits, '_' and '.'; any other throws std::invalid_argument.
std::uint32_t ContextHash(std::string_view name);

// Reads "NUMBER TOPIC" lines; blank lines and lines starting with '#' are
// skipped. Throws std::invalid_argument naming the line for a malformed line,
// an invalid context name or a number given twice.
std::vector<TTableEntry> ReadContextTable(std::istream& in);

class THelpFile {
public:
    // Throws TFormatError when the bytes are no help file.
    explicit THelpFile(std::vector<std::uint8_t> bytes);
    static THelpFile Load(const std::filesystem::path& fileName);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    // The contents of an internal file (such as "|SYSTEM"), without its header.
    std::optional<std::span<const std::uint8_t>> InternalFile(std::string_view name) const;
    std::vector<std::string> InternalFileNames() const;

    // The topic offset that a context name leads to, through |CONTEXT.
    std::optional<std::uint32_t> TopicOfContext(std::string_view name) const;
    // Topic titles by topic offset, from |TTLBTREE.
    std::map<std::uint32_t, std::string> TopicTitles() const;
    // The help file's title, from |SYSTEM.
    std::string Title() const;
    // The numeric context map, from |CTXOMAP (empty when there is none).
    std::vector<TMapEntry> ContextMap() const;

    // The same help file with |CTXOMAP holding exactly these entries; every
    // other internal file keeps its bytes. Throws TFormatError when the file
    // has no |CTXOMAP to replace.
    THelpFile WithContextMap(const std::vector<TMapEntry>& entries) const;

private:
    struct TDirectoryEntry {
        std::string Name;
        std::uint32_t Offset; // of the internal file's header
        std::size_t OffsetField; // where the directory keeps Offset
    };

    std::vector<TDirectoryEntry> ReadDirectory() const;
    std::optional<TDirectoryEntry> FindEntry(std::string_view name) const;

    std::vector<std::uint8_t> bytes_;
};

// The map that a table gives for this help file: entries sorted by number.
// Throws std::invalid_argument naming the table line of a topic that the help
// file does not have.
std::vector<TMapEntry> ResolveTable(const THelpFile& help, const std::vector<TTableEntry>& table);

// Reads a written help file back against the one it was made from: its map
// must hold exactly the expected entries and every other internal file its
// old bytes. Returns what differs; empty when nothing does.
std::vector<std::string> CheckWrittenMap(const THelpFile& original, const THelpFile& written,
                                         const std::vector<TMapEntry>& expected);

// The page-and-anchor map of the HTML help in a directory, as text: a line
// "contents PAGE" and, for each table entry by number, "NUMBER PAGE#ANCHOR",
// where PAGE is the page that holds an anchor named as the topic. Throws
// std::invalid_argument for a missing contents page or a topic no page holds.
std::string HtmlMapText(const std::filesystem::path& htmlDir, const std::vector<TTableEntry>& table,
                        const std::string& contentsPage);

} // namespace hlpmap
