#include "shop_copy_place.h"

#include "core/settings/app_config.h"
#include "core/shell/shop_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

using R = Result<ShopCopyPlace>;

QString passwordRefused()
{
    // The address itself is not repeated: it holds the password.
    return u"数据库地址里不能写密码（命令行会留在命令历史和进程列表里）。"
           "请去掉地址中的密码，改用环境变量 PGPASSWORD 给出。"_s;
}

QString decoded(const QString &text)
{
    // Decoding runs on each part after splitting, so an encoded '/' or ':' (a socket folder such
    // as %2Fvar%2Frun) stays inside its part.
    return QUrl::fromPercentEncoding(text.toUtf8());
}

std::optional<int> portNumber(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

R serverPlace(const QString &rest, const QString &environmentPassword)
{
    const QString usage = u"请写成 postgresql://用户@主机[:端口]/数据库名"_s;
    QString address = rest;
    QString query;
    // The query is cut off first, so a '/' in ?host=/var/run/postgresql is not taken for the start
    // of the name.
    if (const qsizetype q = address.indexOf(u'?'); q >= 0) {
        query = address.mid(q + 1);
        address.truncate(q);
    }
    const qsizetype slash = address.indexOf(u'/');
    if (slash < 0)
        return R::refuse(u"数据库地址缺少数据库名称：%1"_s.arg(usage));
    const QString authority = address.left(slash);
    const QString name = decoded(address.mid(slash + 1));
    // The last '@' separates the user from the host. With no '@', the whole authority is host and
    // port, and the empty user is refused below.
    const qsizetype at = authority.lastIndexOf(u'@');
    const QString userInfo = at >= 0 ? authority.left(at) : QString();
    QString hostPort = at >= 0 ? authority.mid(at + 1) : authority;
    // A ':' in the user part means user:password, so it is refused before any decoding.
    if (userInfo.contains(u':'))
        return R::refuse(passwordRefused());

    DatabaseLocation l;
    l.engine = DatabaseEngine::Postgres;
    l.user = decoded(userInfo);
    l.name = name;
    l.password = environmentPassword;
    QString port;
    // A bracketed host such as [::1]:5432 keeps its colons, giving host "::1" and port "5432",
    // both taken without decoding.
    if (hostPort.startsWith(u'[')) {
        const qsizetype close = hostPort.indexOf(u']');
        if (close < 0)
            return R::refuse(u"数据库地址的主机写错了：%1"_s.arg(usage));
        l.host = hostPort.mid(1, close - 1);
        const QString after = hostPort.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(u':'))
            return R::refuse(u"数据库地址的主机写错了：%1"_s.arg(usage));
        port = after.mid(1);
    } else {
        const qsizetype colon = hostPort.indexOf(u':');
        l.host = decoded(colon >= 0 ? hostPort.left(colon) : hostPort);
        port = colon >= 0 ? hostPort.mid(colon + 1) : QString();
    }
    // Query keys are case-insensitive and override the host and port from the authority; any other
    // key is refused.
    for (const QString &pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const QString k = decoded(pair.section(u'=', 0, 0)).toLower();
        const QString v = decoded(pair.section(u'=', 1));
        if (k == u"password"_s)
            return R::refuse(passwordRefused());
        if (k == u"host"_s)
            l.host = v;
        else if (k == u"port"_s)
            port = v;
        else
            return R::refuse(u"数据库地址里的参数 %1 不支持，只能用 host 和 port。"_s.arg(k));
    }
    // This runs after the query, so a port given as ?port= is checked the same way.
    if (!port.isEmpty()) {
        const std::optional<int> n = portNumber(port);
        if (!n)
            return R::refuse(u"数据库地址的端口“%1”不是 1 到 65535 之间的数。"_s.arg(port));
        l.port = *n;
    }
    if (l.user.isEmpty())
        return R::refuse(u"数据库地址缺少用户名：%1"_s.arg(usage));
    // The name is decoded, so both "%2F" and a second '/' in the path end up here and are refused.
    if (l.name.isEmpty() || l.name.contains(u'/'))
        return R::refuse(u"数据库地址缺少数据库名称：%1"_s.arg(usage));
    return R::success({l, {}});
}

} // namespace

Result<ShopCopyPlace> ResolveShopCopyPlace(const QString &argument,
                                           const QString &environmentPassword)
{
    for (const QString &scheme : {u"postgresql://"_s, u"postgres://"_s}) {
        if (argument.startsWith(scheme, Qt::CaseInsensitive))
            return serverPlace(argument.mid(scheme.size()), environmentPassword);
    }
    if (argument.trimmed().isEmpty())
        return R::refuse(u"没有给出数据库。"_s);
    const QFileInfo info(argument);
    if (info.isDir()) {
        const ShopFolder folder(info.absoluteFilePath());
        Result<DatabaseLocation> location =
            LoadDatabaseLocation(folder.configPath(), folder.databasePath());
        if (!location)
            return R::refusedAs(location);
        DatabaseLocation l = *location;
        // A password written in config.ini is kept; the environment fills it only when it is
        // missing.
        if (l.engine == DatabaseEngine::Postgres && l.password.isEmpty())
            l.password = environmentPassword;
        return R::success({l, folder.root()});
    }
    // The path is made absolute but not checked, so a SQLite file that does not exist yet is
    // accepted.
    return R::success({DatabaseLocation::sqlite(info.absoluteFilePath()), {}});
}

} // namespace velora
