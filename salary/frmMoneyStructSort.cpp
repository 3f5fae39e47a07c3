#include "frmMoneyStructSort.h"

#include "shell/mdlDefineValue.h"

#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/MsgBox.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

namespace MirtManage {

namespace {
const QString kTitle = QStringLiteral("提示信息");
}

frmMoneyStructSort::frmMoneyStructSort() {
    setObjectName(QStringLiteral("frmMoneyStructSort"));
    setWindowTitle(QStringLiteral("工资结构表排序"));

    list_struct = new QListWidget(this);
    list_struct->setObjectName(QStringLiteral("list_struct"));
    bt_up = new QPushButton(this);
    bt_up->setObjectName(QStringLiteral("bt_up"));
    bt_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    bt_down = new QPushButton(this);
    bt_down->setObjectName(QStringLiteral("bt_down"));
    bt_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    cmdOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消(&Q)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {bt_up, bt_down, cmdOK, cmdCancel})
        b->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(list_struct, 0, 0, 4, 1);
    layout->addWidget(bt_up, 0, 1);
    layout->addWidget(bt_down, 1, 1);
    layout->setRowStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 4, 0, 1, 2);
    resize(Platform::twips(4200), Platform::twips(4800));

    Platform::setCancelButton(this, cmdCancel);
    connect(list_struct, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) m_position = row;
    });
    connect(bt_up, &QPushButton::clicked, this, [this] { bt_up_Click(); });
    connect(bt_down, &QPushButton::clicked, this, [this] { bt_down_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
}

void frmMoneyStructSort::formLoad() {
    m_position = 0;
    fnLoadStruct();
    fnFillList();
}

int frmMoneyStructSort::fnGetStructCount() {
    return cnnMain
        .query(QStringLiteral("select count(*) as i_count from gz_struct where state='1' and is_change='2'"))
        .value(QStringLiteral("i_count"))
        .toInt();
}

void frmMoneyStructSort::fnLoadStruct() {
    m_names.clear();
    m_ids.clear();
    m_count = 0;
    try {
        const int count = fnGetStructCount();
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral("select * from gz_struct where state='1' and is_change='2' order by sort_id"));
        for (rs.moveFirst(); !rs.eof() && m_names.size() < count; rs.moveNext()) {
            m_names << rs.value(QStringLiteral("s_name")).toString();
            m_ids << rs.value(QStringLiteral("id")).toInt();
        }
        m_count = int(m_names.size());
    } catch (const Platform::DbError& e) {
        m_names.clear();
        m_ids.clear();
        m_count = 0;
        Platform::msgBox(QStringLiteral("显示工资结构表错误") + e.description(), Platform::MsgOkOnly,
                         Platform::MsgExclamation, kTitle);
    }
}

void frmMoneyStructSort::fnFillList() {
    list_struct->clear();
    for (int i = 0; i < m_count; ++i)
        list_struct->addItem(m_names.at(i));
}

void frmMoneyStructSort::moveSelected(int intStep) {
    const int other = m_position + intStep;
    if (m_position < 0 || m_position >= m_count || other < 0 || other >= m_count) return;
    m_names.swapItemsAt(m_position, other);
    m_ids.swapItemsAt(m_position, other);
    fnFillList();
    m_position = other;
    list_struct->setCurrentRow(other);
}

void frmMoneyStructSort::bt_up_Click() {
    moveSelected(-1);
}

void frmMoneyStructSort::bt_down_Click() {
    moveSelected(1);
}

void frmMoneyStructSort::fnUpdateSortId(Platform::Transaction& t, int intId, int intSortId) {
    t.execute(QStringLiteral("update gz_struct set sort_id=? where id=?"), {intSortId, intId});
}

void frmMoneyStructSort::cmdOK_Click() {
    // All numbers or none: a half-written order would print the items mixed.
    try {
        Platform::Transaction t(strConnection);
        for (int i = 0; i < m_count; ++i)
            fnUpdateSortId(t, m_ids.at(i), i + 3);
        t.commit();
    } catch (const Platform::DbError& e) {
        Platform::msgBox(QStringLiteral("设置失败，失败原因：") + e.description(), Platform::MsgOkOnly,
                         Platform::MsgExclamation, kTitle);
        return;
    }
    Platform::unloadForm(this);
}

} // namespace MirtManage
