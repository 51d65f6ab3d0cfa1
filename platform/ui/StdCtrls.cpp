/*
 * Builds the standard controls on top of Qt widgets. Each constructor creates its Qt widget
 * (wrapped as NdWidget or a subclass), hands it to the base control and keeps a typed pointer to
 * it. User actions arrive as Qt signals and are passed through Dispatch to the On* handlers.
 * Setters called by the program change the widget under QSignalBlocker and LengthLimit::Open, so
 * the change is neither cut by MaxLength nor reported as a user action, and then fire the handler
 * themselves where the control promises one. MaxLength is enforced by a LengthLimit validator on
 * line edits and by MemoWidget's key and paste filters on memos.
 */
#include "platform/ui/StdCtrls.h"

#include "platform/ui/Forms.h"
#include "platform/ui/QtBridge.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QValidator>

#include <algorithm>

namespace {

// MaxLength as the original edit fields had it: it limits what the user
// types or pastes, while text the program sets is never cut; a text that
// is already longer may still be shortened, not lengthened.
class LengthLimit : public QValidator {
public:
    // Parenting to the edit makes Qt delete the validator with it. current_ follows every text
    // change, including those the program makes, so validate can compare a proposed text with the
    // text it would replace.
    explicit LengthLimit(QLineEdit* edit) : QValidator(edit) {
        current_ = int(edit->text().size());
        QObject::connect(edit, &QLineEdit::textChanged, this,
                         [this](const QString& t) { current_ = int(t.size()); });
    }
    // Upper bound on the text length; zero or a negative value turns the check off.
    int max = 0; // 0: no limit
    // input is the whole text as it would be after the edit. Example: max 5, text already 8
    // characters long; a deletion leaving 7 is accepted because 7 <= current_, while typing a
    // ninth character is refused.
    State validate(QString& input, int&) const override {
        const int n = int(input.size());
        return open_ > 0 || max <= 0 || n <= max || n <= current_ ? Acceptable : Invalid;
    }
    // Held while the program changes the text.
    struct Open {
        explicit Open(QLineEdit* edit)
            : limit(edit ? dynamic_cast<LengthLimit*>(const_cast<QValidator*>(edit->validator()))
                         : nullptr) {
            if (limit)
                ++limit->open_;
        }
        ~Open() {
            if (limit)
                --limit->open_;
        }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
        LengthLimit* limit;
    };

private:
    // Length of the edit's text after the last textChanged.
    int current_ = 0;
    // Number of live Open guards; nonzero means the program is writing.
    int open_ = 0;
};

// Installs one LengthLimit per edit and then only updates its max, so calling it again, or passing
// 0, leaves a single validator in place. A null edit, as from a combo box that is not editable, is
// ignored.
void ApplyMaxLength(QLineEdit* edit, int max) {
    if (!edit)
        return;
    auto* limit = dynamic_cast<LengthLimit*>(const_cast<QValidator*>(edit->validator()));
    if (!limit) {
        limit = new LengthLimit(edit);
        edit->setValidator(limit);
    }
    limit->max = max;
}

// The memo's widget: typing and pasting stop at the memo's MaxLength,
// counted as the original counted it, a line break as two characters.
class MemoWidget : public NdWidget<QPlainTextEdit> {
public:
    explicit MemoWidget(TMemo* memo) : NdWidget<QPlainTextEdit>(memo) {}
    int maxLength = 0; // 0: no limit

protected:
    // Works out how many counted characters the key would add: Enter adds 2, printable text or a
    // tab adds its Count, and any other key (arrows, Backspace, shortcuts) adds 0 and is never
    // refused. Example: limit 10, text "abc\ndef" counts 8, so Room is 2; Enter (2) passes, and a
    // letter typed after it is refused.
    void keyPressEvent(QKeyEvent* e) override {
        if (maxLength > 0 && !isReadOnly()) {
            int add = 0;
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
                add = 2;
            else if (!e->text().isEmpty() && (e->text()[0] >= QChar(' ') || e->text()[0] == '\t'))
                add = Count(e->text());
            if (add > Room()) {
                // Accepting the event keeps the refused key from reaching the parent.
                e->accept(); // refused: the memo is full
                return;
            }
        }
        NdWidget<QPlainTextEdit>::keyPressEvent(e);
    }
    // Pastes only the longest prefix of the clipboard text that fits in Room; without a limit or
    // text data, Qt's own paste runs unchanged.
    void insertFromMimeData(const QMimeData* source) override {
        if (maxLength <= 0 || !source->hasText()) {
            NdWidget<QPlainTextEdit>::insertFromMimeData(source);
            return;
        }
        QString text = source->text();
        // "\r\n" must become one "\n" before lone '\r' is handled; otherwise each Windows line
        // break would turn into two breaks and count 4.
        text.replace("\r\n", "\n");
        text.replace('\r', '\n');
        const int room = Room();
        QString cut;
        int used = 0;
        for (QChar c : text) {
            const int w = c == '\n' ? 2 : 1;
            // Stops at the first character that does not fit instead of skipping it, so what is
            // inserted is always a contiguous start of the pasted text.
            if (used + w > room)
                break;
            cut += c;
            used += w;
        }
        // insertText replaces the selection, whose size Room already counted as freed.
        textCursor().insertText(cut);
        ensureCursorVisible();
    }

private:
    // Each '\n' counts twice: "a\nb" is 3 characters and counts 4.
    static int Count(const QString& plain) { return int(plain.size() + plain.count('\n')); }
    // Characters that may still be added in place of the selection.
    int Room() const {
        // selectedText marks line breaks with U+2029; they are turned into '\n' so Count weighs
        // them like the breaks in toPlainText.
        QString selected = textCursor().selectedText();
        selected.replace(QChar::ParagraphSeparator, '\n');
        // Can be negative when the program set a text longer than the limit; every key or paste
        // that adds something is then refused, while deletions still work.
        return maxLength - (Count(toPlainText()) - Count(selected));
    }
};

} // namespace

