#pragma once

#include "core/io/exchange_kind.h"

#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace velora {

struct UiContext;

// "导出" of a list window: a save dialog ("EXCEL格式(*.xlsx)") proposing
// baseName + the time stamp + ".xlsx", the overwrite question, progress while
// the table is written, then "导出成功" or "导出失败：" + the reason.
// True when the file was written; false when cancelled, declined or failed.
bool ExportKind(UiContext &ctx, const ExchangeKind &kind, const QString &baseName,
                QWidget *parent = nullptr);

// "导入" of a list window: an open dialog ("EXCEL格式(*.xls *.xlsx)"), progress
// with "取消" while the rows are added, then "导入成功，新增N条，跳过M条" (see
// ImportMessage), or the reason the file was refused, or that the import was
// cancelled (nothing is imported then).
// True when the import ran (the list should be reloaded), false otherwise.
bool ImportKind(UiContext &ctx, const ExchangeKind &kind, QWidget *parent = nullptr);

// Test hooks standing in for the two file dialogs; they return the chosen path
// (empty = cancelled). An empty function restores the dialog.
using ExchangeSaveChooser = std::function<QString(QWidget *parent, const QString &proposedPath)>;
using ExchangeOpenChooser = std::function<QString(QWidget *parent)>;
void SetExchangeSaveChooser(ExchangeSaveChooser chooser);
void SetExchangeOpenChooser(ExchangeOpenChooser chooser);

} // namespace velora
