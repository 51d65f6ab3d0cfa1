#include "tools/ZTQMasterCComm.h"

#include "core/access/WinComms.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterAWait.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Profile.h"
#include "platform/ui/StdCtrls.h"
#include "tools/SettingsWindow.h"

#include <cstdio>

FormRef<TCComm> CComm;

namespace {

constexpr const char* kCommSection = "CComm";
constexpr const char* kComm = "Communication";
constexpr const char* kDefaultAddress = "192.168.15.*";
// The link's defaults: the LAN port and the third address part of its own
// default address.
constexpr int kDefaultLanPort = 5008;
constexpr int kDefaultSubnet = 10;
// Group g of the list is the third address part 14 + g.
constexpr int kFirstGroupPart = 15;
constexpr int kGroups = 16;
// The fourth address part "*": one address per spindle.
constexpr int kEverySpindle = 999;
// Warning: the link could not be opened.
constexpr int kOpenFailed = 11;
// Warning: a transfer is running.
constexpr int kTransferRunning = 124;

// The index of the item whose text is `text`, -1 when none is.
int IndexOfText(TComboBox* box, const std::string& text) {
    for (int i = 0; i < box->Items()->Count(); ++i)
        if (box->Items()->Strings(i) == text)
            return i;
    return -1;
}

struct Address {
    int a = 0, b = 0, c = 0, d = 0;
};

Address StoredAddress(const std::string& file) {
    Address ip;
    const std::string text = GetPrivateProfileString(kComm, "LAN_IPAddress", kDefaultAddress, file);
    if (WinComms)
        WinComms->DissolutionIP(text.c_str(), ip.a, ip.b, ip.c, ip.d);
    return ip;
}

} // namespace

TCComm::TCComm(TComponent* Owner) : TForm(Owner) {
    BuildCComm(this);
    settings::BecomeSettingsWindow(this, nullptr, false);
}

void TCComm::FormShow(TObject*) {
    LoadSaveSettings(0);
    LoadSaveCommSettings(0);
}

void TCComm::FormCloseQuery(TObject*, bool&) {
    LoadSaveSettings(1);
}

void TCComm::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCComm::LoadSaveSettings(int mode) {
    if (mode == 0)
        RestorePlacement(this, kCommSection);
    else
        SavePlacement(this, kCommSection);
}

void TCComm::LoadSaveCommSettings(int mode) {
    const std::string file = TDBase::MainSettingsFile();
    if (mode == 0) {
        const int m = GetPrivateProfileInt(kComm, "Mode", 0, file);
        Mea->SetItemIndex(m >= 0 && m < Mea->Items()->Count() ? m : -1);
        Por->SetText(IntToStr(GetPrivateProfileInt(kComm, "PortNumber", 1, file)));
        Bau->SetItemIndex(
            IndexOfText(Bau, IntToStr(GetPrivateProfileInt(kComm, "Baudrate", 38400, file))));
        const int group = StoredAddress(file).c - kFirstGroupPart;
        Grp->SetItemIndex(group >= 0 && group < kGroups ? group : -1);
        return;
    }
    if (Mea->ItemIndex() >= 0)
        WritePrivateProfileString(kComm, "Mode", IntToStr(Mea->ItemIndex()), file);
    WritePrivateProfileString(kComm, "PortNumber", Por->Text(), file);
    if (Bau->ItemIndex() >= 0)
        WritePrivateProfileString(kComm, "Baudrate", Bau->Text(), file);
    WritePrivateProfileString(kComm, "ByteSize", "8", file);
    WritePrivateProfileString(kComm, "Parity", "0", file);
    WritePrivateProfileString(kComm, "StopBits", "0", file);
    WritePrivateProfileString(kComm, "ReadTimeout", "50", file);
    if (Grp->ItemIndex() >= 0) {
        // Only the group part changes; the others keep what the file holds.
        const Address ip = StoredAddress(file);
        const std::string last = ip.d == kEverySpindle ? std::string("*") : IntToStr(ip.d);
        char text[64];
        std::snprintf(text, sizeof text, "%d.%d.%d.%s", ip.a, ip.b,
                      Grp->ItemIndex() + kFirstGroupPart, last.c_str());
        WritePrivateProfileString(kComm, "LAN_IPAddress", text, file);
    }
}

bool TCComm::Apply() {
    // A transfer in the wait dialog lets window messages run between its
    // exchanges and expects the link to stay open until it ends.
    if (AWait) {
        kit::ShowWarning(kTransferRunning);
        return false;
    }
    LoadSaveCommSettings(1);
    if (!WinComms)
        return false;
    WinComms->Close();
    const bool open =
        WinComms->Open(kDefaultLanPort, kDefaultSubnet, TDBase::MainSettingsFile().c_str());
    // The new link may reach other controllers: every spindle is checked
    // again before its next write.
    WinComms->CheckSpindle(0);
    if (!open)
        kit::ShowWarning(kOpenFailed);
    return open;
}

void TCComm::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    if (button->Tag == 0 && !Apply())
        return;
    Close();
}
