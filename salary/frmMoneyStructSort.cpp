#include "frmMoneyStructSort.h"

#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "ui/Behaviours.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSet>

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

QMap<int, frmMoneyStructSort::Listed> frmMoneyStructSort::fnListedOf(Platform::Recordset& rs) {
    QMap<int, Listed> listed;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        listed.insert(
            rs.value(QStringLiteral("id")).toInt(),
            {rs.value(QStringLiteral("sort_id")).toString(), rs.value(QStringLiteral("s_name")).toString()});
    return listed;
}

std::optional<Platform::DbError> frmMoneyStructSort::fnRefusal(Platform::Transaction& t) const {
    // Every row, listed or not: an item no longer listed is told apart from one that is gone.
    Platform::Recordset rs =
        t.query(QStringLiteral("select id,sort_id,s_name,state,is_change from gz_struct") +
                (t.connection().kind() == Platform::DbPostgres ? QStringLiteral(" for update") : QString()));
    QMap<int, Listed> now;
    QSet<int> stored;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const int id = rs.value(QStringLiteral("id")).toInt();
        stored.insert(id);
        if (rs.value(QStringLiteral("state")).toString() == QStringLiteral("1") &&
            rs.value(QStringLiteral("is_change")).toString() == QStringLiteral("2"))
            now.insert(id, {rs.value(QStringLiteral("sort_id")).toString(),
                            rs.value(QStringLiteral("s_name")).toString()});
    }
    const auto item = [](const Listed& l) {
        return QStringLiteral("工资项（") + l.name + QStringLiteral("）");
    };
    // Only a row that is gone is a deletion; a name or place changed elsewhere names what changed.
    for (auto it = m_loaded.cbegin(); it != m_loaded.cend(); ++it)
        if (!stored.contains(it.key())) return Platform::LoadedRow::deletedError(item(it.value()));
    for (auto it = m_loaded.cbegin(); it != m_loaded.cend(); ++it) {
        const auto found = now.constFind(it.key());
        if (found == now.cend()) return Platform::LoadedRow::changedError(); // made built-in or inactive
        QStringList changed;
        if (found->name != it->name) changed << QStringLiteral("名称");
        if (found->sort != it->sort) changed << QStringLiteral("顺序");
        if (!changed.isEmpty()) return Platform::LoadedRow::changedError(item(it.value()), changed);
    }
    // An item added meanwhile.
    if (now.size() != m_loaded.size()) return Platform::LoadedRow::changedError();
    return std::nullopt;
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
        m_loaded = fnListedOf(rs);
    } catch (const Platform::DbError& e) {
        m_names.clear();
        m_ids.clear();
        m_count = 0;
        m_loaded.clear();
        inform(Platform::withReason(QStringLiteral("显示工资结构表错误"), e.description()),
               Platform::MsgExclamation);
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
    QMap<int, Listed> written = m_loaded;
    for (int i = 0; i < list_struct->count(); ++i) {
        const auto it = written.find(list_struct->item(i)->data(IdRole).toInt());
        if (it != written.end()) it->sort = QString::number(i + 3);
    }
    try {
        // Stored, the earlier save's order is what this one is checked against.
        if (m_unsettled.pending() && m_unsettled.settle(strConnection) == Platform::Outcome::Stored)
            m_loaded = m_written;
        Platform::Transaction t(strConnection);
        // Another clerk's order, or an item added or removed since the list was read, is never renumbered
        // unseen (locked on the server, so that it cannot change between this check and the writes).
        if (const std::optional<Platform::DbError> refusal = fnRefusal(t)) throw *refusal;
        for (int i = 0; i < list_struct->count(); ++i)
            fnUpdateSortId(t, list_struct->item(i)->data(IdRole).toInt(), i + 3);
        t.commit();
    } catch (const Platform::DbError& e) {
        if (m_unsettled.keep(e)) m_written = written;
        fnShowDbFailure(QStringLiteral("设置失败，失败原因："), e, Platform::MsgExclamation,
                        Platform::kMsgTitle);
        if (Platform::LoadedRow::isChanged(e)) {
            fnLoadStruct();
            fnFillList();
        }
        return;
    }
    Platform::unloadForm(this);
}

} // namespace MirtManage