// ---- TLabel ----------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner)
    : TControl(AOwner, new NdWidget<QLabel>(this)), label_(static_cast<QLabel*>(Widget())) {
    // Plain text, so a caption is never read as rich text markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setFocusPolicy(Qt::NoFocus);
    ApplyAlignment();
    Fit();
}

void TLabel::ApplyAlignment() {
    // Horizontal flag from alignment_, vertical flag from layout_; both are rebuilt together on
    // every change so neither overwrites the other.
    Qt::Alignment a = alignment_ == taCenter         ? Qt::AlignHCenter
                      : alignment_ == taRightJustify ? Qt::AlignRight
                                                     : Qt::AlignLeft;
    a |= layout_ == tlCenter   ? Qt::AlignVCenter
         : layout_ == tlBottom ? Qt::AlignBottom
                               : Qt::AlignTop;
    label_->setAlignment(a);
}

void TLabel::SetAlignment(TAlignment a) {
    alignment_ = a;
    ApplyAlignment();
}

void TLabel::SetLayout(TTextLayout l) {
    layout_ = l;
    ApplyAlignment();
}

void TLabel::SetAutoSize(bool v) {
    autoSize_ = v;
    Fit();
}

void TLabel::SetTransparent(bool v) {
    transparent_ = v;
    ApplyPalette();
}

void TLabel::SetWordWrap(bool v) {
    wordWrap_ = v;
    label_->setWordWrap(v);
    Fit();
}

// Resizes the label to its size hint only when AutoSize is on and WordWrap is off; a wrapping
// label keeps the size it was given. Every change that can alter the text's size calls it.
void TLabel::Fit() {
    if (!autoSize_ || wordWrap_)
        return;
    QSize s = label_->sizeHint();
    label_->resize(s);
}

void TLabel::CaptionChanged() {
    label_->setText(Qs(Caption()));
    Fit();
}

