/*
 * Drives the personnel list: a department tree, status tabs, a simple search bar, a sort choice
 * and the grid. Every refill goes through fnFillContent. It selects ID and the MAPFIELD columns
 * fnLoadColumns loaded, narrowed by the tab, the tree node and m_sqlCondition, plus the combined
 * search for one fill. formLoad builds the tree and columns while m_isLoad holds back
 * signal-driven fills, and the first activation shows the ratio reminder and fills. fnClickToolBar
 * sets static form state and opens the editing, retirement, transfer, conversion, date-query and
 * preview windows. It deletes and restores directly, first settling an earlier change of unknown
 * outcome.
 */
#include "personnel/frmPeople.h"
#include "personnel/frmDateTotal.h"
#include "personnel/frmExchangeJKCJ.h"
#include "personnel/frmExchangeRylx.h"
#include "personnel/frmPeopleModify.h"
#include "personnel/frmRetire.h"
#include "personnel/frmTurn.h"
#include "personnel/frmTurnInfo.h"
#include "personnel/mdlPeopleSaveData.h"
#include "personnel/mdlRatio.h"
#include "personnel/mdlSearchData.h"
#include "reports/frmPreview.h"
#include "reports/mdlReportFile.h"
#include "reports/mdlTotalChart.h"
#include "shell/frmMain.h"
#include "shell/frmProcessBar.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "Dataspy/DataSpy.h"
#include "DisplayGrid/DisplayGrid.h"
#include "Filter/clsdll.h"
#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "data/Values.h"
#include "sheet/SheetView.h"
#include "ui/Behaviours.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
// Tree items keep their key under this role, and fnNodeKey reads it back.
constexpr int KeyRole = Qt::UserRole;
// Key of the root item; any node key containing it adds no department filter.
const QString kRoot = QStringLiteral("RootKey_");
const QString kUsed = QStringLiteral("strUsed");
const QString kDeleted = QStringLiteral("strDeleted");

// The condition each status tab adds.
QString tabCondition(const QString& key) {
    // Each condition starts with a space so it can follow WHERE or AND. RYZT 1, 2 and 3 pick
    // registered, left and retired people who are not deleted, and YXX=1 picks deleted ones; an
    // unknown key gives empty.
    if (key == kUsed) return QStringLiteral(" YXX=0 AND RYZT=1");
    if (key == QLatin1String("strLz")) return QStringLiteral(" YXX=0 AND RYZT=2");
    if (key == QLatin1String("strTx")) return QStringLiteral(" YXX=0 AND RYZT=3");
    if (key == kDeleted) return QStringLiteral(" YXX=1 ");
    return QString();
}

// The coded columns and the maps that name their codes.
const CodesMap* codedColumnMap(const QString& field) {
    // Null for a column without a code map; the name is upper-cased before the lookup.
    return codesMapOfColumn(field.toUpper());
}

// A column name read from MAPFIELD goes into the statement only when MIRTPEOPLE has it.
bool isPeopleColumn(const QString& field) {
    // Built once from strPeopleColumnList and compared case-insensitively.
    static const QStringList columns = strPeopleColumnList.split(QLatin1Char(','));
    return columns.contains(field, Qt::CaseInsensitive);
}

QString noneText(const QVariant& v, const QString& otherwise) {
    // Example: a Null WIDTH gives the default "800", and " 1200 " gives "1200".
    return v.isNull() ? otherwise : v.toString().trimmed();
}
} // namespace

