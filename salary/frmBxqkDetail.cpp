#include "frmBxqkDetail.h"

#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "RelationLink/cmbRelationLink.h"
#include "data/DbError.h"
#include "data/Values.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/DateField.h"
#include "ui/LengthLimit.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
const QStringList kPolicyColumns{QStringLiteral("RY_ID"),     QStringLiteral("CB_YEAR"),
                                 QStringLiteral("BD_BH"),     QStringLiteral("CB_ZL"),
                                 QStringLiteral("CB_DATE"),   QStringLiteral("CB_JE"),
                                 QStringLiteral("CB_COMPANY")};
// What tells an added policy from any other under its number: the person, the year and the policy number.
const QStringList kPolicyIdentity{QStringLiteral("RY_ID"), QStringLiteral("CB_YEAR"),
                                  QStringLiteral("BD_BH")};

// The policy row a save writes back, by its number, with the person and year it belongs to (a number
// freed by a deletion elsewhere may be given to another person's new policy); a refusal names the policy
// and its fields as the dialog labels them.
Platform::LoadedRow policyRow(qint32 id) {
    Platform::LoadedRow row(QStringLiteral("BXQK"), kPolicyColumns, QStringLiteral("ID=?"), {id});
    row.nameAs(QStringLiteral("保单"),
               {QStringLiteral("人员"), QStringLiteral("年度"), QStringLiteral("保单编号"),
                QStringLiteral("险种名称"), QStringLiteral("参保日期"), QStringLiteral("参保金额"),
                QStringLiteral("保险公司")},
               QStringLiteral("BD_BH"));
    return row;
}

const QString kBreak = QStringLiteral("\r\n");
constexpr int IdRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;

