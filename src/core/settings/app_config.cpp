/*
 * Reads and writes the program's config.ini through IniFile, mapping its sections onto AppConfig,
 * the four document-number rules and the database location. Each loader starts from a fresh
 * IniFile. Each save function first loads the file, changes only its own keys and then saves, so
 * settings it does not set survive. Numeric values are checked against ranges on load; one out of
 * range falls back to its default and is logged, and it is added to the caller's warning list when
 * one is passed.
 */
#include "app_config.h"

#include "core/base/text_helpers.h"
#include "core/settings/ini_file.h"

#include <QStringList>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

const QString kCard = QStringLiteral("Card Setting");
const QString kJF = QStringLiteral("JFSet");
const QString kPrint = QStringLiteral("PrintSet");
const QString kSms = QStringLiteral("SMS");
const QString kSystem = QStringLiteral("System");
const QString kDJDY = QStringLiteral("DJDY");
const QString kDatabase = QStringLiteral("Database");

// Bounds for a rule's serial width and for printNum.
constexpr int kMaxSerialWidth = 12;
constexpr int kMaxCopies = 20;
// 999999 is the card types' "no points"; a divisor beyond it means the same.
constexpr double kMaxDivisor = 1'000'000;
// 31 days in hours, the largest bftime accepted.
constexpr double kMaxBackupHours = 24 * 31;

// A value outside its range is not used: the default takes its place and the
// log says so (a hand-edited or damaged file must not build a number of two
// billion digits or divide by zero later).
void rejected(QStringList *warnings, const QString &s, const QString &k, const QString &value,
              const QString &range, const QString &def)
{
    // The value is cut to 40 characters so a damaged file cannot flood the log; an empty default
    // is shown as a placeholder word.
    const QString line = QStringLiteral("config.ini [%1] %2=%3 不在 %4 之内，改用默认值 %5")
                             .arg(s, k, value.left(40), range, def.isEmpty() ? u"（空）"_s : def);
    qWarning("settings: %s", qUtf8Printable(line));
    // warnings may be null, and the log line is written either way.
    if (warnings)
        warnings->append(line);
}

// A missing key gives the default quietly; a value that is not a whole
// number in [min, max] gives it with a warning.
int readInt(const IniFile &ini, const QString &s, const QString &k, int def, int min, int max,
            QStringList *warnings)
{
    const QString text = ini.value(s, k).trimmed();
    // A blank value, like a missing one, gives the default without a warning.
    if (text.isEmpty())
        return def;
    bool ok = false;
    const int v = text.toInt(&ok);
    // toInt() fails on "3.5" and on text beyond int, so those are rejected too; e.g. printNum=30
    // is above 20 and gives 1.
    if (ok && v >= min && v <= max)
        return v;
    rejected(warnings, s, k, text, u"%1–%2"_s.arg(min).arg(max), QString::number(def));
    return def;
}

// Text settings that hold a decimal number (points divisors, backup hours):
// kept as typed when it is a number in (0, max], else the default.
QString readPositiveNumber(const IniFile &ini, const QString &s, const QString &k,
                           const QString &def, double max, QStringList *warnings)
{
    const QString text = ini.value(s, k, def).trimmed();
    // Empty text, or text equal to the default, is returned without parsing, so bftime "1" never
    // warns.
    if (text.isEmpty() || text == def)
        return text;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The typed text is kept rather than the parsed double, so "2.50" stays "2.50"; 0 and
    // negatives fail this test.
    if (ok && v > 0 && v <= max)
        return text;
    // Formats the bound with no decimals and no exponent, e.g. "1000000" or "744".
    rejected(warnings, s, k, text, u"0–%1"_s.arg(max, 0, 'f', 0), def);
    return def;
}

bool readBool(const IniFile &ini, const QString &s, const QString &k)
{
    // A case-insensitive "true" or any nonzero integer reads as true ("TRUE", "1", "-1"); "yes",
    // "false", a blank and a missing key read as false.
    const QString v = ini.value(s, k).trimmed().toLower();
    if (v == u"true")
        return true;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok && n != 0;
}

QString boolText(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

// The four document kinds keep the same four settings under different keys in [DJDY].
struct RuleKeys
{
    const char16_t *prefix;
    const char16_t *date;
    const char16_t *width;
    const char16_t *restart;
};

constexpr RuleKeys kSalesKeys{u"SYDJF", u"SYDJRQ", u"SYDJLS", u"SYDJQL"};
constexpr RuleKeys kInKeys{u"RKDJF", u"RKDJRQ", u"RKDJLS", u"RKDJQL"};
constexpr RuleKeys kOutKeys{u"CKDJF", u"CKDJRQ", u"CKDJLS", u"CKDJQL"};
constexpr RuleKeys kCheckKeys{u"PDDJF", u"PDDJRQ", u"PDDJLS", u"PDDJQL"};

DocNoRule readRule(const IniFile &ini, const RuleKeys &k, QStringList *warnings)
{
    DocNoRule r;
    r.prefix = ini.value(kDJDY, QString::fromUtf16(k.prefix));
    r.dateFormat = ini.value(kDJDY, QString::fromUtf16(k.date));
    // The width defaults to 1 and must lie between 1 and 12.
    r.width = readInt(ini, kDJDY, QString::fromUtf16(k.width), 1, 1, kMaxSerialWidth, warnings);
    r.dailyRestart = readBool(ini, kDJDY, QString::fromUtf16(k.restart));
    return r;
}

void writeRule(IniFile &ini, const RuleKeys &k, const DocNoRule &r)
{
    // The width is written as a plain number and the restart flag as 1 or 0, which readInt and
    // readBool read back.
    ini.setValue(kDJDY, QString::fromUtf16(k.prefix), r.prefix);
    ini.setValue(kDJDY, QString::fromUtf16(k.date), r.dateFormat);
    ini.setValue(kDJDY, QString::fromUtf16(k.width), QString::number(r.width));
    ini.setValue(kDJDY, QString::fromUtf16(k.restart), boolText(r.dailyRestart));
}

} // namespace

