/*
 * Converts receipt templates between JSON text and the ReceiptTemplate structs. parse() checks the
 * format marker and version, then walks pages, bands and items through a Reader that fills each
 * struct field by field. Absent keys keep the struct defaults, and reading stops at the first
 * error, whose message records where it happened. Enum values pass through the Names tables in
 * both directions, case-insensitively on input. toJson() writes the same keys back, leaving out
 * fields that do not belong to an item's or band's kind.
 */
#include "core/receipts/receipt_template.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velora {

namespace {

// parse() refuses any file whose top-level "format" is not exactly this text, and toJson() writes
// it.
const QString kFormat = u"velora-receipt"_s;

// Pairs a JSON spelling with an enum value stored as int, so one table serves both reading
// (lookup) and writing (nameOf) for an enum.
struct Names
{
    const char16_t *text;
    int value;
};

constexpr Names kBandKinds[] = {{u"header", int(ReceiptBand::Kind::Header)},
                                {u"data", int(ReceiptBand::Kind::Data)},
                                {u"footer", int(ReceiptBand::Kind::Footer)}};
constexpr Names kItemKinds[] = {{u"text", int(ReceiptItem::Kind::Text)},
                                {u"line", int(ReceiptItem::Kind::Line)}};
constexpr Names kAligns[] = {{u"left", int(ReceiptItem::Align::Left)},
                             {u"center", int(ReceiptItem::Align::Center)},
                             {u"right", int(ReceiptItem::Align::Right)}};
constexpr Names kRoles[] = {{u"customer", int(ReceiptPage::Role::Customer)},
                            {u"stub", int(ReceiptPage::Role::Stub)}};

// Case-insensitive, so "Center" and "CENTER" both read as Align::Center; nullopt when no entry
// matches.
template <size_t N> std::optional<int> lookup(const Names (&names)[N], const QString &text)
{
    for (const Names &n : names) {
        if (text.compare(QString::fromUtf16(n.text), Qt::CaseInsensitive) == 0)
            return n.value;
    }
    return std::nullopt;
}

// Gives the first spelling listed for the value, or an empty string when none matches.
template <size_t N> QString nameOf(const Names (&names)[N], int value)
{
    for (const Names &n : names) {
        if (n.value == value)
            return QString::fromUtf16(n.text);
    }
    return {};
}

// Reads the template and remembers the first thing wrong with it, with
// where it is ("第2页第1区域第3项").
class Reader
{
public:
    QString error;

    // Keeps only the first message. Callers pass fail()'s false up through item, band and page, so
    // later checks never overwrite the original reason. The location is joined to the message with
    // a full-width colon unless it is empty.
    bool fail(const QString &where, const QString &what)
    {
        if (error.isEmpty())
            error = where.isEmpty() ? what : where + u"："_s + what;
        return false;
    }

    // A number that may be missing (the default stays); negative is refused
    // unless allowed. No paper, margin or font is a metre large: beyond that
    // a length would overflow the layout's arithmetic, so it is refused here.
    bool number(const QJsonObject &o, const QString &key, double *out, const QString &where,
                bool allowNegative = false)
    {
        constexpr double kMaxLength = 1000;
        const QJsonValue v = o.value(key);
        // Absent or null leaves *out as it is, i.e. the struct's default such as fontSize 9.
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isDouble())
            return fail(where, u"“%1”应为数字"_s.arg(key));
        if (!allowNegative && v.toDouble() < 0)
            return fail(where, u"“%1”不能小于0"_s.arg(key));
        // Written as negated comparisons so they also fail for a value that compares false with
        // everything. A line's w of -1200 is refused here, while -20 passes.
        if (!(v.toDouble() >= -kMaxLength))
            return fail(where, u"“%1”不能小于-%2"_s.arg(key).arg(kMaxLength));
        if (!(v.toDouble() <= kMaxLength))
            return fail(where, u"“%1”不能大于%2"_s.arg(key).arg(kMaxLength));
        *out = v.toDouble();
        return true;
    }

