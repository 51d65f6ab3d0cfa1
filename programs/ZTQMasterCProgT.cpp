/*
 * A trace dialog whose Tag (0 trace, 1 TAG trace) selects the header, extension, file kind and
 * editor sequences. Buttons tagged 0-3 move position_ within count_. Tag 4 loads a file into the
 * editor's file sequence, and tag 5 saves the recorded sequence. Every click ends in ShowPosition,
 * which updates the status bar and has the editor mark the step. SetSequence resets count_ and
 * position_ when the editor refills the sequence. Closing releases and re-enables the editor's
 * speed buttons and clears the mark; destruction saves the dialog's position.
 */
#include "programs/ZTQMasterCProgT.h"

#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "programs/ZTQMasterCProg.h"

#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <string>

FormRef<TCProgT> CProgT;

namespace {

// The three arrays are indexed by Tag, the dialog's mode.
constexpr const char* kHeaders[2] = {"<Program_Trace_Data>", "<Program_Tag_Data>"};
constexpr const char* kExtensions[2] = {"dtc", "dtg"};
constexpr const char* kFileKinds[2] = {"Program Trace file", "Program TAG Trace file"};
constexpr int kHeaderLines = 4;

void ProgTWarn(int n) {
    if (Msge)
        Msge->ShowWarningMessage(n);
}

int NumberOf(const std::string& text) {
    // Text that is not a number gives 0.
    return TryStrToInt(text).value_or(0);
}

std::string CommaItemOf(const std::string& line, int index) {
    // When Utils is null, a local TUtils splits the line.
    static TUtils fallback;
    return (Utils ? *Utils : fallback).Item(line, index);
}

// Fills `sequence` from the entry lines after the header; false when the
// count does not fit the sequence or the file is short of entries.
template <class Sequence>
bool FillFromLines(Sequence& sequence, const TStringList& lines, int count) {
    // Rejects a negative count, one over capacity, or too few lines; a count of 10 needs at least
    // 14 lines. On rejection the sequence is untouched.
    if (count < 0 || count > Sequence::kCapacity || lines.Count() < kHeaderLines + count)
        return false;
    for (int i = 0; i < count; ++i)
        sequence.Steps[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(NumberOf(lines[kHeaderLines + i]) & 0xFF);
    sequence.Count = count;
    return true;
}

} // namespace

TCProgT::TCProgT(TCProg* editor, int mode, int count) : TForm(editor), editor_(editor) {
    BuildCProgT(this);
    RestorePlacement(this, "CProgT", Placement::Position);
    // Any mode other than kTagTraceMode becomes kTraceMode, so Tag is always 0 or 1 and can index
    // the arrays.
    Tag = mode == kTagTraceMode ? kTagTraceMode : kTraceMode;
    count_ = count;
    position_ = 0;
    if (Language) {
        Language->TranslateForm(this);
        if (Tag == kTagTraceMode)
            SetCaption(Language->GetText("CProgT", "TAGTraceCaption", "TAG Trace"));
    } else if (Tag == kTagTraceMode) {
        SetCaption("TAG Trace");
    }
    StatusBar->Panels(1)->SetText(std::to_string(count_));
    const std::string ext = kExtensions[Tag];
    const std::string filter = std::string(kFileKinds[Tag]) + " (*." + ext + ")|*." + ext;
    // Both dialogs get the same filter, extension and starting folder.
    for (TOpenDialog* d : {OpenDialog, static_cast<TOpenDialog*>(SaveDialog)}) {
        d->Filter = filter;
        d->DefaultExt = ext;
        d->InitialDir = ExeDir() + "Program";
    }
}

TCProgT::~TCProgT() {
    // Saving in the destructor keeps the position on every way the form is destroyed.
    SaveSettings();
}

void TCProgT::SaveSettings() {
    SavePlacement(this, "CProgT", Placement::Position);
}

void TCProgT::SetSequence(int count) {
    count_ = count;
    position_ = 0;
    StatusBar->Panels(1)->SetText(std::to_string(count_));
}

void TCProgT::ShowPosition() {
    // The status bar shows the position counting from 1; the editor gets it counting from 0.
    StatusBar->Panels(3)->SetText(std::to_string(position_ + 1));
    editor_->ShowTraceStep(position_);
}

void TCProgT::ButtonClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    const int tag = button->Tag;
    if (tag >= 0 && tag <= 3) {
        const bool file = CheckBox_File->Checked();
        const int length = Tag == kTagTraceMode
                               ? (file ? editor_->FileTagTrace : editor_->TagTrace).Count
                               : (file ? editor_->FileTrace : editor_->MonitorTrace).Count;
        // The empty-sequence warning does not stop the move below.
        if (length < 1)
            ProgTWarn(153);
        switch (tag) {
        case 0:
            position_ = 0;
            break;
        case 1:
            if (position_ > 0)
                --position_;
            break;
        case 2:
            // Moves are bounded by count_, not by the length checked above.
            if (position_ < count_ - 1)
                ++position_;
            break;
        default:
            position_ = count_ - 1;
            break;
        }
    } else if (tag == 4) {
        // The file box is checked only after a successful read.
        if (OpenDialog->Execute() && ReadTraceFile(OpenDialog->FileName))
            CheckBox_File->SetChecked(true);
    } else if (tag == 5) {
        if (SaveDialog->Execute())
            WriteTraceFile(SaveDialog->FileName);
    }
    // Runs after every button, including a cancelled or failed open or save.
    ShowPosition();
}

