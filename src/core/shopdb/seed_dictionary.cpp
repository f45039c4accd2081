#include "core/shopdb/seed.h"

#include "core/db/database.h"

namespace velora {

namespace {

struct DictEntry
{
    int dlb;
    const char16_t *bm;
    const char16_t *name;
    const char16_t *bzn; // department function (category 12 only)
};

// The starting dictionary of a new shop. The codes of the fixed categories are
// tested or written literally by the operations (slip and document states,
// card kinds and states, stock-check methods...), so they must not change;
// the user-maintained categories (3, 5, 7, 12, 13, 15) only get a sensible
// start that the shop edits in the dictionary window.
const DictEntry kDictionary[] = {
    // 1 sex
    {1, u"1001", u"男", nullptr},
    {1, u"1002", u"女", nullptr},
    // 2 education
    {2, u"1001", u"小学", nullptr},
    {2, u"1002", u"初中", nullptr},
    {2, u"1003", u"高中", nullptr},
    {2, u"1004", u"中专", nullptr},
    {2, u"1005", u"大专", nullptr},
    {2, u"1006", u"本科", nullptr},
    {2, u"1007", u"研究生", nullptr},
    // 3 unit of measure
    {3, u"1001", u"次", nullptr},
    {3, u"1002", u"个", nullptr},
    {3, u"1003", u"瓶", nullptr},
    {3, u"1004", u"盒", nullptr},
    {3, u"1005", u"支", nullptr},
    {3, u"1006", u"套", nullptr},
    {3, u"1007", u"袋", nullptr},
    {3, u"1008", u"件", nullptr},
    // 4 kind of employment
    {4, u"1001", u"全职", nullptr},
    {4, u"1002", u"兼职", nullptr},
    {4, u"1003", u"实习", nullptr},
    {4, u"1004", u"临时工", nullptr},
    // 5 position
    {5, u"1001", u"店长", nullptr},
    {5, u"1002", u"发型师", nullptr},
    {5, u"1003", u"美容师", nullptr},
    {5, u"1004", u"美甲师", nullptr},
    {5, u"1005", u"助理", nullptr},
    {5, u"1006", u"收银员", nullptr},
    // 6 position state
    {6, u"1001", u"在职", nullptr},
    {6, u"1002", u"离职", nullptr},
    // 7 warehouse
    {7, u"1001", u"主仓库", nullptr},
    {7, u"1002", u"前台仓库", nullptr},
    // 10 commission method
    {10, u"1", u"固定", nullptr},
    {10, u"2", u"按价格提成比率", nullptr},
    {10, u"3", u"扣除成本后提成比率", nullptr},
    // 12 department
    {12, u"1001", u"美发部", u"美发服务"},
    {12, u"1002", u"美容部", u"美容护理服务"},
    {12, u"1003", u"前台", u"接待、收银与预约"},
    {12, u"1004", u"管理部", u"店务管理"},
    // 13 stock-in method; 1002 is what a stock check generates
    {13, u"1001", u"采购入库", nullptr},
    {13, u"1002", u"盘盈入库", nullptr},
    {13, u"1003", u"顾客退货", nullptr},
    {13, u"1004", u"补货入库", nullptr},
    // 14 stock document state
    {14, u"1001", u"未审核", nullptr},
    {14, u"1002", u"已审核", nullptr},
    // 15 stock-out method; 1002 is what a stock check generates
    {15, u"1001", u"领用出库", nullptr},
    {15, u"1002", u"盘亏出库", nullptr},
    {15, u"1003", u"销售出库", nullptr},
    {15, u"1004", u"报损出库", nullptr},
    {15, u"1005", u"退货出库", nullptr},
    // 16 income or expense type
    {16, u"1001", u"收入", nullptr},
    {16, u"1002", u"支出", nullptr},
    // 17 card category
    {17, u"1001", u"储值卡", nullptr},
    {17, u"1002", u"计次卡", nullptr},
    // 19 customer kind
    {19, u"1001", u"会员", nullptr},
    {19, u"1002", u"散客", nullptr},
    // 20 sales slip state
    {20, u"1001", u"未结算", nullptr},
    {20, u"1002", u"已结算", nullptr},
    // 22 appointment state; the book highlights 1001, the ones still to come
    {22, u"1001", u"已预约", nullptr},
    {22, u"1002", u"已到店", nullptr},
    {22, u"1003", u"已取消", nullptr},
    // 23 card state
    {23, u"0", u"无卡", nullptr},
    {23, u"1", u"正常", nullptr},
    {23, u"2", u"挂失", nullptr},
    // 31 hair volume
    {31, u"1001", u"偏多", nullptr},
    {31, u"1002", u"适中", nullptr},
    {31, u"1003", u"偏少", nullptr},
    // 32 hair quality
    {32, u"1001", u"健康发质", nullptr},
    {32, u"1002", u"受损发质", nullptr},
    {32, u"1003", u"细软发质", nullptr},
    {32, u"1004", u"粗硬发质", nullptr},
    {32, u"1005", u"油性发质", nullptr},
    {32, u"1006", u"干性发质", nullptr},
    // 33 curl degree
    {33, u"1001", u"微卷", nullptr},
    {33, u"1002", u"大卷", nullptr},
    {33, u"1003", u"中卷", nullptr},
    {33, u"1004", u"小卷", nullptr},
    // 34 satisfaction
    {34, u"1001", u"非常满意", nullptr},
    {34, u"1002", u"满意", nullptr},
    {34, u"1003", u"一般", nullptr},
    {34, u"1004", u"不满意", nullptr},
    // 35 perm type
    {35, u"1001", u"冷烫", nullptr},
    {35, u"1002", u"热烫", nullptr},
    {35, u"1003", u"数码烫", nullptr},
    {35, u"1004", u"陶瓷烫", nullptr},
    {35, u"1005", u"离子烫", nullptr},
    // 36 expected style
    {36, u"1001", u"自然卷曲", nullptr},
    {36, u"1002", u"蓬松", nullptr},
    {36, u"1003", u"柔顺直发", nullptr},
    {36, u"1004", u"大波浪", nullptr},
    {36, u"1005", u"纹理感", nullptr},
    // 37 dye type
    {37, u"1001", u"全头染", nullptr},
    {37, u"1002", u"挑染", nullptr},
    {37, u"1003", u"补染", nullptr},
    {37, u"1004", u"漂染", nullptr},
    {37, u"1005", u"植物染", nullptr},
    // 99 roster marks as the roster shows them: rest day, then the seven shifts
    {99, u"1001", u"―", nullptr},
    {99, u"1002", u"☆", nullptr},
    {99, u"1003", u"★", nullptr},
    {99, u"1004", u"△", nullptr},
    {99, u"1005", u"▽", nullptr},
    {99, u"1006", u"◇", nullptr},
    {99, u"1007", u"◆", nullptr},
    {99, u"1008", u"⊿", nullptr},
};

} // namespace

void SeedDictionary(Database &db)
{
    const QString sql =
        QStringLiteral("INSERT INTO BASE_DICT (DLB, BM, NAME, BZN) VALUES (?, ?, ?, ?)");
    for (const DictEntry &e : kDictionary) {
        db.insert(sql, {e.dlb, QString::fromUtf16(e.bm), QString::fromUtf16(e.name),
                        e.bzn ? QVariant(QString::fromUtf16(e.bzn)) : QVariant()});
    }
}

} // namespace velora
