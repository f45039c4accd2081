/*
 * Defines the shop database schema as numbered migrations, each a list of SQL statements run in
 * order, and names the code step that belongs to a migration. Migration n is element n-1 of
 * SchemaMigrations. Migration 1 creates every table and its indexes, 2 adds the unique
 * document-number indexes and the card-number and phone lookups, and 3 adds BASE_KH.PY with its
 * prefix indexes and two per-member indexes. SchemaMigrationStep pairs migration 3 with
 * FillMemberPinyin; every other number has no step.
 */
#include "core/shopdb/migrations.h"

#include "core/shopdb/member_pinyin.h"

namespace velora {

// Column names keep the spelling the rest of the program and the reports use
// (upper case pinyin abbreviations, plus the few mixed-case ones such as
// fcNodeId and the shop's lower-case columns). Dates are ISO text
// "yyyy-MM-dd HH:mm:ss"; money is REAL in yuan. Counters, balances and flags
// start at 0 so that sums and "+ 1" updates work on a row that never set them.
const QVector<QStringList> &SchemaMigrations()
{
    // A function-local static, built on the first call with thread-safe initialisation and shared
    // by every later call. Statements rely on earlier ones: the indexes at the end of migration 1
    // name tables created above them, migration 2's indexes need migration 1's tables, and
    // migration 3's PY index needs the column its own first statement adds. Each entry's comment
    // numbers it; that number is its position plus one.
    static const QVector<QStringList> migrations = {
        // 1: every table of the shop database.
        {
            // ---- master data -------------------------------------------------
            QStringLiteral("CREATE TABLE BASE_DICT ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "DLB INTEGER NOT NULL, "
                           "BM TEXT NOT NULL, "
                           "NAME TEXT, "
                           "BZN TEXT)"),
            QStringLiteral("CREATE TABLE BASE_USER ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "NAME TEXT NOT NULL, "
                           "PWD TEXT, "
                           "QX TEXT, "
                           "UMEMO TEXT, "
                           "UID TEXT, "
                           "BM TEXT)"),
            QStringLiteral("CREATE TABLE BASE_DTQX ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "fcNodeId TEXT NOT NULL, "
                           "fcParentId INTEGER NOT NULL DEFAULT 0, "
                           "fcMenuCaption TEXT, "
                           "fbVisible INTEGER NOT NULL DEFAULT 1, "
                           "fbEnabled INTEGER NOT NULL DEFAULT 1)"),
            QStringLiteral("CREATE TABLE BASE_SET ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "ITEMS TEXT NOT NULL, "
                           "SVAL TEXT)"),
            // Exactly one row; the table has no key of its own.
            QStringLiteral("CREATE TABLE BASE_SHOP ("
                           "name TEXT, "
                           "daddr TEXT, "
                           "dtel TEXT, "
                           "dfax TEXT, "
                           "dlxr TEXT, "
                           "demail TEXT)"),
            QStringLiteral("CREATE TABLE BASE_YG ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "NAME TEXT, "
                           "YSEX TEXT, "
                           "YDATE TEXT, "
                           "YIDCARD TEXT, "
                           "YTEL TEXT, "
                           "YMAIL TEXT, "
                           "YQQ TEXT, "
                           "KQK TEXT, "
                           "YADD TEXT, "
                           "YJL TEXT, "
                           "YJBGZ REAL DEFAULT 0, "
                           "YXL TEXT, "
                           "YZW TEXT, "
                           "YBM TEXT, "
                           "YPYTYPE TEXT, "
                           "YST TEXT, "
                           "YRDATE TEXT, "
                           "YHDQDATE TEXT, "
                           "YLDATE TEXT, "
                           "YMDATE TEXT)"),
            QStringLiteral("CREATE TABLE BASE_LB ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "NAME TEXT, "
                           "FTYPE INTEGER)"),
            QStringLiteral("CREATE TABLE BASE_FW ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "NAME TEXT, "
                           "FTM TEXT, "
                           "FPY TEXT, "
                           "FLB TEXT, "
                           "FDW TEXT, "
                           "FCB REAL DEFAULT 0, "
                           "FJG REAL DEFAULT 0, "
                           "FDZ INTEGER DEFAULT 0, "
                           "FJF INTEGER DEFAULT 0, "
                           "FZT INTEGER DEFAULT 0, "
                           "FSM TEXT, "
                           "MDATE TEXT, "
                           "TCJE REAL DEFAULT 0, "
                           "TC_TYPE INTEGER DEFAULT 0, "
                           "FSJ REAL)"),
            QStringLiteral("CREATE TABLE BASE_CP ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "NAME TEXT, "
                           "FTM TEXT, "
                           "FPY TEXT, "
                           "FLB TEXT, "
                           "FDW TEXT, "
                           "FGHS TEXT, "
                           "FCB REAL DEFAULT 0, "
                           "FJG REAL DEFAULT 0, "
                           "FDZ INTEGER DEFAULT 0, "
                           "FJF INTEGER DEFAULT 0, "
                           "FZT INTEGER DEFAULT 0, "
                           "FBZQ INTEGER DEFAULT 0, "
                           "FKC INTEGER DEFAULT 0, "
                           "FKCSX INTEGER DEFAULT 0, "
                           "FKCXX INTEGER DEFAULT 0, "
                           "FSM TEXT, "
                           "MDATE TEXT, "
                           "TCJE REAL DEFAULT 0, "
                           "TC_TYPE INTEGER DEFAULT 0, "
                           "FSJ REAL, "
                           "SDATE TEXT, "
                           "RDATE TEXT, "
                           "TCFS TEXT, "
                           "TC REAL)"),
            QStringLiteral("CREATE TABLE BASE_CJ ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "NAME TEXT, "
                           "TEL TEXT, "
                           "LXMAN TEXT, "
                           "EMAIL TEXT, "
                           "FAXNO TEXT, "
                           "POSTNO TEXT, "
                           "ADDR TEXT, "
                           "BANKNO TEXT, "
                           "CSM TEXT, "
                           "MDATE TEXT)"),
            // Discount factors default to 1 (full price) and the deposit divisor
            // to 999999 (no deposit points), the values of a new card type.
            QStringLiteral("CREATE TABLE BASE_CARD ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "NAME TEXT, "
                           "LB TEXT, "
                           "VM INTEGER DEFAULT 0, "
                           "MZ INTEGER DEFAULT 0, "
                           "ZSJF INTEGER DEFAULT 0, "
                           "FWZK REAL DEFAULT 1, "
                           "CPZK REAL DEFAULT 1, "
                           "FWJF REAL DEFAULT 0, "
                           "CPJF REAL DEFAULT 0, "
                           "CKJF REAL DEFAULT 999999, "
                           "KKTCFS TEXT, "
                           "KKTC REAL DEFAULT 0, "
                           "CKTCFS TEXT, "
                           "CKTC REAL DEFAULT 0, "
                           "KCST INTEGER DEFAULT 0, "
                           "JCXMC1 INTEGER DEFAULT 0, "
                           "JCXMC2 INTEGER DEFAULT 0, "
                           "JCXMC3 INTEGER DEFAULT 0, "
                           "JCXMC4 INTEGER DEFAULT 0, "
                           "JCXM1 TEXT, "
                           "JCXM2 TEXT, "
                           "JCXM3 TEXT, "
                           "JCXM4 TEXT, "
                           "XMJG1 REAL, "
                           "XMJG2 REAL, "
                           "XMJG3 REAL, "
                           "XMJG4 REAL, "
                           "USEC INTEGER, "
                           "SFQK INTEGER)"),
            QStringLiteral("CREATE TABLE BASE_CARD_ZK ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "KBM TEXT, "
                           "XMLB TEXT, "
                           "XMBM TEXT, "
                           "FWZK REAL DEFAULT 1, "
                           "FWJF REAL DEFAULT 0)"),
            QStringLiteral("CREATE TABLE BASE_CARD_JC ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "JCXM TEXT, "
                           "YC INTEGER DEFAULT 0, "
                           "JG REAL DEFAULT 0)"),
            QStringLiteral("CREATE TABLE BASE_KH ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "NAME TEXT, "
                           "SEX TEXT, "
                           "BDAY TEXT, "
                           "QQ TEXT, "
                           "TEL TEXT, "
                           "MAIL TEXT, "
                           "POSTCODE TEXT, "
                           "IDCARD TEXT, "
                           "ADDR TEXT, "
                           "SM TEXT, "
                           "MDATE TEXT, "
                           "CARDNO TEXT, "
                           "CARDPWD TEXT, "
                           "HYCARD TEXT, "
                           "KST TEXT, "
                           "KYE REAL DEFAULT 0, "
                           "KYC INTEGER DEFAULT 0, "
                           "KJF REAL DEFAULT 0, "
                           "KKDATE TEXT, "
                           "VM TEXT, "
                           "LDATE TEXT, "
                           "XFSUM REAL DEFAULT 0, "
                           "KJCXM1 TEXT, "
                           "KJCXM2 TEXT, "
                           "KJCXM3 TEXT, "
                           "KJCXM4 TEXT, "
                           "KJCXMC1 INTEGER DEFAULT 0, "
                           "KJCXMC2 INTEGER DEFAULT 0, "
                           "KJCXMC3 INTEGER DEFAULT 0, "
                           "KJCXMC4 INTEGER DEFAULT 0, "
                           "SALE_MAN TEXT, "
                           "SALE_MAN2 TEXT, "
                           "SALE_MAN3 TEXT, "
                           "SALE_MAN4 TEXT, "
                           "TC1 REAL DEFAULT 0, "
                           "TC2 REAL DEFAULT 0, "
                           "TC3 REAL DEFAULT 0, "
                           "TC4 REAL DEFAULT 0, "
                           "OPT_MAN TEXT, "
                           "MOD_MAN TEXT, "
                           "Photo TEXT)"),
            QStringLiteral("CREATE TABLE BASE_KH_JC ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "JCXM TEXT, "
                           "YC INTEGER DEFAULT 0, "
                           "JG REAL DEFAULT 0, "
                           "JC INTEGER DEFAULT 0)"),
            QStringLiteral("CREATE TABLE BASE_LP ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "NAME TEXT, "
                           "JG REAL DEFAULT 0, "
                           "JF INTEGER DEFAULT 0, "
                           "COU INTEGER DEFAULT 0)"),
            QStringLiteral("CREATE TABLE BASE_SZ ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "NAME TEXT, "
                           "LB TEXT, "
                           "SM TEXT)"),
            QStringLiteral("CREATE TABLE BASE_GZXM ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "NAME TEXT, "
                           "SM TEXT)"),
            QStringLiteral("CREATE TABLE BASE_TEL ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "NAME TEXT, "
                           "TEL TEXT)"),

            // ---- sales -------------------------------------------------------
            QStringLiteral("CREATE TABLE XS_DAN ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "DNO TEXT, "
                           "RU_DATE TEXT, "
                           "RU_MAN TEXT, "
                           "RU_MEMO TEXT, "
                           "DSTATUS TEXT, "
                           "CARDNO TEXT, "
                           "KH_ID TEXT, "
                           "KH_NAME TEXT, "
                           "KH_SEX TEXT, "
                           "KH_TEL TEXT, "
                           "KH_TYPE TEXT, "
                           "KH_QK INTEGER DEFAULT 0, "
                           "JS_TYPE TEXT, "
                           "M_SDNO TEXT, "
                           "C_MK INTEGER DEFAULT 0, "
                           "C_WK INTEGER DEFAULT 0, "
                           "M_FWS REAL DEFAULT 0, "
                           "M_CPS REAL DEFAULT 0, "
                           "M_HJ REAL DEFAULT 0, "
                           "M_YH REAL DEFAULT 0, "
                           "M_YS REAL DEFAULT 0, "
                           "M_XJ REAL DEFAULT 0, "
                           "M_HY REAL DEFAULT 0, "
                           "M_XY REAL DEFAULT 0, "
                           "M_DJ REAL DEFAULT 0, "
                           "M_DX REAL DEFAULT 0, "
                           "M_JF REAL DEFAULT 0, "
                           "M_KQ REAL DEFAULT 0, "
                           "M_MD REAL DEFAULT 0, "
                           "M_ZL REAL DEFAULT 0, "
                           "X_JF REAL DEFAULT 0)"),
            QStringLiteral("CREATE TABLE XS_CPS ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "DNO TEXT, "
                           "CP_LB TEXT, "
                           "BM TEXT, "
                           "CP_DW TEXT, "
                           "CP_JG REAL DEFAULT 0, "
                           "CP_COU INTEGER DEFAULT 0, "
                           "CP_YH REAL DEFAULT 1, "
                           "GHS_BM TEXT, "
                           "CP_GHS TEXT, "
                           "RU_DATE TEXT DEFAULT (datetime('now','localtime')), "
                           "TC_MAN1 TEXT, "
                           "TC_MAN2 TEXT, "
                           "TC_MAN3 TEXT, "
                           "TC_MAN4 TEXT, "
                           "TC_KD1 INTEGER DEFAULT 0, "
                           "TC_KD2 INTEGER DEFAULT 0, "
                           "TC_KD3 INTEGER DEFAULT 0, "
                           "TC_KD4 INTEGER DEFAULT 0, "
                           "TC1 REAL DEFAULT 0, "
                           "TC2 REAL DEFAULT 0, "
                           "TC3 REAL DEFAULT 0, "
                           "TC4 REAL DEFAULT 0, "
                           "PJ1 TEXT, "
                           "PJ2 TEXT, "
                           "PJ3 TEXT, "
                           "PJ4 TEXT, "
                           "HFTX1 INTEGER DEFAULT 0, "
                           "HFTX2 INTEGER DEFAULT 0, "
                           "JCXF TEXT DEFAULT '0')"),

            // ---- member card and points logs -----------------------------------
            QStringLiteral("CREATE TABLE KHCARD_LOG ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "KST INTEGER, "
                           "CARDNO TEXT, "
                           "DF_CARDNO TEXT, "
                           "BM TEXT, "
                           "KH_BM TEXT, "
                           "KHNAME TEXT, "
                           "HYCARD TEXT, "
                           "CHYCARD TEXT, "
                           "KKDATE TEXT, "
                           "MDATE TEXT DEFAULT (datetime('now','localtime')), "
                           "KYE REAL DEFAULT 0, "
                           "KYC INTEGER DEFAULT 0, "
                           "KJF INTEGER DEFAULT 0, "
                           "KCK REAL DEFAULT 0, "
                           "SCK REAL DEFAULT 0, "
                           "KQKM INTEGER DEFAULT 0, "
                           "KCC INTEGER DEFAULT 0, "
                           "OPT_MAN TEXT, "
                           "MOD_MAN TEXT, "
                           "SALE_MAN TEXT, "
                           "SALE_MAN2 TEXT, "
                           "SALE_MAN3 TEXT, "
                           "SALE_MAN4 TEXT, "
                           "TC1 REAL DEFAULT 0, "
                           "TC2 REAL DEFAULT 0, "
                           "TC3 REAL DEFAULT 0, "
                           "TC4 REAL DEFAULT 0)"),
            QStringLiteral("CREATE TABLE JF_LOG ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "MDATE TEXT, "
                           "KH_ID TEXT, "
                           "KH_NAME TEXT, "
                           "KH_CARDNO TEXT, "
                           "KH_JF REAL DEFAULT 0, "
                           "DJF REAL DEFAULT 0, "
                           "LPID INTEGER DEFAULT 0, "
                           "LPNAME TEXT, "
                           "LPCOU INTEGER DEFAULT 0, "
                           "FX REAL DEFAULT 0, "
                           "OPT_MAN TEXT)"),

            // ---- stock ---------------------------------------------------------
            QStringLiteral("CREATE TABLE JXC_DAN ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "DLB INTEGER, "
                           "RU_DNO TEXT, "
                           "RU_DATE TEXT, "
                           "RU_MAN TEXT, "
                           "RU_OPT TEXT, "
                           "RU_DTYPE TEXT, "
                           "RU_CK TEXT, "
                           "DSTATUS TEXT, "
                           "RU_SH TEXT, "
                           "RU_MEMO TEXT, "
                           "DY_DNO TEXT, "
                           "RK_DNO TEXT, "
                           "CK_DNO TEXT, "
                           "MDATE TEXT DEFAULT (datetime('now','localtime')))"),
            QStringLiteral("CREATE TABLE JXC_CPS ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "CP_DNO TEXT, "
                           "BM TEXT, "
                           "CP_LB TEXT, "
                           "CP_DW TEXT, "
                           "CP_COU INTEGER DEFAULT 0, "
                           "CP_JG REAL DEFAULT 0, "
                           "CP_KCOU INTEGER DEFAULT 0, "
                           "GHS_BM TEXT, "
                           "SC_DATE TEXT, "
                           "MDATE TEXT DEFAULT (datetime('now','localtime')))"),

            // ---- other income and expense --------------------------------------
            QStringLiteral("CREATE TABLE SZ_DAN ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "LB TEXT, "
                           "SZ_MONEY REAL DEFAULT 0, "
                           "OPT_MAN TEXT, "
                           "SM TEXT, "
                           "MDATE TEXT)"),

            // ---- staff: commission, rewards, payroll ----------------------------
            QStringLiteral("CREATE TABLE YG_TC_SET ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "LB INTEGER, "
                           "YBM TEXT, "
                           "FTC REAL DEFAULT 0, "
                           "FTCFS TEXT, "
                           "FDK REAL DEFAULT 0, "
                           "FDKFS TEXT, "
                           "MST INTEGER, "
                           "MED INTEGER, "
                           "KTYPE TEXT)"),
            QStringLiteral("CREATE TABLE YG_TC_LJ_SET ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "YJ_ST REAL DEFAULT 0, "
                           "YJ_ED REAL DEFAULT 0, "
                           "LB INTEGER, "
                           "TLB TEXT)"),
            QStringLiteral("CREATE TABLE YG_JF ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "YG_BM TEXT, "
                           "JF_TYPE TEXT, "
                           "JF_MONEY REAL DEFAULT 0, "
                           "SM TEXT, "
                           "OPT_MAN TEXT, "
                           "MDATE TEXT)"),
            QStringLiteral("CREATE TABLE BASE_GZ ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BM TEXT, "
                           "MDATE TEXT, "
                           "JB REAL DEFAULT 0, "
                           "JJ REAL DEFAULT 0, "
                           "FK REAL DEFAULT 0, "
                           "XSFW REAL DEFAULT 0, "
                           "XSCP REAL DEFAULT 0, "
                           "XSKK REAL DEFAULT 0, "
                           "XSCK REAL DEFAULT 0, "
                           "XMTC REAL DEFAULT 0, "
                           "CPTC REAL DEFAULT 0, "
                           "SKTC REAL DEFAULT 0, "
                           "CKTC REAL DEFAULT 0, "
                           "XMLJTC REAL DEFAULT 0, "
                           "CPLJTC REAL DEFAULT 0, "
                           "SKLJTC REAL DEFAULT 0, "
                           "YJTC REAL DEFAULT 0, "
                           "TEMP1 REAL DEFAULT 0, "
                           "TEMP2 REAL DEFAULT 0, "
                           "TEMP3 REAL DEFAULT 0, "
                           "TEMP4 REAL DEFAULT 0, "
                           "TEMP5 REAL DEFAULT 0, "
                           "TEMP6 REAL DEFAULT 0, "
                           "TEMP7 REAL DEFAULT 0, "
                           "TEMP8 REAL DEFAULT 0, "
                           "OPT_MAN TEXT)"),

            // ---- staff: attendance ----------------------------------------------
            // STDATE/EDDATE carry only the time of day that matters.
            QStringLiteral("CREATE TABLE YG_KQ_SET ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "BS TEXT, "
                           "NAME TEXT, "
                           "STDATE TEXT, "
                           "EDDATE TEXT, "
                           "FKM REAL DEFAULT 0)"),
            // One row per employee and month (MON "yyyy-MM"); the columns "1" to
            // "31" hold the roster mark of each day and must be quoted in SQL.
            QStringLiteral("CREATE TABLE YG_KQ_PB ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "YBM TEXT, "
                           "MON TEXT, "
                           "\"1\" TEXT, \"2\" TEXT, \"3\" TEXT, \"4\" TEXT, \"5\" TEXT, "
                           "\"6\" TEXT, \"7\" TEXT, \"8\" TEXT, \"9\" TEXT, \"10\" TEXT, "
                           "\"11\" TEXT, \"12\" TEXT, \"13\" TEXT, \"14\" TEXT, \"15\" TEXT, "
                           "\"16\" TEXT, \"17\" TEXT, \"18\" TEXT, \"19\" TEXT, \"20\" TEXT, "
                           "\"21\" TEXT, \"22\" TEXT, \"23\" TEXT, \"24\" TEXT, \"25\" TEXT, "
                           "\"26\" TEXT, \"27\" TEXT, \"28\" TEXT, \"29\" TEXT, \"30\" TEXT, "
                           "\"31\" TEXT, "
                           "FDBM TEXT)"),
            // The clocking codes (shift mark, direction 1/2, kind 1/2, result
            // 0/1/2) and the minutes late or early are numbers: the clocking
            // compares the mark as a number and the reports count and divide.
            QStringLiteral("CREATE TABLE YG_KQ_REPORT ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "YBM TEXT, "
                           "WDATE TEXT, "
                           "BC INTEGER, "
                           "SXB INTEGER, "
                           "CDZT INTEGER DEFAULT 0, "
                           "QKTYPE INTEGER, "
                           "FKM REAL DEFAULT 0, "
                           "FTM INTEGER DEFAULT 0)"),

            // ---- appointments and hair-service records --------------------------
            QStringLiteral("CREATE TABLE KH_YY ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "KHNAME TEXT, "
                           "KHSEX TEXT, "
                           "KHTEL TEXT, "
                           "YYDATE TEXT, "
                           "YYXM TEXT, "
                           "YG_BM TEXT, "
                           "YST TEXT, "
                           "YYSM TEXT)"),
            QStringLiteral("CREATE TABLE KH_TF_ZL ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "KH_TYPE TEXT, "
                           "KH_NAME TEXT, "
                           "KH_SEX TEXT, "
                           "KH_TEL TEXT, "
                           "QQ TEXT, "
                           "KH_CARDNO TEXT, "
                           "KH_SM TEXT, "
                           "TF_DATE TEXT, "
                           "YY_DATE TEXT, "
                           "SJ_MAN TEXT, "
                           "ZL_MAN TEXT, "
                           "QT_MAN TEXT, "
                           "YQQT TEXT, "
                           "DXTM INTEGER DEFAULT 0, "
                           "DXTM1 INTEGER DEFAULT 0, "
                           "DXTM2 INTEGER DEFAULT 0, "
                           "KH_MYD TEXT, "
                           "JTJG TEXT, "
                           "JG REAL DEFAULT 0, "
                           "ST INTEGER DEFAULT 0, "
                           "KH_FL TEXT, "
                           "KH_FZ TEXT, "
                           "FXXG TEXT, "
                           "TFJD TEXT, "
                           "TFLX TEXT, "
                           "TFCP TEXT, "
                           "DXCP TEXT, "
                           "TQCL TEXT, "
                           "TZCL TEXT, "
                           "THCL TEXT, "
                           "TSM TEXT)"),
            QStringLiteral("CREATE TABLE KH_RF_ZL ("
                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "KH_TYPE TEXT, "
                           "KH_NAME TEXT, "
                           "KH_SEX TEXT, "
                           "KH_TEL TEXT, "
                           "QQ TEXT, "
                           "KH_CARDNO TEXT, "
                           "KH_SM TEXT, "
                           "TF_DATE TEXT, "
                           "YY_DATE TEXT, "
                           "SJ_MAN TEXT, "
                           "ZL_MAN TEXT, "
                           "QT_MAN TEXT, "
                           "YQQT TEXT, "
                           "DXTM INTEGER DEFAULT 0, "
                           "DXTM1 INTEGER DEFAULT 0, "
                           "DXTM2 INTEGER DEFAULT 0, "
                           "KH_MYD TEXT, "
                           "JTJG TEXT, "
                           "JG REAL DEFAULT 0, "
                           "ST INTEGER DEFAULT 0, "
                           "KH_FS TEXT, "
                           "KH_BF TEXT, "
                           "FXSD TEXT, "
                           "FXSDA TEXT, "
                           "RFLX TEXT, "
                           "RFCP TEXT, "
                           "RFQT TEXT, "
                           "FGCL TEXT, "
                           "FZCL TEXT, "
                           "FWCL TEXT, "
                           "RSM TEXT)"),

            // ---- uniqueness the editing windows check before they write ----------
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_DICT_DLB_BM ON BASE_DICT(DLB, BM)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_USER_NAME ON BASE_USER(NAME)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_DTQX_NODE ON BASE_DTQX(fcNodeId)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_SET_ITEMS ON BASE_SET(ITEMS)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_YG_BM ON BASE_YG(BM)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_LB_BM ON BASE_LB(BM)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_FW_BM ON BASE_FW(BM)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_CP_BM ON BASE_CP(BM)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_CJ_BM ON BASE_CJ(BM)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_CARD_BM ON BASE_CARD(BM)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_SZ_BM ON BASE_SZ(BM)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_KH_BM ON BASE_KH(BM)"),
            // Customers registered without a card have no card number.
            QStringLiteral("CREATE UNIQUE INDEX UX_BASE_KH_CARDNO ON BASE_KH(CARDNO) "
                           "WHERE CARDNO IS NOT NULL AND CARDNO <> ''"),

            // ---- lookups by document number, card number and member code --------
            QStringLiteral("CREATE INDEX IX_XS_DAN_DNO ON XS_DAN(DNO)"),
            QStringLiteral("CREATE INDEX IX_XS_DAN_RU_DATE ON XS_DAN(RU_DATE)"),
            QStringLiteral("CREATE INDEX IX_XS_CPS_DNO ON XS_CPS(DNO)"),
            QStringLiteral("CREATE INDEX IX_JXC_DAN_RU_DNO ON JXC_DAN(RU_DNO)"),
            QStringLiteral("CREATE INDEX IX_JXC_CPS_CP_DNO ON JXC_CPS(CP_DNO)"),
            QStringLiteral("CREATE INDEX IX_KHCARD_LOG_CARDNO ON KHCARD_LOG(CARDNO)"),
            QStringLiteral("CREATE INDEX IX_KHCARD_LOG_MDATE ON KHCARD_LOG(MDATE)"),
            QStringLiteral("CREATE INDEX IX_BASE_KH_JC_BM ON BASE_KH_JC(BM)"),
            QStringLiteral("CREATE INDEX IX_BASE_CARD_JC_BM ON BASE_CARD_JC(BM)"),
            QStringLiteral("CREATE INDEX IX_BASE_CARD_ZK_KBM ON BASE_CARD_ZK(KBM, XMLB, XMBM)"),
            QStringLiteral("CREATE INDEX IX_YG_KQ_PB_MON ON YG_KQ_PB(MON, YBM)"),
            QStringLiteral("CREATE INDEX IX_YG_KQ_REPORT_YBM ON YG_KQ_REPORT(YBM, WDATE)"),
        },
        // 2: one document per number, so that two desks numbering at once can
        // never both store the same one. The old program let duplicates
        // through; a shop that holds some keeps them and goes without these
        // indexes (MigrateSchema leaves them out and says so).
        {
            QStringLiteral("CREATE UNIQUE INDEX UX_XS_DAN_DNO ON XS_DAN(DNO)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_JXC_DAN_DLB_RU_DNO ON JXC_DAN(DLB, RU_DNO)"),
            // Member lookups by card number and by phone. The partial unique
            // index above cannot serve "CARDNO = ?" (the engine cannot prove
            // a bound value is not empty), so a lookup scanned every member.
            QStringLiteral("CREATE INDEX IX_BASE_KH_CARDNO ON BASE_KH(CARDNO)"),
            QStringLiteral("CREATE INDEX IX_BASE_KH_TEL ON BASE_KH(TEL)"),
        },
        // 3: the rest of the member lookups. PY keeps the pinyin initials of
        // NAME (PinyinInitials, upper case), filled for the stored members by
        // the migration's own step and kept by every writer of NAME, so that a
        // search by initials no longer reads every name. Name and initials are
        // indexed in byte order (COLLATE BINARY, "C" on the server), the order
        // a prefix lookup ranges over (SqlDialect::startsWith); the name as
        // UPPER(NAME), which that lookup compares, in any letter case. The ID
        // beside them lets the server pick the newest matches from the index
        // alone, as SQLite does with its row key.
        {
            QStringLiteral("ALTER TABLE BASE_KH ADD COLUMN PY TEXT"),
            QStringLiteral("CREATE INDEX IX_BASE_KH_NAME_PREFIX ON BASE_KH("
                           "UPPER(NAME) COLLATE BINARY, ID)"),
            QStringLiteral("CREATE INDEX IX_BASE_KH_PY ON BASE_KH(PY COLLATE BINARY, ID)"),
            // One member's slips and card log, in date order.
            QStringLiteral("CREATE INDEX IX_XS_DAN_KH_ID ON XS_DAN(KH_ID, RU_DATE)"),
            QStringLiteral("CREATE INDEX IX_KHCARD_LOG_KH_BM ON KHCARD_LOG(KH_BM, MDATE)"),
        },
    };
    // A reference to the static is returned, so it stays valid for the rest of the program.
    return migrations;
}

// Takes a migration number counted as in the list above, the first being 1. A null result means
// the migration consists of its SQL statements only.
MigrationStep SchemaMigrationStep(int migration)
{
    switch (migration) {
    // FillMemberPinyin writes PY from NAME, so it can only work once this migration's ALTER TABLE
    // has added the column, which every stored member starts with empty.
    case 3:
        return FillMemberPinyin; // PY of the members stored before it
    }
    // Every other number, including ones beyond the list, gives null.
    return nullptr;
}

} // namespace velora