MirtComboRelation::cmbRelationLink* codeCombo(const char* name, int typeCode, QWidget* parent) {
    auto* combo = new MirtComboRelation::cmbRelationLink(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setSearchType(MirtComboRelation::SearchCodes);
    combo->setTypeCode(typeCode);
    return combo;
}

QLabel* label(const char* name, const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Blanks after a name so that the health status lines up for names of two to four characters.
QString padding(const QString& name) {
    switch (name.toUcs4().size()) {
    case 2:
        return QString(6, QLatin1Char(' '));
    case 3:
        return QString(4, QLatin1Char(' '));
    case 4:
        return QString(2, QLatin1Char(' '));
    default:
        return QString();
    }
}

int hiddenCode(const MirtComboRelation::cmbRelationLink* combo) {
    return int(combo->HiddenValue().toDouble());
}
} // namespace

frmBxqkDetail::frmBxqkDetail() {
    setObjectName(QStringLiteral("frmBxqkDetail"));

    Frame2 = new QGroupBox(QStringLiteral("人员选择"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    cmbDepartment = codeCombo("cmbDepartment", 8, Frame2);
    cmbDepartment->setComboWidth(2200);
    lstPeople = new QListWidget(Frame2);
    lstPeople->setObjectName(QStringLiteral("lstPeople"));
    auto* left = new QVBoxLayout(Frame2);
    left->addWidget(cmbDepartment);
    left->addWidget(lstPeople, 1);

    addnew = new QGroupBox(QStringLiteral("新增"), this);
    addnew->setObjectName(QStringLiteral("addnew"));
    Label4 = label("Label4", "保单编号", addnew);
    txtBdbh = new QLineEdit(addnew);
    txtBdbh->setObjectName(QStringLiteral("txtBdbh"));
    Platform::limitLength(txtBdbh, 30);
    Label1 = label("Label1", "险种名称", addnew);
    cmbCbZl = codeCombo("cmbCbZl", 16, addnew);
    cmbCbZl->setComboWidth(2200);
    Label2 = label("Label2", "参保日期", addnew);
    // A stored policy may hold no date; the field then shows none.
    dt_cbDate = new Platform::DateField(addnew);
    dt_cbDate->setObjectName(QStringLiteral("dt_cbDate"));
    Label3 = label("Label3", "参保金额", addnew);
    txtCbje = new QLineEdit(QStringLiteral("500"), addnew);
    txtCbje->setObjectName(QStringLiteral("txtCbje"));
    Platform::limitLength(txtCbje, 4);
    // A digit past the limit is refused aloud, never dropped unheard.
    connect(txtCbje, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
    Label6 = label("Label6", "元", addnew);
    Label5 = label("Label5", "保险公司", addnew);
    cmbBxgs = codeCombo("cmbBxgs", 17, addnew);
    cmbBxgs->setComboWidth(2600);

    auto* fields = new QGridLayout(addnew);
    fields->addWidget(Label4, 0, 0);
    fields->addWidget(txtBdbh, 0, 1, 1, 2);
    fields->addWidget(Label1, 1, 0);
    fields->addWidget(cmbCbZl, 1, 1, 1, 2);
    fields->addWidget(Label2, 2, 0);
    fields->addWidget(dt_cbDate, 2, 1, 1, 2);
    fields->addWidget(Label3, 3, 0);
    fields->addWidget(txtCbje, 3, 1);
    fields->addWidget(Label6, 3, 2);
    fields->addWidget(Label5, 4, 0);
    fields->addWidget(cmbBxgs, 4, 1, 1, 2);
    fields->setRowStretch(5, 1);

    cmbSave = Platform::makeButton(this, "cmbSave", QStringLiteral("保存(&S)"));
    cmdExit = Platform::makeButton(this, "cmdExit", QStringLiteral("退出(&E)"));

    auto* body = new QHBoxLayout;
    body->addWidget(Frame2, 1);
    body->addWidget(addnew, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(Platform::buttonRow({cmbSave, cmdExit}));
    resize(Platform::twips(8400), Platform::twips(5400));

    Platform::setCancelButton(this, cmdExit);
    connect(cmbDepartment, &MirtComboRelation::cmbRelationLink::Change, this,
            [this] { fnFillPeople(hiddenCode(cmbDepartment)); });
    connect(lstPeople, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) fnLoadPolicy(lstPeople->item(row)->data(IdRole).toInt());
    });
    // Choosing the selected person again reloads the stored policy, as choosing anybody else does.
    lstPeople->viewport()->installEventFilter(this);
    connect(lstPeople, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (lstPeople->row(item) == m_rowAtPress) fnLoadPolicy(item->data(IdRole).toInt());
    });
    connect(cmbSave, &QPushButton::clicked, this, [this] { cmbSave_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
}

void frmBxqkDetail::formLoad() {
    fnInitForm();
}

bool frmBxqkDetail::eventFilter(QObject* watched, QEvent* event) {
    // The row before the press: a press on another row changes it and loads that person already.
    if (watched == lstPeople->viewport() && event->type() == QEvent::MouseButtonPress)
        m_rowAtPress = lstPeople->currentRow();
    return QDialog::eventFilter(watched, event);
}

void frmBxqkDetail::loadFailed(const QString& description) {
    inform(Platform::withReason(QStringLiteral("读取保险单信息错误，错误原因："), description));
}

void frmBxqkDetail::fnInitForm() {
    const int year = CurrentYear();
    cmbDepartment->fnFillCodeName(cnnMain, 0, QStringLiteral("CANCELFLAG=0"), false,
                                  QStringLiteral("全部人员"));
    for (auto* combo : {cmbCbZl, cmbBxgs}) {
        combo->fnFillCodeName(cnnMain, 0, QStringLiteral("CANCELFLAG=0"));
        if (combo->ListCount() > 0) combo->SelectItem(0);
    }
    // Today's month and day in the policy year; 29 February falls back to the 28th in other years.
    const QDate today = Platform::today();
    const QDate first(year, today.month(), 1);
    dt_cbDate->setValue(first.isValid() ? QDate(year, today.month(), qMin(today.day(), first.daysInMonth()))
                                        : today);
    setWindowTitle(QStringLiteral("保险情况,年度(%1)").arg(year));
    setIsNew(true);
}

void frmBxqkDetail::fnFillPeople(int intDepartment) {
    lstPeople->clear();
    QString sql = QStringLiteral("SELECT ID,XM,JKCJ FROM MIRTPEOPLE WHERE YXX=0 ");
    QVariantList params;
    if (intDepartment != 0) {
        sql += QStringLiteral(" AND BM=?");
        params << intDepartment;
    }
    // The record number breaks ties, or the server lists an edited person last.
    sql += QStringLiteral(" ORDER BY ") + fnOrderKey(QStringLiteral("BM")) + QStringLiteral(",ID");
    try {
        Platform::Recordset rs = cnnMain.query(sql, params);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString name = rs.value(QStringLiteral("XM")).toString();
            auto* item = new QListWidgetItem(name + padding(name) +
                                             codeName(colJKCJ, rs.value(QStringLiteral("JKCJ"))));
            item->setData(IdRole, rs.value(QStringLiteral("ID")).toInt());
            item->setData(NameRole, name);
            lstPeople->addItem(item);
        }
    } catch (const Platform::DbError& e) {
        loadFailed(e.description());
    }
}

void frmBxqkDetail::fnLoadPolicy(qint32 lngPeopleId) {
    ++m_loads;
    try {
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral("SELECT * FROM BXQK WHERE RY_ID=? AND CB_YEAR=?"), {lngPeopleId, CurrentYear()});
        if (rs.recordCount() == 0) {
            // Kind, insurer, date and amount stay as they are, for the next person's policy.
            txtBdbh->clear();
            setPreBxdh(QString());
            txtBdbh->setFocus();
            setIsNew(true);
            Platform::markInputUnchanged(this); // what the person's policy starts from
            return;
        }
        const QString number = rs.value(QStringLiteral("BD_BH")).toString();
        txtBdbh->setText(number);
        // A stored amount longer than the box takes is shown whole, so saving does not cut it.
        const QString amount = Platform::amountText(rs.value(QStringLiteral("CB_JE")).toDouble());
        txtCbje->setMaxLength(qMax(4, int(amount.size())));
        txtCbje->setText(amount);
        cmbCbZl->fnFillCodeName(cnnMain, rs.value(QStringLiteral("CB_ZL")), QString(), true);
        cmbBxgs->fnFillCodeName(cnnMain, rs.value(QStringLiteral("CB_COMPANY")), QString(), true);
        dt_cbDate->setValue(rs.value(QStringLiteral("CB_DATE")).toDate());
        setCurrentId(rs.value(QStringLiteral("ID")).toInt());
        m_loaded = policyRow(CurrentId());
        m_loaded.take(rs);
        setPreBxdh(number);
        setIsNew(false);
        Platform::markInputUnchanged(this); // the stored policy: Esc may leave it as it is
    } catch (const Platform::DbError& e) {
        loadFailed(e.description());
    }
}

QString frmBxqkDetail::fnCheckData(bool& blnStop) {
    blnStop = false;
    QString text;
    if (!lstPeople->currentItem() || !lstPeople->currentItem()->isSelected())
        text += QStringLiteral("请先选择人员！") + kBreak;
    const QString number = txtBdbh->text().trimmed();
    if (number.isEmpty()) text += QStringLiteral("保单编号不能为空！") + kBreak;
    if (hiddenCode(cmbCbZl) == 0) text += QStringLiteral("参保种类不能为空！") + kBreak;
    if (hiddenCode(cmbBxgs) == 0) text += QStringLiteral("保险公司不能为空！") + kBreak;
    if (Platform::leadingNumber(txtCbje->text()) < 1)
        text += QStringLiteral("参保金额不能小于1元！") + kBreak;
    if (dt_cbDate->value().year() != CurrentYear()) text += QStringLiteral("参保日期输入有误！");
    // The number is unique over all years and persons; an existing policy may keep its own.
    try {
        const Platform::Recordset rs =
            IsNew() ? cnnMain.query(QStringLiteral("SELECT BD_BH FROM BXQK WHERE BD_BH=?"), {number})
                    : cnnMain.query(QStringLiteral("SELECT BD_BH FROM BXQK WHERE BD_BH<>? AND BD_BH=?"),
                                    {PreBxdh().trimmed(), number});
        if (rs.recordCount() > 0) text += QStringLiteral("保险单号已经存在！");
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("查询内容错误！"), e.description()),
               Platform::MsgExclamation);
        blnStop = true;
    }
    return text;
}

