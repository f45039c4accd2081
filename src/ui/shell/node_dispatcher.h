#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace velora {

class ShellState;
struct UiContext;

// Opens the window behind a menu node key ("N1_1" … "NC_8", "ND_1") after
// the permission gate. Menu entries, page buttons, report links and tool bar
// buttons all come through here; a window is created when opened, shown
// modally and freed when closed.
class NodeDispatcher : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Ignored,      // not a node key (e.g. a top-level menu entry)
        Refused,      // the gate said "你没有权限"
        Opened,       // the window was shown (and has closed again)
        NotAvailable, // passed the gate, but no window is registered for it
    };
    Q_ENUM(Outcome)

    using Opener = std::function<void(QWidget *parent)>;

    NodeDispatcher(UiContext &ctx, const ShellState &state, QObject *parent = nullptr);

    // Permission gate (none for the operations open to every account, ND_1
    // and NC_4, nor for shell operations), then the window.
    Outcome dispatch(const QString &key, QWidget *parent);

    // Whether the account may use the node's operation; a refusal is shown
    // over `parent` as dispatch() shows it. For operations that are part of a
    // node's window but reached another way (F12 opening a member).
    bool permits(const QString &key, QWidget *parent);
    bool isNode(const QString &key) const { return m_entries.contains(key); }
    bool hasWindow(const QString &key) const;
    // The key whose grant is tested: N5_4 opens the same window as N5_8 and
    // is tested as N5_8.
    QString permissionKey(const QString &key) const;
    // Every key the dispatcher knows, in key order.
    QStringList keys() const;

    // Registers (or replaces) the window of a node or shell operation.
    void setOpener(const QString &key, Opener opener);

    // Opens a window class that takes the shared context, modally, and frees it.
    template <typename Form> static Opener modal(UiContext &ctx)
    {
        return [&ctx](QWidget *parent) {
            Form form(ctx, parent);
            form.exec();
        };
    }

    // The phone book button: a shell operation without a permission test.
    static QString phoneBookKey();

signals:
    void dispatched(const QString &key, velora::NodeDispatcher::Outcome outcome);

private:
    struct Entry
    {
        QString permissionKey; // empty: no permission test
        Opener opener;
    };
    void registerWindows();
    // The window behind a key that has passed the gate.
    Outcome open(const QString &key, QWidget *parent);

    UiContext &m_ctx;
    const ShellState &m_state;
    QHash<QString, Entry> m_entries;
};

} // namespace velora
