// Everything a person answers passes through one seam: message boxes,
// open/save, colour, folder and print dialogs, pop-up menus and every
// ShowModal. The program uses the Qt seam; tests install a TScriptedSeam
// with the answers they expect.
#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/Types.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class TForm;
class TPrinter;
class TPopupMenu;
class TMenuItem;

struct TFileDialogRequest {
    bool save = false;
    std::string title;
    std::string filter;  // "desc|mask;mask|desc|mask"
    int filterIndex = 1; // 1-based, as the original library counts
    std::string initialDir;
    std::string fileName;
    std::string defaultExt;
};

class TDialogSeam {
public:
    virtual ~TDialogSeam() = default;
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // A box with OK only that stays up while the program goes on (no modal
    // loop): for warnings that must not hold a timer's work. Returns at once.
    virtual void NoticeBox(const std::string& text, const std::string& caption, unsigned flags) {
        MessageBox(text, caption, flags);
    }
    // Fills fileName and filterIndex; false when cancelled.
    virtual bool FileDialog(TFileDialogRequest& request) = 0;
    virtual bool ColorDialog(TColor& color) = 0;
    // folder: the start folder in, the chosen folder out.
    virtual bool FolderDialog(const std::string& title, std::string& folder) = 0;
    virtual bool PrintDialog(TPrinter& printer) = 0;
    // The chosen item or null.
    virtual TMenuItem* PopupMenu(TPopupMenu& menu, int x, int y) = 0;
    // Returns once form.ModalResult() is not mrNone. The form is shown.
    virtual void RunModal(TForm& form) = 0;
};

// The seam in use (the Qt dialogs unless a test installed another).
TDialogSeam& DialogSeam();
// The answer of a box of this kind (flags MB_*) that is cancelled: No for
// Yes/No, Cancel where the box has one, else OK.
int CancelAnswer(unsigned flags);
// Answers every box, dialog and pop-up menu that waits for the user in a
// loop of its own as its Cancel or No answers it (the system ends the
// program); notice boxes stay.
void CloseOpenDialogs();
// Installs a seam; null restores the Qt dialogs. Returns the previous one.
TDialogSeam* SetDialogSeam(TDialogSeam* seam);

// Scripted answers for tests, consumed in order. Anything the script does
// not expect (a box of another kind, a box when the script is empty) is
// reported through OnFailure and answered with a safe default (No, Cancel).
class TScriptedSeam : public TDialogSeam {
public:
    enum class Kind { Box, File, Color, Folder, Print, Popup, Modal, Notice };
    struct Shown {
        Kind kind;
        std::string caption;
        std::string text;
        unsigned flags = 0;
    };

    TScriptedSeam();           // installs itself
    ~TScriptedSeam() override; // restores the previous seam; reports leftovers

    // A message box answered with reply (IDOK, IDYES, IDNO, ...); when
    // textPart is not empty the box text must contain it.
    TScriptedSeam& Box(int reply, const std::string& textPart = {});
    // A box that does not wait for an answer (NoticeBox); when textPart is
    // not empty the text must contain it.
    TScriptedSeam& Notice(const std::string& textPart = {});
    // An open/save dialog answered with a file name (empty: cancelled) and
    // optionally the chosen filter (0: keep the request's).
    TScriptedSeam& File(const std::string& fileName, int filterIndex = 0);
    TScriptedSeam& Color(TColor color, bool ok = true);
    TScriptedSeam& Folder(const std::string& folder); // empty: cancelled
    TScriptedSeam& Print(bool ok);
    // A pop-up menu: the item with this caption is chosen (empty: none).
    TScriptedSeam& Popup(const std::string& caption);
    // A modal window: act on it; act must set a modal result (for example
    // by clicking a button). The window has been shown (OnShow ran).
    TScriptedSeam& Modal(std::function<void(TForm&)> act);
    // A modal window closed with this result.
    TScriptedSeam& Modal(int result);

    // Everything shown so far, in order.
    std::vector<Shown> Log;
    size_t Pending() const { return steps_.size(); }
    bool Done() const { return steps_.empty(); }
    // Default: prints the message and aborts the test program.
    std::function<void(const std::string&)> OnFailure;

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    void NoticeBox(const std::string& text, const std::string& caption, unsigned flags) override;
    bool FileDialog(TFileDialogRequest& request) override;
    bool ColorDialog(TColor& color) override;
    bool FolderDialog(const std::string& title, std::string& folder) override;
    bool PrintDialog(TPrinter& printer) override;
    TMenuItem* PopupMenu(TPopupMenu& menu, int x, int y) override;
    void RunModal(TForm& form) override;

private:
    struct Step {
        Kind kind = Kind::Box;
        int reply = 0;
        bool ok = true;
        std::string text;
        TColor color = 0;
        std::function<void(TForm&)> act;
    };
    bool Take(Kind kind, const std::string& what, Step& out);
    void Fail(const std::string& message);
    std::deque<Step> steps_;
    TDialogSeam* previous_ = nullptr;
};

const char* SeamKindName(TScriptedSeam::Kind k);

// Message box helpers of the original library.
void ShowMessage(const std::string& text);

enum TOpenOption {
    ofOverwritePrompt = 1,
    ofHideReadOnly = 2,
    ofFileMustExist = 4,
    ofPathMustExist = 8,
    ofNoChangeDir = 16
};
using TOpenOptions = unsigned;

// Open dialog: Execute runs it through the seam. When the chosen name has
// no extension, the extension of the chosen filter's first mask is added
// ("*.ggi" adds ".ggi"), or DefaultExt when that mask has none. With
// ofFileMustExist a missing file is refused with a warning and the dialog
// runs again; a save dialog with ofOverwritePrompt asks before replacing.
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}
    bool Execute();

    std::string Title;
    std::string Filter;
    int FilterIndex = 1;
    std::string InitialDir;
    std::string FileName;
    std::string DefaultExt;
    TOpenOptions Options = ofHideReadOnly;

protected:
    virtual bool IsSave() const { return false; }
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

protected:
    bool IsSave() const override { return true; }
};

class TColorDialog : public TComponent {
public:
    explicit TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}
    bool Execute();
    TColor Color = clBlack;
};

class TPrintDialog : public TComponent {
public:
    explicit TPrintDialog(TComponent* AOwner) : TComponent(AOwner) {}
    // Confirmation lets the program print on Printer().
    bool Execute();
};

// The folder picker: the chosen folder with a trailing '/', or an empty
// text when cancelled. A trailing separator of startFolder is ignored.
std::string BrowseForFolder(const std::string& title, const std::string& startFolder);

// Splits an open-dialog filter "desc|mask|desc|mask" into (desc, mask)
// pairs; a missing last mask counts as empty.
std::vector<std::pair<std::string, std::string>> SplitDialogFilter(const std::string& filter);
