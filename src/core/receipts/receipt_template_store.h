#pragma once

#include "core/base/result.h"
#include "core/receipts/receipt_template.h"
#include "core/shell/shop_folder.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velora {

// The receipt templates of a shop: Report/<name>.json in the shop folder,
// found without regard to case (HYKK.json and hykk.json are the same
// template). The program ships a default for HYKK (card issue and deposit),
// sypt (sales) and JF (gift exchange).
class ReceiptTemplateStore
{
public:
    explicit ReceiptTemplateStore(const ShopFolder &folder) : m_folder(folder) {}

    static QString extension() { return QStringLiteral(".json"); }

    // The template's file, or empty when Report/ has none of that name. When
    // several spellings exist, the one spelled as asked wins.
    QString find(const QString &name) const;
    // Where saving writes: the file found, else Report/<name>.json (a shipped
    // template in its shipped spelling).
    QString pathFor(const QString &name) const;

    // Refused with a message that names the file when it is missing, cannot
    // be read or is not a valid template.
    Result<ReceiptTemplate> load(const QString &name) const;
    Result<void> save(const QString &name, const ReceiptTemplate &tmpl) const;

    // Copies every shipped default that Report/ lacks (in any spelling);
    // existing templates are left as the shop made them.
    Result<void> ensureDefaults() const;

    // The names of the shipped defaults and their contents.
    static QStringList defaultNames();
    static std::optional<ReceiptTemplate> defaultTemplate(const QString &name);

private:
    const ShopFolder &m_folder;
};

// For the program's start: the default receipt templates into Report/ of
// the shop folder where they are missing.
Result<void> EnsureDefaultTemplates(const ShopFolder &folder);

} // namespace velora
