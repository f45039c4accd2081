#pragma once

#include "devices/mifare_reader_api.h"

#include <QString>

namespace velora {

class SimulatedCardFile;

// A contactless reader over the simulated card of the shop folder. It behaves
// as a card would: no card (or an SLE4442 lying there) is not found, the
// sector must be authenticated with the key in its trailer before its blocks
// can be read or written, and a card taken away in between fails the call.
class SimulatedMifareReader : public MifareReaderApi
{
public:
    explicit SimulatedMifareReader(QString cardFile);

    int rf_init(int port, long baud) override;
    int rf_beep(int handle, int msec) override;
    int rf_card(int handle, int mode, quint32 *serial) override;
    int rf_load_key_hex(int handle, int mode, int sector, const QByteArray &keyHex) override;
    int rf_authentication(int handle, int mode, int sector) override;
    int rf_read(int handle, int block, QByteArray *data) override;
    int rf_write(int handle, int block, const QByteArray &data) override;
    int rf_halt(int handle) override;
    int rf_reset(int handle, int msec) override;
    int rf_exit(int handle) override;

private:
    // The card still on the reader and still the selected one.
    bool selectedCard(int handle, SimulatedCardFile *card) const;

    QString m_path;
    int m_lastHandle = 0;
    int m_handle = 0;
    quint32 m_selected = 0;   // serial of the selected card, 0: none
    int m_authenticated = -1; // sector
    QByteArray m_keys[8];     // by key mode
};

} // namespace velora
