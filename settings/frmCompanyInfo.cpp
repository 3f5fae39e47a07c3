/*
 * Edits the single COMPANYINFO row. kFields drives everything: the grid layout, the widget list
 * m_fields, the load and the UPDATE, so m_fields[i] always belongs to kFields[i]. Loading records
 * the row in m_loaded. OK first settles an earlier save whose outcome was unknown. It then checks
 * the row against m_loaded, writes it and rereads it, all in one transaction. A failure after the
 * reread is kept in m_save for the next press. The dialog closes only after a committed save or
 * Cancel.
 */
#include "settings/frmCompanyInfo.h"
#include "settings/mdlCompanyInfo.h"

#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/DateField.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
// Column, caption and column of the form (0 left, 1 right, 2 below across both), in tab order.
struct Field {
    const char* column;
    const char* caption;
    int side;
};
// The order is load-bearing. The constructor's box(i) casts assume indices 5 (ZCRQ) and 16 (JCNY)
// are the only date fields, and tab order follows this list.
const Field kFields[] = {
    {"GSMC", "企业名称", 0},       {"DZ", "企业地址", 0},         {"FRDB", "法人代表", 0},
    {"QYXZ", "企业性质", 0},       {"ZBDW", "主办单位", 0},       {"ZCRQ", "注册日期", 0},
    {"DH", "联系电话", 0},         {"CZ", "传         真", 0},    {"YB", "邮         编", 0},
    {"FLZSH", "福利企业证号", 1},  {"NSRSBH", "纳税人识别号", 1}, {"GSDJZH", "工商登记证号", 1},
    {"SWDJZH", "税务登记证号", 1}, {"QYBM", "企业编码", 1},       {"CQZDMJ", "厂区占地面积", 1},
    {"JZMJ", "建筑面积", 1},       {"JCNY", "建厂年月", 1},       {"ZCZJ", "注册资金", 1},
    {"BZ", "备         注", 2},
};

// Only these two columns get a DateField. Every other column gets a QLineEdit, which the
// static_casts elsewhere rely on.
bool isDate(const char* column) {
    return qstrcmp(column, "ZCRQ") == 0 || qstrcmp(column, "JCNY") == 0;
}

QStringList columns() {
    QStringList all;
    for (const Field& f : kFields)
        all << QLatin1String(f.column);
    return all;
}
} // namespace

