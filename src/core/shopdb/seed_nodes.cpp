/*
 * Builds the starting menu and permission tree of a new shop and writes it into BASE_DTQX. Two
 * literal tables, kNodes for the operations and kMenus for the top-level entries, are turned once
 * into QVector copies by SeedNodes() and SeedMenus(). Those copies are what SeedMenuNodes walks,
 * so the tables and the written rows always agree. The rows form three levels: one root, the
 * twelve entries under it, and each operation under the entry whose prefix its key carries. Row
 * IDs come from a single counter, so the insertion order fixes every ID and parent link.
 */
#include "core/shopdb/seed_nodes.h"

#include "core/db/database.h"

namespace velora {

namespace {

// One literal row of kNodes, turned into a SeedNode by SeedNodes(). `visible` is stored in
// fbVisible and `enabled` in fbEnabled.
struct NodeRow
{
    const char16_t *key;
    const char16_t *caption;
    bool visible;
    bool enabled;
};

// Every operation of the menu, in key order within each entry (the menu sorts
// siblings by key text, so "N2_4" < "N2_40" < "N2_5"). N5_4 and N5_8 open the
// same window and the permission tested is N5_8, so N5_4 is kept only for old
// grants and shown nowhere; N2_U repeats N2_J's report and stays out of the
// menu to avoid a duplicate entry, but can still be granted.
const NodeRow kNodes[] = {
    {u"N1_1", u"前台收银", true, true},
    {u"N1_2", u"经营状况", true, true},
    {u"N1_3", u"顾客消费单据查询", true, true},
    {u"N1_5", u"营业日消费报表(按单据)", true, true},
    {u"N1_6", u"营业日明细报表(按项目)", true, true},
    {u"N1_7", u"营业日消费汇总报表", true, true},
    {u"N1_8", u"营业月消费汇总报表", true, true},
    {u"N1_9", u"营业服务项目汇总报表", true, true},
    {u"N1_A", u"营业销售产品汇总报表", true, true},
    {u"N1_B", u"营业收入对账报表", true, true},
    {u"N1_C", u"营业客流量分析报表", true, true},
    {u"N1_D", u"营业日计次消费明细报表", true, true},
    {u"N1_E", u"营业日计次消费汇总报表", true, true},
    {u"N1_F", u"员工提成明细表（按员工）", true, true},
    {u"N1_H", u"营业项目消费排行", true, true},
    {u"N1_I", u"营业产品销售排行", true, true},
    {u"N1_J", u"收银员结账报表", true, true},
    {u"N2_1", u"会员管理", true, true},
    {u"N2_2", u"会员卡余额查询", true, true},
    {u"N2_3", u"会员办卡", true, true},
    {u"N2_4", u"会员存款", true, true},
    {u"N2_40", u"会员转帐", true, true},
    {u"N2_5", u"会员卡修改密码", true, true},
    {u"N2_6", u"会员卡挂失", true, true},
    {u"N2_7", u"会员卡激活", true, true},
    {u"N2_8", u"会员销卡", true, true},
    {u"N2_9", u"会员卡续期", true, true},
    {u"N2_A", u"会员卡密码清除", true, true},
    {u"N2_B", u"会员卡补卡", true, true},
    {u"N2_C", u"会员卡批量发卡/删卡", true, true},
    {u"N2_E", u"会员卡更改类型", true, true},
    {u"N2_F", u"修改会员卡历史数据", true, true},
    {u"N2_H", u"会员卡余额余次表", true, true},
    {u"N2_I", u"会员消费排行榜", true, true},
    {u"N2_J", u"会员积分排行榜", true, true},
    {u"N2_K", u"会员办卡明细表", true, true},
    {u"N2_L", u"会员卡存款明细表", true, true},
    {u"N2_M", u"会员补卡明细表", true, true},
    {u"N2_N", u"会员销卡明细表", true, true},
    {u"N2_O", u"会员卡转账明细表", true, true},
    {u"N2_P", u"会员卡挂失明细表", true, true},
    {u"N2_Q", u"会员卡激活明细表", true, true},
    {u"N2_R", u"会员卡变更明细表", true, true},
    {u"N2_S", u"会员卡续期明细表", true, true},
    {u"N2_T", u"会员消费明细表", true, true},
    {u"N2_U", u"会员积分排行榜", false, true},
    {u"N3_1", u"烫发资料管理", true, true},
    {u"N3_2", u"染发资料管理", true, true},
    {u"N3_4", u"顾客预约管理", true, true},
    {u"N3_5", u"顾客预约提醒", true, true},
    {u"N3_7", u"会员生日提醒", true, true},
    {u"N3_8", u"会员卡余额不足提醒", true, true},
    {u"N3_9", u"会员卡余次不足提醒", true, true},
    {u"N3_A", u"会员卡即将到期提醒", true, true},
    {u"N4_1", u"班次设置", true, true},
    {u"N4_2", u"员工排班", true, true},
    {u"N4_3", u"考勤打卡", true, true},
    {u"N4_4", u"手工签卡", true, true},
    {u"N4_5", u"修改考勤记录", true, true},
    {u"N4_7", u"个人考勤明细表", true, true},
    {u"N4_8", u"个人考勤汇总报表", true, true},
    {u"N4_9", u"进出店明细表", true, true},
    {u"N5_1", u"员工提成设置", true, true},
    {u"N5_2", u"工资项目设置", true, true},
    {u"N5_3", u"员工奖罚", true, true},
    {u"N5_4", u"项目提成", false, false},
    {u"N5_5", u"工资核算", true, true},
    {u"N5_7", u"员工奖罚明细表", true, true},
    {u"N5_8", u"项目提成", true, true},
    {u"N5_9", u"前台收银提成计算", true, true},
    {u"N6_1", u"产品入库", true, true},
    {u"N6_2", u"产品出库", true, true},
    {u"N6_3", u"顾客退货", true, true},
    {u"N6_4", u"库存盘点", true, true},
    {u"N6_6", u"查询库存", true, true},
    {u"N6_8", u"产品入库明细表", true, true},
    {u"N6_9", u"产品入库汇总报表(按产品)", true, true},
    {u"N6_A", u"产品入库汇总报表(按入库方式)", true, true},
    {u"N6_B", u"产品出库明细表", true, true},
    {u"N6_C", u"产品出库汇总报表(按产品)", true, true},
    {u"N6_D", u"产品出库汇总报表(按出库方式)", true, true},
    {u"N6_E", u"产品保质到期统计表", true, true},
    {u"N6_F", u"产品库存提醒", true, true},
    {u"N7_1", u"其他收支项目设置", true, true},
    {u"N7_2", u"其他收支登记", true, true},
    {u"N7_4", u"日常支出明细报表", true, true},
    {u"N7_5", u"日常支出汇总报表", true, true},
    {u"N7_6", u"日常收入明细报表", true, true},
    {u"N7_7", u"日常收入汇总报表", true, true},
    {u"N8_1", u"礼品设置", true, true},
    {u"N8_2", u"积分兑换", true, true},
    {u"N8_3", u"积分返现金", true, true},
    {u"N8_4", u"积分修改", true, true},
    {u"N8_6", u"兑换商品明细表", true, true},
    {u"N8_7", u"兑换现金明细表", true, true},
    {u"N8_8", u"兑换商品汇总表", true, true},
    {u"N8_9", u"兑换现金汇总表", true, true},
    {u"N9_1", u"收入分析", true, true},
    {u"N9_2", u"支出分析", true, true},
    {u"N9_3", u"利润分析", true, true},
    {u"N9_4", u"顾客增长", true, true},
    {u"N9_6", u"畅销产品报表", true, true},
    {u"N9_7", u"哪些会员要流失了", true, true},
    {u"N9_8", u"滞销品分析表", true, true},
    {u"N9_9", u"利润分析报表", true, true},
    {u"N9_A", u"客流业绩分析报表", true, true},
    {u"N9_B", u"员工业绩分析表", true, true},
    {u"N9_C", u"营业业绩报表（店面）", true, true},
    {u"NB_1", u"本店信息", true, true},
    {u"NB_3", u"员工管理", true, true},
    {u"NB_4", u"供应商信息设置", true, true},
    {u"NB_6", u"服务项目设置", true, true},
    {u"NB_7", u"销售产品设置", true, true},
    {u"NB_8", u"会员卡设置", true, true},
    {u"NC_1", u"系统用户管理", true, true},
    {u"NC_2", u"数据字典管理", true, true},
    {u"NC_3", u"数据库初始化", true, true},
    {u"NC_4", u"修改登录密码", true, true},
    {u"NC_6", u"系统参数设置", true, true},
    {u"NC_7", u"数据备份", true, true},
    {u"NC_8", u"数据恢复", true, true},
    {u"ND_1", u"关于本软件", true, true},
};

// `prefix` names the group of operation keys that the entry holds. SeedMenuNodes appends "_" to
// it, so for example "N1" takes "N1_1" through "N1_J".
struct MenuRow
{
    const char16_t *key;
    const char16_t *caption;
    const char16_t *prefix;
};

// Top-level keys start with "M" so that they sort in menu order and are never
// taken for an operation.
const MenuRow kMenus[] = {
    {u"M01", u"收银管理", u"N1"}, {u"M02", u"会员管理", u"N2"}, {u"M03", u"会员服务", u"N3"},
    {u"M04", u"员工考勤", u"N4"}, {u"M05", u"工资管理", u"N5"}, {u"M06", u"产品管理", u"N6"},
    {u"M07", u"收支管理", u"N7"}, {u"M08", u"积分管理", u"N8"}, {u"M09", u"老板决策", u"N9"},
    {u"M10", u"基本资料", u"NB"}, {u"M11", u"系统设置", u"NC"}, {u"M12", u"关于", u"ND"},
};

} // namespace

QString SeedRootNodeKey()
{
    return QStringLiteral("M00");
}

QString SeedRootNodeCaption()
{
    return QStringLiteral("系统菜单");
}

const QVector<SeedMenu> &SeedMenus()
{
    // Built once, on the first call, from kMenus. Every caller gets the same vector, so the index
    // `m` that SeedMenuNodes uses in both of its passes refers to the same entry each time.
    static const QVector<SeedMenu> menus = [] {
        QVector<SeedMenu> list;
        for (const MenuRow &m : kMenus)
            list.append({QString::fromUtf16(m.key), QString::fromUtf16(m.caption),
                         QString::fromUtf16(m.prefix)});
        return list;
    }();
    return menus;
}

const QVector<SeedNode> &SeedNodes()
{
    // Built once, on the first call, from kNodes and in array order. That order is the key order
    // within each group, and the menu relies on it.
    static const QVector<SeedNode> nodes = [] {
        QVector<SeedNode> list;
        for (const NodeRow &n : kNodes)
            list.append(
                {QString::fromUtf16(n.key), QString::fromUtf16(n.caption), n.visible, n.enabled});
        return list;
    }();
    return nodes;
}

void SeedMenuNodes(Database &db)
{
    const QString sql = QStringLiteral(
        "INSERT INTO BASE_DTQX (ID, fcNodeId, fcParentId, fcMenuCaption, fbVisible, fbEnabled) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    // One counter hands out every ID in insertion order, and the layout that the header promises
    // depends on this exact sequence. With twelve entries holding IDs 2..13, the first operation,
    // N1_1, gets ID 14.
    qint64 id = 1;
    const qint64 rootId = id;
    // The root's parent is 0, and no seeded row has that ID, because the counter starts at 1. This
    // makes the root the only row whose parent does not exist.
    db.insert(sql, {id++, SeedRootNodeKey(), 0, SeedRootNodeCaption(), 1, 1});

    // menuIds[m] holds the ID given to SeedMenus()[m], so that the operation pass can name each
    // entry as the parent of its operations.
    QVector<qint64> menuIds;
    for (const SeedMenu &menu : SeedMenus()) {
        menuIds.append(id);
        db.insert(sql, {id++, menu.key, rootId, menu.caption, 1, 1});
    }

    // Operations are written entry by entry, scanning the whole node list each time, so IDs are
    // grouped by entry and keep kNodes order inside it. Every key in kNodes starts with one of the
    // twelve prefixes, so each node is written exactly once.
    for (qsizetype m = 0; m < SeedMenus().size(); ++m) {
        // The trailing "_" makes a prefix match only the whole group name, never a key that merely
        // begins with the same letters.
        const QString prefix = SeedMenus().at(m).prefix + u'_';
        for (const SeedNode &node : SeedNodes()) {
            if (!node.key.startsWith(prefix))
                continue;
            // The flags are stored as 1 or 0. As a result, N5_4 gets 0 in both columns and N2_U
            // gets fbVisible 0 with fbEnabled 1.
            db.insert(sql, {id++, node.key, menuIds.at(m), node.caption, node.visible ? 1 : 0,
                            node.enabled ? 1 : 0});
        }
    }
}

} // namespace velora
