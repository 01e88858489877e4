#pragma once
// The host stand-in's document: a unit of measure and a list of frames, each
// with the thirteen settings as the word processor hands them to the macro.
#include <string>
#include <vector>

struct THostFrame {
    std::string Name;
    int Wrap = 0;
    int WidthRule = 0;
    std::string Width = "Auto";
    int HeightRule = 0;
    std::string Height = "Auto";
    std::string HorzPos = "Left";
    int HorzRel = 0;
    std::string HorzGap = "0";
    std::string VertPos = "Top";
    int VertRel = 0;
    std::string VertGap = "0";
    int MoveWithText = 0;
    int LockAnchor = 0;
};

struct THostDocument {
    int Unit = 0;
    std::vector<THostFrame> Frames;
    bool TextMarks = false;
};

// Reads a document; false with error naming the file and line when malformed.
bool ParseDocument(const std::string& text, const std::string& fileName, THostDocument& doc, std::string& error);

// The document as text, in the format ParseDocument reads.
std::string FormatDocument(const THostDocument& doc);

// The unit mark the word processor writes after a measure in this unit.
std::string UnitMark(int unit);

// A text back from the library as the word processor would store it: a
// number gets the unit's mark, a word stays as it is.
std::string WithUnitMark(const std::string& text, int unit);
