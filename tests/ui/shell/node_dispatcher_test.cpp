/*
 * Tests the node dispatcher that gates every operation key, plus ShellState's caption text and the
 * launcher for the SMS program. dispatch() checks the key, asks for the account's grant under the
 * key's permission key, shows the no-permission message on refusal and runs the registered opener
 * when there is one. The outcome says which of these happened. The tests set ctx.loginName before
 * each dispatch, queue whenModal callbacks for windows that open, and read the captured messages.
 */
#include "shell_fixture.h"

#include "core/base/text_helpers.h"
#include "ui/shell/about_box.h"
#include "ui/shell/change_login_pwd_form.h"
#include "ui/shell/node_dispatcher.h"
#include "ui/shell/tidewell_launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace velora;
using namespace velora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using Outcome = NodeDispatcher::Outcome;

// Empty fixture subclass that gives these tests their own suite name.
class NodeDispatcherTest : public ShellFixture
{
};

} // namespace

TEST_F(NodeDispatcherTest, GateRefusesWithoutTheGrantAndPassesForAdmin)
{
    // The clerk holds N2_3 and N5_8 only; the trainee holds nothing.
    addAccount(u"clerk"_s, u"1"_s, u"王芳"_s, {u"N2_3"_s, u"N5_8"_s});
    addAccount(u"trainee"_s, u"1"_s, u"小李"_s, {});
    NodeDispatcher dispatcher(ctx, state);

    struct Case
    {
        const char16_t *login, *key;
        Outcome outcome;
    };
    const Case cases[] = {
        {u"admin", u"N1_2", Outcome::NotAvailable},
        {u"admin", u"NC_8", Outcome::NotAvailable},
        {u"clerk", u"N5_8", Outcome::NotAvailable},
        {u"clerk", u"N1_1", Outcome::Refused},
        // N5_4 opens N5_8's window and is tested as N5_8.
        {u"clerk", u"N5_4", Outcome::NotAvailable},
        {u"trainee", u"N5_4", Outcome::Refused},
        {u"trainee", u"N5_8", Outcome::Refused},
        {u"", u"N1_1", Outcome::Refused},
        // Not operations: nothing happens and nothing is said, whoever asks.
        {u"trainee", u"M02", Outcome::Ignored},
        {u"admin", u"XX_1", Outcome::Ignored},
        {u"admin", u"", Outcome::Ignored},
    };
    for (const Case &c : cases) {
        shown.clear();
        ctx.loginName = QString::fromUtf16(c.login);
        const QString key = QString::fromUtf16(c.key);
        EXPECT_EQ(dispatcher.dispatch(key, nullptr), c.outcome)
            << ctx.loginName.toStdString() << " " << key.toStdString();
        // Only refusals show a message; every other outcome is silent.
        if (c.outcome == Outcome::Refused) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown.first().text, u"你没有权限"_s);
            EXPECT_EQ(shown.first().title, u"信息提示"_s);
            EXPECT_EQ(shown.first().kind, MessageBox::Kind::Error);
        } else {
            EXPECT_TRUE(shown.isEmpty()) << key.toStdString();
        }
    }
}

TEST_F(NodeDispatcherTest, ADeletedNodeIsRefusedEvenForAdmin)
{
    // With its node row deleted, the key is refused even for admin.
    shop.db().change(u"DELETE FROM BASE_DTQX WHERE fcNodeId = 'NC_2'"_s);
    ctx.loginName = u"admin"_s;
    NodeDispatcher dispatcher(ctx, state);
    EXPECT_EQ(dispatcher.dispatch(u"NC_2"_s, nullptr), Outcome::Refused);
    EXPECT_EQ(texts(), QStringList{u"你没有权限"_s});
}

TEST_F(NodeDispatcherTest, OwnPasswordChangeNeedsNoGrant)
{
    // Neither account is granted the node; the trainee is granted nothing.
    addAccount(u"clerk"_s, u"1"_s, u"王芳"_s, {u"N2_3"_s});
    addAccount(u"trainee"_s, u"1"_s, u"小李"_s, {});
    NodeDispatcher dispatcher(ctx, state);
    // An empty permission key means no grant is checked for this node.
    EXPECT_TRUE(dispatcher.permissionKey(u"NC_4"_s).isEmpty());
    for (const QString &login : {u"clerk"_s, u"trainee"_s}) {
        ctx.loginName = login;
        shown.clear();
        QString shownUser;
        whenModal<TChangeLoginPwdForm>([&](TChangeLoginPwdForm *w) {
            shownUser = w->findChild<QLineEdit *>(u"userEdit"_s)->text();
            w->reject();
        });
        EXPECT_EQ(dispatcher.dispatch(u"NC_4"_s, nullptr), Outcome::Opened);
        // The form opens for the logged-in account's own name.
        EXPECT_EQ(shownUser, login);
        EXPECT_TRUE(shown.isEmpty()) << texts().join(u'|').toStdString();
        // Every other operation still asks for its grant.
        EXPECT_EQ(dispatcher.dispatch(u"NC_1"_s, nullptr), Outcome::Refused);
        EXPECT_EQ(texts(), QStringList{u"你没有权限"_s});
    }
}