frmPeople::frmPeople() {
    setObjectName(QStringLiteral("frmPeople"));
    setWindowTitle(QStringLiteral("人员信息管理"));

    frmDepartment = new QGroupBox(QStringLiteral("部门列表"), this);
    frmDepartment->setObjectName(QStringLiteral("frmDepartment"));
    frmDepartment->setFixedWidth(Platform::twips(2600));
    tvwCompany = new QTreeWidget(frmDepartment);
    tvwCompany->setObjectName(QStringLiteral("tvwCompany"));
    tvwCompany->setHeaderHidden(true);
    tvwCompany->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* left = new QVBoxLayout(frmDepartment);
    left->setContentsMargins(Platform::twips(80), Platform::twips(80), Platform::twips(80),
                             Platform::twips(80));
    left->addWidget(tvwCompany);

    frmDetail = new QGroupBox(this);
    frmDetail->setObjectName(QStringLiteral("frmDetail"));

    frmSearch = new QGroupBox(QStringLiteral("简单查询"), frmDetail);
    frmSearch->setObjectName(QStringLiteral("frmSearch"));
    cmbSearchField = new QComboBox(frmSearch);
    cmbSearchField->setObjectName(QStringLiteral("cmbSearchField"));
    cmbSearchField->addItems({QStringLiteral("姓名"), QStringLiteral("身份证号"), QStringLiteral("家庭地址"),
                              QStringLiteral("上岗证号"), QStringLiteral("残疾证号")});
    cmbOperator = new QComboBox(frmSearch);
    cmbOperator->setObjectName(QStringLiteral("cmbOperator"));
    cmbOperator->addItems({QStringLiteral("等于"), QStringLiteral("不等于")});
    txtSearchValue = new QLineEdit(frmSearch);
    txtSearchValue->setObjectName(QStringLiteral("txtSearchValue"));
    cmdSearch = new QPushButton(QStringLiteral("查询(&O)"), frmSearch);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    lbl_search_count = new QLabel(QStringLiteral("排序"), frmSearch);
    lbl_search_count->setObjectName(QStringLiteral("lbl_search_count"));
    cmbSort = new QComboBox(frmSearch);
    cmbSort->setObjectName(QStringLiteral("cmbSort"));
    cmbSort->setMinimumWidth(Platform::twips(1500));
    auto* searchRow = new QHBoxLayout(frmSearch);
    searchRow->addWidget(cmbSearchField);
    searchRow->addWidget(cmbOperator);
    searchRow->addWidget(txtSearchValue, 1);
    searchRow->addWidget(cmdSearch);
    searchRow->addSpacing(Platform::twips(240));
    searchRow->addWidget(lbl_search_count);
    searchRow->addWidget(cmbSort);

    Tab1 = new QTabBar(frmDetail);
    Tab1->setObjectName(QStringLiteral("Tab1"));
    Tab1->setExpanding(false);
    // Each tab's data is the key that tabCondition maps to its status condition.
    Tab1->setTabData(Tab1->addTab(QStringLiteral("注册在库人员")), kUsed);
    Tab1->setTabData(Tab1->addTab(QStringLiteral("离职人员")), QStringLiteral("strLz"));
    Tab1->setTabData(Tab1->addTab(QStringLiteral("退休")), QStringLiteral("strTx"));
    Tab1->setTabData(Tab1->addTab(QStringLiteral("已删除人员")), kDeleted);
    Picture1 = new QWidget(frmDetail);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    lblRecordCount = new QLabel(QStringLiteral("共检索到0条记录"), Picture1);
    lblRecordCount->setObjectName(QStringLiteral("lblRecordCount"));
    auto* pictureLayout = new QHBoxLayout(Picture1);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(lblRecordCount);

    GridDetail = new MirtDisplayGrid::DisplayGrid(frmDetail);
    GridDetail->setObjectName(QStringLiteral("GridDetail"));
    // The grid does not sort itself; the order comes from the query's ORDER BY on the cmbSort
    // field.
    GridDetail->setCouldSort(false);
    GridDetail->setBufferPage(false);

    // The count sits at the right end of the tab row, the grid under the tabs.
    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(0);
    tabRow->addWidget(Tab1);
    tabRow->addStretch(1);
    tabRow->addWidget(Picture1);
    auto* detail = new QVBoxLayout(frmDetail);
    const int m = Platform::twips(80);
    detail->setContentsMargins(m, m, m, m);
    detail->setSpacing(Platform::twips(50));
    detail->addWidget(frmSearch);
    detail->addLayout(tabRow);
    detail->addWidget(GridDetail, 1);

    auto* body = new QHBoxLayout(this);
    body->setContentsMargins(m, m, m, m);
    body->setSpacing(m);
    body->addWidget(frmDepartment);
    body->addWidget(frmDetail, 1);
    resize(Platform::twips(11200), Platform::twips(6600));

    // A click on the shown tab refills too; a click on another one changes the tab.
    connect(Tab1, &QTabBar::tabBarClicked, this, [this](int index) {
        // currentChanged does not fire for the tab already shown, so this refill covers that
        // click; both handlers skip fills while formLoad runs.
        if (index >= 0 && index == Tab1->currentIndex() && !m_isLoad) fnFillContent(QString());
    });
    connect(Tab1, &QTabBar::currentChanged, this, [this] {
        if (!m_isLoad) fnFillContent(QString());
    });
    connect(tvwCompany, &QTreeWidget::itemClicked, this, [this] {
        // Choosing a node drops the simple-search or date-query condition, so the list shows that
        // node under the current tab only.
        m_sqlCondition = {};
        fnFillContent(QString());
    });
    connect(cmbSort, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_isLoad) fnFillContent(QString());
    });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { fnSimpleSearch(); });
    connect(GridDetail, &MirtDisplayGrid::DisplayGrid::DblClick, this, [this] { fnGridDblClick(); });
}