void TLabel::FontChanged() {
    TControl::FontChanged();
    Fit();
}

void TLabel::ApplyPalette() {
    TControl::ApplyPalette();
    // The background is painted only for an opaque label that has its own colour.
    label_->setAutoFillBackground(!transparent_ && !ParentColor());
}

// ---- TButton ---------------------------------------------------------------

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner, new NdWidget<QPushButton>(this)),
      button_(static_cast<QPushButton*>(Widget())) {
    // With auto-default off, Qt does not make a focused push button the default button on its own.
    button_->setAutoDefault(false);
    button_->resize(75, 25);
    QObject::connect(button_, &QPushButton::clicked,
                     [this] { Dispatch(this, [this] { Click(); }); });
}

// The form's modal result is set before the base Click runs, so an OnClick handler already sees
// it. A button with no parent form only fires OnClick.
void TButton::Click() {
    if (ModalResult != mrNone)
        if (TForm* f = ParentForm())
            f->SetModalResult(ModalResult);
    TWinControl::Click();
}

void TButton::CaptionChanged() {
    // '&' marks an accelerator in the original captions as in Qt's.
    button_->setText(Qs(Caption()));
}

// ---- TEdit -----------------------------------------------------------------

TEdit::TEdit(TComponent* AOwner)
    : TWinControl(AOwner, new NdWidget<QLineEdit>(this)), edit_(static_cast<QLineEdit*>(Widget())) {
    edit_->resize(121, 21);
    SetColor(clWindow);
    // textEdited is emitted only for edits by the user, not for setText, so CaptionChanged fires
    // OnChange itself for program changes.
    QObject::connect(edit_, &QLineEdit::textEdited, [this](const QString&) {
        Dispatch(this, [this] {
            if (OnChange)
                OnChange(this);
        });
    });
}

// Reads the widget, so the caption includes what the user typed rather than the last value the
// program set.
std::string TEdit::Caption() const {
    return Ss(edit_->text());
}

void TEdit::CaptionChanged() {
    QString t = Qs(TControl::Caption());
    // Setting the same text again does nothing and fires no OnChange.
    if (t == edit_->text())
        return;
    {
        // Held only while setText runs, so the program's text is accepted at any length.
        LengthLimit::Open open(edit_);
        edit_->setText(t);
    }
    if (OnChange)
        OnChange(this);
}

void TEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    edit_->setReadOnly(v);
}

void TEdit::SetMaxLength(int n) {
    // Negative lengths become 0, meaning no limit.
    maxLength_ = std::max(0, n);
    ApplyMaxLength(edit_, maxLength_);
}

void TEdit::SetPasswordChar(char c) {
    passwordChar_ = c;
    // Only whether c is zero matters; Qt masks the text with its own character.
    edit_->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::SetAlignment(TAlignment a) {
    alignment_ = a;
    edit_->setAlignment(a == taCenter         ? Qt::AlignHCenter
                        : a == taRightJustify ? Qt::AlignRight
                                              : Qt::AlignLeft);
}

void TEdit::SelectAll() {
    edit_->selectAll();
}
int TEdit::SelStart() const {
    // With no selection the start is the cursor position.
    return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}
void TEdit::SetSelStart(int n) {
    edit_->setCursorPosition(n);
}
int TEdit::SelLength() const {
    return static_cast<int>(edit_->selectedText().size());
}
void TEdit::SetSelLength(int n) {
    // Selects n characters counted from the current start, so SetSelStart must be called first.
    edit_->setSelection(SelStart(), n);
}

// ---- TMemo -----------------------------------------------------------------

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, new MemoWidget(this)), memo_(static_cast<QPlainTextEdit*>(Widget())) {
    memo_->resize(185, 89);
    SetColor(clWindow);
    // Applied here so the scroll bars follow ssNone from the start instead of Qt's as-needed
    // default.
    SetScrollBars(ssNone);
    lines_.OnChanged = [this] { Push(); };
    // Lazy read: lines_ is rebuilt from the widget only when the user changed the text since the
    // last sync. An empty memo gives no lines, not one empty line; "a\n" gives "a" and "".
    lines_.OnRead = [this] {
        if (!dirty_)
            return;
        dirty_ = false;
        QString t = memo_->toPlainText();
        std::vector<std::string> lines;
        if (!t.isEmpty())
            for (const QString& l : t.split('\n'))
                lines.push_back(Ss(l));
        lines_.SetQuiet(lines);
    };
    // Every text change marks lines_ stale; program writes in Push block this signal, so only user
    // changes reach it.
    QObject::connect(memo_, &QPlainTextEdit::textChanged, [this] {
        dirty_ = true;
        Dispatch(this, [this] {
            if (OnChange)
                OnChange(this);
        });
    });
}

