#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace velora {

// The contact reader's calls, shaped like the reader library the card
// sequences were written for: a handle from auto_init (0 or less is a
// failure) and 0 for success from every other call. Implemented over PC/SC
// and by the simulated reader; tests record the calls.
class Sle4442ReaderApi
{
public:
    virtual ~Sle4442ReaderApi() = default;

    virtual int auto_init(int port, long baud) = 0;
    virtual int dv_beep(int handle, int msec) = 0;
    // 0 when the reader answered; *present is 1 with a card in the slot, else 0.
    virtual int get_status(int handle, qint16 *present) = 0;
    // 0 when the card in the slot is an SLE4442.
    virtual int chk_4442(int handle) = 0;
    // The first 2 × length hexadecimal digits of `ascii` as `length` bytes.
    // Every reader converts alike, so this one is shared.
    virtual int asc_hex(const QByteArray &ascii, QByteArray *hex, int length);
    // Presents the programmable security code; 0 when the card accepted it.
    virtual int csc_4442(int handle, int length, const QByteArray &code) = 0;
    virtual int srd_4442(int handle, int address, int length, QByteArray *data) = 0;
    virtual int swr_4442(int handle, int address, int length, const QByteArray &data) = 0;
    virtual int ic_exit(int handle) = 0;
};

} // namespace velora
