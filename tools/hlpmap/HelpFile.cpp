/*
 * Reads a Windows help file held as one byte vector and builds a copy of it with a new context
 * map. Lookups by name walk the directory's B+ tree afresh, find the offset of an internal file's
 * header and read the contents through a TReader bounded to them. Rows parsed by ReadContextTable
 * become map entries in ResolveTable, WithContextMap writes those into the copy, and
 * CheckWrittenMap compares the copy with its source. HtmlMapText turns the same rows into a text
 * map for a folder of HTML pages. Damage found in a help file throws TFormatError; a bad table row
 * throws std::invalid_argument naming its line.
 */
#include "HelpFile.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

namespace hlpmap {
namespace {

constexpr std::uint32_t FileMagic = 0x00035F3F;
constexpr std::uint16_t TreeMagic = 0x293B;
constexpr std::uint16_t SystemMagic = 0x036C;
constexpr std::size_t FileHeaderSize = 16;
// The reserved size counts these nine bytes, the used size does not.
constexpr std::size_t InternalHeaderSize = 9; // reserved, used, flags
constexpr std::size_t TreeHeaderSize = 38;
constexpr std::size_t LeafHeaderSize = 8;
// Ends the chain of leaf pages.
constexpr std::uint16_t NoPage = 0xFFFF;
constexpr std::uint16_t SystemTitleRecord = 1;

// Every read is checked against a range of the file, so that a damaged file
// gives an error and never a read past its end.
class TReader {
public:
    TReader(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end)
        : bytes_(bytes),
          begin_(begin),
          end_(end)
    {
    }

    // A part of this range; throws when it reaches outside.
    TReader Sub(std::size_t begin, std::size_t end) const
    {
        if (begin < begin_ || end > end_ || begin > end)
            throw TFormatError("structure runs past its end at offset " + std::to_string(begin));
        return TReader(bytes_, begin, end);
    }

    std::size_t Begin() const { return begin_; }
    std::size_t End() const { return end_; }

    std::uint8_t U8(std::size_t at) const
    {
        Need(at, 1);
        return bytes_[at];
    }
    std::uint16_t U16(std::size_t at) const
    {
        Need(at, 2);
        // Both bytes are promoted to int before the shift, so nothing is lost from the high one.
        return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    }
    std::uint32_t U32(std::size_t at) const
    {
        Need(at, 4);
        // The casts come before the shifts because a top byte of 0x80 or more shifted by 24 would
        // not fit a signed int.
        return static_cast<std::uint32_t>(bytes_[at]) | static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
            static_cast<std::uint32_t>(bytes_[at + 2]) << 16 | static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
    }
    // A zero-terminated text; the zero must lie inside the range.
    std::string Text(std::size_t at) const
    {
        // A start at the very end of the range is refused here, before an iterator is made from
        // it.
        Need(at, 1);
        auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(at);
        auto zero = std::find(first, bytes_.begin() + static_cast<std::ptrdiff_t>(end_), 0);
        if (zero == bytes_.begin() + static_cast<std::ptrdiff_t>(end_))
            throw TFormatError("unterminated text at offset " + std::to_string(at));
        return std::string(first, zero);
    }

private:
    void Need(std::size_t at, std::size_t size) const
    {
        // Testing at against end_ first keeps the subtraction from wrapping, and no sum of at and
        // size can overflow. In a range 10 to 20, four bytes at 16 pass, while at 17 only three
        // remain and it throws.
        if (at < begin_ || at > end_ || end_ - at < size)
            throw TFormatError("structure runs past its end at offset " + std::to_string(at));
    }

