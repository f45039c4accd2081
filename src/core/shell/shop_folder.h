#pragma once

#include <QString>
#include <QStringList>

namespace velora {

// Everything a shop owns lives in one folder: config.ini, data/ (databases),
// Report/ (receipt templates), Photo/ and Backup/.
class ShopFolder
{
public:
    explicit ShopFolder(QString root = {});

    // $VELORA_HOME when set, else the program's folder when writable, else the
    // platform's application-data folder.
    static QString resolve(const QString &programDir);

    QString root() const { return m_root; }
    QString dataDir() const;
    QString databasePath() const;
    QString smsDatabasePath() const;
    QString configPath() const;
    QString reportDir() const;
    QString photoDir() const;
    QString backupDir() const;
    QString logPath() const;

    // Creates the folder and its sub-folders and makes them private (below);
    // false with *error when it cannot.
    bool ensure(QString *error = nullptr) const;
    // data/, Report/, Photo/ and Backup/ with everything in them, config.ini
    // and the log become owner-only (0700 folders, 0600 files), also when they
    // were open before. The folder itself may be the program's, shared with
    // other accounts, and stays as it is. The engine gives a new database's
    // -wal and -shm files the database file's mode: call this again once the
    // database has been opened, so that a new database is private too.
    void makePrivate() const;

private:
    QStringList privateDirs() const;

    QString m_root;
};

} // namespace velora
