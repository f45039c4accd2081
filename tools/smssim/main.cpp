// smssim: an SMS provider on loopback for demos and manual tries.
//   smssim --port 8765 --user demo --password secret --balance 1000 [--log sent.txt]
// Point [SMS] url of config.ini at the address it prints.
#include "smssim/sms_simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

// Exits with 2 for bad or missing options, 1 when the log cannot be opened or the port cannot be
// bound, and otherwise runs the event loop until it is ended.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"smssim"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"SMS gateway simulator: answers /acct, /pwd and /sms/send on 127.0.0.1 "
        u"as described in docs/sms-gateway.md."_s);
    parser.addHelpOption();
    // A port of 0 lets the system pick a free port. The port actually used is shown in the address
    // printed on start.
    const QCommandLineOption port(u"port"_s, u"Port to listen on (0: any free port)."_s, u"N"_s,
                                  u"0"_s);
    const QCommandLineOption user(u"user"_s, u"Account user name."_s, u"U"_s);
    const QCommandLineOption password(u"password"_s, u"Account password."_s, u"P"_s);
    const QCommandLineOption ecode(u"ecode"_s, u"Store code to require (default: any)."_s, u"E"_s);
    const QCommandLineOption balance(u"balance"_s, u"Messages left on the account."_s, u"B"_s,
                                     u"0"_s);
    const QCommandLineOption log(
        u"log"_s, u"Append every message to this file (default: stdout)."_s, u"file"_s);
    const QCommandLineOption fail(u"fail"_s,
                                  u"Failure mode: \"error\" answers every call with -12, "
                                  u"\"silent\" never answers."_s,
                                  u"mode"_s);
    parser.addOptions({port, user, password, ecode, balance, log, fail});
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    // The range check matters because the later quint16 cast would wrap silently: 70000 would
    // become port 4464.
    const uint portNumber = parser.value(port).toUInt(&ok);
    if (!ok || portNumber > 65535) {
        err << "smssim: --port wants a number from 0 to 65535\n";
        return 2;
    }
    // toInt accepts negative numbers, so a balance below zero is taken as given.
    const int balanceValue = parser.value(balance).toInt(&ok);
    if (!ok) {
        err << "smssim: --balance wants a whole number\n";
        return 2;
    }
    // --ecode stays optional. Left unset, it is empty, and the simulator then accepts any store
    // code.
    if (!parser.isSet(user) || !parser.isSet(password)) {
        err << "smssim: --user and --password are required\n";
        return 2;
    }

    velora::SmsSimulator simulator;
    simulator.setAccount(parser.value(user), parser.value(password), parser.value(ecode));
    simulator.setBalance(balanceValue);
    // Without --fail, the simulator keeps its own default mode. Any value other than the two named
    // modes is a usage error.
    if (parser.isSet(fail)) {
        const QString mode = parser.value(fail);
        if (mode == u"error")
            simulator.setFailureMode(velora::SmsSimulator::FailureMode::Error);
        else if (mode == u"silent")
            simulator.setFailureMode(velora::SmsSimulator::FailureMode::Silent);
        else {
            err << "smssim: --fail is \"error\" or \"silent\"\n";
            return 2;
        }
    }

    // Unbuffered, and stdout by its descriptor: every line is out at once,
    // also when the simulator is ended with a signal.
    QFile logFile;
    if (parser.isSet(log)) {
        logFile.setFileName(parser.value(log));
        if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            err << "smssim: cannot open " << parser.value(log) << ": " << logFile.errorString()
                << '\n';
            return 1;
        }
    } else if (!logFile.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        err << "smssim: cannot write to stdout\n";
        return 1;
    }
    // logFile lives on main's stack until app.exec() returns, so the pointer handed to the
    // simulator stays valid while it serves requests.
    simulator.setLog(&logFile);

    QString error;
    if (!simulator.listen(quint16(portNumber), &error)) {
        err << "smssim: " << error << '\n';
        return 1;
    }
    // The address and balance go to stderr, which keeps stdout for the message log alone.
    err << "smssim listening on " << simulator.url() << " (balance " << simulator.balance()
        << ")\n";
    err.flush();
    return app.exec();
}
