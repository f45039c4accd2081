#pragma once

#include "core/settings/app_config.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace velora {

// The card devices of [Card Setting] IcSet, in the order the parameter window lists them.
enum CardDevice : int {
    NoCardDevice = 0,
    MagneticStripeReader = 1,
    ContactlessMifareReader = 2,
    ContactSle4442Reader = 3,
    SerialPortCardReader = 4,
};

// What the card reader layer needs from [Card Setting].
struct CardReaderSettings
{
    CardReaderSettings() = default;
    CardReaderSettings(int deviceType, QString key, bool simulator = false, QString readerName = {})
        : deviceType(deviceType), key(std::move(key)), simulator(simulator),
          readerName(std::move(readerName))
    {
    }

    int deviceType = NoCardDevice; // IcSet
    QString key;                   // Pwd, decoded: Mifare sector key / SLE4442 code as hex text
    bool simulator = false;        // the simulated reader of the shop folder instead of PC/SC
    QString readerName;            // PC/SC reader; empty: the first one PC/SC lists

    // IcSet 2 or more: the windows enable "IC读卡(F12)".
    bool hasChipReader() const { return deviceType >= ContactlessMifareReader; }

    // Device type and key from the loaded settings; simulator and reader name are left as given.
    // [Card Setting] IcSet, Pwd, Simulator and Reader.
    static CardReaderSettings fromConfig(const AppConfig &config)
    {
        return CardReaderSettings(config.icSet, config.icPwd, config.icSimulator, config.icReader);
    }

    // The names shown for IcSet 0 to 4.
    static QStringList deviceNames()
    {
        return {QStringLiteral("无设备"), QStringLiteral("磁条刷卡器"),
                QStringLiteral("感应式IC卡读写器URF-R330"),
                QStringLiteral("接触式IC卡读写器URD-R310"), QStringLiteral("串口IC卡读写器")};
    }
};

} // namespace velora
