#include "app_config.h"

#include "core/base/text_helpers.h"
#include "core/settings/ini_file.h"

namespace velora {

namespace {

const QString kCard = QStringLiteral("Card Setting");
const QString kJF = QStringLiteral("JFSet");
const QString kPrint = QStringLiteral("PrintSet");
const QString kSms = QStringLiteral("SMS");
const QString kSystem = QStringLiteral("System");
const QString kDJDY = QStringLiteral("DJDY");

int readInt(const IniFile &ini, const QString &s, const QString &k, int def)
{
    bool ok = false;
    const int v = ini.value(s, k).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool readBool(const IniFile &ini, const QString &s, const QString &k)
{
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

DocNoRule readRule(const IniFile &ini, const RuleKeys &k)
{
    DocNoRule r;
    r.prefix = ini.value(kDJDY, QString::fromUtf16(k.prefix));
    r.dateFormat = ini.value(kDJDY, QString::fromUtf16(k.date));
    r.width = readInt(ini, kDJDY, QString::fromUtf16(k.width), 1);
    r.dailyRestart = readBool(ini, kDJDY, QString::fromUtf16(k.restart));
    return r;
}

void writeRule(IniFile &ini, const RuleKeys &k, const DocNoRule &r)
{
    ini.setValue(kDJDY, QString::fromUtf16(k.prefix), r.prefix);
    ini.setValue(kDJDY, QString::fromUtf16(k.date), r.dateFormat);
    ini.setValue(kDJDY, QString::fromUtf16(k.width), QString::number(r.width));
    ini.setValue(kDJDY, QString::fromUtf16(k.restart), boolText(r.dailyRestart));
}

} // namespace

AppConfig LoadConfig(const QString &path)
{
    IniFile ini;
    ini.load(path);
    AppConfig c;
    c.icSet = readInt(ini, kCard, QStringLiteral("IcSet"), 0);
    c.icPwd = HexToStr(ini.value(kCard, QStringLiteral("Pwd")));
    c.icOldPwd = HexToStr(ini.value(kCard, QStringLiteral("OldPwd")));
    c.icPort = ini.value(kCard, QStringLiteral("Port"));
    c.icBtl = ini.value(kCard, QStringLiteral("BTL"));
    c.icSimulator = readBool(ini, kCard, QStringLiteral("Simulator"));
    c.icReader = ini.value(kCard, QStringLiteral("Reader"));
    c.isJEJF = readBool(ini, kJF, QStringLiteral("isJEJF"));
    c.JEJF = ini.value(kJF, QStringLiteral("JEJF"));
    c.isCKJF = readBool(ini, kJF, QStringLiteral("isCKJF"));
    c.CKJF = ini.value(kJF, QStringLiteral("CKJF"));
    c.isYD = readBool(ini, kJF, QStringLiteral("isYD"));
    c.printNum = readInt(ini, kPrint, QStringLiteral("printNum"), 1);
    c.openCashDrawer = readBool(ini, kPrint, QStringLiteral("QX"));
    c.bftime = ini.value(kSms, QStringLiteral("bftime"), QStringLiteral("1"));
    c.zdbf = readBool(ini, kSms, QStringLiteral("zdbf"));
    c.smsEcode = ini.value(kSms, QStringLiteral("ecode"));
    c.smsUser = ini.value(kSms, QStringLiteral("user"));
    c.smsPwd = HexToStr(ini.value(kSms, QStringLiteral("pwd")));
    c.smsEndpoint = ini.value(kSms, QStringLiteral("url")).trimmed();
    c.frontCasher = readInt(ini, kSystem, QStringLiteral("FrontCasher"), 0);
    c.isHelp = readBool(ini, kSystem, QStringLiteral("Ishelp"));
    c.title = HexToStr(ini.value(kSystem, QStringLiteral("Title")));
    c.technology = HexToStr(ini.value(kSystem, QStringLiteral("Technology")));
    c.version = ini.value(kSystem, QStringLiteral("Version"));
    c.sales = readRule(ini, kSalesKeys);
    c.stockIn = readRule(ini, kInKeys);
    c.stockOut = readRule(ini, kOutKeys);
    c.stockCheck = readRule(ini, kCheckKeys);
    return c;
}

bool SaveConfig(const QString &path, const AppConfig &c, QString *error)
{
    IniFile ini;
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
    ini.load(path);
    ini.setValue(kSms, QStringLiteral("ecode"), c.smsEcode);
    ini.setValue(kSms, QStringLiteral("user"), c.smsUser);
    ini.setValue(kSms, QStringLiteral("pwd"), StrToHex(c.smsPwd));
    return ini.save(path, error);
}

QString ReadSystemText(const QString &path, int kind)
{
    IniFile ini;
    ini.load(path);
    return HexToStr(
        ini.value(kSystem, kind == 1 ? QStringLiteral("Title") : QStringLiteral("Technology")));
}

} // namespace velora
