#include "Document.h"

#include "words/Words.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

using words::Quote;

// The document's words, quotes taken off.
bool Words(const std::string& line, std::vector<std::string>& out, std::string& why)
{
    if (!words::Split(line, out, why))
        return false;
    for (auto& w : out)
        w = words::Unquote(w);
    return true;
}

// The whole word must be a number: for 12x the parse stops at the x and the word is refused. 40000
// parses but fails the range, which is that of a 16-bit integer. v may have been changed even when
// the result is false.
bool ToInt(const std::string& w, int& v)
{
    auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    return !w.empty() && r.ec == std::errc() && r.ptr == w.data() + w.size() && v >= -32768 && v <= 32767;
}

// What a setting that takes a 16-bit number says of a value it cannot take.
std::string NotANumber(const std::string& key) { return "\"" + key + "\" takes a whole number from -32768 to 32767"; }

} // namespace

bool ParseDocument(const std::string& text, const std::string& fileName, THostDocument& doc, std::string& error)
{
    THostDocument result;
    bool haveUnit = false;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = fileName + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    using TIntField = int THostFrame::*;
    using TTextField = std::string THostFrame::*;
    static const std::map<std::string, TIntField> ints = {
        {"wrap", &THostFrame::Wrap},
        {"width-rule", &THostFrame::WidthRule},
        {"height-rule", &THostFrame::HeightRule},
        {"horz-rel", &THostFrame::HorzRel},
        {"vert-rel", &THostFrame::VertRel},
        {"move", &THostFrame::MoveWithText},
        {"lock", &THostFrame::LockAnchor},
    };
    static const std::map<std::string, TTextField> texts = {
        {"width", &THostFrame::Width},      {"height", &THostFrame::Height},    {"horz-pos", &THostFrame::HorzPos},
        {"horz-gap", &THostFrame::HorzGap}, {"vert-pos", &THostFrame::VertPos}, {"vert-gap", &THostFrame::VertGap},
    };
    for (const std::string_view content : words::Lines(text)) {
        ++number;
        const std::string line(content);
        std::vector<std::string> w;
        std::string why = words::NulByteIn(line);
        if (!why.empty())
            return fail(why);
        if (!Words(line, w, why))
            return fail(why);
        if (w.empty())
            continue;
        const std::string& key = w[0];
        if (w.size() != 2)
            return fail("\"" + key + "\" takes one value");
        int v = 0;
        if (key == "unit") {
            if (!ToInt(w[1], v))
                return fail(NotANumber(key));
            result.Unit = v;
            haveUnit = true;
        } else if (key == "marks") {
            if (!ToInt(w[1], v))
                return fail("marks takes 0 or 1");
            result.TextMarks = v != 0;
        } else if (key == "frame") {
            result.Frames.push_back(THostFrame{});
            result.Frames.back().Name = w[1];
        } else if (auto i = ints.find(key); i != ints.end()) {
            if (result.Frames.empty())
                return fail("\"" + key + "\" before any frame");
            if (!ToInt(w[1], v))
                return fail(NotANumber(key));
            result.Frames.back().*(i->second) = v;
        } else if (auto t = texts.find(key); t != texts.end()) {
            if (result.Frames.empty())
                return fail("\"" + key + "\" before any frame");
            result.Frames.back().*(t->second) = w[1];
        } else {
            return fail("unknown setting \"" + key + "\"");
        }
    }
    if (!haveUnit) {
        number = 1;
        return fail("the document names no unit");
    }
    doc = std::move(result);
    return true;
}

std::string FormatDocument(const THostDocument& doc)
{
    std::string out = "unit " + std::to_string(doc.Unit) + "\n";
    for (const auto& f : doc.Frames) {
        // The frame line has to come before its settings, because the parser refuses a setting
        // without a frame.
        out += "frame " + Quote(f.Name) + "\n";
        out += "  wrap " + std::to_string(f.Wrap) + "\n";
        out += "  width-rule " + std::to_string(f.WidthRule) + "\n";
        out += "  width " + Quote(f.Width) + "\n";
        out += "  height-rule " + std::to_string(f.HeightRule) + "\n";
        out += "  height " + Quote(f.Height) + "\n";
        out += "  horz-pos " + Quote(f.HorzPos) + "\n";
        out += "  horz-rel " + std::to_string(f.HorzRel) + "\n";
        out += "  horz-gap " + Quote(f.HorzGap) + "\n";
        out += "  vert-pos " + Quote(f.VertPos) + "\n";
        out += "  vert-rel " + std::to_string(f.VertRel) + "\n";
        out += "  vert-gap " + Quote(f.VertGap) + "\n";
        out += "  move " + std::to_string(f.MoveWithText) + "\n";
        out += "  lock " + std::to_string(f.LockAnchor) + "\n";
    }
    return out;
}

// The inch mark follows the number directly, while the other marks bring their own blank. An
// unknown unit gives an empty mark.
std::string UnitMark(int unit)
{
    switch (unit) {
    case 0:
        return "\"";
    case 1:
        return " cm";
    case 2:
        return " pt";
    case 3:
        return " pi";
    default:
        return "";
    }
}

// Leading blanks are dropped, then the text counts as a number only if strtod uses all of it. With
// unit 1, 2.5 becomes 2.5 cm; Auto stays as it is, and so does 2.5 cm, where strtod stops at the
// blank, so a mark is not added twice.
std::string WithUnitMark(const std::string& text, int unit)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string t = text.substr(i);
    char* end = nullptr;
    if (t.empty())
        return t;
    std::strtod(t.c_str(), &end);
    bool number = end && *end == '\0' && end != t.c_str();
    return number ? t + UnitMark(unit) : t;
}
