#include "frmMapFieldSort.h"
#include "frmMapFieldSturcture.h"

#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "ui/Behaviours.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace MirtManage {

frmMapFieldSort::frmMapFieldSort() {
    setObjectName(QStringLiteral("frmMapFieldSort"));
    setWindowTitle(QStringLiteral("排序"));

    list_struct = new QListWidget(this);
    list_struct->setObjectName(QStringLiteral("list_struct"));
    bt_up = Platform::makeArrowButton(this, "bt_up", Qt::UpArrow);
    bt_down = Platform::makeArrowButton(this, "bt_down", Qt::DownArrow);
    // Beside the list, under the arrows: not the usual row.
    cmdOk = Platform::makeButton(this, "cmdOk", QStringLiteral("确定(&O)"));
    cmdCancel = Platform::makeButton(this, "cmdCancel", QStringLiteral("取消(&Q)"));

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
    m_loaded.clear();
    m_isLoaded = false;
    Platform::Recordset rs;
    m_set = Platform::form<frmMapFieldSturcture>()->cmbContent->currentData().toInt();
    if (fnGetRecordset(QStringLiteral("SELECT * FROM MAPFIELD WHERE INTTYPE=") + QString::number(m_set) +
                           QStringLiteral(" AND ISSHOW=1  ORDER BY ") + fnOrderKey(QStringLiteral("SORTID")) +
                           QStringLiteral(",ID"),
                       rs) != 0)
        return;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        m_fields.append(
            {rs.value(QStringLiteral("CHNAME")).toString(), rs.value(QStringLiteral("ID")).toInt()});
    try {
        m_loaded = fnOrderOf(rs);
        m_isLoaded = true;
    } catch (const Platform::DbError&) {
        // no order to check a save against: it is refused
    }
}

QStringList frmMapFieldSort::fnOrderOf(Platform::Recordset& rs) {
    QStringList order;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QVariant shown = rs.value(QStringLiteral("ISSHOW"));
        if (shown.isNull() || shown.toInt() != 1) continue;
        const QVariant sortId = rs.value(QStringLiteral("SORTID"));
        order << rs.value(QStringLiteral("ID")).toString() + QLatin1Char(':') +
                     (sortId.isNull() ? QString() : sortId.toString());
    }
    std::sort(order.begin(), order.end());
    return order;
}

void frmMapFieldSort::fnFillList() {
    m_filling = true;
    list_struct->clear();
    for (const Field& f : m_fields) {
        auto* item = new QListWidgetItem(f.caption, list_struct);
        item->setData(Qt::UserRole, f.id);
    }
    m_filling = false;
}

void frmMapFieldSort::list_struct_Click() {
    if (!m_filling && list_struct->currentRow() >= 0) m_index = list_struct->currentRow();
}

// Up (-1) or down (+1): swaps the selected entry with its neighbour and keeps it selected; the index
// follows the selection through list_struct_Click. Each entry keeps its field's ID, which the save reads.
void frmMapFieldSort::move(int step) {
    // Before any click the first entry counts as selected.
    if (list_struct->currentRow() < 0) list_struct->setCurrentRow(m_index);
    Platform::moveCurrentEntry(list_struct, step);
}

void frmMapFieldSort::cmdOk_Click() {
    if (fnSaveSort() == 0) Platform::unloadForm(this);
}

int frmMapFieldSort::fnSaveSort() {
    if (list_struct->count() == 0) return 0;
    // The order this save writes, as fnOrderOf reads it.
    QStringList written;
    for (int i = 0; i < list_struct->count(); ++i)
        written << list_struct->item(i)->data(Qt::UserRole).toString() + QLatin1Char(':') +
                       QString::number(i + 1);
    std::sort(written.begin(), written.end());
    try {
        // Stored, the earlier save's order is what this one is checked against.
        if (m_unsettled.pending() && m_unsettled.settle(strConnection) == Platform::Outcome::Stored)
            m_loaded = m_written;
        Platform::Transaction trans(strConnection);
        if (!m_isLoaded) throw Platform::DbError(-1, QStringLiteral("打开时未能读取字段的顺序"));
        // Every field of the set, locked, so that no field is shown or hidden meanwhile: another clerk's
        // order, or a field shown or hidden since the list was loaded, is never renumbered unseen.
        Platform::Recordset now =
            trans.query(QStringLiteral("SELECT ID,ISSHOW,SORTID FROM MAPFIELD WHERE INTTYPE=?") +
                            (trans.connection().kind() == Platform::DbPostgres ? QStringLiteral(" FOR UPDATE")
                                                                               : QString()),
                        {m_set});
        const QStringList order = fnOrderOf(now);
        if (order != m_loaded) {
            // Named as the layout window names the set, and by what moved: a field shown or hidden, or
            // the order alone.
            auto ids = [](const QStringList& fields) {
                QStringList out;
                for (const QString& f : fields)
                    out << f.section(QLatin1Char(':'), 0, 0);
                return out;
            };
            frmMapFieldSturcture* layout = Platform::loadedForm<frmMapFieldSturcture>();
            throw Platform::LoadedRow::changedError(
                layout
                    ? QStringLiteral("显示内容（") + layout->cmbContent->currentText() + QStringLiteral("）")
                    : QString(),
                {ids(order) != ids(m_loaded) ? QStringLiteral("显示") : QStringLiteral("排序")});
        }
        for (int i = 0; i < list_struct->count(); ++i)
            trans.execute(QStringLiteral("UPDATE MAPFIELD SET SORTID=? WHERE ID=?"),
                          {i + 1, list_struct->item(i)->data(Qt::UserRole)});
        trans.commit();
    } catch (const Platform::DbError& e) { // the transaction rolled back as it went out of scope
        if (m_unsettled.keep(e)) m_written = written;
        if (Platform::LoadedRow::isChanged(e))
            fnShowDbFailure(QString(), e);
        else
            inform(Platform::withReason(QStringLiteral("保存设置失败，失败原因："), e.description()));
        return e.number();
    }
    m_loaded = written;
    Platform::form<frmMapFieldSturcture>()->setIsSort(true);
    return 0;
}

} // namespace MirtManage
