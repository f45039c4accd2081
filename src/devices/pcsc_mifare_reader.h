#pragma once

#include "devices/mifare_reader_api.h"

#include <QString>

#include <memory>

namespace velora {

class PcscSession;

// Mifare One through a contactless PC/SC reader, with the storage-card
// commands every such reader offers: GET DATA (FF CA) for the serial number,
// LOAD KEYS (FF 82), GENERAL AUTHENTICATE (FF 86), READ BINARY (FF B0) and
// UPDATE BINARY (FF D6). Port and baud rate are not used: the reader is the
// one named by the setting, else the first PC/SC lists. PC/SC has no common
// beep command, so rf_beep only checks the handle (readers beep by
// themselves when a card comes near).
class PcscMifareReader : public MifareReaderApi
{
public:
    explicit PcscMifareReader(QString readerName = {});
    ~PcscMifareReader() override;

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
    bool valid(int handle) const;

    QString m_readerName;
    std::unique_ptr<PcscSession> m_session;
    int m_lastHandle = 0;
    int m_handle = 0;
    // Keys are kept here and loaded into the reader when authenticating:
    // the write sequence loads its key before a card is connected.
    QByteArray m_keys[8];
};

} // namespace velora
