#pragma once

#include <QString>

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

    // Creates the folder and its sub-folders; false with *error when it cannot.
    bool ensure(QString *error = nullptr) const;

private:
    QString m_root;
};

} // namespace velora
