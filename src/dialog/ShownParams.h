#pragma once
// What the frame dialog shows, read back through the back-end as a user sees
// it, against what ODZEMTARPARAMSOUT would hand the host at this moment.
#include <string>

// Empty when the two agree, or when there is nothing to compare (no dialog,
// or the number editor open, whose steps are written before they are
// confirmed). Otherwise both sides of the first difference:
//   WidthLabel shows "= 3.81", ODZEMTARPARAMSOUT hands back width "3.84"
//
// How a shown value compares with the text handed back:
// - a label "= T" and a list's selected item agree with a text when both
//   read as numbers of the same value ("= 1.50" and "1.5"), or else when
//   they are the same text, letter case aside ("Left" and "left"); blanks in
//   front do not count;
// - a list without a selected item agrees with a text that none of its items
//   would show (a word or rule the host passed that the list does not know);
// - a rule or reference list agrees with the number of its selected item;
// - a check box agrees with a value other than "0" when ticked, "0" when not;
//   the Marks box with "1" and "0".
std::string ShownParamsMismatch();