void frmPeople::formLoad() {
    // m_isLoad stays set while the combos are filled, so cmbSort's change signals start no fill
    // before the columns exist.
    m_isLoad = true;
    cmbOperator->setCurrentIndex(0);
    cmbSearchField->setCurrentIndex(0);
    fnInitTree();
    // fnLoadColumns fills cmbSort, whose index every fill needs.
    fnLoadColumns();
    m_isLoad = false;
    // The first fill and the reminder wait for the first activation, when the list is shown at its size.
}

// The list is checked under its own name, with the buttons of the main window's toolbar it uses.
bool frmPeople::formCheck() {
    frmMain* main = Platform::form<frmMain>();
    // When fnCheckRight refuses, the main window's toolbar bar is hidden and false is returned.
    if (fnCheckRight(main, intGroupId, QStringLiteral("frmPeople"))) return true;
    main->CoolBar1()->hide();
    return false;
}

void frmPeople::formActivate() {
    // m_started makes this run once per window, on its first activation.
    if (!m_started) {
        m_started = true;
        fnShowRatioReminder();
        fnFillContent(QString());
    }
}

void frmPeople::formUnload() {
    fnClickToolBar(QStringLiteral("Close"));
    // However the list closes, its toolbar goes with it.
    if (frmMain* main = Platform::loadedForm<frmMain>()) main->CoolBar1()->hide();
}

QString frmPeople::fnTabKey() const {
    return Tab1->tabData(Tab1->currentIndex()).toString();
}

void frmPeople::fnRemoveCurrentRow() {
    // Only the grid row goes; the database is untouched.
    GridDetail->DeleteRow();
}

void frmPeople::fnShowTransfer(int intBm, int intGz) {
    // The person stays on the tab: the row shows the new department and work type where they are shown.
    const int row = GridDetail->Row();
    // Row 0 is the header, and a row without a key holds no person.
    if (row < 1 || GridDetail->Key().isEmpty()) return;
    // The last entry of m_showFields is empty, hence i + 1 < size; field i sits in grid column i +
    // 2.
    for (int i = 0; i + 1 < m_showFields.size(); ++i) {
        const QString& field = m_showFields[i][0];
        if (field != QLatin1String("BM") && field != QLatin1String("GZ")) continue;
        const int code = field == QLatin1String("BM") ? intBm : intGz;
        const CodesMap& map = field == QLatin1String("BM") ? colBM : colGZ;
        // A code missing from the map shows as an empty cell; the cell keeps its alignment.
        GridDetail->SetCellText(row, i + 2, map.value(QString::number(code)),
                                GridDetail->GetCellAlligment(i + 2, row));
    }
    // The row is selected again after the cell writes.
    GridDetail->setRow(row);
}

QString frmPeople::fnNodeKey() const {
    const QTreeWidgetItem* item = tvwCompany->currentItem();
    // With no current item the whole company is meant.
    return item ? item->data(0, KeyRole).toString() : kRoot;
}

// --- loading ---

void frmPeople::fnInitTree() {
    tvwCompany->clear();
    Platform::Recordset rs;
    try {
        // Departments are the codes of type 8, leaving out code 0 and cancelled codes, in code
        // order.
        rs = cnnMain.query(QStringLiteral(
            "SELECT * FROM CODES WHERE CODE_TYPE=8 AND CODE_ID<>0 AND CANCELFLAG=0 ORDER BY CODE_ID"));
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("初始化部门科室失败，失败原因："), e.description()),
               Platform::MsgCritical);
        // The tree stays empty, so fnNodeKey falls back to the root key and fills are not narrowed
        // by department.
        return;
    }
    const QIcon rootIcon = style()->standardIcon(QStyle::SP_ComputerIcon);
    const QIcon departmentIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon staffIcon = style()->standardIcon(QStyle::SP_FileIcon);
    auto* root = new QTreeWidgetItem(tvwCompany, {QStringLiteral("所有人员")});
    root->setData(0, KeyRole, kRoot);
    root->setIcon(0, rootIcon);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // Example: code 12 gives Department_12, with children Department_12_1 (healthy) and
        // Department_12_0 (disabled). fnFillContent splits these on '_' into BM=12 and JKCJ=1 or
        // 0.
        const QString key =
            QStringLiteral("Department_") + QString::number(rs.value(QStringLiteral("CODE_ID")).toLongLong());
        auto* department = new QTreeWidgetItem(root, {rs.value(QStringLiteral("CODE_NAME")).toString()});
        department->setData(0, KeyRole, key);
        department->setIcon(0, departmentIcon);
        const std::pair<const char*, const char*> children[] = {{"健康人员", "_1"}, {"残疾人员", "_0"}};
        for (const auto& [text, suffix] : children) {
            auto* child = new QTreeWidgetItem(department, {QString::fromUtf8(text)});
            child->setData(0, KeyRole, key + QLatin1String(suffix));
            child->setIcon(0, staffIcon);
        }
    }
    root->setExpanded(true);
    // The root starts selected, so the first fill covers everyone.
    tvwCompany->setCurrentItem(root);
}