    // Not owned: the vector must outlive the reader and keep its size. Positions are offsets in
    // the whole file, also in a reader made by Sub.
    const std::vector<std::uint8_t>& bytes_;
    std::size_t begin_, end_;
};

// Low byte first, as U16 reads it: 0x1234 is stored as 34 12. There is no range check, so the
// caller must have made room.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The range of an internal file's contents, from the offset of its header.
TReader InternalFileAt(const std::vector<std::uint8_t>& bytes, std::uint32_t offset)
{
    TReader whole(bytes, 0, bytes.size());
    // The used size bounds the contents. The reserved size before it may be larger and matters
    // only when the file is rewritten.
    std::uint32_t used = whole.U32(offset + 4);
    std::size_t begin = std::size_t{offset} + InternalHeaderSize;
    // With 100 bytes and a header at 80, the contents begin at 89 and may use at most 11.
    if (begin > bytes.size() || bytes.size() - begin < used)
        throw TFormatError("internal file at offset " + std::to_string(offset) + " runs past the end of the file");
    return TReader(bytes, begin, begin + used);
}

// Calls entry(reader, position) for every entry of the B+ tree's leaf pages,
// in key order; entry returns the entry's size.
void ForEachLeafEntry(const TReader& tree, const std::function<std::size_t(const TReader&, std::size_t)>& entry)
{
    std::size_t at = tree.Begin();
    if (tree.U16(at) != TreeMagic)
        throw TFormatError("B+ tree without its magic number at offset " + std::to_string(at));
    std::size_t pageSize = tree.U16(at + 4);
    // The root page, where the descent starts; in a tree of one level it is itself the first leaf.
    std::uint16_t page = tree.U16(at + 26);
    std::uint16_t totalPages = tree.U16(at + 30);
    std::uint16_t levels = tree.U16(at + 32);
    std::size_t pages = at + TreeHeaderSize;
    // A page must at least hold the leaf header, whose fields are read below.
    if (pageSize < LeafHeaderSize)
        throw TFormatError("B+ tree with pages of " + std::to_string(pageSize) + " bytes");
    // Pages lie one after another behind the tree's header, so page 2 with pages of 1024 bytes
    // starts 2048 bytes after it.
    auto pageStart = [&](std::uint16_t n) {
        if (n >= totalPages)
            throw TFormatError("B+ tree names page " + std::to_string(n) + " of " + std::to_string(totalPages));
        return pages + n * pageSize;
    };
    // The first child of each index page leads to the first leaf.
    for (std::uint16_t level = 1; level < levels; ++level)
        page = tree.U16(pageStart(page) + 4);
    for (std::uint16_t visited = 0; page != NoPage; ++visited) {
        // Distinct pages cannot outnumber the total, so one more visit means that a page has come
        // round again.
        if (visited == totalPages)
            throw TFormatError("B+ tree leaf pages form a loop");
        std::size_t start = pageStart(page);
        // Entries are read within their own page, so a wrong count or a text without its zero
        // cannot run into the next page.
        TReader inPage = tree.Sub(start, start + pageSize);
        std::uint16_t count = inPage.U16(start + 2);
        std::size_t cursor = start + LeafHeaderSize;
        for (std::uint16_t i = 0; i < count; ++i)
            cursor += entry(inPage, cursor);
        page = inPage.U16(start + 6);
    }
}

} // namespace

// The result must equal the hashes stored in |CONTEXT. Upper and lower case give the same code,
// and "AB" gives 17 * 43 + 18 = 749. Any character outside the allowed set throws.
std::uint32_t ContextHash(std::string_view name)
{
    // The compilers hash a context name case-blind, character by character
    // through a table; for the characters allowed here the table is this.
    if (name.empty())
        return 1;
    std::uint32_t hash = 0;
    for (char c : name) {
        std::uint32_t code;
        if (c >= '1' && c <= '9')
            code = static_cast<std::uint32_t>(c - '0');
        else if (c == '0')
            code = 10;
        else if (c >= 'A' && c <= 'Z')
            code = static_cast<std::uint32_t>(c - 'A') + 0x11;
        else if (c >= 'a' && c <= 'z')
            code = static_cast<std::uint32_t>(c - 'a') + 0x11;
        else if (c == '_')
            code = 0x0D;
        else if (c == '.')
            code = 0x0C;
        else
            throw std::invalid_argument("context name \"" + std::string(name) +
                                        "\" holds a character other than a letter, a digit, '_' or '.'");
        // Unsigned arithmetic wraps, so a long name keeps the low 32 bits.
        hash = hash * 43 + code;
    }
    return hash;
}

std::vector<TTableEntry> ReadContextTable(std::istream& in)
{
    std::vector<TTableEntry> table;
    std::set<std::uint32_t> numbers;
    std::string text;
    // Blank and comment lines are counted too, so the number in a message is the one an editor
    // shows.
    for (int line = 1; std::getline(in, text); ++line) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        std::istringstream words(text);
        std::string number, topic, rest;
        words >> number;
        // Only a '#' that starts the first word makes a comment; after a number and a topic it
        // counts as a surplus word and is refused.
        if (number.empty() || number[0] == '#')
            continue;
        words >> topic >> rest;
        // It throws on every call, so the code after each check can rely on what was checked.
        auto fail = [&](const std::string& why) {
            throw std::invalid_argument("line " + std::to_string(line) + ": " + why);
        };
        if (topic.empty() || !rest.empty())
            fail("expected a context number and a topic name");
        // Ten digits fit stoull, so it cannot overflow. The digit test is needed because stoull
        // would take a sign and stop silently at a letter. Leading zeros count towards the ten.
        if (number.size() > 10 ||
            !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            fail("\"" + number + "\" is no context number");
        unsigned long long value = std::stoull(number);
        // 4294967295 is the largest number that fits the map's 32 bits.
        if (value > 0xFFFFFFFFull)
            fail("context number " + number + " is too large");
        try {
            // The hash itself is dropped: the call only checks the characters, so that a bad name
            // is reported with its line.
            ContextHash(topic);
        } catch (const std::invalid_argument& e) {
            fail(e.what());
        }
        // Values are compared, not texts, so 7 and 007 clash. One topic may still stand under
        // several numbers.
        if (!numbers.insert(static_cast<std::uint32_t>(value)).second)
            fail("context number " + number + " is given twice");
        table.push_back(TTableEntry{static_cast<std::uint32_t>(value), topic, line});
    }
    return table;
}

THelpFile::THelpFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes))
{
    TReader whole(bytes_, 0, bytes_.size());
    // The size is tested first, so a file too short for its header gets this message and not a
    // reader's error.
    if (bytes_.size() < FileHeaderSize || whole.U32(0) != FileMagic)
        throw TFormatError("not a Windows help file");
    if (whole.U32(12) != bytes_.size())
        throw TFormatError("the file's size is " + std::to_string(bytes_.size()) + " bytes, its header says " +
                           std::to_string(whole.U32(12)));
    // The result is dropped. The walk makes a damaged directory fail on construction, not at the
    // first lookup.
    ReadDirectory();
}

