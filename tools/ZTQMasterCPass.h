// "Operation authority": switches the user level between "Monitor only"
// and "All operations" (the latter only with the password), registers a new
// password and sets the level the program starts with. At "Monitor only"
// the windows that write to the controller hide their Transmit buttons when
// they are next shown. The password is kept only as a salted hash.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <string>
#include <vector>

class TBitBtn;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TRadioGroup;
class TTabSheet;

class TCPass : public TForm {
public:
    // The password while none is registered.
    static constexpr const char* kDefaultPassword = "1";

    explicit TCPass(TComponent* Owner);

    TPageControl* PageControl = nullptr;
    TTabSheet* TabSheet1 = nullptr; // "User"
    TRadioGroup* Usr = nullptr;     // "Operation mode": "Monitor only", "All operations"
    TLabel* Label1 = nullptr;       // "Password:"
    TEdit* Pas = nullptr;           // shows "*"
    TBitBtn* BitBtn1 = nullptr;     // OK: switch the level
    TTabSheet* TabSheet2 = nullptr; // "Password"
    TGroupBox* GroupBox1 = nullptr; // "Password registration"
    TLabel* Label2 = nullptr;       // "All operations:"
    TEdit* Pas2 = nullptr;          // shows "*"; empty until a new password is typed
    TBitBtn* BitBtn2 = nullptr;     // OK: register the password
    TTabSheet* TabSheet3 = nullptr; // "Starting"
    TRadioGroup* Sta = nullptr;     // "User level at the time of starting"
    TBitBtn* BitBtn3 = nullptr;     // OK: store the start level
    TBitBtn* BitBtn4 = nullptr;     // "Close"

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void UsrClick(TObject* Sender);
    void Pas2Change(TObject* Sender);
    void BitBtnClick(TObject* Sender);

    // 0 load, 1 save: the window's place and the registered password in
    // "Forms.gin". Save writes a new password only when Pas2 was edited;
    // false when it could not be stored.
    bool LoadSaveSettings(int mode);
    // The desktop session's save: the window's place. A password typed but
    // not registered yet (it may be half typed) waits for OK or the close.
    void SaveSettings();
    void SwitchLevel();
    void RegisterPassword();
    void StoreStartLevel();

private:
    bool Admits(const std::string& password) const;
    // Sta with the first `count` level names.
    void FillStartLevels(int count);

    // What "Forms.gin" holds: the hash, or the default while none is
    // registered.
    std::string registered_ = kDefaultPassword;
    bool pas2Edited_ = false;
    // "Monitor only" and "All operations" as the language file words them.
    std::vector<std::string> levelNames_;
};

void BuildCPass(TCPass* f);

extern FormRef<TCPass> CPass;