void frmPeople::fnLoadColumns() {
    Platform::Recordset rs;
    try {
        // Only the shown people columns (INTTYPE 1, ISSHOW 1) are read, in SORTID order, with ID
        // breaking ties.
        rs = cnnMain.query(QStringLiteral("SELECT FIELDNAME,CHNAME,WIDTH,ALLIGNMENT,TYPECODE FROM MAPFIELD "
                                          "WHERE INTTYPE=1 AND ISSHOW=1 ORDER BY ") +
                           fnOrderKey(QStringLiteral("SORTID")) + QStringLiteral(",ID"));
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("显示人员信息字段错误，错误原因："), e.description()),
               Platform::MsgExclamation);
        return;
    }
    const int n = rs.recordCount();
    // n + 1 entries: the extra last one stays empty, and every loop over shown fields stops before
    // it; strPeopleColumns receives the same table.
    m_showFields = QVector<std::array<QString, 4>>(n + 1);
    strPeopleColumns = m_showFields;
    GridDetail->setCols(n + 1);
    // Column 0 is 600 wide, and the fields start at column 2.
    GridDetail->SetColWidth(0, 600);
    cmbSort->clear();
    QString header;
    int i = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++i) {
        const QString field = rs.value(QStringLiteral("FIELDNAME")).toString().trimmed();
        // A FIELDNAME not in MIRTPEOPLE stops the load. Example: of five rows with the third
        // invalid (i = 2), two shown fields remain plus the empty last entry, and cmbSort and the
        // header hold only their captions.
        if (!isPeopleColumn(field)) {
            inform(Platform::withReason(QStringLiteral("显示人员信息字段错误，错误原因："),
                                        QStringLiteral("无效的字段名 ") + field),
                   Platform::MsgExclamation);
            // What was loaded before stays; the rows from here on are not shown.
            m_showFields.resize(i + 1);
            m_showFields[i] = {};
            strPeopleColumns = m_showFields;
            GridDetail->setCols(i + 1);
            break;
        }
        const QString caption = rs.value(QStringLiteral("CHNAME")).toString();
        header += caption + QLatin1Char(',');
        // Each entry holds the upper-cased field, the alignment (default 1), the type code
        // (default 0) and the width (default 800), all as texts.
        m_showFields[i] = {field.toUpper(),
                           noneText(rs.value(QStringLiteral("ALLIGNMENT")), QStringLiteral("1")),
                           noneText(rs.value(QStringLiteral("TYPECODE")), QStringLiteral("0")),
                           noneText(rs.value(QStringLiteral("WIDTH")), QStringLiteral("800"))};
        strPeopleColumns[i] = m_showFields[i];
        cmbSort->addItem(caption);
        // leadingNumber reads the number at the start of the width text.
        GridDetail->SetColWidth(i + 2, int(Platform::leadingNumber(m_showFields[i][3])));
    }
    // The header is the captions joined by commas, with a trailing comma.
    GridDetail->InitHeader(header);
    // cmbSort's entries match the shown fields one to one, so index k sorts by field k.
    if (cmbSort->count() > 0) cmbSort->setCurrentIndex(0);
}

// --- filling ---

