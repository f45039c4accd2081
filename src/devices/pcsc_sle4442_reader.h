#pragma once

#include "devices/sle4442_reader_api.h"

#include <QString>

#include <memory>

namespace velora {

class PcscSession;

// SLE4442 through a PC/SC contact reader that handles memory cards with the
// pseudo-commands common contact readers implement:
//   SELECT CARD TYPE    FF A4 00 00 01 06        (type 06: SLE4432/4442/5532/5542)
//   READ MEMORY CARD    FF B0 00 <address> <length>
//   PRESENT CODE        FF 20 00 00 03 <code>    (answer 90 07: accepted, three tries left;
//                                                 readers that answer ERRCNT … 90 00 are read
//                                                 alike)
//   WRITE MEMORY CARD   FF D0 00 <address> <length> <data>
// Port and baud rate are not used: the reader is the one named by the
// setting, else the first PC/SC lists. dv_beep only checks the handle.
class PcscSle4442Reader : public Sle4442ReaderApi
{
public:
    explicit PcscSle4442Reader(QString readerName = {});
    ~PcscSle4442Reader() override;

    int auto_init(int port, long baud) override;
    int dv_beep(int handle, int msec) override;
    int get_status(int handle, qint16 *present) override;
    int chk_4442(int handle) override;
    int csc_4442(int handle, int length, const QByteArray &code) override;
    int srd_4442(int handle, int address, int length, QByteArray *data) override;
    int swr_4442(int handle, int address, int length, const QByteArray &data) override;
    int ic_exit(int handle) override;

    // Whether the answer to PRESENT CODE says the code was accepted.
    static bool codeAccepted(const QByteArray &response);

private:
    bool valid(int handle) const;

    QString m_readerName;
    std::unique_ptr<PcscSession> m_session;
    int m_lastHandle = 0;
    int m_handle = 0;
};

} // namespace velora
