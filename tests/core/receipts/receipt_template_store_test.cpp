// The templates of a shop folder: shipped defaults, lookup without regard to
// case, and clear refusals for missing or damaged files.
#include "core/receipts/receipt_template_store.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Each test gets a fresh temporary directory, a ShopFolder on it and a store over that folder.
// Members are built in declaration order, so the directory exists before the folder and store take
// its path.
class ReceiptTemplates : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    ShopFolder folder{dir.path()};
    ReceiptTemplateStore store{folder};

    // Joins with '/' and does not check that the file exists, so it can also name a file a test
    // expects to be created.
    QString report(const QString &file) const { return folder.reportDir() + u'/' + file; }
    // The report folder is created first because a fresh temporary directory has none. A failed
    // ASSERT here returns only from this helper, not from the calling test.
    void write(const QString &file, const QByteArray &content) const
    {
        QDir().mkpath(folder.reportDir());
        QFile f(report(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The listing is sorted without regard to case so expected lists do not depend on the order
    // the file system returns, for example HYKK.json, JF.json, sypt.json.
    QStringList files() const
    {
        QStringList names = QDir(folder.reportDir()).entryList(QDir::Files);
        names.sort(Qt::CaseInsensitive);
        return names;
    }
};

} // namespace

// On an empty folder, exactly the three default files appear, and each one loads back equal to its
// shipped default.
TEST_F(ReceiptTemplates, FirstStartCopiesTheThreeDefaults)
{
    const Result<void> st = EnsureDefaultTemplates(folder);
    ASSERT_TRUE(st.ok()) << st.message.toStdString();
    EXPECT_EQ(files(), (QStringList{u"HYKK.json"_s, u"JF.json"_s, u"sypt.json"_s}));
    for (const QString &name : {u"HYKK"_s, u"sypt"_s, u"JF"_s}) {
        const Result<ReceiptTemplate> t = store.load(name);
        ASSERT_TRUE(t.ok()) << t.message.toStdString();
        EXPECT_TRUE(*t == *ReceiptTemplateStore::defaultTemplate(name));
    }
    // The customer page of card and points receipts keeps its name.
    EXPECT_NE(store.load(u"HYKK"_s)->page(u"Page2"_s), nullptr);
    EXPECT_NE(store.load(u"JF"_s)->page(u"Page2"_s), nullptr);
    EXPECT_NE(store.load(u"sypt"_s)->page(u"Page1"_s), nullptr);
}

TEST_F(ReceiptTemplates, ShopsOwnTemplatesAreNeverOverwritten)
{
    // The JF default is written under the HYKK name so that an overwrite would be visible:
    // replacing it with the HYKK default would change the bytes compared at the end.
    const QByteArray own = ReceiptTemplateStore::defaultTemplate(u"JF"_s)->toJson();
    write(u"hykk.json"_s, own); // the shop's own, in its own spelling
    write(u"sypt.json"_s, "damaged");
    ASSERT_TRUE(store.ensureDefaults().ok());
    EXPECT_EQ(files(), (QStringList{u"hykk.json"_s, u"JF.json"_s, u"sypt.json"_s}));
    QFile f(report(u"hykk.json"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), own);
}

// Nothing exists yet, so find returns an empty string and pathFor falls back to the name plus
// ".json". A default name keeps its shipped spelling whatever case is asked for.
TEST_F(ReceiptTemplates, LookupIgnoresCaseButPrefersTheExactSpelling)
{
    EXPECT_EQ(store.find(u"HYKK"_s), QString());
    EXPECT_EQ(store.pathFor(u"HYKK"_s), report(u"HYKK.json"_s));
    EXPECT_EQ(store.pathFor(u"hykk"_s), report(u"HYKK.json"_s)); // one spelling when created
    EXPECT_EQ(store.pathFor(u"Extra"_s), report(u"Extra.json"_s));
    // Once a file exists, find matches both the name and the extension without regard to case.
    write(u"hykk.JSON"_s, ReceiptTemplateStore::defaultTemplate(u"HYKK"_s)->toJson());
    EXPECT_EQ(store.find(u"HYKK"_s), report(u"hykk.JSON"_s));
    EXPECT_EQ(store.find(u"hykk"_s), report(u"hykk.JSON"_s));
    EXPECT_EQ(store.pathFor(u"HYKK"_s), report(u"hykk.JSON"_s));
    EXPECT_TRUE(store.load(u"Hykk"_s).ok());
    // Only file names matter to find, so "{}" is enough. An exact spelling beats the
    // case-insensitive match.
    write(u"HYKK.json"_s, "{}");
    EXPECT_EQ(store.find(u"HYKK"_s), report(u"HYKK.json"_s));
    EXPECT_EQ(store.find(u"HYKK.json"_s), QString()); // a name, not a file name
}

// A missing file, a page without bands, XML content and a directory in the file's place are each
// refused. Messages give the native-separator path, and a broken file also gets the reason on a
// new line.
TEST_F(ReceiptTemplates, MissingUnreadableOrBrokenFilesAreRefusedByName)
{
    const Result<ReceiptTemplate> missing = store.load(u"sypt"_s);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.message,
              u"找不到小票模板文件："_s + QDir::toNativeSeparators(report(u"sypt.json"_s)));

    write(u"sypt.json"_s,
          R"({"format": "velora-receipt", "version": 1, "pages": [{"name": "Page1"}]})");
    const Result<ReceiptTemplate> broken = store.load(u"sypt"_s);
    EXPECT_FALSE(broken.ok());
    EXPECT_EQ(broken.message, u"小票模板文件有误："_s +
                                  QDir::toNativeSeparators(report(u"sypt.json"_s)) +
                                  u"\n第1页：缺少区域列表“bands”"_s);

    // Some other XML report layout is not a template either.
    write(u"JF.json"_s, "<?xml version=\"1.0\"?><report/>");
    const Result<ReceiptTemplate> foreign = store.load(u"JF"_s);
    EXPECT_FALSE(foreign.ok());
    EXPECT_TRUE(foreign.message.startsWith(u"小票模板文件有误："_s))
        << foreign.message.toStdString();

    QDir().mkpath(report(u"HYKK.json"_s)); // a folder where the file should be
    EXPECT_FALSE(store.load(u"HYKK"_s).ok());
}