void frmPeople::fnFillContent(const QString& strMulti) {
    // n counts the shown fields and leaves out the empty last entry.
    const int n = int(m_showFields.size()) - 1;
    // ID comes first because the grid keys its rows by that column.
    QString query = QStringLiteral("SELECT ID");
    for (int i = 0; i < n; ++i)
        query += QLatin1Char(',') + m_showFields[i][0];
    query += QStringLiteral(" FROM MIRTPEOPLE WHERE ") + tabCondition(fnTabKey());
    QVariantList values;
    const QString node = fnNodeKey();
    // The department and health filters are bound as parameters; a node key with only a department
    // (two parts) filters by BM alone.
    if (!node.contains(kRoot)) {
        const QStringList parts = node.split(QLatin1Char('_'));
        query += QStringLiteral(" AND BM=?");
        values << parts.value(1).toLongLong();
        if (parts.size() == 3) {
            query += QStringLiteral(" AND JKCJ = ?");
            values << parts.value(2).toLongLong();
        }
    }
    // m_sqlCondition's text starts with AND and its placeholders follow the node's, so its values
    // are appended after the node's in the same order.
    query += m_sqlCondition.text;
    values += m_sqlCondition.values;
    // In brackets, so an OR of the combined search cannot reach past the tab's condition.
    if (!strMulti.isEmpty()) query += QStringLiteral(" AND (") + m_multiWhere + QLatin1Char(')');

    // The wait cursor lasts until this scope ends or release is called.
    Platform::WaitCursor wait;
    // The grid is hidden while it is cleared and filled, and shown again on both exits.
    GridDetail->hide();
    GridDetail->ClearContent();
    int rowsNeeded = 0;
    try {
        const int k = cmbSort->currentIndex();
        // A sort index outside the shown fields, as when no fields are shown at all, fails through
        // the same message as a database error.
        if (k < 0 || k >= n) throw Platform::DbError(5, QStringLiteral("无效的过程调用或参数"));
        // Equal values keep the order of entry (ID) whichever index the database reads by; empty values
        // come first on both engines.
        query += QStringLiteral(" ORDER BY ") + fnOrderKey(m_showFields[k][0]) + QStringLiteral(",ID");
        Platform::Recordset rs = cnnMain.query(query, values);
        // m_sql keeps the last statement run, set only once the query has succeeded.
        m_sql = query;
        const int count = rs.recordCount();
        lblRecordCount->setText(QStringLiteral("共检索到") + QString::number(count) +
                                QStringLiteral("条记录"));
        // The grid makes the rows it lacks as it fills them; here it only sheds rows, or gets its 20.
        rowsNeeded = count >= 20 ? count + 1 : 20;
        if (count < 20 || rowsNeeded < GridDetail->Rows()) GridDetail->setRows(rowsNeeded);
        GridDetail->setDefaultRowHeight(350);
        ProgressScope progress(count);
        // The coded columns show names through their maps; a Null or a code without a name gives an empty
        // cell. The grid draws every record in one fill.
        MirtDataSpy::DataSpy spy;
        spy.SetMainRecordSet(rs);
        QVector<Platform::Recordset> names;
        // names must not reallocate, because each relation keeps a pointer to its last element;
        // reserving n keeps every append in place.
        names.reserve(n);
        for (int i = 0; i < n; ++i) {
            const CodesMap* map = codedColumnMap(m_showFields[i][0]);
            if (!map) continue;
            QVector<QVector<QVariant>> pairs;
            pairs.reserve(map->size());
            for (auto it = map->cbegin(); it != map->cend(); ++it)
                pairs.append({it.key(), it.value()});
            // Each map becomes a two-column recordset of codes K and names N, joined to the field
            // through K.
            names.append(Platform::Recordset::fromRows({QStringLiteral("K"), QStringLiteral("N")},
                                                       {QMetaType::QString, QMetaType::QString}, pairs));
            MirtDataSpy::RecordsetRelation relation;
            relation.strFieldName = m_showFields[i][0];
            relation.rsRelationRecordset = &names.last();
            relation.strRelationFieldName = QStringLiteral("K");
            spy.SetRelationField(relation);
        }
        spy.GetRecordSet();
        progress.step(count / 2);
        for (int i = 0; i < n; ++i) {
            const int a = int(Platform::leadingNumber(m_showFields[i][1]));
            // An alignment of 0 is shown as 4.
            GridDetail->ColAlignment(i + 2, a == 0 ? 4 : a);
            GridDetail->SetCellText(0, i + 2, GridDetail->getCellText(0, i + 2)); // the header stays centred
        }
        // Rows are keyed by ID, the key later read back through Key().
        GridDetail->FillContent(spy, QStringLiteral("ID"));
    } catch (const Platform::DbError& e) {
        // On a failure the grid still gets the rows it would have had and is shown again, and the
        // cursor is restored before the message box.
        if (GridDetail->Rows() < rowsNeeded) GridDetail->setRows(rowsNeeded);
        GridDetail->show();
        wait.release();
        inform(Platform::withReason(QStringLiteral("显示人员信息错误，错误原因："), e.description()),
               Platform::MsgExclamation);
        return;
    }
    GridDetail->show();
}

