// hlpmap: gives a help file the numeric context map that its compiler left
// empty, and writes the same map for the HTML help.
#include "HelpFile.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Command-line front end that turns a table of context numbers into maps. main picks one of four
// commands by name and argument count, and each command leaves parsing and map building to the
// hlpmap functions, keeping only file handling, output and the exit status for itself. Commands
// that use a table read it through ReadTable. Bad input travels up as exceptions, which main
// prints as one line on stderr. The exit status is 0 for success, 1 for a failure or a mismatch
// and 2 for wrong usage.
const char* const Usage =
    "usage: hlpmap map TABLE IN.HLP OUT.HLP    write OUT.HLP: IN.HLP with the table's context map\n"
    "       hlpmap check TABLE FILE.HLP        check that FILE.HLP holds the table's context map\n"
    "       hlpmap html TABLE HTMLDIR CONTENTS write HTMLDIR/pages.txt: contents and topic pages\n"
    "       hlpmap list FILE.HLP               print the context map: number, topic offset, title\n"
    "TABLE holds lines \"NUMBER TOPIC\", TOPIC being a topic's context name.\n";

std::vector<hlpmap::TTableEntry> ReadTable(const std::string& fileName)
{
    std::ifstream in(fileName);
    if (!in)
        throw std::invalid_argument("cannot read " + fileName);
    // The parser knows only the stream, so its message names a line but no file; the rethrow puts
    // the file name in front and keeps the exception type.
    try {
        return hlpmap::ReadContextTable(in);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(fileName + ": " + e.what());
    }
}

void WriteFile(const std::string& fileName, const char* data, std::size_t size)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so a disk that fills up shows in the test below. A failed open
    // sets the same state and turns the write into a no-op, so one test covers all three steps.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + fileName);
}

int Report(const std::vector<std::string>& problems, const std::string& fileName)
{
    for (auto& problem : problems)
        std::cerr << "hlpmap: " << fileName << ": " << problem << "\n";
    return problems.empty() ? 0 : 1;
}

int Map(const std::string& tableName, const std::string& inName, const std::string& outName)
{
    auto table = ReadTable(tableName);
    auto original = hlpmap::THelpFile::Load(inName);
    // Resolved against the original's own topics, so an unknown topic throws before anything is
    // written.
    auto entries = hlpmap::ResolveTable(original, table);
    auto mapped = original.WithContextMap(entries);

    // Written beside the target first, so that a file that fails its check
    // never takes the target's place.
    std::string temporary = outName + ".tmp";
    WriteFile(temporary, reinterpret_cast<const char*>(mapped.Bytes().data()), mapped.Bytes().size());
    std::vector<std::string> problems;
    try {
        // Loaded again from disk rather than compared in memory, so the check covers the bytes
        // that were really stored.
        problems = hlpmap::CheckWrittenMap(original, hlpmap::THelpFile::Load(temporary), entries);
    } catch (const hlpmap::TFormatError& e) {
        problems.push_back(std::string("the written file does not read back: ") + e.what());
    }
    if (!problems.empty()) {
        std::remove(temporary.c_str());
        return Report(problems, outName);
    }
    std::error_code error;
    // Replaces an existing OUT.HLP. Up to this point the target is untouched, and a failed rename
    // removes the temporary.
    std::filesystem::rename(temporary, outName, error);
    if (error) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write " + outName + ": " + error.message());
    }
    std::cout << "hlpmap: " << outName << ": " << entries.size() << " context numbers mapped\n";
    return 0;
}

int Check(const std::string& tableName, const std::string& fileName)
{
    auto help = hlpmap::THelpFile::Load(fileName);
    auto expected = hlpmap::ResolveTable(help, ReadTable(tableName));
    std::vector<std::string> problems;
    // The comparison includes order: ResolveTable sorts by number, so the same pairs stored in
    // another order count as different.
    if (help.ContextMap() != expected)
        problems.push_back("its context map is not the table's");
    return Report(problems, fileName);
}

int Html(const std::string& tableName, const std::string& htmlDir, const std::string& contentsPage)
{
    // Built completely before the file is opened, so a missing page or topic leaves an earlier
    // pages.txt as it was.
    std::string text = hlpmap::HtmlMapText(htmlDir, ReadTable(tableName), contentsPage);
    WriteFile((std::filesystem::path(htmlDir) / "pages.txt").string(), text.data(), text.size());
    return 0;
}

int List(const std::string& fileName)
{
    auto help = hlpmap::THelpFile::Load(fileName);
    auto titles = help.TopicTitles();
    for (auto& entry : help.ContextMap()) {
        // Titles are matched by exact topic offset; an entry without one is still listed, with a
        // placeholder.
        auto title = titles.find(entry.TopicOffset);
        std::cout << entry.Number << " " << entry.TopicOffset << " "
                  << (title == titles.end() ? "(no title)" : title->second) << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // The count includes the command word, so "map" with its three operands makes 4; any other
        // count falls through to the usage text.
        if (args.size() == 4 && args[0] == "map")
            return Map(args[1], args[2], args[3]);
        if (args.size() == 3 && args[0] == "check")
            return Check(args[1], args[2]);
        if (args.size() == 4 && args[0] == "html")
            return Html(args[1], args[2], args[3]);
        if (args.size() == 2 && args[0] == "list")
            return List(args[1]);
        std::cerr << Usage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "hlpmap: " << e.what() << "\n";
        return 1;
    }
}
