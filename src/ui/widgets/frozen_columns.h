#pragma once

#include <QObject>

QT_BEGIN_NAMESPACE
class QTableView;
QT_END_NAMESPACE

namespace velora {

// Keeps the first columns of a grid in place while the rest scrolls sideways:
// a second view over the same model and selection lies on top of the grid and
// shows only those columns, scrolling up and down with it.
class FrozenColumns : public QObject
{
    Q_OBJECT

public:
    FrozenColumns(QTableView *grid, int count);

    QTableView *overlay() const { return m_overlay; }
    int count() const { return m_count; }
    // Call after the model's columns change (the overlay hides the others).
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void matchRowHeights(int first, int last);

    QTableView *m_grid;
    QTableView *m_overlay;
    int m_count;
};

} // namespace velora