void frmPeople::fnSimpleSearch() {
    // No selection counts as the first field, the name.
    const int field = qMax(0, cmbSearchField->currentIndex());
    // The second operator gives NOT LIKE and any other gives LIKE, both with % on each side, so
    // the value matches anywhere in the field.
    const bool contains = cmbOperator->currentIndex() != 1;
    SqlFragment condition;
    // strSearchFields must list the columns in the order of cmbSearchField's five items.
    condition.text = QStringLiteral(" AND ") + strSearchFields[size_t(field)] +
                     (contains ? QStringLiteral(" LIKE ?") : QStringLiteral(" NOT LIKE ?"));
    // PostgreSQL's LIKE takes a backslash as its escape character; here it is a plain one, as on SQLite.
    if (cnnMain.kind() == Platform::DbPostgres) condition.text += QStringLiteral(" ESCAPE ''");
    // The value is bound, not spliced in; % and _ typed by the clerk still act as wildcards.
    condition.values << QStringLiteral("%") + txtSearchValue->text() + QStringLiteral("%");
    // Replaces any earlier simple search or date-query condition.
    m_sqlCondition = condition;
    fnFillContent(QString());
}

void frmPeople::fnCombinedSearch() {
    MirtFilter::clsdll filter;
    // The three lists run in parallel, 13 entries each: column, caption and a number per column.
    // BM[CODES|8] names the same department codes the tree reads.
    filter.InitFilter(
        QStringLiteral("XM,CSRQ,SFZH,JTZZ,SGZH,CJZH,JG[CODES|3],HYZK[CODES|7],BM[CODES|8],"
                       "GZ[CODES|11],ZC[CODES|10],JCRQ,LCRQ"),
        QStringLiteral("姓名,出生日期,身份证号,家庭住址,上岗证号,残疾证号,籍贯,婚姻状况,部门,工种,"
                       "职称,进厂时间,离厂时间"),
        QStringLiteral("0,2,0,0,0,0,1,1,1,1,1,2,2"), cnnMain);
    const QString condition = filter.GetData();
    // An empty result leaves the list as it is.
    if (condition.isEmpty()) return;
    m_multiWhere = condition;
    fnFillContent(condition);
}

void frmPeople::fnGridDblClick() {
    // Only while the operator may edit.
    frmMain* main = Platform::loadedForm<frmMain>();
    // Without a loaded main window the edit goes ahead.
    if (main && !main->Toolbar1()->mayPress(QStringLiteral("Edit"))) return;
    fnClickToolBar(QStringLiteral("Edit"));
}

// --- commands ---