void TCProgT::CheckBox_FileClick(TObject*) {
    // The editor reloads the sequence for this mode before the position is shown again.
    editor_->LoadTraceForDialog(Tag);
    ShowPosition();
}

void TCProgT::FormShow(TObject*) {
    ShowPosition();
}

void TCProgT::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
    for (TSpeedButton* b : {editor_->SpeedButton2, editor_->SpeedButton3})
        b->SetDown(false);
    for (TSpeedButton* b : {editor_->SpeedButton1, editor_->SpeedButton2, editor_->SpeedButton3})
        b->SetEnabled(true);
    // -1 clears the step mark in the editor.
    editor_->ShowTraceStep(-1);
}

bool TCProgT::WriteTraceFile(const std::string& file) {
    std::string text = std::string(kHeaders[Tag]) + "\r\n";
    // The spindle is written as the combo index, with no selection stored as 0; the program is
    // written counting from 1.
    text += "Spindle," + std::to_string(std::max(editor_->Sp->ItemIndex(), 0)) + "\r\n";
    text += "Program," + std::to_string(editor_->ProgramIndex() + 1) + "\r\n";
    auto entries = [&text](const auto& sequence) {
        // The count is clamped to capacity, so the file never claims more entries than it holds.
        const int n = std::clamp(sequence.Count, 0, sequence.kCapacity);
        text += "Count," + std::to_string(n) + "\r\n";
        for (int i = 0; i < n; ++i)
            text += std::to_string(sequence.Steps[static_cast<std::size_t>(i)]) + "\r\n";
    };
    if (Tag == kTagTraceMode)
        entries(editor_->TagTrace);
    else
        entries(editor_->MonitorTrace);
    if (!WriteFileAtomic(file, text)) {
        kit::ShowFileWarning(file);
        return false;
    }
    return true;
}

bool TCProgT::ReadTraceFile(const std::string& file) {
    TStringList lines;
    if (!lines.LoadFromFile(file) || lines.Count() < kHeaderLines) {
        kit::ShowFileWarning(file);
        return false;
    }
    // The program is checked before the header. With the editor at program index 4, the file must
    // say "Program,5", or warning 154 is shown.
    if (NumberOf(CommaItemOf(lines[2], 1)) != editor_->ProgramIndex() + 1) {
        ProgTWarn(154);
        return false;
    }
    // The header must match this mode exactly: warning 152 for TAG trace, 151 for trace.
    if (lines[0] != kHeaders[Tag]) {
        ProgTWarn(Tag == kTagTraceMode ? 152 : 151);
        return false;
    }
    const int count = NumberOf(CommaItemOf(lines[3], 1));
    // Files fill only the File sequences, never the recorded ones.
    const bool filled = Tag == kTagTraceMode ? FillFromLines(editor_->FileTagTrace, lines, count)
                                             : FillFromLines(editor_->FileTrace, lines, count);
    if (!filled)
        kit::ShowFileWarning(file);
    return filled;
}
