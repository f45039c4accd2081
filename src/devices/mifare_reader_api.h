#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace velora {

// The contactless reader's calls, shaped like the reader library the card
// sequences were written for: a handle from rf_init (0 or less is a
// failure) and 0 for success from every other call. Implemented over PC/SC
// and by the simulated reader; tests record the calls.
class MifareReaderApi
{
public:
    virtual ~MifareReaderApi() = default;

    virtual int rf_init(int port, long baud) = 0;
    virtual int rf_beep(int handle, int msec) = 0;
    // mode 0: idle cards only, 1: every card in the field; *serial gets the card's serial number.
    virtual int rf_card(int handle, int mode, quint32 *serial) = 0;
    // keyHex: the sector key as 12 hexadecimal digits.
    virtual int rf_load_key_hex(int handle, int mode, int sector, const QByteArray &keyHex) = 0;
    // mode 0: key A (as loaded for mode 0), 4: key B.
    virtual int rf_authentication(int handle, int mode, int sector) = 0;
    // *data gets the 16 bytes of the block.
    virtual int rf_read(int handle, int block, QByteArray *data) = 0;
    // data: 16 bytes.
    virtual int rf_write(int handle, int block, const QByteArray &data) = 0;
    virtual int rf_halt(int handle) = 0;
    virtual int rf_reset(int handle, int msec) = 0;
    virtual int rf_exit(int handle) = 0;
};

} // namespace velora