AppConfig LoadConfig(const QString &path, QStringList *warnings)
{
    IniFile ini;
    ini.load(path);
    AppConfig c;
    // IcSet is accepted from 0 to 4; anything else becomes 0 with a warning.
    c.icSet = readInt(ini, kCard, QStringLiteral("IcSet"), 0, 0, 4, warnings);
    // SaveConfig stores these through StrToHex, and HexToStr reverses that here.
    c.icPwd = HexToStr(ini.value(kCard, QStringLiteral("Pwd")));
    c.icOldPwd = HexToStr(ini.value(kCard, QStringLiteral("OldPwd")));
    c.icPort = ini.value(kCard, QStringLiteral("Port"));
    c.icBtl = ini.value(kCard, QStringLiteral("BTL"));
    c.icSimulator = readBool(ini, kCard, QStringLiteral("Simulator"));
    c.icReader = ini.value(kCard, QStringLiteral("Reader"));
    c.isJEJF = readBool(ini, kJF, QStringLiteral("isJEJF"));
    // The default is empty, so a missing or rejected divisor loads as empty text.
    c.JEJF = readPositiveNumber(ini, kJF, QStringLiteral("JEJF"), {}, kMaxDivisor, warnings);
    c.isCKJF = readBool(ini, kJF, QStringLiteral("isCKJF"));
    c.CKJF = readPositiveNumber(ini, kJF, QStringLiteral("CKJF"), {}, kMaxDivisor, warnings);
    c.isYD = readBool(ini, kJF, QStringLiteral("isYD"));
    c.printNum = readInt(ini, kPrint, QStringLiteral("printNum"), 1, 1, kMaxCopies, warnings);
    c.openCashDrawer = readBool(ini, kPrint, QStringLiteral("QX"));
    c.bftime = readPositiveNumber(ini, kSms, QStringLiteral("bftime"), QStringLiteral("1"),
                                  kMaxBackupHours, warnings);
    c.zdbf = readBool(ini, kSms, QStringLiteral("zdbf"));
    c.smsEcode = ini.value(kSms, QStringLiteral("ecode"));
    c.smsUser = ini.value(kSms, QStringLiteral("user"));
    c.smsPwd = HexToStr(ini.value(kSms, QStringLiteral("pwd")));
    // url is only read here; none of the save functions below writes it.
    c.smsEndpoint = ini.value(kSms, QStringLiteral("url")).trimmed();
    // Any other value is kept: the menu then opens no cashier window.
    c.frontCasher =
        readInt(ini, kSystem, QStringLiteral("FrontCasher"), 0, std::numeric_limits<int>::min(),
                std::numeric_limits<int>::max(), warnings);
    c.isHelp = readBool(ini, kSystem, QStringLiteral("Ishelp"));
    c.title = HexToStr(ini.value(kSystem, QStringLiteral("Title")));
    c.technology = HexToStr(ini.value(kSystem, QStringLiteral("Technology")));
    // Version is taken as it stands; SaveConfigVersion is the only writer of it here.
    c.version = ini.value(kSystem, QStringLiteral("Version"));
    c.sales = readRule(ini, kSalesKeys, warnings);
    c.stockIn = readRule(ini, kInKeys, warnings);
    c.stockOut = readRule(ini, kOutKeys, warnings);
    c.stockCheck = readRule(ini, kCheckKeys, warnings);
    return c;
}