    bool text(const QJsonObject &o, const QString &key, QString *out, const QString &where)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isString())
            return fail(where, u"“%1”应为文字"_s.arg(key));
        *out = v.toString();
        return true;
    }

    // E is the enum type of *out; the int found in the table is cast back to it.
    template <size_t N, typename E>
    bool choice(const QJsonObject &o, const QString &key, const Names (&names)[N], E *out,
                const QString &where)
    {
        QString t;
        if (!text(o, key, &t, where))
            return false;
        // An absent or empty string leaves *out at its default, e.g. a page without "role" stays
        // Customer.
        if (t.isEmpty())
            return true;
        const std::optional<int> v = lookup(names, t);
        if (!v)
            return fail(where, u"“%1”的值“%2”无效"_s.arg(key, t));
        *out = E(*v);
        return true;
    }

    bool item(const QJsonValue &value, ReceiptItem *out, const QString &where)
    {
        if (!value.isObject())
            return fail(where, u"应为对象"_s);
        const QJsonObject o = value.toObject();
        QString type;
        if (!text(o, u"type"_s, &type, where))
            return false;
        // Checked before choice(), which would accept an empty type and leave kind at Text.
        if (type.isEmpty())
            return fail(where, u"缺少“type”"_s);
        if (!choice(o, u"type"_s, kItemKinds, &out->kind, where))
            return false;
        // The kind must be known before the numbers are read, since it decides whether w and h may
        // be negative.
        const bool line = out->kind == ReceiptItem::Kind::Line;
        // A line may run up or to the left.
        if (!number(o, u"x"_s, &out->x, where) || !number(o, u"y"_s, &out->y, where) ||
            !number(o, u"w"_s, &out->w, where, line) || !number(o, u"h"_s, &out->h, where, line) ||
            !text(o, u"text"_s, &out->text, where) ||
            !number(o, u"size"_s, &out->fontSize, where) ||
            !choice(o, u"align"_s, kAligns, &out->align, where) ||
            !number(o, u"thickness"_s, &out->thickness, where))
            return false;
        // number() already refuses negatives, so this catches an explicit 0.
        if (out->fontSize <= 0)
            return fail(where, u"“size”应大于0"_s);
        const QJsonValue bold = o.value(u"bold"_s);
        // A missing "bold" reads as false through toBool(); null or a string such as "true" is
        // refused.
        if (!bold.isUndefined() && !bold.isBool())
            return fail(where, u"“bold”应为true或false"_s);
        out->bold = bold.toBool();
        return true;
    }

    bool band(const QJsonValue &value, ReceiptBand *out, const QString &where)
    {
        if (!value.isObject())
            return fail(where, u"应为对象"_s);
        const QJsonObject o = value.toObject();
        QString kind;
        if (!text(o, u"kind"_s, &kind, where))
            return false;
        if (kind.isEmpty())
            return fail(where, u"缺少“kind”"_s);
        if (!choice(o, u"kind"_s, kBandKinds, &out->kind, where) ||
            !text(o, u"dataset"_s, &out->dataset, where) ||
            !number(o, u"height"_s, &out->height, where))
            return false;
        // trimmed() makes a dataset of only spaces count as missing.
        if (out->kind == ReceiptBand::Kind::Data && out->dataset.trimmed().isEmpty())
            return fail(where, u"明细区域缺少“dataset”"_s);
        // A header or footer never keeps a dataset, so a stray one is dropped and toJson() does
        // not write it back.
        if (out->kind != ReceiptBand::Kind::Data)
            out->dataset.clear();
        const QJsonValue items = o.value(u"items"_s);
        // A band without "items" is valid and keeps an empty item list.
        if (items.isUndefined())
            return true;
        if (!items.isArray())
            return fail(where, u"“items”应为数组"_s);
        const QJsonArray list = items.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            ReceiptItem item;
            // Item positions are counted from 1 and appended to the band's location text.
            if (!this->item(list.at(i), &item, where + u"第%1项"_s.arg(i + 1)))
                return false;
            out->items.append(item);
        }
        return true;
    }

    bool page(const QJsonValue &value, ReceiptPage *out, const QString &where)
    {
        if (!value.isObject())
            return fail(where, u"应为对象"_s);
        const QJsonObject o = value.toObject();
        if (!text(o, u"name"_s, &out->name, where))
            return false;
        // trimmed() makes a name of only spaces count as missing.
        if (out->name.trimmed().isEmpty())
            return fail(where, u"缺少页面名称“name”"_s);
        if (!choice(o, u"role"_s, kRoles, &out->role, where) ||
            !number(o, u"width"_s, &out->width, where) ||
            !number(o, u"height"_s, &out->height, where))
            return false;
        // number() has already refused negatives, so this rejects an explicit 0; absent keys keep
        // 58 by 140.
        if (out->width <= 0 || out->height <= 0)
            return fail(where, u"页面宽和高应大于0"_s);
        const QJsonValue margins = o.value(u"margins"_s);
        // Margins are optional as a group and one by one; each absent one keeps 2.
        if (!margins.isUndefined()) {
            if (!margins.isObject())
                return fail(where, u"“margins”应为对象"_s);
            const QJsonObject m = margins.toObject();
            if (!number(m, u"left"_s, &out->leftMargin, where) ||
                !number(m, u"top"_s, &out->topMargin, where) ||
                !number(m, u"right"_s, &out->rightMargin, where) ||
                !number(m, u"bottom"_s, &out->bottomMargin, where))
                return false;
        }
        const QJsonValue bands = o.value(u"bands"_s);
        // Unlike items, bands must be present as an array, though that array may be empty.
        if (!bands.isArray())
            return fail(where, u"缺少区域列表“bands”"_s);
        const QJsonArray list = bands.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            ReceiptBand band;
            if (!this->band(list.at(i), &band, where + u"第%1区域"_s.arg(i + 1)))
                return false;
            out->bands.append(band);
        }
        return true;
    }
};