TEST_F(NodeDispatcherTest, AboutBoxNeedsNoGrant)
{
    QFile ini(shop.folder().configPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Written with bare newlines, while the main window test uses CR LF; both are read back.
    ini.write("[System]\nTitle=" + StrToHex(u"丽人美发"_s).toLatin1() +
              "\nTechnology=" + StrToHex(u"技术支持：本地"_s).toLatin1() + "\n");
    ini.close();
    // Loaded explicitly, since the dispatcher takes its captions from this state.
    state.load(shop.folder().configPath());

    addAccount(u"trainee"_s, u"1"_s, u"小李"_s, {});
    ctx.loginName = u"trainee"_s;
    // Even a node table without the about row still has the about box.
    shop.db().change(u"DELETE FROM BASE_DTQX WHERE fcNodeId = 'ND_1'"_s);
    NodeDispatcher dispatcher(ctx, state);
    QStringList lines;
    whenModal<AboutBox>([&](AboutBox *w) {
        lines << w->findChild<QLabel *>(u"heading"_s)->text()
              << w->findChild<QLabel *>(u"technology"_s)->text();
        w->accept();
    });
    EXPECT_EQ(dispatcher.dispatch(u"ND_1"_s, nullptr), Outcome::Opened);
    // The about heading puts three spaces between the title and the version.
    EXPECT_EQ(lines, (QStringList{u"丽人美发   V5.04"_s, u"技术支持：本地"_s}));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(NodeDispatcherTest, RegisteredWindowsAndLaterRegistrations)
{
    ctx.loginName = u"admin"_s;
    NodeDispatcher dispatcher(ctx, state);
    for (const QString &key : {u"ND_1"_s, u"NC_2"_s, u"NC_4"_s, u"NC_7"_s})
        EXPECT_TRUE(dispatcher.hasWindow(key)) << key.toStdString();
    EXPECT_TRUE(dispatcher.hasWindow(u"N1_1"_s));
    EXPECT_FALSE(dispatcher.hasWindow(u"N1_2"_s));
    // N2_40 is a node even though the menu shows it between other keys, while M02 is a top-level
    // entry and no node.
    EXPECT_TRUE(dispatcher.isNode(u"N2_40"_s));
    EXPECT_FALSE(dispatcher.isNode(u"M02"_s));
    EXPECT_EQ(dispatcher.permissionKey(u"N5_4"_s), u"N5_8"_s);
    EXPECT_TRUE(dispatcher.permissionKey(u"ND_1"_s).isEmpty());

    QStringList opened;
    // A later opener gives the node a window, and the dispatch then reports Opened.
    dispatcher.setOpener(u"N1_2"_s, [&](QWidget *) { opened << u"N1_2"_s; });
    EXPECT_EQ(dispatcher.dispatch(u"N1_2"_s, nullptr), Outcome::Opened);
    ctx.loginName.clear();
    // The gate still applies with an empty login name. The opener is not run again, so it records
    // one call.
    EXPECT_EQ(dispatcher.dispatch(u"N1_2"_s, nullptr), Outcome::Refused);
    EXPECT_EQ(opened, QStringList{u"N1_2"_s});
}

TEST(ShellStateTest, CaptionsFallBackToTheApplicationTitle)
{
    ShellState state;
    // With no title set, the window caption joins the application title and version without a
    // space, while the login heading puts one space between them.
    EXPECT_EQ(state.windowCaption(), u"ArdentV5.04"_s);
    EXPECT_EQ(state.loginHeading(), u"Ardent V5.04"_s);
    state.setAppTitle(u"丽人美发"_s);
    state.setAppTechnology(u"技术支持"_s);
    EXPECT_EQ(state.windowCaption(), u"丽人美发V5.04   技术支持"_s);
    EXPECT_EQ(state.aboutHeading(), u"丽人美发   V5.04"_s);
}

TEST(TidewellLauncherTest, StartsTheProgramBesideUsOrSaysItIsMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TidewellLauncher launcher(dir.path());
    EXPECT_EQ(launcher.programPath(), dir.filePath(u"tidewell"_s));

    // The missing program is reported with its path in native separators.
    Result<void> st = launcher.start();
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.message,
              u"找不到短信群发程序："_s + QDir::toNativeSeparators(dir.filePath(u"tidewell"_s)));

    // A stand-in that leaves a mark in its working directory.
    QFile script(dir.filePath(u"tidewell"_s));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho started > started.txt\n");
    script.close();
    // Not executable yet: still refused.
    EXPECT_FALSE(launcher.start().ok());
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    st = launcher.start();
    EXPECT_TRUE(st.ok()) << st.message.toStdString();
    // The program runs asynchronously in the given folder, so the test waits up to 5 s for its
    // marker file.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo::exists(dir.filePath(u"started.txt"_s)); }, 5000));
}
