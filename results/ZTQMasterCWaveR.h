// Receiving the waves a spindle's controller still holds in its normal or
// its NG/alarm wave ring: the ring's results are listed, the ticked waves
// are downloaded and either handed to the wave monitor to be shown or
// appended to a wave file pair.
#pragma once

#include "core/access/Records.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"

#include <cstdint>
#include <memory>

class TBitBtn;
class TLabel;
class TPanel;
class TRadioGroup;
class TSaveDialog;

class TCWaveR : public TForm {
public:
    static constexpr int kColumns = 8;
    // The most waves "Show" hands to the wave window.
    static constexpr int kShownWaves = 30;

    // waves30: the caller's buffer of kShownWaves records, filled by "Show".
    TCWaveR(int spindle, WaveRecord* waves30, TComponent* Owner);
    ~TCWaveR() override;

    TLabel* Label1 = nullptr; // "SP No.:"
    TPanel* SNo = nullptr;    // the spindle, two digits; its Tag is the spindle
    TRadioGroup* Typ = nullptr;
    TListView* ListView = nullptr;
    TBitBtn* BitBtn1 = nullptr; // "All check" (tag 0)
    TBitBtn* BitBtn2 = nullptr; // "Show" (tag 1)
    TBitBtn* BitBtn3 = nullptr; // "Save" (tag 2)
    TBitBtn* BitBtn4 = nullptr; // "Receive" (tag 3)
    TBitBtn* BitBtn5 = nullptr; // "Close"
    TSaveDialog* SaveDialog = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtnClick(TObject* Sender);
    void ListViewColumnClick(TObject* Sender, TListColumn* Column);
    void ListViewCompare(TObject* Sender, TListItem* Item1, TListItem* Item2, std::intptr_t Data,
                         int& Compare);

    // Reads the result headers of the chosen ring and lists its entries;
    // a failed read leaves the list as it was.
    void ReceiveHeaders();
    // Ticks every row when fewer than half are ticked, else unticks all.
    void AllCheck();
    // Downloads the waves of the ticked rows among the first `most` rows
    // into `out`, in ring order; the count copied (0 when the download
    // failed). `out` has room for `most` records.
    int CollectTicked(WaveRecord* out, int most);
    // Appends the ticked waves to a wave file pair; false when a write
    // failed (the rest is not written).
    bool SaveTicked(const std::string& path);

    // Ring positions the buffers hold: the larger of the two rings, + 1.
    int Positions() const { return positions_; }

private:
    int spindle_ = 0;
    WaveRecord* waves_ = nullptr;
    int positions_ = 0;
    std::unique_ptr<WaveRecord[]> headers_;
};

// The form description (forms/CWaveR.cpp).
void BuildCWaveR(TCWaveR* f);

extern FormRef<TCWaveR> CWaveR;
