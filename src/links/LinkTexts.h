#pragma once

#include <array>
#include <cstdint>

namespace kfm::LinkTexts {

// Shown for link codes 0..5: 2 x combination (single, Or, And) + 1 when the output is switched off.
inline constexpr std::array<const char*, 6> LinkCodeTexts{"On = On",  "On = Off", "Or = On",
                                                          "Or = Off", "And = On", "And = Off"};

struct IOLinkColumn
{
    const char* caption;
    int width;
};

inline constexpr std::array<IOLinkColumn, 9> IOLinkColumns{{
    {"#", 30},
    {"Input Board", 100},
    {"Input", 150},
    {"Link", 100},
    {"Output", 150},
    {"Output Board", 100},
    {"SMS", 50},
    {"Report", 50},
    {"#", 20},
}};

inline constexpr const char* FormCaption = "IO Link Form";
inline constexpr const char* DisplayRefresh = "Display Refresh";
inline constexpr const char* RandomDemoData = "Write Random Demo Data";
inline constexpr const char* DeleteCurrentInput = "Delete Current Input";
inline constexpr const char* DeleteCurrentOutput = "Delete Current Output";
// The IO names grid's entry (Insert) that does what dragging the current name onto the link grid does.
inline constexpr const char* AddAsInput = "Add as Input of the selected Output";
inline constexpr const char* AddAsOutput = "Add as Output";

inline constexpr const char* SetAnOutputFirst = "Set an Output first";
// A longer group would be saved, but no setup file reader or firmware image could take it back.
inline constexpr const char* OutputInputsFull = "Output #%1 already has %2 inputs, the most one output can take";
// %1 the input by its name: its place in the group says nothing to the user.
inline constexpr const char* DeleteInputQuestion = "Do you want to delete %1 in this group?";
// A renamed input: %1 its name, %2 the name it had by default.
inline constexpr const char* RenamedIO = "\"%1\" (%2)";
inline constexpr const char* DeleteOutputQuestion = "Do you want to delete Output #%1 ?";
// Delete on an output's cell: %1 the output's number, %2 its name, %3 its inputs (below).
inline constexpr const char* DeleteLinkQuestion = "Do you want to delete the whole link of Output #%1, %2, with %3?";
inline constexpr const char* NoInputs = "no inputs";
inline constexpr const char* OneInput = "its 1 input";
inline constexpr const char* SomeInputs = "its %1 inputs";
inline constexpr const char* OnlyOneInputQuestion = "Only 1 input defined for this output - delete Input and Output?";

inline constexpr const char* LinkDataFileName = "LinkData.txt";
inline constexpr const char* MenuDescriptorsFileName = "MenuDescriptors.c";
// %1 the file with its full path: the working folder is nowhere else to be seen.
inline constexpr const char* FileWritten = "The file %1 was written.";
// %1 the file with its full path, %2 why it could not be written.
inline constexpr const char* FileNotWritten = "The file %1 could not be written: %2";

} // namespace kfm::LinkTexts
