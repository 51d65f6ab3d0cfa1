// The progress window of a bulk transfer, closed on every way out of it:
// the caller's recorder when the access object has one, else the wait dialog.
#pragma once

#include "core/access/WinComms.h"

#include <memory>

class ProgressGuard {
public:
    ProgressGuard(const TWinComms& comms, TComponent* owner, int parts = TWinComms::kReceiveParts) {
        if (comms.CreateProgress) {
            p_ = comms.CreateProgress(owner);
        } else {
            owned_ = TWinComms::OpenWaitDialog(owner, parts, refused_);
            p_ = owned_.get();
        }
    }
    ~ProgressGuard() {
        if (p_)
            p_->Close();
    }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;
    // Another wait-dialog transfer is running.
    bool Refused() const { return refused_; }
    void Begin(int max) {
        if (p_)
            p_->Begin(max);
    }
    // Lets pending window messages run, then steps the first bar.
    void Step() {
        if (p_) {
            p_->ProcessMessages();
            p_->Step();
        }
    }
    void BeginSub(int max) {
        if (p_)
            p_->BeginSubProgress(max);
    }
    void StepSub() {
        if (p_) {
            p_->ProcessMessages();
            p_->StepSubProgress();
        }
    }
    bool Cancelled() const { return p_ && p_->Cancelled(); }

private:
    std::unique_ptr<TransferProgress> owned_;
    TransferProgress* p_ = nullptr;
    bool refused_ = false;
};
