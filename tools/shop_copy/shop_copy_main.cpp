// velora-shop-copy FROM TO: copies a whole shop database from one place to
// another (SQLite file, shop folder or PostgreSQL server, either way) in one
// transaction on the target, with a progress bar. See --help.
#include "core/maintenance/shop_copy.h"
#include "core/maintenance/shop_copy_place.h"
#include "core/shell/shop_folder.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

#include <unistd.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// The help text is written unchanged to stdout for --help or -h, and the program then exits with
// 0.
const char *const kHelp = R"(用法 Usage: velora-shop-copy FROM TO

把整个店铺数据库从 FROM 复制到 TO（SQLite 与 PostgreSQL 之间任意方向，也可以
SQLite 到 SQLite），在目标上一个事务里完成，最后比较每张表的行数。
Copies a whole shop database from FROM to TO (SQLite to PostgreSQL and back,
or SQLite to SQLite) in one transaction on the target, comparing the row
counts of every table before it commits.

FROM 和 TO 可以是 / FROM and TO are each one of:
  路径 path/to/Velora.db
      SQLite 数据库文件；作为 TO 时不存在就新建（所在文件夹须已存在）。
      a SQLite database file; as TO it is created when missing (its folder
      must exist).
  店铺文件夹 a shop folder
      按其 config.ini 的 [Database] 找数据库，没有设置时用 data/Velora.db。
      its config.ini [Database] says where the database is, else data/Velora.db.
  postgresql://用户@主机[:端口]/数据库名   postgresql://user@host[:port]/name
      PostgreSQL 服务器上的数据库。主机也可以是 Unix 套接字所在的文件夹，
      用百分号编码写在主机处，或写成 ?host= 参数：
      a database on a PostgreSQL server. The host may be the folder of a Unix
      socket, percent-encoded in place of the host or as a ?host= query:
        postgresql://velora@%2Fvar%2Frun%2Fpostgresql/shop
        postgresql://velora@/shop?host=/var/run/postgresql
        postgresql://velora@192.168.1.10:5432/shop

密码 Password:
  只从环境变量 PGPASSWORD（或店铺文件夹 config.ini 里的密码）读取，绝不从命令行
  读取：地址里带密码会被拒绝。
  taken from the environment variable PGPASSWORD (or from the shop folder's
  config.ini), never from the command line: an address holding a password is
  refused.

规则 Rules:
  - 两边的数据库版本都必须与本程序相同；旧店铺请先用本版本的 Velora 打开一次。
    Both databases must be at this program's schema version: open an older
    shop with this version of Velora first.
  - 目标必须是空的：新文件、还没有表的服务器数据库（由管理员先建好，例如
    createdb -O velora shop），或只有新店铺初始数据的店铺数据库。否则拒绝、
    说明是哪张表，什么也不写。
    The target must be empty: a new file, a server database without tables
    (created beforehand, e.g. createdb -O velora shop), or a shop holding only
    what a new shop starts with. Anything else is refused, naming the table,
    and nothing is written.
  - 出错或行数不一致时全部撤销，目标不留下复制的数据。
    An error or a differing row count rolls everything back.

退出码 Exit status: 0 完成 done, 1 拒绝或失败 refused or failed, 2 用法错误 wrong usage.
)";

// Returns 2, the exit status for wrong usage, so that callers can write return usage(); directly.
int usage()
{
    std::fprintf(stderr, "用法 Usage: velora-shop-copy FROM TO   (--help)\n");
    return 2;
}

// Flushes after every write so each message or redraw appears at once and stays in order with the
// other stream, even when stdout is a pipe.
void print(std::FILE *out, const QString &text)
{
    std::fputs(qUtf8Printable(text), out);
    std::fflush(out);
}

// One line redrawn in place on a terminal; a line per table otherwise (a log
// file, a pipe).
class ProgressPrinter
{
public:
    // Whether stdout is a terminal is decided once, at construction, and chooses between the
    // redrawn bar and one line per table.
    ProgressPrinter() : m_terminal(isatty(fileno(stdout)) != 0) {}

