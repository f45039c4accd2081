// "短信帐号设置" against the simulator running in this process.
#include "core/settings/app_config.h"
#include "core/sms/sms_http_gateway.h"
#include "smssim/sms_simulator.h"
#include "support/qt_printers.h"
#include "ui/sms/sms_account_set_form.h"
#include "ui/widgets/message_box.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velora;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One recorded message box, as the shared responder receives it.
struct Shown
{
    MessageBox::Kind kind;
    QString title;
    QString text;
};

// SetUp starts the simulator, writes an INI file for the same account, loads it and builds the
// gateway from the simulator's URL before the form. listen() has to succeed first, because the URL
// is used afterwards.
class SmsAccountSetFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sim.setAccount(u"demo"_s, u"secret"_s, u"E001"_s);
        sim.setBalance(1000);
        ASSERT_TRUE(sim.listen());
        path = dir.filePath(u"config.ini"_s);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The password is written in hex form, as the form stores it.
        f.write("[SMS]\necode=E001\nuser=demo\npwd=736563726574\nzdbf=1\n"); // "secret"
        f.close();
        config = LoadConfig(path);
        // 5000 ms timeout for each provider request.
        gateway = std::make_unique<SmsHttpGateway>(sim.url(), 5000ms);
        form = std::make_unique<TSmsAccountSetForm>(path, config, *gateway);
        form->show();
    }

    QLineEdit *edit(const QString &label) const
    {
        // Fields are found by accessibleName, which matches the caption text.
        const auto edits = form->findChildren<QLineEdit *>();
        for (QLineEdit *e : edits)
            if (e->accessibleName() == label)
                return e;
        ADD_FAILURE() << "no field " << label.toStdString();
        return nullptr;
    }

    // Clicks the button and returns the one box it showed.
    Shown click(const QString &caption)
    {
        QList<Shown> boxes;
        MessageBox::TestResponderScope scope(
            [&](MessageBox::Kind kind, const QString &title, const QString &text) {
                boxes.append({kind, title, text});
                return true;
            });
        const auto buttons = form->findChildren<QPushButton *>();
        for (QPushButton *b : buttons) {
            if (b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                EXPECT_EQ(boxes.size(), 1) << caption.toStdString();
                // value(0) yields an empty Shown when no box appeared.
                return boxes.value(0);
            }
        }
        ADD_FAILURE() << "no button " << caption.toStdString();
        return {};
    }

    void retype(const QString &label, const QString &text)
    {
        QLineEdit *e = edit(label);
        e->clear();
        // Typed key by key, as a user would enter it.
        QTest::keyClicks(e, text);
    }

    QString fileText() const
    {
        QFile f(path);
        // Empty when the file cannot be read.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString path;
    SmsSimulator sim;
    AppConfig config;
    std::unique_ptr<SmsHttpGateway> gateway;
    // The form is destroyed first, being the last-declared member, before the gateway and config
    // it was built from.
    std::unique_ptr<TSmsAccountSetForm> form;
};

} // namespace

TEST_F(SmsAccountSetFormTest, ShowsTheStoredAccountWithTheMaskedPassword)
{
    EXPECT_EQ(form->windowTitle(), u"短信帐号设置"_s);
    EXPECT_EQ(edit(u"门店代码："_s)->text(), u"E001"_s);
    EXPECT_EQ(edit(u" 用 户 名："_s)->text(), u"demo"_s);
    QLineEdit *pwd = edit(u"密    码："_s);
    // The field shows the plain password, not the hex text stored in the file.
    EXPECT_EQ(pwd->text(), u"secret"_s);
    EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
    bool noteShown = false;
    for (QLabel *l : form->findChildren<QLabel *>())
        noteShown |= l->text() == u"短信帐号向提供商购买，1角/条，1000条起冲";
    EXPECT_TRUE(noteShown);
}

TEST_F(SmsAccountSetFormTest, VerifyAsksTheProviderWithTheTypedAccount)
{
    // The stored account is valid, so the simulator reports the balance of 1000 set in SetUp.
    Shown box = click(u"验证"_s);
    EXPECT_EQ(box.text, u"短信余额：1000条"_s);
    EXPECT_EQ(box.title, u"信息提示"_s);

    // Verify uses the typed password, not the stored one.
    retype(u"密    码："_s, u"guess"_s);
    box = click(u"验证"_s);
    EXPECT_EQ(box.text, u"用户名密码认证失败"_s);

    // With the simulator closed, the request fails and a communication error is shown.
    sim.close();
    box = click(u"验证"_s);
    EXPECT_EQ(box.text, u"系统出现异常，导致的通信数据传送错误"_s);
    // The buttons are usable again after the wait.
    for (QPushButton *b : form->findChildren<QPushButton *>())
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
}

TEST_F(SmsAccountSetFormTest, SaveWritesConfigWithTheHexPassword)
{
    retype(u"门店代码："_s, u"E002"_s);
    retype(u" 用 户 名："_s, u"shop2"_s);
    retype(u"密    码："_s, u"Pw9"_s);
    const Shown box = click(u"保存"_s);
    EXPECT_EQ(box.text, u"操作成功"_s);

    const QString file = fileText();
    EXPECT_TRUE(file.contains(u"ecode=E002"_s)) << file.toStdString();
    EXPECT_TRUE(file.contains(u"user=shop2"_s));
    // The file holds the hex form only, never the typed password.
    EXPECT_TRUE(file.contains(u"pwd=507739"_s));
    EXPECT_FALSE(file.contains(u"Pw9"_s));
    // Keys the form does not edit are kept.
    EXPECT_TRUE(file.contains(u"zdbf=1"_s));
    // The in-memory config is updated too.
    EXPECT_EQ(config.smsEcode, u"E002"_s);
    EXPECT_EQ(config.smsPwd, u"Pw9"_s);
}

TEST_F(SmsAccountSetFormTest, ChangePasswordUsesTheStoredAccountAndTheFieldAsNewPassword)
{
    retype(u"密    码："_s, u"n3w"_s);
    // Authenticates with the stored password; the field's text becomes the new password.
    Shown box = click(u"修改密码"_s);
    EXPECT_EQ(box.text, u"修改密码成功"_s);
    EXPECT_EQ(sim.password(), u"n3w"_s);
    EXPECT_TRUE(fileText().contains(u"pwd=6E3377"_s));
    EXPECT_EQ(config.smsPwd, u"n3w"_s);

    // The provider changed meanwhile: the stored password no longer passes.
    sim.setAccount(u"demo"_s, u"other"_s, u"E001"_s);
    retype(u"密    码："_s, u"n4w"_s);
    box = click(u"修改密码"_s);
    EXPECT_EQ(box.title, u"提示:"_s);
    EXPECT_EQ(box.text, u"用户名密码认证失败"_s);
    EXPECT_EQ(config.smsPwd, u"n3w"_s);
    EXPECT_TRUE(fileText().contains(u"pwd=6E3377"_s));

    // A simulated provider error is reported as a communication error.
    sim.setFailureMode(SmsSimulator::FailureMode::Error);
    box = click(u"修改密码"_s);
    EXPECT_EQ(box.title, u"提示:"_s);
    EXPECT_EQ(box.text, u"系统出现异常，导致的通信数据传送错误"_s);
}