qint32 frmBxqkDetail::fnCurrentPerson() const {
    const QListWidgetItem* person = lstPeople->currentItem();
    return person ? person->data(IdRole).toInt() : 0;
}

bool frmBxqkDetail::fnSettleSave() {
    if (!m_unsettled.pending()) return true;
    Platform::Outcome outcome;
    try {
        outcome = m_unsettled.settle(strConnection);
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(
            QStringLiteral("保存数据失败,失败原因错误号:") + QString::number(e.number()), e.description()));
        return false;
    }
    // Stored, and the boxes still hold that policy (no person loaded since): the press saves over what
    // the save left, an add becoming an edit of the policy it added.
    if (outcome == Platform::Outcome::Stored && m_lastSave.loads == m_loads &&
        (!m_lastSave.added || (IsNew() && fnCurrentPerson() == m_lastSave.person))) {
        m_loaded = m_lastSave.written;
        setIsNew(false);
        setCurrentId(m_lastSave.id);
        setPreBxdh(m_lastSave.written.value(QStringLiteral("BD_BH")).toString());
    }
    return true;
}

void frmBxqkDetail::cmbSave_Click() {
    // Before the checks: the number the earlier save stored is this policy's own.
    if (!fnSettleSave()) return;
    bool stop = false;
    const QString text = fnCheckData(stop);
    if (!text.isEmpty()) {
        inform(text);
        return;
    }
    if (!stop) fnSaveData();
}