    void show(const ShopCopyProgress &p)
    {
        if (!m_terminal) {
            // Without a terminal, a table is printed only once its count reaches its total, and
            // m_lastTable stops a repeated final report for the same table from printing a second
            // line.
            if (p.tableDone == p.tableTotal && p.table != m_lastTable) {
                m_lastTable = p.table;
                print(stdout, u"%1：%2 行\n"_s.arg(p.table).arg(p.tableDone));
            }
            return;
        }
        constexpr int width = 30;
        // Multiplying before dividing keeps integer precision: 250 of 1000 rows gives 250*30/1000
        // = 7 marks and 25%. A total of 0 shows a full bar at 100%.
        const int filled = p.total > 0 ? static_cast<int>(p.done * width / p.total) : width;
        const int percent = p.total > 0 ? static_cast<int>(p.done * 100 / p.total) : 100;
        const QString bar = QString(filled, u'#') + QString(width - filled, u'-');
        // \x1b[K clears what a longer table name left on the line.
        print(stdout, u"\r[%1] %2% %3/%4 行  %5 (%6/%7)\x1b[K"_s.arg(bar)
                          .arg(percent, 3)
                          .arg(p.done)
                          .arg(p.total)
                          .arg(p.table)
                          .arg(p.tableDone)
                          .arg(p.tableTotal));
        // Marks the redrawn line as open, so finish() knows it must end it with a newline.
        m_drawn = true;
    }

    // Ends the redrawn line before anything else is printed.
    void finish()
    {
        if (m_drawn)
            print(stdout, u"\n"_s);
        m_drawn = false;
    }

private:
    bool m_terminal = false;
    bool m_drawn = false;
    QString m_lastTable;
};

} // namespace

// Exits with 0 after a copy, 1 when a place cannot be resolved, the target folder cannot be
// prepared or the copy fails, and 2 for wrong usage.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList places;
    bool optionsEnded = false;
    // --help and -h count only before "--". After "--", every argument is a place even if it
    // starts with '-', so "-- -a.db b.db" gives two places. Any other dash argument before "--"
    // ends with usage().
    for (const QString &a : QCoreApplication::arguments().mid(1)) {
        if (!optionsEnded && (a == u"--help"_s || a == u"-h"_s)) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (!optionsEnded && a == u"--"_s)
            optionsEnded = true;
        else if (!optionsEnded && a.startsWith(u'-'))
            return usage();
        else
            places << a;
    }
    if (places.size() != 2)
        return usage();

    // The password comes only from the environment, and the same value is given to both places.
    const QString password = qEnvironmentVariable("PGPASSWORD");
    const Result<ShopCopyPlace> from = ResolveShopCopyPlace(places.at(0), password);
    if (!from) {
        print(stderr, u"FROM：%1\n"_s.arg(from.message));
        return 1;
    }
    const Result<ShopCopyPlace> to = ResolveShopCopyPlace(places.at(1), password);
    if (!to) {
        print(stderr, u"TO：%1\n"_s.arg(to.message));
        return 1;
    }
    // A shop folder's database lives in its data/ folder, which a folder just
    // made for the copy does not have yet.
    const ShopFolder toFolder(to->shopFolder);
    // Only a SQLite target inside a shop folder needs its folders made, because that database file
    // lives under the folder. A PostgreSQL target that is named through a folder skips this.
    if (!to->shopFolder.isEmpty() && to->location.engine == DatabaseEngine::Sqlite) {
        QString error;
        if (!toFolder.ensure(&error)) {
            print(stderr, u"TO：%1\n"_s.arg(error));
            return 1;
        }
    }

    print(stdout, u"从 %1\n到 %2\n"_s.arg(from->location.describe(), to->location.describe()));
    ProgressPrinter progress;
    const Result<ShopCopyTotals> copied = CopyShopDatabase(
        from->location, to->location, [&](const ShopCopyProgress &p) { progress.show(p); });
    // The progress line is ended before any message is printed, so an error does not land on the
    // end of the bar.
    progress.finish();
    // This runs whether or not the copy succeeded, for every target given as a shop folder.
    if (!to->shopFolder.isEmpty())
        toFolder.makePrivate();
    if (!copied) {
        print(stderr, copied.message + u'\n');
        return 1;
    }
    // A successful copy can still carry a message, which is printed to stdout before the totals.
    if (!copied.message.isEmpty())
        print(stdout, copied.message + u'\n');
    print(stdout, u"复制完成：%1 张表，共 %2 行。\n"_s.arg(copied->tables).arg(copied->rows));
    return 0;
}
