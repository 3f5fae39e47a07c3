#include "frmMoneyStructSort.h"

#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "ui/Behaviours.h"
#include "ui/WindowKit.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

namespace MirtManage {

namespace {
// Each entry keeps the ID of its item, so the order is written by ID.
constexpr int IdRole = Qt::UserRole;
} // namespace

frmMoneyStructSort::frmMoneyStructSort() {
    setObjectName(QStringLiteral("frmMoneyStructSort"));
    setWindowTitle(QStringLiteral("工资结构表排序"));

    list_struct = new QListWidget(this);
    list_struct->setObjectName(QStringLiteral("list_struct"));
    bt_up = Platform::makeArrowButton(this, "bt_up", Qt::UpArrow);
    bt_down = Platform::makeArrowButton(this, "bt_down", Qt::DownArrow);
    const Platform::OkCancel buttons = Platform::makeOkCancel(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;

    auto* layout = new QGridLayout(this);
    layout->addWidget(list_struct, 0, 0, 4, 1);
    layout->addWidget(bt_up, 0, 1);
    layout->addWidget(bt_down, 1, 1);
    layout->setRowStretch(2, 1);
    layout->addLayout(buttons.row, 4, 0, 1, 2);
    resize(Platform::twips(4200), Platform::twips(4800));

    connect(bt_up, &QPushButton::clicked, this, [this] { bt_up_Click(); });
    connect(bt_down, &QPushButton::clicked, this, [this] { bt_down_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
}

void frmMoneyStructSort::formLoad() {
    fnLoadStruct();
    fnFillList();
}

int frmMoneyStructSort::fnGetStructCount() {
    return cnnMain
        .query(QStringLiteral("select count(*) as i_count from gz_struct where state='1' and is_change='2'"))
        .value(QStringLiteral("i_count"))
        .toInt();
}

QStringList frmMoneyStructSort::fnOrderOf(Platform::Recordset& rs) {
    QStringList order;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        order << rs.value(QStringLiteral("id")).toString() + QLatin1Char(':') +
                     rs.value(QStringLiteral("sort_id")).toString() + QLatin1Char(':') +
                     rs.value(QStringLiteral("s_name")).toString();
    order.sort();
    return order;
}

void frmMoneyStructSort::fnLoadStruct() {
    m_names.clear();
    m_ids.clear();
    m_count = 0;
    try {
        const int count = fnGetStructCount();
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral("select * from gz_struct where state='1' and is_change='2' order by sort_id,id"));
        for (rs.moveFirst(); !rs.eof() && m_names.size() < count; rs.moveNext()) {
            m_names << rs.value(QStringLiteral("s_name")).toString();
            m_ids << rs.value(QStringLiteral("id")).toInt();
        }
        m_count = int(m_names.size());
        m_loadedOrder = fnOrderOf(rs);
    } catch (const Platform::DbError& e) {
        m_names.clear();
        m_ids.clear();
        m_count = 0;
        m_loadedOrder.clear();
        inform(QStringLiteral("显示工资结构表错误") + e.description(), Platform::MsgExclamation);
    }
}

void frmMoneyStructSort::fnFillList() {
    list_struct->clear();
    for (int i = 0; i < m_count; ++i) {
        auto* item = new QListWidgetItem(m_names.at(i), list_struct);
        item->setData(IdRole, m_ids.at(i));
    }
}

void frmMoneyStructSort::bt_up_Click() {
    Platform::moveCurrentEntry(list_struct, -1);
}

void frmMoneyStructSort::bt_down_Click() {
    Platform::moveCurrentEntry(list_struct, 1);
}

void frmMoneyStructSort::fnUpdateSortId(Platform::Transaction& t, int intId, int intSortId) {
    // Only an item still listed here: one deleted, or made inactive or built-in, elsewhere meanwhile is
    // no success.
    fnExpectOne(
        t.execute(QStringLiteral("update gz_struct set sort_id=? where id=? and state='1' and is_change='2'"),
                  {intSortId, intId}));
}

void frmMoneyStructSort::cmdOK_Click() {
    // All numbers or none: a half-written order would print the items mixed.
    try {
        Platform::Transaction t(strConnection);
        // Another clerk's order, or an item added or removed since the list was read, is never renumbered
        // unseen (locked on the server, so that it cannot change between this check and the writes).
        Platform::Recordset now = t.query(
            QStringLiteral("select id,sort_id,s_name from gz_struct where state='1' and is_change='2'") +
            (t.connection().kind() == Platform::DbPostgres ? QStringLiteral(" for update") : QString()));
        if (fnOrderOf(now) != m_loadedOrder)
            throw Platform::DbError(Platform::LoadedRow::Changed, kListRowChanged);
        for (int i = 0; i < list_struct->count(); ++i)
            fnUpdateSortId(t, list_struct->item(i)->data(IdRole).toInt(), i + 3);
        t.commit();
    } catch (const Platform::DbError& e) {
        inform(QStringLiteral("设置失败，失败原因：") + e.description(), Platform::MsgExclamation);
        if (Platform::LoadedRow::isChanged(e)) {
            fnLoadStruct();
            fnFillList();
        }
        return;
    }
    Platform::unloadForm(this);
}

} // namespace MirtManage
