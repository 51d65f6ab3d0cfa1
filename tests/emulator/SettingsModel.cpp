/*
 * Makes the emulated controller answer three settings by itself: rotary switch words seeded per
 * spindle, a fieldbus handshake word that clears itself after a set number of reads, and a
 * communication-test counter that every answered frame advances. All of it happens in hooks
 * registered with the emulator, whose ids are kept for removal in the destructor. The read limit
 * is changed under Run, the same lock the hooks run under.
 */
#include "tests/emulator/SettingsModel.h"

namespace emu {

SettingsModel::SettingsModel(Emulator& e) : e_(e) {
    for (int s = 1; s <= kSpindles; ++s)
        e_.SetWords(s, 'C', kRotarySwitches, {0, static_cast<int16_t>((s / 10) << 4 | s % 10)});
    hooks_.push_back(
        e_.OnWrite('C', kFieldbusHandshake, kFieldbusHandshake, [this](Memory& m, const Access& a) {
            // Writing 1 restarts this spindle's read count; any other value leaves the count
            // alone.
            if (m.Get(a.spindle, 'C', kFieldbusHandshake) == 1)
                handshakeReads_[a.spindle] = 0;
        }));
    hooks_.push_back(
        e_.OnRead('C', kFieldbusHandshake, kFieldbusHandshake, [this](Memory& m, const Access& a) {
            // A word already at 0, or a limit below 1, is left alone. Otherwise the limit-th read
            // since the 1 was written sets the word to 0.
            if (m.Get(a.spindle, 'C', kFieldbusHandshake) == 0 || fieldbusReads_ < 1)
                return;
            if (++handshakeReads_[a.spindle] >= fieldbusReads_)
                m.Set(a.spindle, 'C', kFieldbusHandshake, 0);
        }));
    // Every frame a spindle answers passes one of these.
    for (char area : {'R', 'D', 'C'}) {
        for (bool write : {false, true}) {
            // Read and write hooks over the whole address range of R, D and C catch every frame.
            auto hook = [this](Memory& m, const Access& a) { CountFrame(m, a); };
            hooks_.push_back(write ? e_.OnWrite(area, 0, kAddressLimit - 1, hook)
                                   : e_.OnRead(area, 0, kAddressLimit - 1, hook));
        }
    }
}

SettingsModel::~SettingsModel() {
    for (int id : hooks_)
        e_.Remove(id);
}

void SettingsModel::SetFieldbusReads(int reads) {
    e_.Run([&](Memory&) { fieldbusReads_ = reads; });
}

void SettingsModel::CountFrame(Memory& m, const Access& a) {
    const int control = m.Get(a.spindle, 'C', kCommTestControl);
    // Only control values 1..20 make frames count.
    if (control < 1 || control > 20)
        return;
    // A write that touches C484 or C485 does not count, so a test can set the counter without it
    // moving.
    if (a.write && a.area == 'C' && a.address <= kCommTestCounter + 1 &&
        a.address + static_cast<uint32_t>(a.count) > kCommTestCounter)
        return;
    // Forms the 32-bit count from two words, high first, so 0x0000FFFF plus one carries to
    // 0x00010000.
    uint32_t n =
        static_cast<uint32_t>(static_cast<uint16_t>(m.Get(a.spindle, 'C', kCommTestCounter)))
            << 16 |
        static_cast<uint16_t>(m.Get(a.spindle, 'C', kCommTestCounter + 1));
    ++n;
    m.Set(a.spindle, 'C', kCommTestCounter, static_cast<int16_t>(n >> 16));
    m.Set(a.spindle, 'C', kCommTestCounter + 1, static_cast<int16_t>(n & 0xFFFF));
}

} // namespace emu
