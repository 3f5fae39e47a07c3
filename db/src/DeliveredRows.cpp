/*
 * Assembles in memory the rows a new database starts with, as a list of Rows values that the
 * builder inserts table by table in list order. The guarded-window catalogue drives three tables
 * at once: each window becomes a MODULES row numbered from 1, and each of its buttons becomes a
 * FUNCTIONS row plus a GRIGHT row granting it to the administrator group. Each code type yields a
 * heading row with CODE_ID 0 followed by its numbered items, and the personnel column table yields
 * two MAPFIELD field sets. The window and code-type lists are built once, on first call, as
 * function-local statics.
 */
#include "DeliveredRows.h"

#include <QDate>

namespace MirtDb {

namespace {
// Every Chinese caption and odd column name in this file passes through here as UTF-8 bytes.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}
// Empty text, not Null: the program writes '' into these columns too.
QString empty() {
    // QStringLiteral("") is a non-null empty QString, unlike a default-constructed QString, which
    // is null.
    return QStringLiteral("");
}

// fixedRows stores the type as FUNC_TYPE and the code as FUNC_CODE, and grants that same code to
// the administrator group.
CatalogueButton button(const char* code, const char* caption) {
    return {QStringLiteral("BUTTON"), s(code), s(caption)};
}
// Same shape as button, marked TOOLBAR, so the code is a toolbar key rather than a control name.
CatalogueButton tool(const char* key, const char* caption) {
    return {QStringLiteral("TOOLBAR"), s(key), s(caption)};
}

// Each window that uses this gets its own copy of the two buttons, so each gets its own FUNCTIONS
// and GRIGHT rows.
QVector<CatalogueButton> okCancel() {
    return {button("cmdOK", "确定(&O)"), button("cmdCancel", "取消(&Q)")};
}

// One column of the personnel table as both field sets of the column layout offer it.
struct LayoutField {
    // Written to MAPFIELD.FIELDNAME and matched against the shown lists by exact byte comparison
    // with qstrcmp.
    const char* name;
    const char* caption;
    // Nonzero values are CODE_TYPE numbers delivered by codeTypes() below, e.g. 8 for BM and 1 for
    // MZ.
    int codeType;   // TYPECODE: the code type of a coded column, else 0
    int listWidth;  // field set 1, twips
    int printWidth; // field set 2, the report sheet's unit
    int alignment;  // 1 left, 4 centre, 7 right
};

// Every column of MIRTPEOPLE but the key, in table order.
const LayoutField kLayoutFields[] = {
    {"ZGBM", "职工编码", 0, 1000, 70, 4},
    {"XM", "姓名", 0, 1000, 70, 1},
    {"XB", "性别", 0, 600, 40, 4},
    {"SFZH", "身份证号", 0, 2000, 150, 1},
    {"CSRQ", "出生日期", 0, 1100, 80, 4},
    {"NL", "年龄", 0, 600, 40, 4},
    {"JG", "籍贯", 3, 1200, 90, 1},
    {"MZ", "民族", 1, 800, 60, 4},
    {"SF", "省份", 4, 1200, 90, 1},
    {"BYXX", "毕业学校", 0, 2000, 150, 1},
    {"XL", "学历", 5, 800, 60, 4},
    {"ZY", "专业", 0, 1200, 90, 1},
    {"ZZMM", "政治面貌", 6, 1000, 70, 4},
    {"HYZK", "婚姻状况", 7, 1000, 70, 4},
    {"RYLX", "人员类型", 0, 1000, 80, 4},
    {"JKCJ", "健康状况", 0, 800, 50, 4},
    {"BM", "部门", 8, 1200, 90, 1},
    {"GZ", "工种", 11, 1000, 80, 1},
    {"ZC", "职称", 10, 800, 60, 4},
    {"JCRQ", "进厂时间", 0, 1100, 80, 4},
    {"JTZZ", "家庭地址", 0, 2500, 180, 1},
    {"LXDH", "联系电话", 0, 1200, 90, 1},
    {"HTKSRQ", "合同开始时间", 0, 1200, 80, 4},
    {"HTJSRQ", "合同结束时间", 0, 1200, 80, 4},
    {"SYKSRQ", "试用开始时间", 0, 1200, 80, 4},
    {"SYJSRQ", "试用结束时间", 0, 1200, 80, 4},
    {"PXF", "培训费", 0, 800, 60, 7},
    {"YHZH", "银行帐号", 0, 2000, 150, 1},
    {"RYZT", "人员状态", 14, 800, 60, 4},
    {"GZJL", "工作经历", 0, 2500, 180, 1},
    {"BZ", "备注", 0, 2500, 180, 1},
    {"CJQK", "残疾情况", 0, 1200, 90, 1},
    {"CJYY", "残疾原因", 0, 1200, 90, 1},
    {"CJZH", "残疾证号", 0, 1800, 130, 1},
    {"SGZH", "上岗证号", 0, 1800, 130, 1},
    {"CJZFZJG", "残疾证发证机关", 12, 1600, 110, 1},
    {"CJZFZRQ", "残疾证发证日期", 0, 1200, 80, 4},
    {"CJCD", "残疾程度", 0, 1000, 70, 4},
    {"YGFS", "用工方式", 9, 1000, 70, 4},
    {"YGQX", "用工期限", 15, 1000, 70, 4},
    {"HDRQ", "核定日期", 0, 1100, 80, 4},
    {"SGZFZJG", "上岗证发证机关", 13, 1600, 110, 1},
    {"SGZFZRQ", "上岗证发证日期", 0, 1200, 80, 4},
    {"BXJH", "保险金号", 0, 1500, 110, 1},
    {"BXJCSRQ", "保险金初始日期", 0, 1200, 80, 4},
    {"DJBBH", "登记表编号", 0, 1500, 110, 1},
    {"YXX", "删除标志", 0, 800, 50, 4},
    {"LCRQ", "离职日期", 0, 1100, 80, 4},
    {"LZYY", "离职原因", 0, 2000, 150, 1},
};

// The columns each field set shows at first, in display order.
const char* const kListShown[] = {"ZGBM", "XM",   "XB",   "NL",   "BM",   "GZ",
                                  "RYLX", "JKCJ", "SFZH", "JCRQ", "RYZT", "LXDH"};
// Ten names here, so field set 2 numbers its hidden columns from 11 on; kListShown's twelve make
// set 1's hidden columns start at 13.
const char* const kRosterShown[] = {"ZGBM", "XM", "XB", "CSRQ", "BM", "GZ", "JKCJ", "SFZH", "JCRQ", "JTZZ"};

// Returns the 1-based position of name in shown, or 0 when it is absent; e.g. "BM" in kListShown
// gives 5.
template <size_t N> int shownPosition(const char* const (&shown)[N], const char* name) {
    for (size_t i = 0; i < N; ++i)
        if (qstrcmp(shown[i], name) == 0) return int(i) + 1;
    return 0;
}

// Appends one MAPFIELD row per kLayoutFields entry, with IDs firstId, firstId+1 and so on in table
// order. The two calls use 1 and 101, so the sets' IDs stay apart only while kLayoutFields has
// fewer than 100 entries; it has 49.
template <size_t N>
void addFieldSet(Rows& rows, int firstId, int setType, const char* const (&shown)[N], bool listSet) {
    // Hidden columns sort after all shown ones and keep table order among themselves; the first
    // hidden one gets N+1.
    int nextHidden = int(N) + 1;
    int id = firstId;
    for (const LayoutField& f : kLayoutFields) {
        int position = shownPosition(shown, f.name);
        // Worked for set 1: SFZH is ninth in kListShown, so its SORTID is 9. CSRQ, the first
        // column not in the list, gets 13, and JG, the next hidden one, gets 14.
        int sortId = position > 0 ? position : nextHidden++;
        // Values must follow the MAPFIELD column order declared in fixedRows: ID, INTTYPE,
        // FIELDNAME, CHNAME, ISSHOW, ALLIGNMENT, WIDTH, SORTID, TYPECODE. listSet picks which
        // width goes into WIDTH.
        rows.values.append({id++, setType, s(f.name), s(f.caption), position > 0 ? 1 : 0, f.alignment,
                            listSet ? f.listWidth : f.printWidth, sortId, f.codeType});
    }
}

// One list serves both code types 3 and 4, so the two get identical items with the same CODE_IDs,
// 1 to 34.
QStringList provinces() {
    return {s("北京市"),           s("天津市"), s("河北省"),         s("山西省"),        s("内蒙古自治区"),
            s("辽宁省"),           s("吉林省"), s("黑龙江省"),       s("上海市"),        s("江苏省"),
            s("浙江省"),           s("安徽省"), s("福建省"),         s("江西省"),        s("山东省"),
            s("河南省"),           s("湖北省"), s("湖南省"),         s("广东省"),        s("广西壮族自治区"),
            s("海南省"),           s("重庆市"), s("四川省"),         s("贵州省"),        s("云南省"),
            s("西藏自治区"),       s("陕西省"), s("甘肃省"),         s("青海省"),        s("宁夏回族自治区"),
            s("新疆维吾尔自治区"), s("台湾省"), s("香港特别行政区"), s("澳门特别行政区")};
}
} // namespace

// Order matters because fixedRows numbers MODULE_ID by position, so a window inserted in the
// middle renumbers every later module along with its functions and grants. Button codes such as
// New or Preview repeat across windows and stay distinct only through the module they belong to.
const QVector<CatalogueWindow>& guardedWindows() {
    static const QVector<CatalogueWindow> windows = {
        {s("frmPeople"),
         s("人员信息管理"),
         {button("cmdSearch", "查询(&O)"), tool("New", "新增(&N)"), tool("Edit", "编辑(&M)"),
          tool("Deleted", "删除(&D)"), tool("Retrive", "恢复"), tool("Retire", "离职(&R)"),
          tool("Turn", "调动(&T)"), tool("Exchange", "转换(&E)"), tool("Total", "统计"),
          tool("Search", "查询(&F)"), tool("Preview", "预览(&V)")}},
        {s("frmPeopleModify"), s("新增人员信息"), {tool("New", "新增(&N)"), tool("Save", "保存(&S)")}},
        {s("frmUser"),
         s("操作员管理"),
         {tool("NewUserGroup", "新增组(&K)"), tool("EditUserGroup", "编辑组(&B)"),
          tool("DelUserGroup", "删除组(&O)"), tool("NewUser", "新增成员(&N)"),
          tool("EditUser", "编辑成员(&M)"), tool("DelUser", "删除成员(&D)")}},
        {s("frmChangePassword"),
         s("修改密码"),
         {button("cmdOk", "(&O)确定"), button("cmdCancel", "(&C)取消")}},
        {s("frmCodes"),
         s("代码字典维护"),
         {tool("NewCode", "新增(&N)"), tool("EditCode", "修改(&M)"), tool("DelCode", "删除(&D)"),
          tool("Reset", "恢复(&R)"), tool("Filter", "查询(&F)")}},
        {s("frmWarning"), s("警界线设置"), okCancel()},
        {s("frmCompanyInfo"), s("企业基本信息设置"), okCancel()},
        {s("frmRetireAge"), s("退休年龄设置"), okCancel()},
        {s("frmMapFieldSturcture"),
         s("显示内容设置"),
         {button("cmdSort", "排序(&O)"), button("cmdCancel", "取消(&Q)")}},
        {s("frmMoney"), s("工资考勤"), okCancel()},
        {s("frmMoneyDetail"),
         s("工资录入"),
         {button("cmdOK", "确定(&O)"), tool("Preview", "预览"), tool("Print", "打印"), tool("Copy", "复制"),
          tool("Table", "表格"), tool("Total", "统计")}},
        {s("frmMoneyStruct"),
         s("工资项目定义"),
         {tool("New", " 新增 "), tool("Edit", " 修改 "), tool("Deleted", " 删除 "), tool("Sort", "排序")}},
        {s("frmBxqk"),
         s("保险情况"),
         {tool("strNew", "编辑"), tool("strEdit", "修改 "), tool("strDelete", "删除 "),
          tool("strSearch", "查询"), tool("strTotal", "统计"), tool("s_printview", "预览"),
          tool("s_print", "打印")}},
        {s("frmPreview"),
         s("打印预览"),
         {tool("Save", " 导出 "), tool("Excel", "EXCEL"), tool("Preview", " 预览 "),
          tool("Print", " 打印 ")}},
        {s("frmTotalChart"),
         s("统计分析"),
         {tool("LX", "类型统计"), tool("ZT", "状态统计"), tool("XL", "学历统计"), tool("NL", "年龄统计")}},
        {s("frmReportUpload"),
         s("报表管理"),
         {tool("Export", " 导出 "), tool("Save", "保存"), tool("Preview", " 预览 "),
          tool("Print", " 打印 ")}},
        {s("frmReportView"),
         s("报表查阅"),
         {tool("open", " 打开 "), tool("save", " 保存 "), tool("excel", "EXCEL"), tool("printview", " 预览 "),
          tool("print", " 打印 ")}},
        {s("frmPeopleHmc"),
         s("花名册"),
         {button("select", ">"), button("selectall", ">>>"), button("unselect", "<"),
          button("unselectall", "<<<"), button("cmdOK", "确定(&O)"), button("cmdCancel", "取消(&Q)")}},
        {s("frmReportQkyb"), s("情况月报表"), okCancel()},
        {s("frmReportRsyb"), s("人事月报表"), okCancel()},
        {s("frmReportYearSelect"), s("条件选择"), okCancel()},
        {s("frmReportUpdateSelect"),
         s("日期选择"),
         {button("cmdOk", "确定(&O)"), button("cmdCancel", "取消(&Q)")}},
    };
    return windows;
}

// Type numbers need not be contiguous: type 2 is not delivered. fixedRows turns each caption into
// the type's CODE_ID 0 heading row.
const QVector<CodeType>& codeTypes() {
    static const QVector<CodeType> types = {
        {1,
         s("民族"),
         {s("汉族"),       s("蒙古族"),   s("回族"),     s("藏族"),     s("维吾尔族"),   s("苗族"),
          s("彝族"),       s("壮族"),     s("布依族"),   s("朝鲜族"),   s("满族"),       s("侗族"),
          s("瑶族"),       s("白族"),     s("土家族"),   s("哈尼族"),   s("哈萨克族"),   s("傣族"),
          s("黎族"),       s("傈僳族"),   s("佤族"),     s("畲族"),     s("高山族"),     s("拉祜族"),
          s("水族"),       s("东乡族"),   s("纳西族"),   s("景颇族"),   s("柯尔克孜族"), s("土族"),
          s("达斡尔族"),   s("仫佬族"),   s("羌族"),     s("布朗族"),   s("撒拉族"),     s("毛南族"),
          s("仡佬族"),     s("锡伯族"),   s("阿昌族"),   s("普米族"),   s("塔吉克族"),   s("怒族"),
          s("乌孜别克族"), s("俄罗斯族"), s("鄂温克族"), s("德昂族"),   s("保安族"),     s("裕固族"),
          s("京族"),       s("塔塔尔族"), s("独龙族"),   s("鄂伦春族"), s("赫哲族"),     s("门巴族"),
          s("珞巴族"),     s("基诺族")}},
        {3, s("籍贯"), provinces()},
        {4, s("省份"), provinces()},
        {5,
         s("学历"),
         {s("小学"), s("初中"), s("高中"), s("中专"), s("技校"), s("大专"), s("本科"), s("研究生"),
          s("其他")}},
        {6,
         s("政治面貌"),
         {s("群众"), s("中共党员"), s("中共预备党员"), s("共青团员"), s("民主党派"), s("无党派人士")}},
        {7, s("婚姻状况"), {s("未婚"), s("已婚"), s("离异"), s("丧偶")}},
        {8, s("部门"), {s("厂部办公室"), s("财务科"), s("一车间"), s("二车间"), s("后勤科")}},
        {9, s("用工方式"), {s("合同工"), s("临时工"), s("劳务派遣")}},
        {10, s("职称"), {s("无"), s("初级"), s("中级"), s("高级")}},
        {11, s("工种"), {s("普工"), s("技工"), s("管理人员"), s("后勤人员")}},
        {12, s("残疾证发证机关"), {s("市残疾人联合会"), s("区残疾人联合会")}},
        {13, s("上岗证发证机关"), {s("市民政局"), s("区民政局")}},
        {14, s("人员状态"), {s("在职"), s("离职"), s("退休"), s("其他")}},
        {15, s("用工期限"), {s("固定期限"), s("无固定期限"), s("以完成任务为期限")}},
        {16, s("险种名称"), {s("养老保险"), s("医疗保险"), s("失业保险"), s("工伤保险"), s("生育保险")}},
        {17, s("保险公司"), {s("中国人民保险公司"), s("中国人寿保险公司"), s("中国平安保险公司")}},
    };
    return types;
}

// Builds a fresh list on every call, and build() inserts the Rows in this order. Each row's values
// must match its Rows' column list position by position; insertRows checks only the count.
QVector<Rows> fixedRows() {
    QVector<Rows> all;

    // The only delivered group. USERS, filled later by build(), assigns the first operator to this
    // same kAdminGroupId.
    all.append({QStringLiteral("USERGROUP"),
                {QStringLiteral("GROUP_ID"), QStringLiteral("GROUP_NAME"), QStringLiteral("GROUP_DECS")},
                {{kAdminGroupId, adminGroupName(), empty()}}});

    // The rights catalogue, with group 2's grant of every button, so the first operator can open every
    // guarded window and grant it to other groups.
    Rows modules{QStringLiteral("MODULES"),
                 {QStringLiteral("MODULE_ID"), QStringLiteral("MODULE_CODE"), QStringLiteral("MODULE_NAME"),
                  QStringLiteral("MODULE_DESC"), QStringLiteral("DLL_VALUE")},
                 {}};
    // Each function row repeats the window code as MODULE_CODE next to the numeric MODULE_ID.
    Rows functions{QStringLiteral("FUNCTIONS"),
                   {QStringLiteral("MODULE_ID"), QStringLiteral("MODULE_CODE"), QStringLiteral("FUNC_TYPE"),
                    QStringLiteral("FUNC_CODE"), QStringLiteral("FUNC_NAME"), QStringLiteral("FUNC_DESC")},
                   {}};
    Rows grants{QStringLiteral("GRIGHT"),
                {QStringLiteral("GROUP_ID"), QStringLiteral("SYS_CODE"), QStringLiteral("GROUP_CODE"),
                 QStringLiteral("MODULE_ID"), QStringLiteral("FUNC_CODE")},
                {}};
    // Worked: frmPeople becomes module 1 with 11 function rows and 11 grant rows, and
    // frmPeopleModify becomes module 2 with 2 of each.
    int moduleId = 1;
    for (const CatalogueWindow& w : guardedWindows()) {
        modules.values.append({moduleId, w.code, w.caption, empty(), empty()});
        for (const CatalogueButton& b : w.buttons) {
            functions.values.append({moduleId, w.code, b.type, b.code, b.caption, empty()});
            // A grant is keyed by the module ID plus the button code, so equal codes in different
            // windows remain separate grants.
            grants.values.append({kAdminGroupId, 1, 1, moduleId, b.code});
        }
        ++moduleId;
    }
    // Modules are appended before the functions and grants that refer to them by MODULE_ID.
    all << modules << functions << grants;

    // build() appends PY_CODE and WB_CODE to these rows, computing them from the third value
    // (CODE_NAME), so CODE_NAME must stay at index 2.
    Rows codes{QStringLiteral("CODES"),
               {QStringLiteral("CODE_TYPE"), QStringLiteral("CODE_ID"), QStringLiteral("CODE_NAME"),
                QStringLiteral("OTHER_CODE"), QStringLiteral("CANCELFLAG")},
               {}};
    for (const CodeType& t : codeTypes()) {
        // The heading row takes CODE_ID 0 and the type's caption as its name, and the items follow
        // from 1. E.g. type 7 yields five rows with IDs 0 to 4.
        codes.values.append({t.type, 0, t.caption, empty(), 0});
        for (int i = 0; i < t.items.size(); ++i)
            codes.values.append({t.type, i + 1, t.items.at(i), empty(), 0});
    }
    all << codes;

    // Row 1 exists from the start; every column but the key stays Null until the settings dialogs write it.
    all.append({QStringLiteral("COMPANYINFO"), {QStringLiteral("ID")}, {{1}}});

    // The template year that every other year's accounting months are copied from: calendar months.
    Rows months{QStringLiteral("MONTHDATE"),
                {QStringLiteral("YD"), QStringLiteral("YF"), QStringLiteral("KSRQ"), QStringLiteral("JSRQ"),
                 QStringLiteral("YCQ")},
                {}};
    // For February, first is the 1st; adding a month lands on the 1st of March, and stepping back
    // a day gives the 28th of February. So JSRQ is always the month's last day, and December's end
    // is reached by crossing into the next year the same way.
    for (int m = 1; m <= 12; ++m) {
        QDate first(2003, m, 1);
        months.values.append({2003, m, first, first.addMonths(1).addDays(-1), 24});
    }
    all << months;

    Rows layout{QStringLiteral("MAPFIELD"),
                {QStringLiteral("ID"), QStringLiteral("INTTYPE"), QStringLiteral("FIELDNAME"),
                 QStringLiteral("CHNAME"), QStringLiteral("ISSHOW"), QStringLiteral("ALLIGNMENT"),
                 QStringLiteral("WIDTH"), QStringLiteral("SORTID"), QStringLiteral("TYPECODE")},
                {}};
    // Field set 1 uses the list widths and kListShown; its IDs run from 1 to 49.
    addFieldSet(layout, 1, 1, kListShown, true);
    // Field set 2 uses the print widths and kRosterShown; its IDs run from 101 to 149.
    addFieldSet(layout, 101, 2, kRosterShown, false);
    all << layout;

    // The built-in salary items print first: the name, then the bank account.
    all.append({QStringLiteral("GZ_STRUCT"),
                {QStringLiteral("ID"), QStringLiteral("S_NAME"), QStringLiteral("COL_WIDTH"),
                 QStringLiteral("SORT_ID"), QStringLiteral("ADD_SUB"), QStringLiteral("IS_CHANGE"),
                 QStringLiteral("STATE")},
                {{1, s("姓名"), 4, 1, 1, QStringLiteral("1"), QStringLiteral("1")},
                 {2, s("银行帐号"), 8, 2, 1, QStringLiteral("1"), QStringLiteral("1")}}});

    all.append({QStringLiteral("RELATIONREPORT"),
                {QStringLiteral("ID"), QStringLiteral("REPORTNAME"), QStringLiteral("REPORTPATH"),
                 QStringLiteral("CANCELFLAG")},
                {{1, s("企业基本情况表(税务)"), QStringLiteral("relationreport/qyjbqk_sw.cll"), 0},
                 {2, s("企业经营税收状况表(税务)"), QStringLiteral("relationreport/qyjysszkb_sw.cll"), 0},
                 {3, s("企业利税分配表(税务)"), QStringLiteral("relationreport/qylsfpb_sw.cll"), 0},
                 {4, s("企业基本情况表(民政)"), QStringLiteral("relationreport/ydqyjbqk_mz.cll"), 0},
                 {5, s("减免税使用情况表(民政)"), QStringLiteral("relationreport/jmssyqk_mz.cll"), 0}}});

    // The government forms are filled from the company row only, so its columns are what can be linked.
    const char* const companyFields[][2] = {{"企业名称", "GSMC"},
                                            {"企业地址", "DZ"},
                                            {"法人代表", "FRDB"},
                                            {"企业性质", "QYXZ"},
                                            {"主办单位", "ZBDW"},
                                            {"注册日期", "ZCRQ"},
                                            {"联系电话", "DH"},
                                            {"传真", "CZ"},
                                            {"邮编", "YB"},
                                            {"福利企业证号", "FLZSH"},
                                            {"纳税人识别号", "NSRSBH"},
                                            {"工商登记证号", "GSDJZH"},
                                            {"税务登记证号", "SWDJZH"},
                                            {"企业编码", "QYBM"},
                                            {"厂区占地面积", "CQZDMJ"},
                                            {"建筑面积", "JZMJ"},
                                            {"建厂年月", "JCNY"},
                                            {"注册资金", "ZCZJ"},
                                            {"备注", "BZ"},
                                            {"非生产人员比例", "FSCRYBL"},
                                            {"残疾人员比例", "CJRYBL"}};
    // Each FIELDNAME is qualified with the COMPANYINFO table name, e.g. the first pair becomes ID
    // 1 with FIELDNAME COMPANYINFO.GSMC.
    Rows fields{QStringLiteral("REPORTFIELD"),
                {QStringLiteral("ID"), QStringLiteral("SHOWNAME"), QStringLiteral("FIELDNAME")},
                {}};
    // IDs follow the array order from 1, which gives 21 rows.
    int fieldId = 1;
    for (const auto& f : companyFields)
        fields.values.append({fieldId++, s(f[0]), QStringLiteral("COMPANYINFO.") + QLatin1String(f[1])});
    all << fields;

    return all;
}

} // namespace MirtDb
