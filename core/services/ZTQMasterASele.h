// The number selection dialog: one number, or a set of numbers, from a
// grid of numbered buttons (spindles "01" to "32").
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <array>
#include <cstdint>

class TPanel;
class TSpeedButton;
class TBitBtn;

class TASele : public TForm {
public:
    // One number from `first` to `last`; the button of *value is pressed.
    static TASele* CreateSingleChoice(TComponent* owner, std::uint16_t* value, int first, int last,
                                      bool allowAllUp);
    // A set: flags[k] belongs to number first + k, non-zero = chosen.
    static TASele* CreateMultiChoice(TComponent* owner, std::uint32_t* flags, int first, int last,
                                     bool allowAllUp);

    // The most numbers the grid shows.
    static constexpr int kMaxNumbers = 64;

    // Controls (form description in forms/ASele.cpp).
    TPanel* Panel1 = nullptr;
    // SpeedButtons[1] to SpeedButtons[65] are SpeedButton1 to SpeedButton65.
    std::array<TSpeedButton*, 66> SpeedButtons{};
    TPanel* Panel2 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;

    // Handlers.
    void SpeedButtonClick(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyPress(TObject* Sender, char& Key);

    // The caller's result (single choice) and flags (multiple choice).
    std::uint16_t* value = nullptr;
    std::uint32_t* flags = nullptr;

private:
    explicit TASele(TComponent* owner);
    void BuildGrid(int first, int last, bool allowAllUp);
    bool Single() const;
};

// The form description (forms/ASele.cpp).
void BuildASele(TASele* f);

extern FormRef<TASele> ASele;