bool SaveConfig(const QString &path, const AppConfig &c, QString *error)
{
    IniFile ini;
    // Loaded first so the keys this function leaves alone (Title, Technology, Version, url, the
    // SMS account and [Database]) keep their values from the file.
    ini.load(path);
    ini.setValue(kCard, QStringLiteral("IcSet"), QString::number(c.icSet));
    ini.setValue(kCard, QStringLiteral("Pwd"), StrToHex(c.icPwd));
    ini.setValue(kCard, QStringLiteral("OldPwd"), StrToHex(c.icOldPwd));
    ini.setValue(kCard, QStringLiteral("Port"), c.icPort);
    ini.setValue(kCard, QStringLiteral("BTL"), c.icBtl);
    ini.setValue(kCard, QStringLiteral("Simulator"), boolText(c.icSimulator));
    ini.setValue(kCard, QStringLiteral("Reader"), c.icReader);
    ini.setValue(kJF, QStringLiteral("isJEJF"), boolText(c.isJEJF));
    ini.setValue(kJF, QStringLiteral("JEJF"), c.JEJF);
    ini.setValue(kJF, QStringLiteral("isCKJF"), boolText(c.isCKJF));
    ini.setValue(kJF, QStringLiteral("CKJF"), c.CKJF);
    ini.setValue(kJF, QStringLiteral("isYD"), boolText(c.isYD));
    ini.setValue(kPrint, QStringLiteral("printNum"), QString::number(c.printNum));
    ini.setValue(kPrint, QStringLiteral("QX"), boolText(c.openCashDrawer));
    ini.setValue(kSms, QStringLiteral("bftime"), c.bftime);
    ini.setValue(kSms, QStringLiteral("zdbf"), boolText(c.zdbf));
    ini.setValue(kSystem, QStringLiteral("FrontCasher"), QString::number(c.frontCasher));
    ini.setValue(kSystem, QStringLiteral("Ishelp"), boolText(c.isHelp));
    writeRule(ini, kSalesKeys, c.sales);
    writeRule(ini, kInKeys, c.stockIn);
    writeRule(ini, kOutKeys, c.stockOut);
    writeRule(ini, kCheckKeys, c.stockCheck);
    return ini.save(path, error);
}

bool SaveConfigVersion(const QString &path, const QString &version, QString *error)
{
    IniFile ini;
    ini.load(path);
    ini.setValue(kSystem, QStringLiteral("Version"), version);
    return ini.save(path, error);
}

bool SaveSmsAccount(const QString &path, const AppConfig &c, QString *error)
{
    IniFile ini;
    // Writes only the SMS account, with the password hex-encoded as in SaveConfig; the rest of the
    // file stays.
    ini.load(path);
    ini.setValue(kSms, QStringLiteral("ecode"), c.smsEcode);
    ini.setValue(kSms, QStringLiteral("user"), c.smsUser);
    ini.setValue(kSms, QStringLiteral("pwd"), StrToHex(c.smsPwd));
    return ini.save(path, error);
}

Result<DatabaseLocation> LoadDatabaseLocation(const QString &path, const QString &sqliteFile)
{
    IniFile ini;
    ini.load(path);
    // Driver is matched ignoring case and spaces. A missing key means SQLite, so a file with no
    // [Database] section opens the SQLite file passed in.
    const QString driver = ini.value(kDatabase, u"Driver"_s).trimmed().toLower();
    if (driver.isEmpty() || driver == u"sqlite")
        return Result<DatabaseLocation>::success(DatabaseLocation::sqlite(sqliteFile));
    if (driver != u"postgresql")
        return Result<DatabaseLocation>::refuse(
            u"config.ini [Database] Driver=%1 不是 sqlite 或 postgresql"_s.arg(driver));
    DatabaseLocation l;
    l.engine = DatabaseEngine::Postgres;
    l.host = ini.value(kDatabase, u"Host"_s).trimmed();
    // No warning list is passed here, so a bad Port becomes 5432 and is only logged.
    l.port = readInt(ini, kDatabase, u"Port"_s, 5432, 1, 65535, nullptr);
    l.name = ini.value(kDatabase, u"Name"_s).trimmed();
    l.user = ini.value(kDatabase, u"User"_s).trimmed();
    l.password = HexToStr(ini.value(kDatabase, u"Password"_s).trimmed());
    // Host and User may be empty; only Name is required.
    if (l.name.isEmpty())
        return Result<DatabaseLocation>::refuse(
            u"config.ini [Database] 没有填写数据库名称(Name)"_s);
    return Result<DatabaseLocation>::success(l);
}

bool SaveDatabaseLocation(const QString &path, const DatabaseLocation &l, QString *error)
{
    IniFile ini;
    ini.load(path);
    // For SQLite only Driver is written. Host, Name and the rest stay in the file, and the loader
    // ignores them while Driver is sqlite.
    if (l.engine == DatabaseEngine::Sqlite) {
        ini.setValue(kDatabase, u"Driver"_s, u"sqlite"_s);
        return ini.save(path, error);
    }
    ini.setValue(kDatabase, u"Driver"_s, u"postgresql"_s);
    ini.setValue(kDatabase, u"Host"_s, l.host);
    ini.setValue(kDatabase, u"Port"_s, QString::number(l.port));
    ini.setValue(kDatabase, u"Name"_s, l.name);
    ini.setValue(kDatabase, u"User"_s, l.user);
    ini.setValue(kDatabase, u"Password"_s, StrToHex(l.password));
    return ini.save(path, error);
}

QString ReadSystemText(const QString &path, int kind)
{
    IniFile ini;
    ini.load(path);
    // kind 1 selects Title; any other value selects Technology.
    return HexToStr(
        ini.value(kSystem, kind == 1 ? QStringLiteral("Title") : QStringLiteral("Technology")));
}

} // namespace velora