// Writes position and size for every item, then only the fields of its kind: text, size and a
// non-default bold or align for a text, thickness for a line. An omitted bold or align reads back
// as false or Left.
QJsonObject itemJson(const ReceiptItem &item)
{
    QJsonObject o;
    o[u"type"_s] = nameOf(kItemKinds, int(item.kind));
    o[u"x"_s] = item.x;
    o[u"y"_s] = item.y;
    o[u"w"_s] = item.w;
    o[u"h"_s] = item.h;
    if (item.kind == ReceiptItem::Kind::Text) {
        o[u"text"_s] = item.text;
        o[u"size"_s] = item.fontSize;
        if (item.bold)
            o[u"bold"_s] = true;
        if (item.align != ReceiptItem::Align::Left)
            o[u"align"_s] = nameOf(kAligns, int(item.align));
    } else {
        o[u"thickness"_s] = item.thickness;
    }
    return o;
}

} // namespace

Result<ReceiptTemplate> ReceiptTemplate::parse(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // offset counts from 0, while the message counts characters from 1.
    if (parseError.error != QJsonParseError::NoError)
        return Result<ReceiptTemplate>::refuse(u"第%1个字符处不是有效的JSON（%2）"_s.arg(
            QString::number(parseError.offset + 1), parseError.errorString()));
    if (!doc.isObject())
        return Result<ReceiptTemplate>::refuse(u"文件内容不是小票模板"_s);
    const QJsonObject root = doc.object();
    // toString() of a missing or non-string value is empty, so that case fails this test too.
    if (root.value(u"format"_s).toString() != kFormat)
        return Result<ReceiptTemplate>::refuse(
            u"文件内容不是小票模板（缺少“format”: “%1”）"_s.arg(kFormat));
    const QJsonValue version = root.value(u"version"_s);
    if (version.isUndefined())
        return Result<ReceiptTemplate>::refuse(u"缺少模板版本“version”"_s);
    // With kVersion at 1 only the number 1 passes; the string "1", 0 and 2 are refused, and the
    // message shows the value through toVariant().
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() > kVersion)
        return Result<ReceiptTemplate>::refuse(
            u"模板版本“%1”不受支持"_s.arg(version.toVariant().toString()));

    Reader reader;
    const QJsonValue pages = root.value(u"pages"_s);
    // A template must have at least one page, so an empty array is refused like a missing one.
    if (!pages.isArray() || pages.toArray().isEmpty())
        return Result<ReceiptTemplate>::refuse(u"模板没有页面"_s);
    ReceiptTemplate result;
    const QJsonArray list = pages.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        ReceiptPage page;
        if (!reader.page(list.at(i), &page, u"第%1页"_s.arg(i + 1)))
            return Result<ReceiptTemplate>::refuse(reader.error);
        // page() compares names case-insensitively, so "Main" after "main" is a duplicate. The
        // check runs only against pages already appended.
        if (result.page(page.name))
            return Result<ReceiptTemplate>::refuse(u"页面名称“%1”重复"_s.arg(page.name));
        result.pages.append(page);
    }
    return Result<ReceiptTemplate>::success(result);
}

QByteArray ReceiptTemplate::toJson() const
{
    QJsonArray pageList;
    for (const ReceiptPage &page : pages) {
        QJsonObject p;
        p[u"name"_s] = page.name;
        p[u"role"_s] = nameOf(kRoles, int(page.role));
        p[u"width"_s] = page.width;
        p[u"height"_s] = page.height;
        // Margins are always written as an object, even when all four are the defaults.
        p[u"margins"_s] = QJsonObject{{u"left"_s, page.leftMargin},
                                      {u"top"_s, page.topMargin},
                                      {u"right"_s, page.rightMargin},
                                      {u"bottom"_s, page.bottomMargin}};
        QJsonArray bandList;
        for (const ReceiptBand &band : page.bands) {
            QJsonObject b;
            b[u"kind"_s] = nameOf(kBandKinds, int(band.kind));
            if (band.kind == ReceiptBand::Kind::Data)
                b[u"dataset"_s] = band.dataset;
            b[u"height"_s] = band.height;
            QJsonArray itemList;
            for (const ReceiptItem &item : band.items)
                itemList.append(itemJson(item));
            b[u"items"_s] = itemList;
            bandList.append(b);
        }
        p[u"bands"_s] = bandList;
        pageList.append(p);
    }
    QJsonObject root;
    root[u"format"_s] = kFormat;
    root[u"version"_s] = kVersion;
    root[u"pages"_s] = pageList;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

const ReceiptPage *ReceiptTemplate::page(const QString &name) const
{
    for (const ReceiptPage &p : pages) {
        // Returns the first page whose name matches ignoring case. The pointer points into pages
        // and is valid only until pages is changed.
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

} // namespace velora
