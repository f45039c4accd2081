#pragma once

#include "devices/sle4442_reader_api.h"

#include <QString>

namespace velora {

class SimulatedCardFile;

// A contact reader over the simulated card of the shop folder. It behaves as
// an SLE4442 does: reading needs no code, writing needs the security code
// presented in the same session, every wrong code uses up one of three
// attempts and a card with none left accepts no code any more.
class SimulatedSle4442Reader : public Sle4442ReaderApi
{
public:
    explicit SimulatedSle4442Reader(QString cardFile);

    int auto_init(int port, long baud) override;
    int dv_beep(int handle, int msec) override;
    int get_status(int handle, qint16 *present) override;
    int chk_4442(int handle) override;
    int csc_4442(int handle, int length, const QByteArray &code) override;
    int srd_4442(int handle, int address, int length, QByteArray *data) override;
    int swr_4442(int handle, int address, int length, const QByteArray &data) override;
    int ic_exit(int handle) override;

private:
    bool cardInSlot(int handle, SimulatedCardFile *card) const;

    QString m_path;
    int m_lastHandle = 0;
    int m_handle = 0;
    quint32 m_verified = 0; // serial of the card whose code was presented, 0: none
};

} // namespace velora
