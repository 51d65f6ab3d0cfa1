// Device model of the controller's maintenance side and of the devices
// behind it:
//   C000214 the EEPROM page mailbox: 33 pages (0-32) of 16 bytes per
//   spindle, pages 0-2 seeded as a maintenance record (hardware version,
//   serial number, dates, total operations, backup minutes, moved distance x
//   1000); a request is done (word 0 = 0) as soon
//   as it is written, unless the mailbox is set busy; a request for another
//   page stays pending; command 16 written to C000324 fills every page of
//   the spindle with 0xFF (the command register itself is ToolModel's);
//   the alarm ring R500000 (100 records of 6 words) with its pointer R047233,
//   pushed with the controller clock's date when the test raises an alarm;
//   C000017: 2 clears the alarm code D000002, 1 clears the battery error
//   (D000012 = 99), on every spindle a broadcast reaches;
//   C000772 the amplifier relay (reads 2 right after a write of 1); it is
//   also word 2 of the relay mailbox, which a mailbox request overwrites
//   with 2: the model keeps the relay's state and shows it again;
//   C000770 the relay mailbox (word 0: command high byte, data number low
//   byte): answered after n reads (default 1) with word 3 = 0 and a hex
//   text, low byte 0xFF when the relay is off or the request unknown;
//   "stuck" keeps 1. The amplifier holds 6 alarm history entries (command
//   0x33, data numbers 0x10 + i / 0x20 + i), cleared by "1EA5" with command
//   0x82 and data number 0x20, and a voltage monitor value (command 0x01,
//   data number 0x86, no text), answered as kVoltagePrefix followed by the
//   value in eight hexadecimal digits;
//   C000410 the tool memory request, answered at C000417 echoing its command
//   byte (or another one), busy (word 7) during the first n polls; C000424
//   retry requests are counted (unless the tool chip model answers there);
//   the serial monitor: while C001000 selects a channel, bytes fed by the
//   test flow into the rings C001003 (IN) and C001131 (OUT), write indexes
//   in C001001;
//   C000365 = 1 fills C000366 (38 words) with the calibration values.
// The model's state lives on the emulator thread.
#pragma once

#include "tests/emulator/Emulator.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace emu {

class PressModel;

class MaintenanceModel {
public:
    // The clock of `press` dates the alarms (a fixed date without it).
    explicit MaintenanceModel(Emulator& e, PressModel* press = nullptr);
    ~MaintenanceModel();
    MaintenanceModel(const MaintenanceModel&) = delete;
    MaintenanceModel& operator=(const MaintenanceModel&) = delete;

    // --- EEPROM ---
    static constexpr int kPages = 33;
    using Page = std::array<int16_t, 8>;
    Page GetPage(int spindle, int page);
    void SetPage(int spindle, int page, const Page& words);
    void SetEepromBusy(bool busy);
    // The seeded values of pages 0-2.
    static constexpr int32_t kTotalOperations = 123456;
    static constexpr int32_t kBackupMinutes = 600;
    static constexpr int32_t kDistanceMilli = 1234567;
    static constexpr uint8_t kBatteryDate[3] = {0x24, 0x05, 0x13};
    static constexpr uint8_t kProductionDate[3] = {0x23, 0x01, 0x13};
    static constexpr uint8_t kCorrectionDate[3] = {0x24, 0x02, 0x29};

    // --- alarms ---
    // Pushes a record dated by the controller clock (or by `date`, three
    // words as the clock holds them) and shows the alarm code in D000002.
    void RaiseAlarm(int spindle, int16_t code, int32_t detail);
    void RaiseAlarm(int spindle, int16_t code, int32_t detail, const std::vector<int16_t>& date);

    // --- servo amplifier ---
    void SetAmpRelayState(int spindle, int16_t state); // 0 off, 2 connected
    void SetAmpReads(int reads);                       // mailbox answered after this many reads
    void SetAmpStuck(bool stuck);                      // word 3 stays 1
    void SetAmpAlarm(int entry, uint32_t value1, uint32_t value2);
    uint32_t AmpAlarm(int entry, int value);
    static constexpr const char* kVoltagePrefix = "1A00";
    void SetAmpVoltage(uint32_t value);
    // The whole answer to the voltage request instead (up to 18 characters).
    void SetAmpVoltageAnswer(const std::string& text);
    struct Exchange {
        int command;    // high byte of the request word
        int dataNumber; // its low byte
        std::string text;
    };
    std::vector<Exchange> AmpExchanges(int spindle);

    // --- tool memory ---
    void SetToolMemoryBusyPolls(int polls);
    void SetToolMemoryWrongCommand(bool wrong);
    int ToolMemoryRetryRequests(int spindle);
    std::vector<std::vector<int16_t>> ToolMemoryRequests(int spindle);
    // While handed over, another model (the tool chip) answers the mailbox
    // and this one keeps quiet there.
    void HandOverToolMemory(bool handedOver);

    // --- serial monitor ---
    // Appends bytes to ring 0 (IN) or 1 (OUT) when a channel is selected;
    // false when none is.
    bool FeedSerial(int spindle, int ring, const std::vector<uint8_t>& bytes);
    void SetSerialIndex(int spindle, int ring, int index);

    // --- calibration ---
    void SetCalibrationWords(int spindle, const std::vector<int16_t>& words38);

private:
    void AnswerAmp(Memory& m, int spindle);
    void AnswerToolMemory(Memory& m, int spindle);

    Emulator& e_;
    PressModel* press_;
    std::vector<int> hooks_;
    std::vector<std::array<Page, kPages>> pages_;
    bool eepromBusy_ = false;
    int ampReads_ = 1;
    bool ampStuck_ = false;
    std::vector<int> ampPending_;
    std::vector<int16_t> relay_;
    uint32_t ampAlarm_[6][2] = {};
    uint32_t ampVoltage_ = 0x12C;
    std::string ampVoltageAnswer_;
    std::vector<std::vector<Exchange>> exchanges_;
    bool tmHandedOver_ = false;
    int tmBusyPolls_ = 0;
    bool tmWrong_ = false;
    std::vector<int> tmBusyLeft_;
    std::vector<int> tmRetries_;
    std::vector<std::vector<std::vector<int16_t>>> tmRequests_;
    std::vector<std::vector<int16_t>> calibration_;
};

} // namespace emu