THelpFile THelpFile::Load(const std::filesystem::path& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw TFormatError("cannot read " + fileName.string());
    return THelpFile(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Nothing is cached: each call walks the tree again, and so does each lookup by name.
std::vector<THelpFile::TDirectoryEntry> THelpFile::ReadDirectory() const
{
    std::vector<TDirectoryEntry> entries;
    TReader whole(bytes_, 0, bytes_.size());
    ForEachLeafEntry(InternalFileAt(bytes_, whole.U32(4)), [&](const TReader& page, std::size_t at) {
        std::string name = page.Text(at);
        // An entry is a name, its zero and a 32-bit offset. The position of that offset is kept so
        // that WithContextMap can point the entry elsewhere. For "|SYSTEM" it lies 8 bytes in, and
        // the entry takes 12.
        std::size_t field = at + name.size() + 1;
        entries.push_back(TDirectoryEntry{name, page.U32(field), field});
        return name.size() + 1 + 4;
    });
    return entries;
}

std::optional<THelpFile::TDirectoryEntry> THelpFile::FindEntry(std::string_view name) const
{
    for (auto& entry : ReadDirectory())
        if (entry.Name == name)
            return entry;
    return std::nullopt;
}

// The span looks into this object's own bytes and must not outlive them. An absent file gives
// nullopt, an empty one an empty span.
std::optional<std::span<const std::uint8_t>> THelpFile::InternalFile(std::string_view name) const
{
    auto entry = FindEntry(name);
    if (!entry)
        return std::nullopt;
    TReader file = InternalFileAt(bytes_, entry->Offset);
    return std::span<const std::uint8_t>(bytes_.data() + file.Begin(), file.End() - file.Begin());
}

std::vector<std::string> THelpFile::InternalFileNames() const
{
    std::vector<std::string> names;
    for (auto& entry : ReadDirectory())
        names.push_back(entry.Name);
    return names;
}

// Entries are pairs of hash and topic offset, so names are compared only by hash. The result is
// nullopt both without a |CONTEXT file and without a match.
std::optional<std::uint32_t> THelpFile::TopicOfContext(std::string_view name) const
{
    auto entry = FindEntry("|CONTEXT");
    if (!entry)
        return std::nullopt;
    std::uint32_t hash = ContextHash(name);
    std::optional<std::uint32_t> topic;
    ForEachLeafEntry(InternalFileAt(bytes_, entry->Offset), [&](const TReader& page, std::size_t at) {
        if (page.U32(at) == hash)
            topic = page.U32(at + 4);
        return std::size_t{8};
    });
    return topic;
}

// Keyed by topic offset, the same value that map entries carry. The result is empty when the file
// has no |TTLBTREE.
std::map<std::uint32_t, std::string> THelpFile::TopicTitles() const
{
    std::map<std::uint32_t, std::string> titles;
    auto entry = FindEntry("|TTLBTREE");
    if (!entry)
        return titles;
    ForEachLeafEntry(InternalFileAt(bytes_, entry->Offset), [&](const TReader& page, std::size_t at) {
        std::string title = page.Text(at + 4);
        titles[page.U32(at)] = title;
        // The offset, the text and its zero: a title "Setup" takes 10 bytes.
        return 4 + title.size() + 1;
    });
    return titles;
}

std::string THelpFile::Title() const
{
    auto entry = FindEntry("|SYSTEM");
    if (!entry)
        return {};
    TReader system = InternalFileAt(bytes_, entry->Offset);
    std::size_t at = system.Begin();
    if (system.U16(at) != SystemMagic)
        throw TFormatError("|SYSTEM without its magic number");
    // Files of format 3.0 and older hold only the title; later ones hold records.
    if (system.U16(at + 2) <= 16)
        return system.Text(at + 12);
    // A record is a 16-bit type, a 16-bit size and its data. Each step adds at least four, so a
    // record of size 0 cannot stall the loop.
    for (at += 12; at < system.End();) {
        std::uint16_t type = system.U16(at), size = system.U16(at + 2);
        if (type == SystemTitleRecord)
            return TReader(bytes_, at + 4, at + 4 + size).Text(at + 4);
        at += 4 + std::size_t{size};
    }
    return {};
}

std::vector<TMapEntry> THelpFile::ContextMap() const
{
    std::vector<TMapEntry> entries;
    auto entry = FindEntry("|CTXOMAP");
    if (!entry)
        return entries;
    TReader map = InternalFileAt(bytes_, entry->Offset);
    std::uint16_t count = map.U16(map.Begin());
    for (std::uint16_t i = 0; i < count; ++i) {
        // Pairs of 8 bytes follow the 16-bit count, so the third starts at 18. A count larger than
        // the contents makes U32 throw.
        std::size_t at = map.Begin() + 2 + 8 * std::size_t{i};
        entries.push_back(TMapEntry{map.U32(at), map.U32(at + 4)});
    }
    return entries;
}

// This object stays as it was; the changes go into a copy of its bytes. The new map replaces the
// old one whole, in the order given.
THelpFile THelpFile::WithContextMap(const std::vector<TMapEntry>& entries) const
{
    auto entry = FindEntry("|CTXOMAP");
    if (!entry)
        throw TFormatError("the help file has no |CTXOMAP to fill");
    // The count is stored in 16 bits.
    if (entries.size() > 0xFFFF)
        throw TFormatError("a context map holds at most 65535 entries");

    std::vector<std::uint8_t> map(2 + 8 * entries.size());
    Put16(map, 0, static_cast<std::uint16_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Put32(map, 2 + 8 * i, entries[i].Number);
        Put32(map, 6 + 8 * i, entries[i].TopicOffset);
    }

    std::vector<std::uint8_t> bytes = bytes_;
    TReader whole(bytes_, 0, bytes_.size());
    std::uint32_t reserved = whole.U32(entry->Offset);
    // The reserved size is used below to clear the old place, so it must cover the header and stay
    // within the file.
    if (reserved < InternalHeaderSize || reserved > bytes_.size() - entry->Offset)
        throw TFormatError("|CTXOMAP reserves " + std::to_string(reserved) + " bytes at offset " +
                           std::to_string(entry->Offset));
    std::uint8_t flags = whole.U8(entry->Offset + 8);
    std::size_t at = entry->Offset;
    // With 100 bytes reserved, 91 are left after the header: 11 entries need 90 and fit, 12 need
    // 98 and do not.
    if (InternalHeaderSize + map.size() <= reserved) {
        // It fits where the old map was: the rest of its space stays reserved.
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at + InternalHeaderSize),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + reserved), 0);
    } else {
        // Otherwise it goes at the end, and the old space joins the free list.
        at = bytes.size();
        if (at + InternalHeaderSize + map.size() > 0xFFFFFFFFu)
            throw TFormatError("the help file would grow past 4 GiB");
        reserved = static_cast<std::uint32_t>(InternalHeaderSize + map.size());
        bytes.resize(at + reserved);
        // The first four bytes stay, as they tell how large the freed block is.
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(entry->Offset + 4),
                  bytes.begin() + static_cast<std::ptrdiff_t>(entry->Offset + whole.U32(entry->Offset)), 0);
        // The old head of the free list becomes this block's successor, and the block becomes the
        // head. The old head is read from the unchanged bytes, not from the copy.
        Put32(bytes, entry->Offset + 4, whole.U32(8));
        Put32(bytes, 8, entry->Offset);
        // Appending moves no earlier byte, so the position found in the original directory holds
        // in the copy. Without this the directory would still lead to the freed block.
        Put32(bytes, entry->OffsetField, static_cast<std::uint32_t>(at));
        // The constructor below refuses a file whose header gives another size.
        Put32(bytes, 12, static_cast<std::uint32_t>(bytes.size()));
    }
    // Both ways meet here: in place, the offset and the reserved size are the old ones; at the
    // end, the new ones.
    Put32(bytes, at, reserved);
    Put32(bytes, at + 4, static_cast<std::uint32_t>(map.size()));
    bytes[at + 8] = flags;
    std::copy(map.begin(), map.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + InternalHeaderSize));
    return THelpFile(std::move(bytes));
}

