// The wait dialog as the progress window of the bulk downloads.
#include "core/access/WinComms.h"
#include "core/services/ZTQMasterAWait.h"

#include "platform/ui/Forms.h"

namespace {

class WaitProgress : public TransferProgress {
public:
    explicit WaitProgress(TAWait* wait) : wait_(wait) {}
    ~WaitProgress() override { Close(); }
    void Begin(int max) override {
        if (Alive())
            wait_->BeginProgress(max);
    }
    void Step() override {
        if (Alive())
            wait_->StepProgress();
    }
    void BeginSubProgress(int max) override {
        if (Alive())
            wait_->BeginSubProgress(max);
    }
    void StepSubProgress() override {
        if (Alive())
            wait_->StepSubProgress();
    }
    void ProcessMessages() override {
        if (Application)
            Application->ProcessMessages();
    }
    // A dialog closed by the user counts as Cancel, and so does the
    // system's request to end the program.
    bool Cancelled() const override {
        return !Alive() || wait_->cancelled || (Application && Application->EndRequested());
    }
    void Close() override {
        // The dialog frees itself when it closes.
        if (Alive())
            wait_->Close();
        wait_ = nullptr;
    }

private:
    // The dialog is ours while it is the one wait dialog (its close clears
    // the global pointer before it is freed).
    bool Alive() const { return wait_ && AWait == wait_; }
    TAWait* wait_;
};

} // namespace

std::unique_ptr<TransferProgress> TWinComms::OpenWaitDialog(TComponent* owner, int parts,
                                                            bool& refused) {
    refused = false;
    if (!Application)
        return nullptr; // no windows in this run: the download goes on without one
    TAWait* wait = TAWait::Create(owner, parts);
    if (!wait) {
        refused = true; // one wait-dialog transfer at a time
        return nullptr;
    }
    return std::make_unique<WaitProgress>(wait);
}
