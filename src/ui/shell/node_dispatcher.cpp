#include "ui/shell/node_dispatcher.h"

#include "core/shell/permissions.h"
#include "core/shopdb/seed_nodes.h"
#include "ui/cards/card_type_set_form.h"
#include "ui/catalog/product_set_form.h"
#include "ui/catalog/provider_info_list_form.h"
#include "ui/catalog/service_item_set_form.h"
#include "ui/catalog/shop_info_set_form.h"
#include "ui/catalog/tel_form.h"
#include "ui/dictionary/data_dictionary_form.h"
#include "ui/maintenance/sys_backup_form.h"
#include "ui/shell/about_box.h"
#include "ui/shell/change_login_pwd_form.h"
#include "ui/shell/shell_state.h"
#include "ui/shell/sys_user_manager_form.h"
#include "ui/staff/employee_info_set_form.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

const QString kAbout = u"ND_1"_s;

// Opens a window class that takes the shared context, modally, and frees it.
template <typename Form> NodeDispatcher::Opener modal(UiContext &ctx)
{
    return [&ctx](QWidget *parent) {
        Form form(ctx, parent);
        form.exec();
    };
}

} // namespace

NodeDispatcher::NodeDispatcher(UiContext &ctx, const ShellState &state, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_state(state)
{
    // The delivered node table is the list of operations; each is tested
    // under its own key except where one window serves two keys.
    for (const SeedNode &node : SeedNodes())
        m_entries.insert(node.key, Entry{node.key, {}});
    m_entries[u"N5_4"_s].permissionKey = u"N5_8"_s;
    m_entries[kAbout].permissionKey.clear();
    m_entries.insert(phoneBookKey(), Entry{});
    registerWindows();
}

QString NodeDispatcher::phoneBookKey()
{
    return u"TEL"_s;
}

void NodeDispatcher::registerWindows()
{
    setOpener(kAbout, [this](QWidget *parent) {
        AboutBox box(m_state, parent);
        box.exec();
    });
    setOpener(u"NC_2"_s, modal<TDataDictionaryForm>(m_ctx));
    setOpener(u"NC_4"_s, modal<TChangeLoginPwdForm>(m_ctx));
    setOpener(u"NC_7"_s, modal<TSysBackUpForm>(m_ctx));
    setOpener(u"NC_1"_s, modal<TSysUserManagerForm>(m_ctx));
    setOpener(u"NB_1"_s, modal<TShopInfoSetForm>(m_ctx));
    setOpener(u"NB_6"_s, modal<TServiceItemSetForm>(m_ctx));
    setOpener(u"NB_7"_s, modal<TProductSetForm>(m_ctx));
    setOpener(u"NB_4"_s, modal<TProviderInfoListForm>(m_ctx));
    setOpener(phoneBookKey(), modal<TTelForm>(m_ctx));
    setOpener(u"NB_3"_s, modal<TEmployeeInfoSetForm>(m_ctx));
    setOpener(u"NB_8"_s, modal<TCardTypeSetForm>(m_ctx));
}

void NodeDispatcher::setOpener(const QString &key, Opener opener)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        it = m_entries.insert(key, Entry{key, {}});
    it->opener = std::move(opener);
}

bool NodeDispatcher::hasWindow(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    return it != m_entries.cend() && bool(it->opener);
}

QString NodeDispatcher::permissionKey(const QString &key) const
{
    return m_entries.value(key).permissionKey;
}

QStringList NodeDispatcher::keys() const
{
    QStringList list = m_entries.keys();
    std::sort(list.begin(), list.end());
    return list;
}

NodeDispatcher::Outcome NodeDispatcher::dispatch(const QString &key, QWidget *parent)
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend()) {
        emit dispatched(key, Outcome::Ignored);
        return Outcome::Ignored;
    }
    if (!it->permissionKey.isEmpty() &&
        !CheckPermission(m_ctx.db, m_ctx.loginName, it->permissionKey)) {
        MessageBox::error(parent, NoPermissionMessage());
        emit dispatched(key, Outcome::Refused);
        return Outcome::Refused;
    }
    return open(key, parent);
}

NodeDispatcher::Outcome NodeDispatcher::open(const QString &key, QWidget *parent)
{
    const auto it = m_entries.constFind(key);
    Outcome outcome = Outcome::Ignored;
    if (it != m_entries.cend()) {
        outcome = Outcome::NotAvailable;
        if (it->opener) {
            // A copy: the window may register or replace openers while open.
            const Opener opener = it->opener;
            opener(parent);
            outcome = Outcome::Opened;
        }
    }
    emit dispatched(key, outcome);
    return outcome;
}

} // namespace velora
