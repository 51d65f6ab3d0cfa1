// The read-only views a backup window opens on the parts of a backup image.
// The windows that show those parts live in the feature folders, which core
// never includes: each folder fills its hooks when it registers its windows
// (programs/Register.cpp, tools/Register.cpp), and the backup window calls
// them. An empty hook means the view is not built into this program; the
// button that would open it stays disabled.
//
// A hook closes the class's open window through its normal close, lets
// pending messages run, then opens the view owned by `owner` (the main
// window) and answers it, or null.
#pragma once

#include "core/access/ControllerRecords.h"

#include <functional>

class TComponent;
class TForm;

struct BackupViewHooks {
    // The tool record of the image.
    std::function<TForm*(const ToolRecord& tool, TComponent* owner)> tool;
    // The program list of the image, shown modally: the program number the
    // user chose, or 0.
    std::function<int(const BackupImage& image, TComponent* owner)> chooseProgram;
    // Program `number` (1..31) of the image.
    std::function<TForm*(int number, const ProgramBlock& block, TComponent* owner)> program;
    // The four value tables of 32 entries each, already scaled.
    std::function<TForm*(const float* tables, TComponent* owner)> tables;
    // The 32 judge tables.
    std::function<TForm*(const JudgeTableBlock* blocks, TComponent* owner)> judges;
    // The 31 zones.
    std::function<TForm*(const ZoneBlock* blocks, TComponent* owner)> zones;
};

// The program's one set of hooks.
inline BackupViewHooks& BackupViews() {
    static BackupViewHooks hooks;
    return hooks;
}
