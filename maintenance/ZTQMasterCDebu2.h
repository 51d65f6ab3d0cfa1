// "EEPROM map": one 16-byte page of a spindle's EEPROM (pages 0 to 32) as
// 16 bytes or 8 words, in decimal or hexadecimal; the page is edited in the
// table, written back, and the whole EEPROM can be cleared by a controller
// command. A debug window: no user level gate, no history line.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <optional>
#include <string>

class TBitBtn;
class TComboBox;
class TLabel;
class TMenuItem;
class TPopupMenu;

class TCDebu2 : public TForm {
public:
    explicit TCDebu2(TComponent* Owner);

    // The table's height with 16 byte rows and with 8 word rows.
    static constexpr int kByteViewHeight = 327;
    static constexpr int kWordViewHeight = 175;

    TLabel* Label1 = nullptr;          // "SP:"
    TComboBox* SNo = nullptr;          // "01" .. "32"
    TLabel* Label2 = nullptr;          // "Page:"
    TComboBox* Pag = nullptr;          // "0" .. "32": choosing one receives it
    TComboBox* Typ = nullptr;          // "byte", "word": choosing one receives the page
    TStringGrid* StringGrid = nullptr; // "No", "Address", "Value" (decimal texts)
    TPopupMenu* PopupMenu = nullptr;
    TMenuItem* MenuItem1 = nullptr; // "DEC"
    TMenuItem* MenuItem2 = nullptr; // "HEX"
    TBitBtn* BitBtn1 = nullptr;     // Write (0)
    TBitBtn* BitBtn2 = nullptr;     // Receive (1)
    TBitBtn* BitBtn3 = nullptr;     // Clear (2)
    TBitBtn* BitBtn4 = nullptr;     // Close (3)

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyPress(TObject* Sender, char& Key);
    void ComboBoxChange(TObject* Sender);
    void MenuItemClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGridGetEditText(TObject* Sender, int ACol, int ARow, std::string& Value);
    void StringGridSetEditText(TObject* Sender, int ACol, int ARow, const std::string& Value);

    // The page buffer to the table (0) or the table to the buffer (1).
    void TransferPageView(int direction);
    // Loads (0) or saves (1) the window settings.
    void FormSettings(int mode);

    void Receive();
    void Write();
    void Clear();

    bool WordView() const;
    bool HexView() const;
    // The text a cell is drawn with: the title, the row number, the address
    // of the byte or word, the value in the chosen view.
    std::string CellText(int ACol, int ARow) const;

    // The page as the controller holds it.
    short Buffer[8] = {};

private:
    // Where the bytes in the table were read from (none before the first
    // good read), and whether the last read failed.
    struct Source {
        int spindle;
        int page;
    };
    std::optional<Source> shown_;
    bool readFailed_ = false;

    int Spindle() const;
    int Page() const;
    // Lays the table out for the chosen view.
    void ChooseView();
};

void BuildCDebu2(TCDebu2* f);

extern FormRef<TCDebu2> CDebu2;
