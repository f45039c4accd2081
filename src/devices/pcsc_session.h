#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velora {

// One conversation with a PC/SC reader through pcsc-lite: a context, the
// chosen reader and, while connected, the card in it.
class PcscSession
{
public:
    PcscSession();
    ~PcscSession();
    PcscSession(const PcscSession &) = delete;
    PcscSession &operator=(const PcscSession &) = delete;

    // Whether the PC/SC service answers at all.
    static bool serviceAvailable();
    // The readers PC/SC knows, in its order; empty with *error when the
    // service cannot be reached or has no reader.
    static QStringList readers(QString *error = nullptr);
    // The reader named by the setting: the one of that exact name, else the
    // first whose name contains it (without regard to case); with no name the
    // first reader listed. Empty when none fits.
    static QString chooseReader(const QStringList &readers, const QString &wanted);
    // True when the response ends with the status word 90 00.
    static bool statusOk(const QByteArray &response);

    // Opens a context and picks the reader; false with lastError() when there is none.
    bool open(const QString &readerName);
    void close();
    bool isOpen() const;
    QString readerName() const;

    // Whether a card is in the reader; nullopt when the reader does not answer.
    std::optional<bool> cardPresent();
    // Connects to the card (shared, T=0 or T=1), dropping an earlier connection.
    bool connect();
    void disconnect(bool resetCard = false);
    bool isConnected() const;
    QByteArray atr() const;
    // Sends one command; the response with its status word, or nullopt when
    // the transmission itself failed.
    std::optional<QByteArray> transmit(const QByteArray &apdu);

    QString lastError() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace velora