std::vector<TMapEntry> ResolveTable(const THelpFile& help, const std::vector<TTableEntry>& table)
{
    std::vector<TMapEntry> entries;
    for (auto& row : table) {
        auto topic = help.TopicOfContext(row.Topic);
        if (!topic)
            throw std::invalid_argument("line " + std::to_string(row.Line) + ": the help file has no topic \"" +
                                        row.Topic + "\"");
        entries.push_back(TMapEntry{row.Number, *topic});
    }
    // The map is written in this order. ReadContextTable refuses equal numbers, so its rows have
    // just one order.
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.Number < b.Number; });
    return entries;
}

// Problems are collected rather than thrown, and an empty list means that none was found. A file
// that cannot be parsed still throws.
std::vector<std::string> CheckWrittenMap(const THelpFile& original, const THelpFile& written,
                                         const std::vector<TMapEntry>& expected)
{
    std::vector<std::string> problems;
    std::vector<TMapEntry> map = written.ContextMap();
    // The order counts as well as the entries.
    if (map != expected)
        problems.push_back("|CTXOMAP holds " + std::to_string(map.size()) + " entries, not the " +
                           std::to_string(expected.size()) + " written");
    auto titles = written.TopicTitles();
    for (auto& entry : map)
        if (!titles.empty() && !titles.contains(entry.TopicOffset))
            problems.push_back("context " + std::to_string(entry.Number) + " leads to no topic");
    auto before = original.InternalFileNames(), after = written.InternalFileNames();
    if (before != after)
        problems.push_back("the internal files are not the same as before");
    for (auto& name : before) {
        if (name == "|CTXOMAP")
            continue;
        // Contents are compared, not positions or reserved sizes.
        auto a = original.InternalFile(name), b = written.InternalFile(name);
        if (!a || !b || !std::equal(a->begin(), a->end(), b->begin(), b->end()))
            problems.push_back("internal file " + name + " changed");
    }
    return problems;
}