// The hooks capture this; clearing them keeps lines_, destroyed after this body, from calling back
// into the memo.
TMemo::~TMemo() {
    lines_.OnChanged = nullptr;
    lines_.OnRead = nullptr;
}

// Writes the lines, joined by '\n', into the widget and fires OnChange once. When dirty_ is set
// the write happens even for equal text, so dirty_ is cleared and lines_ and the widget agree
// again.
void TMemo::Push() {
    QStringList l;
    for (const auto& s : lines_.ToVector())
        l << Qs(s);
    QString text = l.join('\n');
    if (text == memo_->toPlainText() && !dirty_)
        return;
    {
        // Blocked so setPlainText neither sets dirty_ nor fires a second OnChange through
        // Dispatch.
        const QSignalBlocker block(memo_);
        memo_->setPlainText(text);
    }
    dirty_ = false;
    if (OnChange)
        OnChange(this);
}

std::string TMemo::Caption() const {
    // The caption is the memo's lines as lines_.Text joins them; the const_cast lets this const
    // method call it.
    return const_cast<TMemo*>(this)->lines_.Text();
}

void TMemo::CaptionChanged() {
    lines_.SetText(TControl::Caption());
}

void TMemo::SetMaxLength(int n) {
    maxLength_ = std::max(0, n);
    // The constructor always creates a MemoWidget, so this cast holds.
    static_cast<MemoWidget*>(memo_)->maxLength = maxLength_;
}

void TMemo::SetReadOnly(bool v) {
    readOnly_ = v;
    memo_->setReadOnly(v);
}

void TMemo::SetWordWrap(bool v) {
    wordWrap_ = v;
    memo_->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle s) {
    scrollBars_ = s;
    // ssBoth turns on both bars; ssNone turns both off.
    bool h = s == ssHorizontal || s == ssBoth;
    bool v = s == ssVertical || s == ssBoth;
    memo_->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo_->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// ---- TComboBox -------------------------------------------------------------

namespace {
class NdCombo : public NdWidget<QComboBox> {
public:
    explicit NdCombo(TComboBox* c) : NdWidget<QComboBox>(c), combo(c) {}
    // OnDropDown is requested before the list opens and OnCloseUp after it closes.
    void showPopup() override {
        if (combo->OnDropDown)
            Dispatch(combo, [this] { combo->OnDropDown(combo); });
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (combo->OnCloseUp)
            Dispatch(combo, [this] { combo->OnCloseUp(combo); });
    }
    TComboBox* combo;
};
} // namespace

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner, new NdCombo(this)), combo_(static_cast<QComboBox*>(Widget())) {
    combo_->resize(145, 21);
    // Editable to match the default csDropDown style; NoInsert keeps Enter from adding typed text
    // as an item, so items_ stays the only source of items.
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMaxVisibleItems(dropDownCount_);
    SetColor(clWindow);
    items_.OnChanged = [this] { Resync(); };
    // activated comes only from a user choice. OnClick fires first, then OnSelect, and OnChange
    // only when no OnSelect is set.
    QObject::connect(combo_, QOverload<int>::of(&QComboBox::activated), [this](int) {
        Dispatch(this, [this] {
            if (OnClick)
                OnClick(this);
            if (OnSelect)
                OnSelect(this);
            else if (OnChange)
                OnChange(this);
        });
    });
    if (QLineEdit* e = combo_->lineEdit())
        QObject::connect(e, &QLineEdit::textEdited, [this](const QString&) {
            Dispatch(this, [this] {
                if (OnChange)
                    OnChange(this);
            });
        });
}