void frmPeople::fnClickToolBar(const QString& strKey) {
    if (strKey == QLatin1String("Close")) return;
    // An empty or non-numeric key gives 0, which counts as no selection; the name is looked up
    // only for a selected person.
    const qint32 id = qint32(GridDetail->Key().trimmed().toLongLong());
    const QString name = id != 0 ? fnGetPeopleName(id) : QString();
    const bool selected = id != 0;
    const QString tab = fnTabKey();
    // Exchange is taken as the health conversion, and Total as the contract query.
    const QString key = strKey == QLatin1String("Exchange") ? QStringLiteral("Exchange_JKCJ")
                        : strKey == QLatin1String("Total")  ? QStringLiteral("HTTotal")
                                                            : strKey;

    if (key == QLatin1String("New") || key == QLatin1String("NewJk") || key == QLatin1String("NewCj")) {
        frmPeopleModify::setIsNew(true);
        // New and NewJk open the form for a healthy person, NewCj for a disabled one.
        frmPeopleModify::setIsNewJk(key != QLatin1String("NewCj"));
        frmPeopleModify* editor = Platform::form<frmPeopleModify>();
        // On a null form nothing is shown.
        if (!editor) return;
        editor->fnInitForm();
        Platform::showModal(editor);
    } else if (key == QLatin1String("Edit")) {
        if (!selected) return inform(QStringLiteral("编辑人员信息前请先选择人员！"));
        if (tab == kDeleted) return inform(QStringLiteral("已删除人不能修改个人信息！"));
        frmPeopleModify::setPeopleId(id);
        frmPeopleModify* editor = Platform::form<frmPeopleModify>();
        if (!editor) return;
        editor->fnEditForm();
        Platform::showModal(editor);
    } else if (key == QLatin1String("Deleted") || key == QLatin1String("Retrive")) {
        const bool remove = key == QLatin1String("Deleted");
        if (!selected) return inform(QStringLiteral("请先选择人员信息"));
        // Restoring works only from the deleted tab.
        if (!remove && tab != kDeleted) return inform(QStringLiteral("请选择删除人员！"));
        const QString verb = remove ? QStringLiteral("删除") : QStringLiteral("恢复");
        if (!ask(QStringLiteral("确实要") + verb + QStringLiteral("人员（") + name +
                 QStringLiteral("）吗？")))
            return;
        if (remove && tab == kDeleted) return;
        // Exactly the one person, still as the tab showed them (not deleted, restored or moved to
        // another tab elsewhere meanwhile), else nothing is reported as done and the tab shows what is
        // stored.
        const QString shown = tabCondition(tab);
        const QString done = verb + QStringLiteral("人员（") + name + QStringLiteral("）成功！");
        // An earlier delete or restore whose outcome is unknown is settled first. Stored, and of this
        // person the same way, it is done: told so, nothing written again. Stored otherwise, the tab is
        // filled again after this press, so that it shows what is stored.
        bool refill = false;
        if (m_unsettled.pending()) {
            try {
                if (m_unsettled.settle(strConnection) == Platform::Outcome::Stored) {
                    if (id == m_unsettledId && remove == m_unsettledRemove) {
                        inform(done, Platform::MsgExclamation);
                        fnRemoveCurrentRow();
                        return;
                    }
                    refill = true;
                }
            } catch (const Platform::DbError& e) {
                // Not yet learned: nothing is written, and the one message says so.
                inform(e.description(), Platform::MsgExclamation);
                return;
            }
        }
        try {
            // fnExpectOne requires exactly one changed row. Example, deleting on the registered
            // tab: UPDATE MIRTPEOPLE SET YXX=1 WHERE ID=? AND YXX=0 AND RYZT=1, so a person
            // already changed elsewhere matches no row.
            fnExpectOne(cnnMain.execute(QStringLiteral("UPDATE MIRTPEOPLE SET YXX=? WHERE ID=?") +
                                            (shown.isEmpty() ? QString() : QStringLiteral(" AND") + shown),
                                        {remove ? 1 : 0, id}));
        } catch (const Platform::DbError& e) {
            // When m_unsettled keeps the error, the id and direction are remembered, so the next
            // press can recognise the same change once it is settled.
            if (m_unsettled.keep(e)) {
                m_unsettledId = id;
                m_unsettledRemove = remove;
            }
            inform(Platform::withReason(verb + QStringLiteral("人员（") + name + QStringLiteral("）失败！"),
                                        e.description()),
                   Platform::MsgExclamation);
            // The tab is refilled when the error says the row changed, or when a settled earlier
            // change was of something else.
            if (Platform::LoadedRow::isChanged(e) || refill) fnFillContent(QString());
            return;
        }
        inform(done, Platform::MsgExclamation);
        // A refill takes the place of removing the row, since the grid may no longer match what is
        // stored.
        if (refill)
            fnFillContent(QString());
        else
            fnRemoveCurrentRow();
    } else if (key == QLatin1String("Retire")) {
        if (!selected) return inform(QStringLiteral("请先选择人员信息"));
        if (tab == kDeleted) return inform(QStringLiteral("删除人员不能离职！"));
        frmRetire::setPeopleId(id);
        frmRetire::setPeopleName(name);
        frmRetire* dialog = Platform::form<frmRetire>();
        // From the registered tab a retirement is entered new; from the other tabs the existing
        // record is edited.
        if (tab == kUsed)
            dialog->fnIintNew();
        else
            dialog->fnInitEdit();
        Platform::showModal(dialog);
    } else if (key == QLatin1String("Turn")) {
        if (!selected) return inform(QStringLiteral("转换前请先选择人员！"));
        if (tab != kUsed) return inform(QStringLiteral("只有在职人员才能进行人员调动！"));
        frmTurn::setPeopleId(id);
        frmTurn::setPeopleName(name);
        frmTurn* dialog = Platform::form<frmTurn>();
        dialog->fnIintForm();
        Platform::showModal(dialog);
    } else if (key == QLatin1String("TurnInfo")) {
        if (!selected) return inform(QStringLiteral("请先选择人员！"));
        frmTurnInfo::setPeopleId(id);
        // Unloading first makes the form load again, and so fill for the id just set.
        Platform::unloadForm<frmTurnInfo>(); // it fills as it loads
        Platform::showModal(Platform::form<frmTurnInfo>());
    } else if (key == QLatin1String("Exchange_JKCJ") || key == QLatin1String("Exchange_SCFSC")) {
        const bool health = key == QLatin1String("Exchange_JKCJ");
        if (!selected) return inform(QStringLiteral("转换前请先选择人员！"));
        if (tab != kUsed) return inform(QStringLiteral("只有在职人员才能进行人员转换！"));
        // -1 means the read failed. Otherwise a non-zero health flag means a healthy person, as in
        // the tree's _1 children, and a type of 0 means production staff.
        const int flag = health ? fnGetPeopleJkcj(id) : fnGetPeopleRylx(id);
        if (flag == -1)
            return inform(health ? QStringLiteral("取健康残疾信息失败！")
                                 : QStringLiteral("取人员类型失败！"),
                          Platform::MsgExclamation);
        if (health) {
            frmExchangeJKCJ::setExchangeKey(flag != 0 ? QStringLiteral("JKTOCJ") : QStringLiteral("CJTOJK"));
            frmExchangeJKCJ::setPeopleId(id);
            frmExchangeJKCJ::setPeopleName(name);
            frmExchangeJKCJ* dialog = Platform::form<frmExchangeJKCJ>();
            dialog->fnInitForm();
            Platform::showModal(dialog);
        } else {
            frmExchangeRylx::setExchangeKey(flag == 0 ? QStringLiteral("SCTOFSC")
                                                      : QStringLiteral("FSCTOSC"));
            frmExchangeRylx::setPeopleId(id);
            frmExchangeRylx::setPeopleName(name);
            frmExchangeRylx* dialog = Platform::form<frmExchangeRylx>();
            dialog->fnInitForm();
            Platform::showModal(dialog);
        }
    } else if (key == QLatin1String("HTTotal") || key == QLatin1String("SYTotal") ||
               key == QLatin1String("TXTotal") || key == QLatin1String("LZTotal")) {
        static const QStringList totals = {QStringLiteral("HTTotal"), QStringLiteral("SYTotal"),
                                           QStringLiteral("TXTotal"), QStringLiteral("LZTotal")};
        // The position in the list, 0 to 3, becomes frmDateTotal's TOTALTYPE: contract, probation,
        // retirement, leaving.
        frmDateTotal::setTOTALTYPE(int(totals.indexOf(key)));
        frmDateTotal* window = Platform::form<frmDateTotal>();
        window->fnInitForm();
        Platform::showModal(window);
    } else if (key == QLatin1String("Search")) {
        fnCombinedSearch();
    } else if (key == QLatin1String("Print") || key == QLatin1String("Preview") ||
               key == QLatin1String("PriviewEdit")) {
        // The list as the grid holds it, with the widths of the shown columns.
        QStringList widths;
        // The widths of the shown fields, in grid order.
        for (int i = 0; i + 1 < m_showFields.size(); ++i)
            widths << m_showFields[i][3];
        // Printed or previewed straight, the preview window stays hidden and its rights do not apply.
        frmPreview* preview = key == QLatin1String("PriviewEdit") ? Platform::form<frmPreview>()
                                                                  : Platform::hiddenForm<frmPreview>();
        // Nothing follows when the preview cannot be opened or the list cannot be laid out in it.
        if (!preview || !preview->fnPrintPeopleInfo(*GridDetail, widths)) return;
        // Its files are proposed under the list's own title, never the last report's.
        frmPreview::setCurrentModule(QStringLiteral("人员信息查询打印"));
        // Print and Preview run the sheet directly and report through fnPrintResult; PriviewEdit
        // shows the preview window instead.
        if (key == QLatin1String("Print"))
            fnPrintResult(preview->Cell1->SheetPrint(true));
        else if (key == QLatin1String("Preview"))
            fnPrintResult(preview->Cell1->SheetPreview(true));
        else
            Platform::showModal(preview);
    } else if (key == QLatin1String("Exit")) {
        frmMain* main = Platform::form<frmMain>();
        // The main window's toolbar is passed on before the list unloads, and its bar is hidden
        // after.
        fnRegisterModule(this, main->Toolbar1());
        Platform::unloadForm(this);
        main->CoolBar1()->hide();
    }
}

void frmPeople::fnShowRatioReminder() {
    // The reminder is always shown; the warning follows only when the ratio is exceeded.
    const RatioOutcome r = fnComputeRatio(fnReadRatioCounts(), intFscRybl);
    inform(r.strReminder, Platform::MsgExclamation);
    if (r.blnExceeded) inform(r.strWarning, Platform::MsgExclamation);
}

} // namespace MirtManage
