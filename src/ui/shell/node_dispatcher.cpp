/*
 * Maps node keys to entries that hold a permission key and an opener function, and turns a key
 * into an opened window. The constructor seeds an entry for every delivered node, then each
 * subsystem's Register function attaches openers through setOpener(). dispatch() checks the
 * entry's permission for the logged-in account in the UiContext, then open() runs the opener.
 * Every path of dispatch() and open() reports its Outcome through the dispatched signal.
 */
#include "ui/shell/node_dispatcher.h"

#include "core/shell/permissions.h"
#include "core/shopdb/seed_nodes.h"
#include "ui/accounts/account_windows.h"
#include "ui/accounts/treatment_windows.h"
#include "ui/cards/card_windows.h"
#include "ui/cashier/cashier_windows.h"
#include "ui/catalog/catalog_windows.h"
#include "ui/dictionary/dictionary_windows.h"
#include "ui/maintenance/maintenance_windows.h"
#include "ui/points/points_windows.h"
#include "ui/shell/about_box.h"
#include "ui/shell/shell_state.h"
#include "ui/shell/shell_windows.h"
#include "ui/staff/staff_windows.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_context.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

const QString kAbout = u"ND_1"_s;

} // namespace

NodeDispatcher::NodeDispatcher(UiContext &ctx, const ShellState &state, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_state(state)
{
    // The delivered node table is the list of operations; each is tested
    // under its own key except where one window serves two keys, and those
    // that concern only the account itself are not tested at all.
    for (const SeedNode &node : SeedNodes())
        m_entries.insert(node.key,
                         Entry{IsOpenToEveryAccount(node.key) ? QString() : node.key, {}});
    // N5_4 is tested under N5_8's grant instead of its own.
    m_entries[u"N5_4"_s].permissionKey = u"N5_8"_s;
    // The phone book key gets an empty permission key, so every account passes.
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
    // Each subsystem registers its own windows.
    RegisterShellWindows(*this, m_ctx);
    RegisterDictionaryWindows(*this, m_ctx);
    RegisterMaintenanceWindows(*this, m_ctx);
    RegisterCatalogWindows(*this, m_ctx);
    RegisterStaffWindows(*this, m_ctx);
    RegisterCardWindows(*this, m_ctx);
    RegisterAccountWindows(*this, m_ctx);
    RegisterTreatmentWindows(*this, m_ctx);
    RegisterPointsWindows(*this, m_ctx);
    RegisterCashierWindows(*this, m_ctx);
}

void NodeDispatcher::setOpener(const QString &key, Opener opener)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        it = m_entries.insert(key, Entry{IsOpenToEveryAccount(key) ? QString() : key, {}});
    it->opener = std::move(opener);
}

bool NodeDispatcher::hasWindow(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    return it != m_entries.cend() && bool(it->opener);
}

QString NodeDispatcher::permissionKey(const QString &key) const
{
    // An unknown key yields a default Entry, so the result is an empty string.
    return m_entries.value(key).permissionKey;
}

QStringList NodeDispatcher::keys() const
{
    // Sorted in string order so callers get a fixed order.
    QStringList list = m_entries.keys();
    std::sort(list.begin(), list.end());
    return list;
}

bool NodeDispatcher::permits(const QString &key, QWidget *parent)
{
    // Unlike dispatch(), an unknown key has an empty permission key here and therefore passes.
    const QString permission = m_entries.value(key).permissionKey;
    if (permission.isEmpty() || CheckPermission(m_ctx.db, m_ctx.loginName, permission))
        return true;
    MessageBox::error(parent, NoPermissionMessage());
    return false;
}

NodeDispatcher::Outcome NodeDispatcher::dispatch(const QString &key, QWidget *parent)
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend()) {
        emit dispatched(key, Outcome::Ignored);
        return Outcome::Ignored;
    }
    // The grant is read from the database on every dispatch, for the account name the login wrote
    // into the context.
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
        // A known entry without an opener reports NotAvailable rather than Ignored.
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