TComboBox::~TComboBox() {
    items_.OnChanged = nullptr;
}

// Rebuilds Qt's list from items_, with signals blocked and the length limit open. The old index is
// kept only while still in range: at index 3, after shrinking to 2 items it becomes -1 and the
// edit keeps the text it had; in range, the edit shows that item's text.
void TComboBox::Resync() {
    const QSignalBlocker block(combo_);
    LengthLimit::Open open(combo_->lineEdit());
    int index = combo_->currentIndex();
    QString edit = combo_->isEditable() ? combo_->currentText() : QString();
    combo_->clear();
    for (const auto& s : items_.ToVector())
        combo_->addItem(Qs(s));
    if (items_.Count() == 0)
        index = -1;
    combo_->setCurrentIndex(index < items_.Count() ? index : -1);
    if (combo_->isEditable())
        combo_->setEditText(index >= 0 && index < items_.Count() ? combo_->currentText() : edit);
}

// Edit text is cleared under the guards so no OnChange fires.
void TComboBox::Clear() {
    items_.Clear();
    const QSignalBlocker block(combo_);
    LengthLimit::Open open(combo_->lineEdit());
    combo_->setCurrentIndex(-1);
    if (combo_->isEditable())
        combo_->setEditText(QString());
}

// csSimple is treated as an editable drop-down like csDropDown. Turning editing on makes Qt create
// a new line edit, which needs its own textEdited connection and LengthLimit; SetMaxLength
// reapplies the limit and does nothing once the box is not editable.
void TComboBox::SetStyle(TComboBoxStyle s) {
    style_ = s;
    const QSignalBlocker block(combo_);
    bool editable = s != csDropDownList;
    if (editable == combo_->isEditable())
        return;
    combo_->setEditable(editable);
    if (editable) {
        combo_->setInsertPolicy(QComboBox::NoInsert);
        QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, [this](const QString&) {
            Dispatch(this, [this] {
                if (OnChange)
                    OnChange(this);
            });
        });
    }
    SetMaxLength(maxLength_);
}

int TComboBox::ItemIndex() const {
    return combo_->currentIndex();
}

void TComboBox::SetItemIndex(int i) {
    const QSignalBlocker block(combo_);
    LengthLimit::Open open(combo_->lineEdit());
    // Any index outside -1 to Count-1 means nothing is chosen.
    if (i < -1 || i >= items_.Count())
        i = -1;
    combo_->setCurrentIndex(i);
    if (i < 0 && combo_->isEditable())
        combo_->setEditText(QString());
}

std::string TComboBox::Caption() const {
    return Ss(combo_->currentText());
}

