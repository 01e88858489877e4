#include "dialog/ShownParams.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "dialog/MainDlg.h"
#include "dialog/ParamExchange.h"
#include "frame/Measure.h"
#include "vcl/Robot.h"

using namespace vcl;

namespace {

// The buffers of ODZEMTARPARAMSOUT, in order.
const char* const kBufferNames[14] = {
    "wrap",
    "width rule",
    "width",
    "height rule",
    "height",
    "horizontal position",
    "horizontal reference",
    "horizontal gap",
    "vertical position",
    "vertical reference",
    "vertical gap",
    "move with text",
    "lock anchor",
    "marks",
};

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The grammar of ParseNumber, which answers 0 for a text that is no number.
bool IsNumber(std::string_view t)
{
    std::size_t i = 0, n = t.size();
    // Steps over a run of digits and tells whether there was at least one.
    auto digits = [&] {
        std::size_t from = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i;
        return i > from;
    };
    while (i < n && t[i] == ' ')
        ++i;
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    bool mantissa = digits();
    if (i < n && t[i] == '.') {
        ++i;
        digits();
        // The point alone is enough for a mantissa, so "5.", ".5" and "." all pass.
        mantissa = true;
    }
    if (!mantissa)
        return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        // An exponent letter needs digits: "1e+2" passes, "1e" does not.
        if (!digits())
            return false;
    }
    // Anything left over makes the text a word, even a trailing blank as in "1.5 ".
    return i == n;
}

bool SameText(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts keep negative char values away from tolower, where they are undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A shown text against a text handed back: one number, or one word.
bool Agree(std::string_view shown, std::string_view handed)
{
    const TShortString a = TrimLeading(shown), b = TrimLeading(handed);
    // Both must be numbers before values count: ParseNumber gives 0 for a word, so "Left" would
    // otherwise equal "0".
    if (IsNumber(a.View()) && IsNumber(b.View()))
        return ParseNumber(a.View()) == ParseNumber(b.View());
    return SameText(a.View(), b.View());
}

class TComparison {
public:
    explicit TComparison(char (&out)[14][8]) : out_(out) {}

    const std::string& Result() const { return why_; }

    void Label(TLabel& label, int buffer)
    {
        // The view below points into this string, so it has to stay a named local.
        std::string caption = Robot().Shown(label).Caption;
        std::string_view value = caption;
        if (value.starts_with("= "))
            value.remove_prefix(2);
        else
            value = std::string_view(); // a label without "= " shows no value
        // A label without the prefix is compared as an empty text and so agrees with an empty
        // buffer.
        if (!Agree(value, Out(buffer)))
            Differ(label.Name + " shows " + Quoted(caption), buffer);
    }

    void Position(TComboBox& list, int buffer)
    {
        const TShownState s = Robot().Shown(list);
        if (s.DroppedDown)
            return; // its field may show the item the pointer rests on: no pick yet
        const bool selected = s.ItemIndex >= 0 && s.ItemIndex < static_cast<int>(s.Items.size());
        if (selected) {
            if (!Agree(s.Items[s.ItemIndex], Out(buffer)))
                Differ(list.Name + " shows " + Quoted(s.Items[s.ItemIndex]), buffer);
            return;
        }
        for (const auto& item : s.Items)
            if (Agree(item, Out(buffer))) {
                Differ(list.Name + " shows no item", buffer);
                return;
            }
    }

    void Index(TComboBox& list, int buffer)
    {
        const TShownState s = Robot().Shown(list);
        if (s.DroppedDown)
            return;
        const int count = static_cast<int>(s.Items.size());
        const bool selected = s.ItemIndex >= 0 && s.ItemIndex < count;
        const std::string handed = Out(buffer);
        if (selected ? handed != std::to_string(s.ItemIndex)
                     : IsNumber(handed) && ParseNumber(handed) >= 0 && ParseNumber(handed) < count)
            Differ(list.Name +
                       (selected ? " shows item " + std::to_string(s.ItemIndex) + " " + Quoted(s.Items[s.ItemIndex])
                                 : std::string(" shows no item")),
                   buffer);
    }

    void Box(TCheckBox& box, int buffer, bool marks = false)
    {
        const bool ticked = Robot().Shown(box).Checked;
        const std::string handed = Out(buffer);
        // Outside the marks case only "0" means clear, so "-1" and even an empty text count as
        // ticked.
        const bool agree = marks ? handed == (ticked ? "1" : "0") : (handed != "0") == ticked;
        if (!agree)
            Differ(box.Name + " shows " + (ticked ? "ticked" : "clear"), buffer);
    }

private:
    // The limit of 8 keeps the read inside the buffer when a text fills it without a terminating
    // zero.
    std::string Out(int buffer) const { return std::string(out_[buffer], strnlen(out_[buffer], 8)); }

    void Differ(const std::string& shown, int buffer)
    {
        // Later differences are dropped, so the order of the checks decides which one is reported.
        if (why_.empty())
            why_ = shown + ", ODZEMTARPARAMSOUT hands back " + kBufferNames[buffer] + " " + Quoted(Out(buffer));
    }

    char (&out_)[14][8];
    std::string why_;
};

} // namespace

std::string ShownParamsMismatch()
{
    TZemtarDlg* d = ZemtarDlg;
    // An open editor writes each step before it is confirmed.
    if (!d || d->NumBox->Visible())
        return {};
    // Zeroed so that a buffer left unwritten reads as an empty text.
    char out[14][8] = {};
    char* buffers[14];
    for (int i = 0; i < 14; ++i)
        buffers[i] = out[i];
    FrameParamsOut(buffers);

    TComparison c(out);
    // The numbers index both the buffers and kBufferNames. WidthGapLabel belongs to the horizontal
    // gap, 7, and HeightGapLabel to the vertical gap, 10.
    c.Box(*d->TextWrapCB, 0);
    c.Index(*d->WidthDDB, 1);
    c.Label(*d->WidthLabel, 2);
    c.Index(*d->HeightDDB, 3);
    c.Label(*d->HeightLabel, 4);
    c.Position(*d->HorzPosDDB, 5);
    c.Index(*d->HorzRelDDB, 6);
    c.Label(*d->WidthGapLabel, 7);
    c.Position(*d->VertPosDDB, 8);
    c.Index(*d->VertRelDDB, 9);
    c.Label(*d->HeightGapLabel, 10);
    c.Box(*d->VertMoveCB, 11);
    c.Box(*d->VertAnchorCB, 12);
    c.Box(*d->TextMarksCB, 13, true);
    return c.Result();
}
