/*
 * Builds and checks password hashes in the form "scheme$rounds$salt$key". make draws a random salt
 * and derives a PBKDF2-SHA256 key at the round count held in g_iterations. verify and isOwnHash
 * both go through parse, which accepts only the scheme name, a round count within the ceiling, and
 * exact salt and key lengths. Tests may lower g_iterations, but the ceiling is the larger of it
 * and kIterations, so hashes made at either count stay verifiable.
 */
#include "password_hash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <optional>

namespace velora::PasswordHash {

namespace {
const QString kScheme = QStringLiteral("pbkdf2-sha256");

// The rounds of every hash this program makes. A stored hash asking for more
// was not made here: it is refused rather than left to cost a minute a check.
constexpr int kIterations = 60000;
// Rounds used by make; only setIterationsForTests changes it, and it keeps it at least 1.
int g_iterations = kIterations;
constexpr int kKeyLength = 32;
constexpr int kSaltLength = 16;

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

std::optional<Parsed> parse(const QString &stored)
{
    // Base64 never contains '$', so exactly four parts means scheme, rounds, salt and key.
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return std::nullopt;
    bool ok = false;
    Parsed p;
    p.iterations = parts.at(1).toInt(&ok);
    // Rounds must parse as a positive int no larger than max(kIterations, g_iterations). With
    // tests at 1000 the ceiling stays 60000, and a stored 60001 is refused.
    if (!ok || p.iterations <= 0 || p.iterations > qMax(kIterations, g_iterations))
        return std::nullopt;
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    // Lengths must match what make writes (16-byte salt, 32-byte key), so a truncated hash is
    // refused.
    if (!salt || !key || salt.decoded.size() != kSaltLength || key.decoded.size() != kKeyLength)
        return std::nullopt;
    p.salt = salt.decoded;
    p.key = key.decoded;
    return p;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kKeyLength);
}

// ORs every byte difference, so the time depends on the length alone, not on where a mismatch
// lies.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QString make(const QString &password)
{
    QByteArray salt(kSaltLength, Qt::Uninitialized);
    // Four 32-bit words fill the 16 salt bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          salt.size() / 4);
    const QByteArray key = derive(password, salt, g_iterations);
    return kScheme + u'$' + QString::number(g_iterations) + u'$' +
           QString::fromLatin1(salt.toBase64()) + u'$' + QString::fromLatin1(key.toBase64());
}

void setIterationsForTests(int iterations)
{
    g_iterations = qMax(1, iterations);
}

bool looksHashed(const QString &stored)
{
    // A shape test only; nothing is decoded, so a text passing here can still fail isOwnHash.
    return stored.startsWith(kScheme + u'$') && stored.count(u'$') == 3;
}

bool isOwnHash(const QString &stored)
{
    return parse(stored).has_value();
}

bool verify(const QString &password, const QString &stored)
{
    const std::optional<Parsed> p = parse(stored);
    if (!p)
        return false;
    // Derives with the stored salt and rounds, not g_iterations.
    return constantTimeEquals(derive(password, p->salt, p->iterations), p->key);
}

} // namespace velora::PasswordHash