void frmBxqkDetail::fnSaveData() {
    const QString number = txtBdbh->text().trimmed();
    const int kind = hiddenCode(cmbCbZl);
    const int insurer = hiddenCode(cmbBxgs);
    const QDate date = dt_cbDate->value();
    const double amount = Platform::leadingNumber(txtCbje->text());
    const int year = CurrentYear();
    const qint32 peopleId = fnCurrentPerson();
    qint32 id = 0;
    Platform::LoadedRow written;
    try {
        if (IsNew()) {
            // The new number is taken where the policy is inserted.
            Platform::Transaction t(strConnection);
            id = fnGetMaxId(t.connection(), QStringLiteral("BXQK"), QStringLiteral("ID"));
            t.execute(
                QStringLiteral("INSERT INTO BXQK(ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) "
                               "VALUES(?,?,?,?,?,?,?,?)"),
                {id, peopleId, number, kind, date, year, amount, insurer});
            written = policyRow(id).reloaded(t.connection());
            t.commit();
            m_loaded = written;
            // From now on the dialog holds the new policy: saving again changes it.
            setIsNew(false);
            setCurrentId(id);
            setPreBxdh(number);
            Platform::markInputUnchanged(this);
            inform(QStringLiteral("新增保单成功!"));
        } else {
            Platform::Transaction t(strConnection);
            id = CurrentId();
            m_loaded.requireUnchanged(t.connection());
            t.execute(QStringLiteral(
                          "UPDATE BXQK SET  BD_BH=?,CB_ZL =?,CB_DATE =?,CB_JE =?,CB_COMPANY =? WHERE ID=?"),
                      {number, kind, date, amount, insurer, id});
            written = m_loaded.reloaded(t.connection());
            t.commit();
            m_loaded = written;
            setPreBxdh(number);
            Platform::markInputUnchanged(this);
            inform(QStringLiteral("修改保单成功!"));
        }
    } catch (const Platform::DbError& e) {
        // Kept only once its transaction wrote the policy: the outcome of its commit is what is unknown.
        if (written.isLoaded() && m_unsettled.keep(e))
            m_lastSave = {IsNew(), id, peopleId, m_loads, IsNew() ? Platform::LoadedRow() : m_loaded,
                          written};
        if (Platform::LoadedRow::isChanged(e))
            fnShowDbFailure(QString(), e);
        else if (e.isDuplicate())
            inform(fnDuplicateText(number), Platform::MsgExclamation);
        else
            inform(Platform::withReason(QStringLiteral("保存数据失败,失败原因错误号:") +
                                            QString::number(e.number()),
                                        e.description()));
    }
}

// What another clerk saved first, of the two rules the database holds a policy to: its number is unique,
// and a person has one policy a year.
QString frmBxqkDetail::fnDuplicateText(const QString& strNumber) const {
    try {
        const qint32 own = IsNew() ? -1 : CurrentId();
        if (cnnMain.query(QStringLiteral("SELECT ID FROM BXQK WHERE BD_BH=? AND ID<>?"), {strNumber, own})
                .recordCount() > 0)
            return QStringLiteral("保险单号已经存在！");
    } catch (const Platform::DbError&) {
        // the person's policy is named then
    }
    const QString person =
        lstPeople->currentItem() ? lstPeople->currentItem()->data(NameRole).toString() : QString();
    return QStringLiteral("人员（%1）%2年度的保单已经存在！").arg(person).arg(CurrentYear());
}

} // namespace MirtManage
