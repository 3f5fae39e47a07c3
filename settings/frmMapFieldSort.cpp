#include "frmMapFieldSort.h"
#include "frmMapFieldSturcture.h"

#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"

#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/MsgBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace MirtManage {

frmMapFieldSort::frmMapFieldSort() {
    setObjectName(QStringLiteral("frmMapFieldSort"));
    setWindowTitle(QStringLiteral("排序"));

    list_struct = new QListWidget(this);
    list_struct->setObjectName(QStringLiteral("list_struct"));
    bt_up = new QPushButton(this);
    bt_up->setObjectName(QStringLiteral("bt_up"));
    bt_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    bt_down = new QPushButton(this);
    bt_down->setObjectName(QStringLiteral("bt_down"));
    bt_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    cmdOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(QStringLiteral("取消(&Q)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {bt_up, bt_down, cmdOk, cmdCancel})
        b->setAutoDefault(false);

    auto* side = new QVBoxLayout;
    side->addStretch();
    side->addWidget(bt_up);
    side->addWidget(bt_down);
    side->addStretch();
    side->addWidget(cmdOk);
    side->addWidget(cmdCancel);
    auto* layout = new QGridLayout(this);
    layout->addWidget(list_struct, 0, 0);
    layout->addLayout(side, 0, 1);
    resize(Platform::twips(4400), Platform::twips(4800));

    Platform::setCancelButton(this, cmdCancel);

    connect(list_struct, &QListWidget::currentRowChanged, this, [this] { list_struct_Click(); });
    connect(bt_up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(bt_down, &QPushButton::clicked, this, [this] { move(1); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
}

void frmMapFieldSort::formLoad() {
    fnLoadFields();
    fnFillList();
}

void frmMapFieldSort::fnLoadFields() {
    m_fields.clear();
    Platform::Recordset rs;
    const int set = Platform::form<frmMapFieldSturcture>()->cmbContent->currentData().toInt();
    if (fnGetRecordset(QStringLiteral("SELECT * FROM MAPFIELD WHERE INTTYPE=") + QString::number(set) +
                           QStringLiteral(" AND ISSHOW=1  ORDER BY SORTID IS NOT NULL,SORTID"),
                       rs) != 0)
        return;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        m_fields.append({rs.value(QStringLiteral("CHNAME")).toString(), rs.value(QStringLiteral("ID")).toInt()});
}

void frmMapFieldSort::fnFillList() {
    m_filling = true;
    list_struct->clear();
    for (const Field& f : m_fields)
        list_struct->addItem(f.caption);
    m_filling = false;
}

void frmMapFieldSort::list_struct_Click() {
    if (!m_filling && list_struct->currentRow() >= 0) m_index = list_struct->currentRow();
}

// Up (-1) or down (+1): swaps the selected entry with its neighbour and keeps it selected.
void frmMapFieldSort::move(int step) {
    const int to = m_index + step;
    if (to < 0 || to >= m_fields.size()) return;
    m_fields.swapItemsAt(m_index, to);
    fnFillList();
    m_index = to;
    list_struct->setCurrentRow(to);
}

void frmMapFieldSort::cmdOk_Click() {
    if (fnSaveSort() == 0) Platform::unloadForm(this);
}

int frmMapFieldSort::fnSaveSort() {
    if (m_fields.isEmpty()) return 0;
    try {
        Platform::Transaction trans(strConnection);
        for (int i = 0; i < m_fields.size(); ++i)
            trans.execute(QStringLiteral("UPDATE MAPFIELD SET SORTID=? WHERE ID=?"), {i + 1, m_fields[i].id});
        trans.commit();
    } catch (const Platform::DbError& e) { // the transaction rolled back as it went out of scope
        Platform::msgBox(QStringLiteral("保存设置失败，失败原因：") + e.description(), Platform::MsgOkOnly,
                         Platform::MsgInformation, QStringLiteral("提示信息"));
        return e.number();
    }
    Platform::form<frmMapFieldSturcture>()->setIsSort(true);
    return 0;
}

} // namespace MirtManage