// Saving under "SYPT" rewrites the existing Sypt.json in its own spelling, replacing the damaged
// content, rather than adding a second file.
TEST_F(ReceiptTemplates, SavedTemplateReadsBackAndKeepsItsFile)
{
    write(u"Sypt.json"_s, "damaged");
    // The first item's text is changed so that equality after reading back proves the edit was
    // stored and not the default.
    ReceiptTemplate t = *ReceiptTemplateStore::defaultTemplate(u"sypt"_s);
    t.pages[0].bands[0].items[0].text = u"欢迎光临 ${D_NAME}"_s;
    const Result<void> saved = store.save(u"SYPT"_s, t);
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    EXPECT_EQ(files(), QStringList{u"Sypt.json"_s});
    const Result<ReceiptTemplate> back = store.load(u"sypt"_s);
    ASSERT_TRUE(back.ok()) << back.message.toStdString();
    EXPECT_TRUE(*back == t);

    // A template without a shipped default is saved under its own name.
    ASSERT_TRUE(store.save(u"Extra"_s, t).ok());
    EXPECT_TRUE(files().contains(u"Extra.json"_s));
    // The default lookup ignores case: "hykk" finds the HYKK default.
    EXPECT_FALSE(ReceiptTemplateStore::defaultTemplate(u"Extra"_s).has_value());
    EXPECT_TRUE(ReceiptTemplateStore::defaultTemplate(u"hykk"_s).has_value());
}