namespace {

// A plain text search, exact in case and only for double quotes. The closing quote keeps "Intro"
// from matching "Introduction". A page that cannot be opened counts as not holding the anchor.
bool HoldsAnchor(const std::filesystem::path& page, const std::string& anchor)
{
    std::ifstream in(page, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    return text.find("name=\"" + anchor + "\"") != std::string::npos ||
        text.find("id=\"" + anchor + "\"") != std::string::npos;
}

} // namespace

std::string HtmlMapText(const std::filesystem::path& htmlDir, const std::vector<TTableEntry>& table,
                        const std::string& contentsPage)
{
    if (!std::filesystem::is_regular_file(htmlDir / contentsPage))
        throw std::invalid_argument("no contents page " + (htmlDir / contentsPage).string());
    std::vector<std::string> pages;
    for (auto& file : std::filesystem::directory_iterator(htmlDir))
        if (file.is_regular_file() && file.path().extension() == ".html")
            pages.push_back(file.path().filename().string());
    std::sort(pages.begin(), pages.end());

    // The sorting is done on a copy, whose rows keep their line numbers for the messages.
    std::vector<TTableEntry> rows = table;
    std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.Number < b.Number; });
    std::string text = "contents " + contentsPage + "\n";
    for (auto& row : rows) {
        std::vector<std::string> holders;
        for (auto& page : pages)
            if (HoldsAnchor(htmlDir / page, row.Topic))
                holders.push_back(page);
        // A topic must lead to one place, so an anchor found in no page is refused just like one
        // found in two.
        if (holders.size() != 1)
            throw std::invalid_argument("line " + std::to_string(row.Line) + ": " + std::to_string(holders.size()) +
                                        " pages hold the anchor \"" + row.Topic + "\"");
        // A row 12 for Setup, held by page.html, becomes "12 page.html#Setup".
        text += std::to_string(row.Number) + " " + holders[0] + "#" + row.Topic + "\n";
    }
    return text;
}

} // namespace hlpmap
