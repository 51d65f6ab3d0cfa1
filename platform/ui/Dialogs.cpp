/*
 * Every dialog here goes through one seam: DialogSeam() returns the seam installed by
 * SetDialogSeam, or the Qt seam when none is installed. TOpenDialog, TColorDialog, TPrintDialog
 * and BrowseForFolder copy their settings into a request, end held presses and note
 * Application->EndRequests(). They then call the seam and treat a changed count as a cancel.
 * TScriptedSeam installs itself when built and queues expected steps, which calls must consume in
 * order and by kind. Each call is logged, and mismatches go to OnFailure, which by default prints
 * and aborts; its destructor restores the previous seam and reports any unused steps.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Printers.h"
#include "platform/ui/QtBridge.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

// ---- filters and names -----------------------------------------------------

std::vector<std::pair<std::string, std::string>> SplitDialogFilter(const std::string& filter) {
    // The filter alternates description and mask, split at '|': "Text|*.txt|All|*.*" gives
    // ("Text","*.txt") and ("All","*.*"), while an odd part count leaves the last description with
    // an empty mask.
    std::vector<std::string> parts;
    std::string cur;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Without this check an empty filter would yield one empty part and so one ("","") pair
    // instead of none.
    if (!filter.empty())
        parts.push_back(cur);
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 0; i < parts.size(); i += 2)
        out.emplace_back(parts[i], i + 1 < parts.size() ? parts[i + 1] : std::string());
    return out;
}

// The extension of a mask's first pattern when it is a plain one ("*.ggi"
// gives "ggi"; "*.*" and "*" give none).
static std::string MaskExtension(const std::string& mask) {
    // Only the pattern before the first ';' counts, and rfind takes the last dot: "*.txt;*.log"
    // gives "txt", "*.tar.gz" gives "gz".
    std::string first = mask.substr(0, mask.find(';'));
    auto dot = first.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = first.substr(dot + 1);
    if (ext.empty() || ext.find_first_of("*?") != std::string::npos)
        return {};
    return ext;
}

static bool HasExtension(const std::string& path) {
    // Only the last path component is checked, so a dot in a folder name does not count, while any
    // dot in the name does, even a leading one as in ".profile".
    auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.find('.') != std::string::npos;
}

// ---- the seam --------------------------------------------------------------

namespace {

// Builds the Qt form "Desc (m1 m2);;Desc2 (m3)", with ';' between masks turned into spaces; index
// is 1-based, so index 2 selects the second entry and 0 or an out-of-range index leaves selected
// untouched.
QString QtFilter(const std::string& filter, int index, QString* selected) {
    QStringList list;
    auto pairs = SplitDialogFilter(filter);
    for (size_t i = 0; i < pairs.size(); ++i) {
        QString masks = Qs(pairs[i].second).replace(';', ' ');
        QString entry = Qs(pairs[i].first) + " (" + masks + ")";
        list << entry;
        if (static_cast<int>(i) + 1 == index && selected)
            *selected = entry;
    }
    return list.join(";;");
}

class QtSeam : public TDialogSeam {
public:
    // The icon is kept in the 0xF0 bits and the button kind in the 0x0F bits; any unknown icon
    // value shows none.
    static QMessageBox::Icon IconOf(unsigned flags) {
        switch (flags & 0xF0) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
        }
    }

    // The box is non-modal and deletes itself on close; QPointer turns null on deletion, so
    // dropping the nulls first keeps the loop from touching a closed box.
    void NoticeBox(const std::string& text, const std::string& caption, unsigned flags) override {
        // The same notice still up is brought forward rather than stacked.
        notices_.removeAll(nullptr);
        for (const QPointer<QMessageBox>& open : notices_) {
            if (open->windowTitle() == Qs(caption) && open->text() == Qs(text)) {
                open->raise();
                open->activateWindow();
                return;
            }
        }
        auto* box = new QMessageBox(IconOf(flags), Qs(caption), Qs(text), QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
        notices_.append(box);
    }

    // A close without a standard button, such as Escape, falls to the default case: IDNO for a
    // yes/no box, IDCANCEL for every other kind.
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        QMessageBox box;
        box.setWindowTitle(Qs(caption));
        box.setText(Qs(text));
        box.setIcon(IconOf(flags));
        unsigned kind = flags & 0xF;
        if (kind == MB_YESNO || kind == MB_YESNOCANCEL) {
            QPushButton* yes = box.addButton(QMessageBox::Yes);
            QPushButton* no = box.addButton(QMessageBox::No);
            if (kind == MB_YESNOCANCEL)
                box.addButton(QMessageBox::Cancel);
            box.setDefaultButton((flags & MB_DEFBUTTON2) ? no : yes);
        } else if (kind == MB_OKCANCEL) {
            QPushButton* ok = box.addButton(QMessageBox::Ok);
            QPushButton* cancel = box.addButton(QMessageBox::Cancel);
            box.setDefaultButton((flags & MB_DEFBUTTON2) ? cancel : ok);
        } else {
            box.addButton(QMessageBox::Ok);
        }
        box.exec();
        switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Ok:
            return IDOK;
        default:
            return kind == MB_YESNO ? IDNO : IDCANCEL;
        }
    }

    // Overwrite confirmation is off here because TOpenDialog::Execute asks itself, after it has
    // added the extension that decides which file would be replaced.
    bool FileDialog(TFileDialogRequest& r) override {
        QFileDialog dlg;
        dlg.setWindowTitle(Qs(r.title));
        dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        QString selected;
        QString f = QtFilter(r.filter, r.filterIndex, &selected);
        if (!f.isEmpty())
            dlg.setNameFilter(f);
        if (!selected.isEmpty())
            dlg.selectNameFilter(selected);
        if (!r.initialDir.empty())
            dlg.setDirectory(Qs(r.initialDir));
        if (!r.fileName.empty())
            dlg.selectFile(Qs(r.fileName));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        r.fileName = Ss(dlg.selectedFiles().first());
        QStringList filters = dlg.nameFilters();
        // indexOf gives -1 when the chosen filter is not in the list; filterIndex then keeps the
        // value passed in, otherwise it becomes the 1-based position.
        int idx = static_cast<int>(filters.indexOf(dlg.selectedNameFilter()));
        if (idx >= 0)
            r.filterIndex = idx + 1;
        return true;
    }

    bool ColorDialog(TColor& color) override {
        // An invalid colour is what getColor returns on cancel.
        QColor c = QColorDialog::getColor(ToQColor(color));
        if (!c.isValid())
            return false;
        color = FromQColor(c);
        return true;
    }

    bool FolderDialog(const std::string& title, std::string& folder) override {
        QString d = QFileDialog::getExistingDirectory(nullptr, Qs(title), Qs(folder),
                                                      QFileDialog::ShowDirsOnly);
        if (d.isEmpty())
            return false;
        folder = Ss(d);
        return true;
    }

    bool PrintDialog(TPrinter& printer) override {
        QPrintDialog dlg(printer.QtPrinter());
        return dlg.exec() == QDialog::Accepted;
    }

    // Shows the menu at screen point (x, y); a dismissal gives null, otherwise the chosen QAction
    // is mapped back to its TMenuItem.
    TMenuItem* PopupMenu(TPopupMenu& menu, int x, int y) override {
        QAction* a = menu.QtMenu()->exec(QPoint(x, y));
        if (!a)
            return nullptr;
        return FindByAction(menu.Items(), a);
    }

    void RunModal(TForm& form) override { form.RunModalLoop(); }

private:
    // Depth-first: each item is compared before its sub-items, and the first match wins.
    static TMenuItem* FindByAction(TMenuItem* item, QAction* a) {
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem* c = item->Items(i);
            if (c->Action() == a)
                return c;
            if (TMenuItem* found = FindByAction(c, a))
                return found;
        }
        return nullptr;
    }
    // The notices still up.
    QList<QPointer<QMessageBox>> notices_;
};

// Used whenever gSeam is null, which it is until SetDialogSeam installs another seam.
QtSeam gQtSeam;
TDialogSeam* gSeam = nullptr;

} // namespace

// The answer a dismissed box counts as: IDNO for yes/no, IDCANCEL for yes/no/cancel and OK/cancel,
// IDOK otherwise.
int CancelAnswer(unsigned flags) {
    switch (flags & 0xF) {
    case MB_YESNO:
        return IDNO;
    case MB_YESNOCANCEL:
    case MB_OKCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

void CloseOpenDialogs() {
    if (!qApp)
        return;
    // Stops when a popup refuses to close, since the same popup would stay active and the loop
    // would never end.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        // reject() makes each visible modal dialog's exec() return, so code waiting on it can go
        // on.
        if (dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    }
}

TDialogSeam& DialogSeam() {
    return gSeam ? *gSeam : gQtSeam;
}

// Returns the seam it replaced so the caller can put it back; passing null returns to the Qt seam.
TDialogSeam* SetDialogSeam(TDialogSeam* seam) {
    TDialogSeam* previous = gSeam;
    gSeam = seam;
    return previous;
}

// ---- scripted answers ------------------------------------------------------

const char* SeamKindName(TScriptedSeam::Kind k) {
    switch (k) {
    case TScriptedSeam::Kind::Box:
        return "message box";
    case TScriptedSeam::Kind::File:
        return "file dialog";
    case TScriptedSeam::Kind::Color:
        return "colour dialog";
    case TScriptedSeam::Kind::Folder:
        return "folder picker";
    case TScriptedSeam::Kind::Print:
        return "print dialog";
    case TScriptedSeam::Kind::Popup:
        return "pop-up menu";
    case TScriptedSeam::Kind::Notice:
        return "notice box";
    case TScriptedSeam::Kind::Modal:
        return "modal window";
    }
    return "?";
}

TScriptedSeam::TScriptedSeam() {
    // The default failure is fatal; a test can replace OnFailure to record failures and go on
    // instead.
    OnFailure = [](const std::string& m) {
        std::fprintf(stderr, "dialog script: %s\n", m.c_str());
        std::abort();
    };
    previous_ = SetDialogSeam(this);
}

TScriptedSeam::~TScriptedSeam() {
    // The previous seam goes back before leftover steps are reported, e.g. "2 scripted answer(s)
    // not used, next: file dialog".
    SetDialogSeam(previous_);
    if (!steps_.empty() && OnFailure) {
        std::string m = std::to_string(steps_.size()) + " scripted answer(s) not used, next: ";
        m += SeamKindName(steps_.front().kind);
        OnFailure(m);
    }
}

// An empty textPart matches any notice text.
TScriptedSeam& TScriptedSeam::Notice(const std::string& textPart) {
    Step s;
    s.kind = Kind::Notice;
    s.text = textPart;
    steps_.push_back(std::move(s));
    return *this;
}

// The call is logged before matching, so Log holds it even when the script does not expect it.
void TScriptedSeam::NoticeBox(const std::string& text, const std::string& caption, unsigned flags) {
    Log.push_back({Kind::Notice, caption, text, flags});
    Step s;
    if (!Take(Kind::Notice, "\"" + caption + "\": " + text, s))
        return;
    if (!s.text.empty() && text.find(s.text) == std::string::npos)
        Fail("notice box \"" + text + "\" does not contain \"" + s.text + "\"");
}

// reply is returned as given; a non-empty textPart must occur somewhere in the box text.
TScriptedSeam& TScriptedSeam::Box(int reply, const std::string& textPart) {
    Step s;
    s.kind = Kind::Box;
    s.reply = reply;
    s.text = textPart;
    steps_.push_back(std::move(s));
    return *this;
}

TScriptedSeam& TScriptedSeam::File(const std::string& fileName, int filterIndex) {
    Step s;
    s.kind = Kind::File;
    s.text = fileName;
    // An empty file name scripts a cancel; a filterIndex of 0 or less leaves the request's index
    // as it was.
    s.ok = !fileName.empty();
    s.reply = filterIndex;
    steps_.push_back(std::move(s));
    return *this;
}

TScriptedSeam& TScriptedSeam::Color(TColor color, bool ok) {
    Step s;
    s.kind = Kind::Color;
    s.color = color;
    s.ok = ok;
    steps_.push_back(std::move(s));
    return *this;
}

TScriptedSeam& TScriptedSeam::Folder(const std::string& folder) {
    Step s;
    s.kind = Kind::Folder;
    s.text = folder;
    // An empty folder scripts a cancel.
    s.ok = !folder.empty();
    steps_.push_back(std::move(s));
    return *this;
}

TScriptedSeam& TScriptedSeam::Print(bool ok) {
    Step s;
    s.kind = Kind::Print;
    s.ok = ok;
    steps_.push_back(std::move(s));
    return *this;
}

// An empty caption scripts a dismissed menu.
TScriptedSeam& TScriptedSeam::Popup(const std::string& caption) {
    Step s;
    s.kind = Kind::Popup;
    s.text = caption;
    steps_.push_back(std::move(s));
    return *this;
}

TScriptedSeam& TScriptedSeam::Modal(std::function<void(TForm&)> act) {
    Step s;
    s.kind = Kind::Modal;
    s.act = std::move(act);
    steps_.push_back(std::move(s));
    return *this;
}

TScriptedSeam& TScriptedSeam::Modal(int result) {
    return Modal([result](TForm& f) { f.SetModalResult(result); });
}

void TScriptedSeam::Fail(const std::string& message) {
    if (OnFailure)
        OnFailure(message);
}

// A mismatched step stays at the front, so after a failure that returns, the next call is matched
// against that same step.
bool TScriptedSeam::Take(Kind kind, const std::string& what, Step& out) {
    if (steps_.empty()) {
        Fail(std::string("unexpected ") + SeamKindName(kind) + ": " + what);
        return false;
    }
    if (steps_.front().kind != kind) {
        Fail(std::string("expected a ") + SeamKindName(steps_.front().kind) + ", got a " +
             SeamKindName(kind) + ": " + what);
        return false;
    }
    out = std::move(steps_.front());
    steps_.pop_front();
    return true;
}

int TScriptedSeam::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    Log.push_back({Kind::Box, caption, text, flags});
    Step s;
    unsigned kind = flags & 0xF;
    // Used only when OnFailure returns: IDNO for yes/no, IDOK for OK, IDCANCEL for every other
    // kind.
    int fallback = (kind == MB_YESNO) ? IDNO : (kind == MB_OK ? IDOK : IDCANCEL);
    if (!Take(Kind::Box, "\"" + caption + "\": " + text, s))
        return fallback;
    if (!s.text.empty() && text.find(s.text) == std::string::npos) {
        Fail("message box \"" + text + "\" does not contain \"" + s.text + "\"");
        return fallback;
    }
    return s.reply;
}

bool TScriptedSeam::FileDialog(TFileDialogRequest& r) {
    // The flags field records 1 for a save dialog and 0 for an open one.
    Log.push_back({Kind::File, r.title, r.filter, r.save ? 1u : 0u});
    Step s;
    if (!Take(Kind::File, r.title + " " + r.filter, s) || !s.ok)
        return false;
    r.fileName = s.text;
    if (s.reply > 0)
        r.filterIndex = s.reply;
    return true;
}

bool TScriptedSeam::ColorDialog(TColor& color) {
    Log.push_back({Kind::Color, {}, {}, 0});
    Step s;
    if (!Take(Kind::Color, "colour", s) || !s.ok)
        return false;
    color = s.color;
    return true;
}

bool TScriptedSeam::FolderDialog(const std::string& title, std::string& folder) {
    Log.push_back({Kind::Folder, title, folder, 0});
    Step s;
    if (!Take(Kind::Folder, title, s) || !s.ok)
        return false;
    folder = s.text;
    return true;
}

bool TScriptedSeam::PrintDialog(TPrinter&) {
    Log.push_back({Kind::Print, {}, {}, 0});
    Step s;
    if (!Take(Kind::Print, "print", s))
        return false;
    return s.ok;
}

// The visibility check applies only to the match itself; sub-items of a hidden item are still
// searched.
static TMenuItem* FindCaption(TMenuItem* item, const std::string& caption) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* c = item->Items(i);
        if (c->Caption() == caption && c->Visible())
            return c;
        if (TMenuItem* found = FindCaption(c, caption))
            return found;
    }
    return nullptr;
}

TMenuItem* TScriptedSeam::PopupMenu(TPopupMenu& menu, int, int) {
    std::string captions;
    // Only top-level captions are listed, joined by '|', for the log and the failure text, though
    // the search below also reaches submenus.
    for (int i = 0; i < menu.Items()->Count(); ++i)
        captions += (i ? "|" : "") + menu.Items()->Items(i)->Caption();
    Log.push_back({Kind::Popup, menu.Name(), captions, 0});
    Step s;
    if (!Take(Kind::Popup, captions, s) || s.text.empty())
        return nullptr;
    TMenuItem* item = FindCaption(menu.Items(), s.text);
    if (!item)
        Fail("pop-up menu has no item \"" + s.text + "\": " + captions);
    return item;
}

void TScriptedSeam::RunModal(TForm& form) {
    Log.push_back({Kind::Modal, form.Caption(), form.ClassName(), 0});
    Step s;
    if (!Take(Kind::Modal, form.ClassName() + " \"" + form.Caption() + "\"", s)) {
        form.SetModalResult(mrCancel);
        return;
    }
    // Taken before the act runs because the act may destroy the form; the flag then shows it is
    // gone.
    auto alive = form.AliveFlag();
    if (s.act)
        s.act(form);
    if (!*alive)
        return; // the script let the window go
    // A form still at mrNone after the script is reported and cancelled, so RunModal never returns
    // with it unanswered.
    if (form.ModalResult() == mrNone) {
        Fail("modal window " + form.ClassName() + " was left open by the script");
        form.SetModalResult(mrCancel);
    }
}

// ---- dialogs ---------------------------------------------------------------

void ShowMessage(const std::string& text) {
    // Uses the application title as the caption and offers only an OK button.
    Application->MessageBox(text, Application->Title(), MB_OK);
}

// The loop shows the dialog again after a not-found warning or a declined overwrite, starting from
// the name as chosen, before any extension was added.
bool TOpenDialog::Execute() {
    for (;;) {
        TFileDialogRequest r;
        r.save = IsSave();
        r.title = Title;
        r.filter = Filter;
        r.filterIndex = FilterIndex;
        r.initialDir = InitialDir;
        r.fileName = FileName;
        r.defaultExt = DefaultExt;
        EndHeldPresses(); // the dialog takes the mouse
        const int ends = Application->EndRequests();
        // A changed EndRequests count means an end request came while the dialog was up, and its
        // result is dropped as a cancel.
        if (!DialogSeam().FileDialog(r) || Application->EndRequests() != ends)
            return false;
        std::string name = r.fileName;
        if (name.empty())
            return false;
        auto filters = SplitDialogFilter(Filter);
        if (!HasExtension(name)) {
            std::string ext;
            if (r.filterIndex >= 1 && r.filterIndex <= static_cast<int>(filters.size()))
                ext = MaskExtension(filters[static_cast<size_t>(r.filterIndex - 1)].second);
            if (ext.empty())
                ext = DefaultExt;
            if (!ext.empty())
                name += "." + ext;
        }
        std::error_code ec;
        // The error_code form makes a filesystem error count as not existing rather than throwing.
        bool exists = std::filesystem::exists(name, ec);
        if (!IsSave() && (Options & ofFileMustExist) && !exists) {
            Application->MessageBox(name + "\nFile not found.\nCheck the file name and try again.",
                                    Title.empty() ? "Open" : Title, MB_OK | MB_ICONWARNING);
            FileName = r.fileName;
            continue;
        }
        if (IsSave() && (Options & ofOverwritePrompt) && exists) {
            int answer = Application->MessageBox(
                name + " already exists.\nDo you want to replace it?",
                Title.empty() ? "Save As" : Title, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
            if (answer != IDYES) {
                FileName = r.fileName;
                continue;
            }
        }
        // FileName keeps the name with any added extension; FilterIndex keeps the filter chosen in
        // the dialog.
        FileName = name;
        FilterIndex = r.filterIndex;
        return true;
    }
}

bool TColorDialog::Execute() {
    TColor c = Color;
    EndHeldPresses();
    const int ends = Application->EndRequests();
    // Color changes only when the dialog was accepted and no end request came meanwhile.
    if (!DialogSeam().ColorDialog(c) || Application->EndRequests() != ends)
        return false;
    Color = c;
    return true;
}

bool TPrintDialog::Execute() {
    EndHeldPresses();
    const int ends = Application->EndRequests();
    return DialogSeam().PrintDialog(*Printer()) && Application->EndRequests() == ends;
}

std::string BrowseForFolder(const std::string& title, const std::string& startFolder) {
    std::string folder = startFolder;
    // A trailing separator is dropped before the dialog, except on a one-character path such as
    // "/".
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\') && folder.size() > 1)
        folder.pop_back();
    EndHeldPresses();
    const int ends = Application->EndRequests();
    if (!DialogSeam().FolderDialog(title, folder) || folder.empty() ||
        Application->EndRequests() != ends)
        return {};
    // The result always ends in a separator: starting at "/home/u/", a choice of "/home/u/pics"
    // returns "/home/u/pics/".
    if (folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}
