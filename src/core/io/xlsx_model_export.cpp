/*
 * Exports rows of a Qt item model to an .xlsx sheet through XlsxWriter, writing every cell as
 * text. ExportModelToXlsx writes the header captions at sheet row index 0. It then pulls data rows
 * one at a time, fetching more from the model when the loaded rows run out, until the row cap is
 * reached or the data ends. Each non-null value is converted with ExportCellText. FetchAllRows is
 * a separate helper for callers that need the whole model loaded first.
 */
#include "core/io/xlsx_model_export.h"

#include "core/base/date_time.h"

#include <QAbstractItemModel>

using namespace Qt::Literals::StringLiterals;

namespace velora {

QString ExportCellText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        // Date-times use the same stored text form as the database.
        return DateTimeText::toDb(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss"_s);
    default:
        return value.toString();
    }
}

int FetchAllRows(QAbstractItemModel &model)
{
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    return model.rowCount();
}

Result<int> ExportModelToXlsx(QAbstractItemModel &model, const QList<int> &columns,
                              const QString &path, const QString &sheetName, int maxSheetRows,
                              const std::function<void()> &rowWritten)
{
    if (columns.size() > XlsxWriter::MaxColumns)
        return Result<int>::refuse(u"列数超过%1列"_s.arg(XlsxWriter::MaxColumns));
    // The clamp keeps room for at least the header row and never exceeds the writer's row limit.
    // For example, maxSheetRows 3 lets the loop write two data rows.
    const int sheetRows = qBound(1, maxSheetRows, XlsxWriter::MaxRows);

    XlsxWriter out(path, sheetName);
    // When the file could not be opened, close() is still called to obtain the writer's failure
    // message.
    if (!out.isOpen()) {
        const Result<void> st = out.close();
        return Result<int>::refuse(st.message);
    }

    for (int c = 0; c < columns.size(); ++c)
        out.writeText(0, c, model.headerData(columns.at(c), Qt::Horizontal).toString());

    int written = 0;
    // written + 1 is the number of sheet rows already used, counting the header.
    for (int row = 0; written + 1 < sheetRows; ++row) {
        // Rows the model has not loaded yet are fetched one batch at a time. If a fetch adds no
        // rows, the export ends instead of looping forever.
        if (row >= model.rowCount()) {
            if (!model.canFetchMore(QModelIndex()))
                break;
            model.fetchMore(QModelIndex());
            if (row >= model.rowCount())
                break;
        }
        const int sheetRow = written + 1;
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant value = model.data(model.index(row, columns.at(c)), Qt::DisplayRole);
            if (value.isNull())
                out.writeBlank(sheetRow, c);
            else
                out.writeText(sheetRow, c, ExportCellText(value));
        }
        ++written;
        if (rowWritten)
            rowWritten();
    }

    // The written count is returned only when close succeeds. A failed close refuses the whole
    // export.
    const Result<void> st = out.close();
    if (!st.ok())
        return Result<int>::refuse(st.message);
    return Result<int>::success(written);
}

} // namespace velora