// Editable: only a case-sensitive exact match selects an item (otherwise -1), and the edit shows t
// either way. Drop-down list: the match ignores case, and no match leaves nothing chosen. OnChange
// fires directly, and only for editable styles.
void TComboBox::CaptionChanged() {
    const QSignalBlocker block(combo_);
    LengthLimit::Open open(combo_->lineEdit());
    QString t = Qs(TControl::Caption());
    if (combo_->isEditable()) {
        int i = combo_->findText(t, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        combo_->setCurrentIndex(i);
        combo_->setEditText(t);
    } else {
        combo_->setCurrentIndex(combo_->findText(t, Qt::MatchFixedString));
    }
    if (style_ != csDropDownList && OnChange)
        OnChange(this);
}

void TComboBox::SetDropDownCount(int n) {
    // At least one row is shown.
    dropDownCount_ = std::max(1, n);
    combo_->setMaxVisibleItems(dropDownCount_);
}

bool TComboBox::DroppedDown() const {
    return combo_->view() && combo_->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool v) {
    // These are the virtual methods NdCombo overrides, so opening or closing from the program
    // fires OnDropDown or OnCloseUp as well.
    if (v)
        combo_->showPopup();
    else
        combo_->hidePopup();
}

void TComboBox::SetMaxLength(int n) {
    maxLength_ = std::max(0, n);
    ApplyMaxLength(combo_->lineEdit(), maxLength_);
}

// ---- TCheckBox -------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* AOwner)
    : TWinControl(AOwner, new NdWidget<QCheckBox>(this)), box_(static_cast<QCheckBox*>(Widget())) {
    box_->resize(97, 17);
    // clicked is emitted only for user clicks; state_ is read back from the widget after it has
    // toggled.
    QObject::connect(box_, &QCheckBox::clicked, [this](bool) {
        Dispatch(this, [this] {
            Qt::CheckState s = box_->checkState();
            state_ = s == Qt::Checked            ? cbChecked
                     : s == Qt::PartiallyChecked ? cbGrayed
                                                 : cbUnchecked;
            if (OnClick)
                OnClick(this);
        });
    });
}

// An unchanged state returns early without OnClick; otherwise state_ is stored first, the widget
// is updated with signals blocked, and OnClick fires directly.
void TCheckBox::SetState(TCheckBoxState s) {
    if (s == state_)
        return;
    state_ = s;
    {
        const QSignalBlocker block(box_);
        box_->setCheckState(s == cbChecked  ? Qt::Checked
                            : s == cbGrayed ? Qt::PartiallyChecked
                                            : Qt::Unchecked);
    }
    if (OnClick)
        OnClick(this);
}

void TCheckBox::SetAllowGrayed(bool v) {
    allowGrayed_ = v;
    // Tristate lets a click cycle through the partly checked state.
    box_->setTristate(v);
}

void TCheckBox::CaptionChanged() {
    box_->setText(Qs(Caption()));
}

// ---- TRadioButton ----------------------------------------------------------

TRadioButton::TRadioButton(TComponent* AOwner)
    : TWinControl(AOwner, new NdWidget<QRadioButton>(this)),
      radio_(static_cast<QRadioButton*>(Widget())) {
    radio_->resize(113, 17);
    QObject::connect(radio_, &QRadioButton::toggled, [this](bool on) {
        // Turning off is ignored, so when a choice moves within a group, only the newly checked
        // button fires OnClick.
        if (!on || radio_->signalsBlocked())
            return;
        Dispatch(this, [this] {
            if (OnClick)
                OnClick(this);
        });
    });
}

bool TRadioButton::Checked() const {
    return radio_->isChecked();
}

void TRadioButton::SetChecked(bool v) {
    if (v == radio_->isChecked())
        return;
    {
        const QSignalBlocker block(radio_);
        radio_->setChecked(v);
    }
    // Unchecking fires nothing; only becoming checked fires OnClick.
    if (v && OnClick)
        OnClick(this);
}

void TRadioButton::CaptionChanged() {
    radio_->setText(Qs(Caption()));
}

// ---- TGroupBox -------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* AOwner)
    : TWinControl(AOwner, new NdWidget<QGroupBox>(this)),
      group_(static_cast<QGroupBox*>(Widget())) {
    group_->resize(185, 105);
    group_->setFocusPolicy(Qt::NoFocus);
}

void TGroupBox::CaptionChanged() {
    group_->setTitle(Qs(Caption()));
}

// Inset area for aligned children. The top is pushed below the title by at least one font height.
// QRect's right and bottom are inclusive. Example: contentsRect 0..184 by 0..104 and a font 13
// pixels high give TRect(2, 15, 183, 103).
TRect TGroupBox::AlignArea() const {
    QRect r = group_->contentsRect();
    int top = group_->fontMetrics().height();
    return TRect(r.left() + 2, std::max(r.top(), top) + 2, r.right() - 1, r.bottom() - 1);
}