frmCompanyInfo::frmCompanyInfo() {
    setObjectName(QStringLiteral("frmCompanyInfo"));
    setWindowTitle(QStringLiteral("企业基本信息设置"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(Platform::twips(120));
    // Each side keeps its own next row. Side 0 and side 1 each hold nine fields (rows 0–8), so BZ
    // lands at row qMax(9, 9) = 9, under both. BZ does not advance either counter, which works
    // because it comes last.
    int row[2] = {0, 0};
    int n = 0;
    for (const Field& f : kFields) {
        auto* label = new QLabel(QString::fromUtf8(f.caption), this);
        label->setObjectName(QStringLiteral("Label%1").arg(++n));
        QWidget* field = nullptr;
        if (isDate(f.column)) {
            auto* date = new Platform::DateField(this);
            date->setObjectName(QStringLiteral("dt") + QLatin1String(f.column));
            field = date;
        } else {
            auto* box = new QLineEdit(this);
            box->setObjectName(QStringLiteral("txt") + QLatin1String(f.column));
            field = box;
        }
        m_fields << field;
        if (f.side == 2) {
            const int r = qMax(row[0], row[1]);
            grid->addWidget(label, r, 0);
            grid->addWidget(field, r, 1, 1, 3);
        } else {
            // side * 2 puts the label in grid column 0 or 2 and its field in column 1 or 3. Those
            // field columns are the ones stretched below.
            grid->addWidget(label, row[f.side], f.side * 2);
            grid->addWidget(field, row[f.side]++, f.side * 2 + 1);
        }
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Valid only for non-date indices. Calling box(5) or box(16) would cast a DateField to
    // QLineEdit.
    auto box = [this](int i) { return static_cast<QLineEdit*>(m_fields.at(i)); };
    txtGSMC = box(0), txtDZ = box(1), txtFRDB = box(2), txtQYXZ = box(3), txtZBDW = box(4);
    dtZCRQ = static_cast<Platform::DateField*>(m_fields.at(5));
    txtDH = box(6), txtCZ = box(7), txtYB = box(8), txtFLZSH = box(9), txtNSRSBH = box(10),
    txtGSDJZH = box(11);
    txtSWDJZH = box(12), txtQYBM = box(13), txtCQZDMJ = box(14), txtJZMJ = box(15);
    dtJCNY = static_cast<Platform::DateField*>(m_fields.at(16));
    txtZCZJ = box(17), txtBZ = box(18);

    const Platform::OkCancel buttons = Platform::makeOkCancel(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.row);
    setMinimumWidth(Platform::twips(9000));

    // Tab order follows kFields, then OK and Cancel. Enter moves focus through the same list.
    for (qsizetype i = 1; i < m_fields.size(); ++i)
        setTabOrder(m_fields.at(i - 1), m_fields.at(i));
    setTabOrder(txtBZ, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    Platform::installEnterToTab(m_fields);

    connect(cmdOK, &QPushButton::clicked, this, [this] { fnSaveCompanyInfo(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmCompanyInfo::formLoad() {
    fnLoadCompanyInfo();
    txtGSMC->setFocus();
}

bool frmCompanyInfo::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmCompanyInfo::fnLoadCompanyInfo() {
    try {
        const Platform::Recordset rs = fnOpenCompanyInfo();
        // With no row, the fields stay empty and m_loaded stays unloaded.
        if (rs.recordCount() == 0) return;
        QStringList captions;
        for (const Field& f : kFields)
            captions << QString::fromUtf8(f.caption);
        m_loaded = Platform::LoadedRow(QStringLiteral("COMPANYINFO"), columns());
        m_loaded.nameAs(QString(), captions);
        m_loaded.take(rs);
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            // Indexing kFields by i is valid because m_fields was built in kFields order.
            const QVariant value = rs.value(QLatin1String(kFields[i].column));
            // A Null date stays empty: no date is invented for the operator.
            if (auto* date = qobject_cast<Platform::DateField*>(m_fields.at(i)))
                date->setValue(value.toDate());
            else
                static_cast<QLineEdit*>(m_fields.at(i))->setText(value.toString());
        }
    } catch (const Platform::DbError&) {
        // the dialog opens with what it could fill
    }
}

void frmCompanyInfo::fnSaveCompanyInfo() {
    QStringList sets;
    QVariantList values;
    // Placeholders and bound values are appended in the same order. For example, "GSMC=?" pairs
    // with the trimmed text of txtGSMC.
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        sets << QLatin1String(kFields[i].column) + QStringLiteral("=?");
        if (auto* date = qobject_cast<Platform::DateField*>(m_fields.at(i)))
            values << (date->isEmpty() ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(date->value()));
        else
            values << static_cast<QLineEdit*>(m_fields.at(i))->text().trimmed();
    }
    // Stored, the earlier save is what this one replaces: the clerk's own values are no change of another
    // operator's.
    if (!fnSettleDialogSave(m_save, m_loaded, QStringLiteral("保存企业信息设置失败!"),
                            Platform::MsgInformation, QStringLiteral("错误提示")))
        return;
    // This stays unloaded unless the reread succeeded. That means only a failure at commit, when
    // the write may have landed, is kept for settling.
    Platform::LoadedRow written;
    try {
        // The table holds the one row: no WHERE. A row missing (or not made) was never loaded: no save.
        Platform::Transaction t(strConnection);
        // The check runs inside the transaction and before the UPDATE. If another operator changed
        // the row since loading, the save fails instead of overwriting it.
        m_loaded.requireUnchanged(t.connection());
        t.execute(QStringLiteral("UPDATE COMPANYINFO SET ") + sets.join(QLatin1Char(',')), values);
        written = m_loaded.reloaded(t.connection());
        t.commit();
    } catch (const Platform::DbError& e) {
        // The kept values and reread row let the next press judge what this save left behind.
        if (written.isLoaded()) m_save.keep(e, written, values);
        fnShowDbFailure(QStringLiteral("保存企业信息设置失败!"), e, Platform::MsgInformation,
                        QStringLiteral("错误提示"));
        return;
    }
    m_save.done();
    inform(QStringLiteral("保存数据成功！"));
    // Reached only after commit. On any failure above, the dialog stays open with the operator's
    // entries intact.
    Platform::unloadForm(this);
}

void frmCompanyInfo::cmdCancel_Click() {
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

} // namespace MirtManage
