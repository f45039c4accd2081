#pragma once

#include "devices/simulated_mifare_reader.h"

#include <QByteArray>

namespace velora::test {

// A simulated contactless reader whose writes never reach the card: the
// failed card write of every chip-card operation.
class UnwritableMifare : public SimulatedMifareReader
{
public:
    using SimulatedMifareReader::SimulatedMifareReader;
    int rf_write(int, int, const QByteArray &) override { return 1; }
};

} // namespace velora::test
