#pragma once

#include "core/receipts/receipt_document.h"
#include "ui/receipts/receipt_renderer.h"

#include <QImage>
#include <QVector>
#include <QWidget>

namespace velora {

// The designer's live preview: the sheets of one page drawn to scale one
// below the other, the selected item outlined. A click on an item selects it.
class ReceiptPageView : public QWidget
{
    Q_OBJECT
public:
    explicit ReceiptPageView(QWidget *parent = nullptr);

    void setDocument(const ReceiptDocument &doc, ReceiptHighlight highlight = {});
    void setHighlight(ReceiptHighlight highlight);
    ReceiptHighlight highlight() const { return m_highlight; }
    const ReceiptDocument &document() const { return m_doc; }

    // Screen position of a point of a sheet given in millimetres.
    QPoint toView(int sheet, const QPointF &mm) const;
    // The item under a point of the view; band -1 when there is none.
    ReceiptHighlight itemAt(const QPoint &pos) const;

    QSize sizeHint() const override;

signals:
    void itemClicked(int band, int item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void render();
    QPoint sheetOrigin(int sheet) const;

    ReceiptDocument m_doc;
    ReceiptHighlight m_highlight;
    QVector<QImage> m_images;
};

} // namespace velora
