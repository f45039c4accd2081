#include "gallery_windows.h"

#include "ui/common/ui_context.h"
#include "ui/data/data_dictionary_form.h"
#include "ui/maintenance/sys_backup_form.h"
#include "ui/shell/about_box.h"
#include "ui/shell/change_login_pwd_form.h"
#include "ui/shell/lock_form.h"
#include "ui/shell/login_form.h"
#include "ui/shell/main_form.h"
#include "ui/shell/shell_state.h"
#include "ui/shell/sys_exit_form.h"

using namespace Qt::Literals::StringLiterals;

namespace velora::gallery {

namespace {

// The main window as it stands after a login: status bar and phone book filled.
std::unique_ptr<QWidget> mainForm(Session &s)
{
    auto form = std::make_unique<TMainForm>(s.ctx, s.state);
    form->refreshStatusBar();
    form->loadPhoneBook();
    return form;
}

template <typename Form> std::unique_ptr<QWidget> withContext(Session &s)
{
    return std::make_unique<Form>(s.ctx);
}

} // namespace

const QVector<Window> &Windows()
{
    static const QVector<Window> windows = {
        // shell
        {u"TMainForm"_s, {1280, 800}, mainForm},
        {u"TLoginForm"_s,
         {},
         [](Session &s) -> std::unique_ptr<QWidget> {
             return std::make_unique<TLoginForm>(s.ctx, s.state.loginHeading());
         }},
        {u"TLockForm"_s, {1024, 640}, withContext<TLockForm>},
        {u"TSysExitForm"_s,
         {},
         [](Session &) -> std::unique_ptr<QWidget> { return std::make_unique<TSysExitForm>(); }},
        {u"TChangeLoginPwdForm"_s, {}, withContext<TChangeLoginPwdForm>},
        {u"AboutBox"_s,
         {},
         [](Session &s) -> std::unique_ptr<QWidget> {
             return std::make_unique<AboutBox>(s.state);
         }},
        // data
        {u"TDataDictionaryForm"_s, {640, 460}, withContext<TDataDictionaryForm>},
        // maintenance
        {u"TSysBackUpForm"_s, {}, withContext<TSysBackUpForm>},
    };
    return windows;
}

} // namespace velora::gallery
