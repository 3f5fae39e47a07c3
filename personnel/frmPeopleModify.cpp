/*
 * Builds and runs the window that adds or edits one person: three pages of captioned fields, laid
 * out by FieldGrid and shown by tab key through Tab1_Click, with the disability page present only
 * while 是 is chosen. fnInitForm fills the fields for a new person and fnEditForm from the stored
 * row; fnEditForm also sets m_loaded, the row a later update must still match. Save first commits
 * typing in a focused date and settles an earlier save whose outcome stayed unknown, then
 * fnCheckData gathers the failures into one message. Passing the checks, fnSaveData writes the 46
 * columns in one transaction, by insert or update, and replaces m_loaded with the row reread
 * inside it.
 */
#include "personnel/frmPeopleModify.h"
#include "personnel/HumanCard.h"
#include "personnel/PersonDialog.h"
#include "personnel/mdlPeopleSaveData.h"
#include "personnel/mdlSearchData.h"

#include "NumberText/NumericText.h"
#include "RelationLink/cmbRelationLink.h"
#include "data/DbError.h"
#include "data/Values.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/DateField.h"
#include "ui/KeyedToolBar.h"
#include "ui/LengthLimit.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
// Columns 2 to 47 of the 50: what a save writes.
const QStringList& writtenColumns() {
    // Built once on first use: the first name in strPeopleColumnList is dropped and the next 46
    // kept, the count that the values of fnSaveData and the boxes of personRow match position by
    // position.
    static const QStringList columns = strPeopleColumnList.split(QLatin1Char(',')).mid(1, 46);
    return columns;
}

// The text of the label that captions a box.
QString labelOf(const QWidget* box) {
    // Searches every label of the whole window and returns the first whose buddy is the box;
    // FieldGrid::add sets that buddy for each field it places, so a box placed some other way
    // yields an empty caption.
    for (const QLabel* label : box->window()->findChildren<QLabel*>())
        if (label->buddy() == box) return label->text();
    return QString();
}
} // namespace

using MirtComboRelation::cmbRelationLink;
using MirtNumberText::NumericText;
using Platform::DateField;

namespace {
// The condition for a new person's code boxes; fnEditForm passes an empty condition instead, so a
// stored code outside this condition can still be found.
const QString kInUse = QStringLiteral(" CANCELFLAG=0 ");

// Lays a frame's controls out row by row, three captioned fields to a row; a field may take more places.
class FieldGrid {
public:
    // Each place uses two grid columns, caption then field, so three places cover columns 0 to 5;
    // only the field columns 1, 3 and 5 stretch, and the captions keep their natural width.
    explicit FieldGrid(QFrame* frame) : m_grid(new QGridLayout(frame)) {
        m_grid->setHorizontalSpacing(Platform::twips(100));
        m_grid->setColumnStretch(1, 1);
        m_grid->setColumnStretch(3, 1);
        m_grid->setColumnStretch(5, 1);
    }
    void add(const char* caption, QWidget* field, int places = 1) {
        // A field that does not fit in what is left of the row starts a new one and leaves the
        // rest empty: at place 2, a two-place field goes to place 0 of the next row.
        if (m_place + places > 3) newRow();
        auto* label = new QLabel(QString::fromUtf8(caption), field->parentWidget());
        label->setBuddy(field);
        m_grid->addWidget(label, m_row, m_place * 2, Qt::AlignRight | Qt::AlignVCenter);
        // The field spans places*2-1 columns, so a wide field also covers the caption columns in
        // between: the card box, added at place 1 with two places, gets its caption in column 2
        // and spans columns 3 to 5.
        m_grid->addWidget(field, m_row, m_place * 2 + 1, 1, places * 2 - 1);
        m_place += places;
        // A full row moves on at once, so the next add starts at place 0.
        if (m_place >= 3) newRow();
    }
    // The stretch on a row below the last field keeps the rows at the top of the page when the
    // page is taller than its fields.
    void finish() { m_grid->setRowStretch(m_row + 1, 1); }

private:
    void newRow() {
        ++m_row;
        m_place = 0;
    }
    QGridLayout* m_grid;
    int m_row = 0;
    int m_place = 0;
};

QLineEdit* textBox(QFrame* frame, const char* name, int limit) {
    auto* box = new QLineEdit(frame);
    box->setObjectName(QLatin1String(name));
    Platform::limitLength(box, limit);
    return box;
}

// A large text box that takes at most `limit` characters, as the single-line boxes do.
QPlainTextEdit* memoBox(QFrame* frame, const char* name, int limit) {
    auto* box = new QPlainTextEdit(frame);
    box->setObjectName(QLatin1String(name));
    box->setTabChangesFocus(true);
    box->setMinimumHeight(Platform::twips(900));
    Platform::limitLength(box, limit);
    // The check runs on every change, pasted text included; setPlainText emits textChanged again,
    // and that second pass returns at once because the text now fits.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, limit] {
        const QString text = box->toPlainText();
        if (text.size() <= limit) return;
        QTextCursor cursor = box->textCursor();
        // The cursor stays where it was, but no further than the limit: a paste that leaves 260
        // characters with the cursor at 260 is cut to 255, with the cursor at 255.
        const int at = qMin(cursor.position(), limit);
        box->setPlainText(text.left(limit));
        cursor = box->textCursor();
        cursor.setPosition(at);
        box->setTextCursor(cursor);
    });
    return box;
}

QComboBox* listBox(QFrame* frame, const char* name, const QStringList& items) {
    auto* box = new QComboBox(frame);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

NumericText* numberBox(QFrame* frame, const char* name, int limit) {
    auto* box = new NumericText(frame);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(limit);
    box->setIsFz(false);
    // The text as typed: an age of "0" stays "0", a certificate keeps its leading zeros.
    box->setContentStyle(MirtNumberText::txtNumber);
    return box;
}

DateField* dateBox(QFrame* frame, const char* name) {
    auto* box = new DateField(frame);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A failure while the controls are set; its description follows "初始化人员信息错误，错误原因：".
struct LoadError {
    QString description;
};

void setListIndex(QComboBox* box, const QVariant& stored) {
    // The stored value becomes an index, with 0 given to fnExchangeNull as the substitute; an
    // index outside the list throws rather than keep the previous person's choice, so a stored 2
    // in cmbXB, which holds two items, fails with 无效的属性值.
    const int index = fnExchangeNull(stored, 0).toInt();
    if (index < 0 || index >= box->count()) throw LoadError{QStringLiteral("无效的属性值")};
    box->setCurrentIndex(index);
}

QVariant dateValue(const DateField* field) {
    const QDate d = field->value();
    return d.isValid() ? QVariant(d) : QVariant(); // an empty field is saved as Null
}

QString memoText(const QPlainTextEdit* box) {
    return box->toPlainText();
}

// Bound, a null string would store Null where the operator left the text empty.
QString notNull(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}
} // namespace

frmPeopleModify::frmPeopleModify() {
    setObjectName(QStringLiteral("frmPeopleModify"));
    setWindowTitle(QStringLiteral("新增人员信息"));

    // The first string of each button is its key, which is what fnClickToolBar compares.
    Toolbar1 = Platform::makeCoolBar(this, CoolBar1,
                                     {
                                         {"New", "新增(&N)", "新增", QStyle::SP_FileIcon},
                                         {"Save", "保存(&S)", "保存", QStyle::SP_DialogSaveButton},
                                         {"Exit", "关闭(&C)", "关闭", QStyle::SP_DialogCloseButton},
                                     });

    Tab1 = new QTabBar(this);
    Tab1->setObjectName(QStringLiteral("Tab1"));
    Tab1->setExpanding(false);
    // Each tab carries a key as data. Tab1_Click and selectTab go by that key, not by position,
    // because cmbJkcj_Click removes and re-adds the disability tab.
    Tab1->setTabData(Tab1->addTab(QStringLiteral("基本信息")), QStringLiteral("BaseInfo"));
    Tab1->setTabData(Tab1->addTab(QStringLiteral("其它信息")), QStringLiteral("OtherInfo"));
    Tab1->setTabData(Tab1->addTab(QStringLiteral("残疾信息")), QStringLiteral("CjInfo"));

    auto* page = new QFrame(this);
    page->setFrameShape(QFrame::StyledPanel);
    auto* pageLayout = new QGridLayout(page);
    auto frame = [&](const char* name) {
        auto* f = new QFrame(page);
        f->setObjectName(QLatin1String(name));
        // Every page counts for the window's size, shown or hidden: choosing a tab never resizes it.
        QSizePolicy keep = f->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        f->setSizePolicy(keep);
        // All three pages share cell (0,0); Tab1_Click shows the one whose key is current and
        // hides the others.
        pageLayout->addWidget(f, 0, 0);
        return f;
    };
    frmBaseInfo = frame("frmBaseInfo");
    frmOtherInfo = frame("frmOtherInfo");
    frmCjInfo = frame("frmCjInfo");

    // Every code box comes from fnCodeBox with typed input turned off and is collected in m_codes;
    // the width is 2000 unless given, and 2500 for the two issuing-authority boxes.
    auto code = [this](QFrame* f, const char* name, int type, int width = 2000) {
        cmbRelationLink* c = fnCodeBox(f, name, type, width);
        c->setComboInput(false);
        m_codes << c;
        return c;
    };

    // On the base page, 残疾人员, 姓名 and 职工编码 fill the first row; the card number takes two places,
    // and 毕业学校 and 家庭地址 each take a whole row.
    FieldGrid base(frmBaseInfo);
    cmbJkcj = listBox(frmBaseInfo, "cmbJkcj", {QStringLiteral("是"), QStringLiteral("非")});
    base.add("残疾人员", cmbJkcj);
    txtXM = textBox(frmBaseInfo, "txtXM", 30);
    base.add("姓    名", txtXM);
    txtZGBM = textBox(frmBaseInfo, "txtZGBM", 20);
    base.add("职工编码", txtZGBM);
    cmbBm = code(frmBaseInfo, "cmbBm", 8);
    base.add("部    门", cmbBm);
    cmbGZ = code(frmBaseInfo, "cmbGZ", 11);
    base.add("工    种", cmbGZ);
    cmbRYLX = listBox(frmBaseInfo, "cmbRYLX", {QStringLiteral("生产人员"), QStringLiteral("非生产人员")});
    base.add("人员类型", cmbRYLX);
    cmbXB = listBox(frmBaseInfo, "cmbXB", {QStringLiteral("男"), QStringLiteral("女")});
    base.add("性    别", cmbXB);
    txtSFZH = new HumanCard(frmBaseInfo);
    txtSFZH->setObjectName(QStringLiteral("txtSFZH"));
    base.add("身份证号", txtSFZH, 2);
    txtNL = numberBox(frmBaseInfo, "txtNL", 20);
    base.add("年龄", txtNL);
    dtCSRQ = dateBox(frmBaseInfo, "dtCSRQ");
    base.add("出生日期", dtCSRQ);
    cmbHYZK = code(frmBaseInfo, "cmbHYZK", 7);
    base.add("婚姻状况", cmbHYZK);
    cmbZZMM = code(frmBaseInfo, "cmbZZMM", 6);
    base.add("政治面貌", cmbZZMM);
    cmbMZ = code(frmBaseInfo, "cmbMZ", 1);
    base.add("民    族", cmbMZ);
    cmbSF = code(frmBaseInfo, "cmbSF", 4);
    base.add("省    份", cmbSF);
    cmbJG = code(frmBaseInfo, "cmbJG", 3);
    base.add("籍    贯", cmbJG);
    cmbZC = code(frmBaseInfo, "cmbZC", 10);
    base.add("职    称", cmbZC);
    cmbXL = code(frmBaseInfo, "cmbXL", 5);
    base.add("学    历", cmbXL);
    txtZY = textBox(frmBaseInfo, "txtZY", 20);
    base.add("专    业", txtZY);
    txtLXDH = textBox(frmBaseInfo, "txtLXDH", 30);
    base.add("联系电话", txtLXDH);
    cmbRYZT = code(frmBaseInfo, "cmbRYZT", 14);
    base.add("人员状态", cmbRYZT);
    txtBYXX = textBox(frmBaseInfo, "txtBYXX", 50);
    base.add("毕业学校", txtBYXX, 3);
    txtJTZZ = textBox(frmBaseInfo, "txtJTZZ", 50);
    base.add("家庭地址", txtJTZZ, 3);
    base.finish();

    FieldGrid other(frmOtherInfo);
    dtJCRQ = dateBox(frmOtherInfo, "dtJCRQ");
    other.add("进厂时间", dtJCRQ);
    dtSYKSRQ = dateBox(frmOtherInfo, "dtSYKSRQ");
    other.add("试用开始时间", dtSYKSRQ);
    dtSYJSRQ = dateBox(frmOtherInfo, "dtSYJSRQ");
    other.add("试用结束时间", dtSYJSRQ);
    dtHTKSRQ = dateBox(frmOtherInfo, "dtHTKSRQ");
    other.add("合同开始时间", dtHTKSRQ);
    dtHTJSRQ = dateBox(frmOtherInfo, "dtHTJSRQ");
    other.add("合同结束时间", dtHTJSRQ);
    txtPXF = numberBox(frmOtherInfo, "txtPXF", 10);
    other.add("培   训   费", txtPXF);
    txtYHZH = textBox(frmOtherInfo, "txtYHZH", 30);
    other.add("银行帐号", txtYHZH);
    // The work history and remarks boxes each take a whole row and at most 255 characters.
    txtGZJL = memoBox(frmOtherInfo, "txtGZJL", 255);
    other.add("工作经历", txtGZJL, 3);
    txtBZ = memoBox(frmOtherInfo, "txtBZ", 255);
    other.add("备注", txtBZ, 3);
    other.finish();

    FieldGrid cj(frmCjInfo);
    txtCJZH = numberBox(frmCjInfo, "txtCJZH", 30);
    cj.add("残疾证号", txtCJZH);
    txtSGZH = textBox(frmCjInfo, "txtSGZH", 30);
    cj.add("上岗证号", txtSGZH);
    txtCJQK = textBox(frmCjInfo, "txtCJQK", 20);
    cj.add("残疾情况", txtCJQK);
    txtCJCD = textBox(frmCjInfo, "txtCJCD", 20);
    cj.add("残疾程度", txtCJCD);
    txtCJYY = textBox(frmCjInfo, "txtCJYY", 20);
    cj.add("残疾原因", txtCJYY);
    cmbYGFS = code(frmCjInfo, "cmbYGFS", 9);
    cj.add("用工方式", cmbYGFS);
    cmbYGQX = code(frmCjInfo, "cmbYGQX", 15);
    cj.add("用工期限", cmbYGQX);
    dtHDRQ = dateBox(frmCjInfo, "dtHDRQ");
    cj.add("核定日期", dtHDRQ);
    txtBXJH = textBox(frmCjInfo, "txtBXJH", 30);
    cj.add("保险金号", txtBXJH);
    txtDJBH = textBox(frmCjInfo, "txtDJBH", 30);
    cj.add("登记表编号", txtDJBH);
    cmbSGZFZJG = code(frmCjInfo, "cmbSGZFZJG", 13, 2500);
    cj.add("上岗证发证机关", cmbSGZFZJG);
    dtSGZFZRQ = dateBox(frmCjInfo, "dtSGZFZRQ");
    cj.add("上岗证发证日期", dtSGZFZRQ);
    cmbCJZFZJG = code(frmCjInfo, "cmbCJZFZJG", 12, 2500);
    cj.add("残疾证发证机关", cmbCJZFZJG);
    dtCJZFZRQ = dateBox(frmCjInfo, "dtCJZFZRQ");
    cj.add("残疾证发证日期", dtCJZFZRQ);
    dtBXJCSRQ = dateBox(frmCjInfo, "dtBXJCSRQ");
    cj.add("保险金初始日期", dtBXJCSRQ);
    cj.finish();

    auto* tabs = new QVBoxLayout;
    tabs->setContentsMargins(Platform::twips(60), 0, Platform::twips(60), Platform::twips(60));
    tabs->setSpacing(0);
    tabs->addWidget(Tab1);
    tabs->addWidget(page, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CoolBar1);
    layout->addLayout(tabs, 1);
    resize(Platform::twips(9585), Platform::twips(5610));

    connect(Toolbar1, &Platform::KeyedToolBar::buttonClicked, this,
            [this](const QString& key) { fnClickToolBar(key); });
    // The tab bar's change signal keeps the pages in step when the operator clicks; code that sets
    // the index calls Tab1_Click itself, through selectTab.
    connect(Tab1, &QTabBar::currentChanged, this, [this] { Tab1_Click(); });
    // Choosing 是 or 非 adds or removes the disability tab at once.
    connect(cmbJkcj, &QComboBox::currentIndexChanged, this, [this] { cmbJkcj_Click(); });
    // The card fills age and birth date both on Enter and on leaving it; fnSaveData also calls
    // fnCardFill when the card was typed into since it was last read.
    connect(txtSFZH, &HumanCard::EnterKey, this, [this] { fnCardFill(); });
    connect(txtSFZH, &HumanCard::LostFocus, this, [this] { fnCardFill(); });
}

void frmPeopleModify::formLoad() {
    // False makes the first fill of each code box go without the loaded list; fnInitForm and
    // fnEditForm set it true only after a complete fill, so later fills use the lists already
    // loaded.
    m_fromBuffer = false;
    // Shows the page of the current tab, which after construction is the base page, the first tab
    // added.
    Tab1_Click();
}

bool frmPeopleModify::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmPeopleModify::fnClickToolBar(const QString& key) {
    if (key == QLatin1String("New")) {
        fnInitForm();
    } else if (key == QLatin1String("Save")) {
        fnSaveData();
    } else if (key == QLatin1String("Exit")) {
        // Only Exit closes the window; New and Save leave it open.
        fnRegisterModule(this, Toolbar1);
        Platform::unloadForm(this);
    }
}

bool frmPeopleModify::selectTab(const QString& key) {
    // Every tab is compared and a match becomes current. Tab1_Click runs even when the index did
    // not change, because setCurrentIndex then emits no currentChanged and the pages would not be
    // refreshed.
    bool found = false;
    for (int i = 0; i < Tab1->count(); ++i)
        if (Tab1->tabData(i).toString() == key) {
            Tab1->setCurrentIndex(i);
            found = true;
        }
    Tab1_Click();
    // False when no tab has the key, as for CjInfo while the disability tab is removed; the
    // current tab then stays as it was.
    return found;
}

void frmPeopleModify::Tab1_Click() {
    // Without a valid key, every page is hidden.
    const QString key = Tab1->tabData(Tab1->currentIndex()).toString();
    frmBaseInfo->setVisible(key == QLatin1String("BaseInfo"));
    frmOtherInfo->setVisible(key == QLatin1String("OtherInfo"));
    frmCjInfo->setVisible(key == QLatin1String("CjInfo"));
}

void frmPeopleModify::cmbJkcj_Click() {
    // Index 0 is 是. The tab is added only when missing, so repeated calls never add it twice, and
    // it is always appended at index 2, the index the removal uses.
    if (cmbJkcj->currentIndex() == 0 && Tab1->count() < 3) {
        Tab1->setTabData(Tab1->addTab(QStringLiteral("残疾信息")), QStringLiteral("CjInfo"));
    } else if (cmbJkcj->currentIndex() != 0 && Tab1->count() == 3) {
        // When the removed tab was current, QTabBar picks another and emits currentChanged, so
        // Tab1_Click hides the disability page.
        Tab1->removeTab(2);
    }
}

void frmPeopleModify::fnCardFill() {
    // The age from the card is written even when the birth date below is not.
    txtNL->setText(QString::number(txtSFZH->fnGetAge()));
    // A number whose date is no calendar date leaves the birth date as it is.
    const QDate birth = QDate::fromString(txtSFZH->fnGetDate(), QStringLiteral("yyyy-MM-dd"));
    if (birth.isValid()) dtCSRQ->setValue(birth);
}

void frmPeopleModify::fillCode(cmbRelationLink* combo, const QVariant& code, const QString& condition) {
    // The condition is passed straight to fnFillCodeName: fnInitForm passes kInUse and fnEditForm
    // an empty one.
    combo->fnFillCodeName(cnnMain, code, condition, m_fromBuffer);
    // From the loaded list a code it does not hold shows as nothing chosen, not as the previous choice.
    if (m_fromBuffer && combo->HiddenValue().toInt() != code.toInt()) combo->SelectItem(0);
}

void frmPeopleModify::fnInitForm() {
    // Resets to a new person with no added row. Because m_writtenShown is cleared, an earlier
    // unsettled save later found stored does not overwrite this blank form.
    setIsNew(true);
    setPeopleId(0);
    m_addedId = 0;
    m_writtenShown = false;
    setWindowTitle(QStringLiteral("新增人员信息"));
    const QDate today = Platform::today();

    txtZGBM->clear();
    txtXM->clear();
    cmbXB->setCurrentIndex(0);
    txtSFZH->fnInitCard();
    dtCSRQ->setValue(today);
    txtNL->setText(QStringLiteral("0"));
    fillCode(cmbJG, 1, kInUse);
    fillCode(cmbMZ, 1, kInUse);
    fillCode(cmbSF, 1, kInUse);
    txtBYXX->clear();
    fillCode(cmbXL, 1, kInUse);
    txtZY->clear();
    fillCode(cmbZZMM, 1, kInUse);
    fillCode(cmbHYZK, 1, kInUse);
    cmbRYLX->setCurrentIndex(0);
    // IsNewJk true starts the person as 非 (index 1), otherwise as 是. cmbJkcj_Click is called
    // directly because an unchanged index emits no signal, and the tab must still match the
    // choice.
    cmbJkcj->setCurrentIndex(IsNewJk() ? 1 : 0);
    cmbJkcj_Click();
    fillCode(cmbBm, 1, kInUse);
    fillCode(cmbGZ, 1, kInUse);
    fillCode(cmbZC, 1, kInUse);

    dtJCRQ->setValue(today);
    txtJTZZ->clear();
    txtLXDH->clear();
    dtHTKSRQ->setValue(today);
    // The contract ends 365 days after today and the trial 90 days after today.
    dtHTJSRQ->setValue(today.addDays(365));
    dtSYKSRQ->setValue(today);
    dtSYJSRQ->setValue(today.addDays(90));
    txtPXF->setText(QString());
    txtYHZH->clear();
    fillCode(cmbRYZT, 1, kInUse);
    txtGZJL->clear();
    txtBZ->clear();

    txtCJQK->clear();
    txtCJYY->clear();
    txtCJZH->setText(QString());
    txtSGZH->clear();
    fillCode(cmbCJZFZJG, 1, kInUse);
    dtCJZFZRQ->setValue(today);
    txtCJCD->clear();
    fillCode(cmbYGFS, 1, kInUse);
    fillCode(cmbYGQX, 1, kInUse);
    dtHDRQ->setValue(today);
    fillCode(cmbSGZFZJG, 1, kInUse);
    dtSGZFZRQ->setValue(today);
    txtBXJH->clear();
    dtBXJCSRQ->setValue(today);
    txtDJBH->clear();

    // The base page is shown last, so the operator starts there whatever tab was open before.
    selectTab(QStringLiteral("BaseInfo"));
    // Set only after every code box was filled, so later refills use the loaded lists.
    m_fromBuffer = true;
}

// A LoadedRow keyed by ID over the 46 written columns plus YXX. fnEditForm fills it from its
// SELECT, fnSaveData from the row it just wrote, and requireUnchanged later compares it with the
// table.
Platform::LoadedRow frmPeopleModify::personRow(qint32 id) const {
    // With the deletion mark: a person another clerk deleted since loading is not written into.
    Platform::LoadedRow row(QStringLiteral("MIRTPEOPLE"),
                            writtenColumns() + QStringList{QStringLiteral("YXX")}, QStringLiteral("ID=?"),
                            {id});
    // A refusal names the person and each changed field by the label of its box.
    const QWidget* const boxes[] = {
        txtZGBM, txtXM,      cmbXB,     txtSFZH,  dtCSRQ,    txtNL,      cmbJG,     cmbMZ,   cmbSF,   txtBYXX,
        cmbXL,   txtZY,      cmbZZMM,   cmbHYZK,  cmbRYLX,   cmbJkcj,    cmbBm,     cmbGZ,   cmbZC,   dtJCRQ,
        txtJTZZ, txtLXDH,    dtHTKSRQ,  dtHTJSRQ, dtSYKSRQ,  dtSYJSRQ,   txtPXF,    txtYHZH, cmbRYZT, txtGZJL,
        txtBZ,   txtCJQK,    txtCJYY,   txtCJZH,  txtSGZH,   cmbCJZFZJG, dtCJZFZRQ, txtCJCD, cmbYGFS, cmbYGQX,
        dtHDRQ,  cmbSGZFZJG, dtSGZFZRQ, txtBXJH,  dtBXJCSRQ, txtDJBH};
    // The captions come from boxes listed in the column order of writtenColumns, position by
    // position: a new column needs its box at the same place here and its value at the same place
    // in fnSaveData.
    QStringList captions;
    for (const QWidget* box : boxes)
        captions << labelOf(box);
    row.nameAs(QStringLiteral("人员"), captions, QStringLiteral("XM"));
    // An insert writes YXX=0, so a row counts as deleted only once YXX is 1.
    row.markDeletedBy(QStringLiteral("YXX"), 1);
    return row;
}

void frmPeopleModify::fnEditForm() {
    // The title and IsNew change before the query, so a failed query leaves an editing window that
    // still shows the previous contents.
    setWindowTitle(QStringLiteral("编辑人员信息"));
    setIsNew(false);
    Platform::Recordset rs;
    try {
        // On a DbError this method returns without its own message and without touching the
        // fields.
        rs = cnnMain.query(QStringLiteral("SELECT * FROM MIRTPEOPLE WHERE ID=?"), {PeopleId()});
    } catch (const Platform::DbError&) {
        return;
    }
    m_addedId = 0;
    m_writtenShown = false;
    // m_loaded is replaced for this id and filled from the recordset before the empty check.
    m_loaded = personRow(PeopleId());
    m_loaded.take(rs);
    if (rs.recordCount() == 0) {
        inform(QStringLiteral("人员信息未找到，可能已被删除！"), Platform::MsgExclamation);
        return;
    }
    auto col = [&rs](const char* name) { return rs.value(QLatin1String(name)); };
    // The one blank stored for an empty text shows as an empty field, so that typing does not keep it.
    auto text = [&](const char* name) {
        const QString stored = fnExchangeNull(col(name)).toString();
        return stored == QLatin1String(" ") ? QString() : stored;
    };
    auto date = [&](DateField* field, const char* name) { field->setValue(col(name).toDate()); };
    // A Null code becomes whenNull: 1 for YGFS, YGQX and SGZFZJG, 0 for the rest. The empty
    // condition lets a stored code outside kInUse still be found.
    auto codeOr = [&](cmbRelationLink* combo, const char* name, int whenNull) {
        fillCode(combo, fnExchangeNull(col(name), whenNull).toInt(), QString());
    };
    try {
        txtZGBM->setText(text("ZGBM"));
        // A Null name stops the load with 无效使用 Null rather than show an empty name for a stored
        // person.
        if (col("XM").isNull()) throw LoadError{QStringLiteral("无效使用 Null")};
        txtXM->setText(col("XM").toString());
        setListIndex(cmbXB, col("XB"));
        // The boxes are emptied first, so nothing of the previous person stays beside a shorter number.
        for (QLineEdit* box : txtSFZH->txtCard)
            box->clear();
        // fnSetCard receives the stored card number, with a single blank already turned into
        // empty.
        txtSFZH->fnSetCard(text("SFZH"));
        date(dtCSRQ, "CSRQ");
        txtNL->setText(text("NL"));
        codeOr(cmbJG, "JG", 0);
        codeOr(cmbMZ, "MZ", 0);
        codeOr(cmbSF, "SF", 0);
        txtBYXX->setText(text("BYXX"));
        codeOr(cmbXL, "XL", 0);
        txtZY->setText(text("ZY"));
        codeOr(cmbZZMM, "ZZMM", 0);
        codeOr(cmbHYZK, "HYZK", 0);
        setListIndex(cmbRYLX, col("RYLX"));
        // cmbJkcj_Click follows at once, so the disability tab matches the stored choice before
        // its boxes are filled and before selectTab runs.
        setListIndex(cmbJkcj, col("JKCJ"));
        cmbJkcj_Click();
        codeOr(cmbBm, "BM", 0);
        codeOr(cmbGZ, "GZ", 0);
        codeOr(cmbZC, "ZC", 0);
        date(dtJCRQ, "JCRQ");
        txtJTZZ->setText(text("JTZZ"));
        txtLXDH->setText(text("LXDH"));
        date(dtHTKSRQ, "HTKSRQ");
        date(dtHTJSRQ, "HTJSRQ");
        date(dtSYKSRQ, "SYKSRQ");
        date(dtSYJSRQ, "SYJSRQ");
        // The training fee is shown through numberText from the stored number; Null leaves the box
        // empty.
        txtPXF->setText(col("PXF").isNull() ? QString() : Platform::numberText(col("PXF").toDouble()));
        txtYHZH->setText(text("YHZH"));
        codeOr(cmbRYZT, "RYZT", 0);
        txtGZJL->setPlainText(text("GZJL"));
        txtBZ->setPlainText(text("BZ"));
        txtCJQK->setText(text("CJQK"));
        txtCJYY->setText(text("CJYY"));
        txtCJZH->setText(text("CJZH"));
        txtSGZH->setText(text("SGZH"));
        codeOr(cmbCJZFZJG, "CJZFZJG", 0);
        date(dtCJZFZRQ, "CJZFZRQ");
        txtCJCD->setText(text("CJCD"));
        codeOr(cmbYGFS, "YGFS", 1);
        codeOr(cmbYGQX, "YGQX", 1);
        date(dtHDRQ, "HDRQ");
        codeOr(cmbSGZFZJG, "SGZFZJG", 1);
        date(dtSGZFZRQ, "SGZFZRQ");
        txtBXJH->setText(text("BXJH"));
        date(dtBXJCSRQ, "BXJCSRQ");
        txtDJBH->setText(text("DJBBH"));
    } catch (const LoadError& e) {
        // Fields set before the failure keep their new values, and m_fromBuffer and the tab stay
        // as they were; the message puts the description after the fixed prefix.
        inform(Platform::withReason(QStringLiteral("初始化人员信息错误，错误原因："), e.description),
               Platform::MsgExclamation);
        return;
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("初始化人员信息错误，错误原因："), e.description()),
               Platform::MsgExclamation);
        return;
    }
    // Only a complete load reaches the base page and sets m_fromBuffer.
    selectTab(QStringLiteral("BaseInfo"));
    m_fromBuffer = true;
}

QString frmPeopleModify::fnCheckData(bool& blnLookupFailed) {
    // Failures gather into one message: a blank name sets it outright, and each later failure adds
    // a line break and its text.
    QString message;
    auto fail = [&message](const QString& text) { message += QStringLiteral("\r\n") + text; };
    // A number held by another person: the owner's name, or false when the lookup failed.
    auto taken = [&](const char* column, const QString& value, const char* what) {
        QString owner;
        // The column, the value, ownRow() and the typed name go to the lookup; false means the
        // lookup itself failed.
        if (!fnFindNumberOwner(QLatin1String(column), value, ownRow(), txtXM->text(), owner)) {
            // The message so far is returned, but fnSaveData ignores it once blnLookupFailed is
            // set.
            blnLookupFailed = true;
            return false;
        }
        if (!owner.isEmpty())
            fail(QString::fromUtf8(what) + QStringLiteral("已经存在，姓名为（") + owner +
                 QStringLiteral("）"));
        return true;
    };
    blnLookupFailed = false;
    // Reset on every check, so focusEmptyDate acts only on this check's first empty date.
    m_emptyDate = nullptr;
    if (fnTrimBlanks(txtXM->text()).isEmpty()) message = QStringLiteral("姓名不能为空！");
    if (txtNL->Text().isEmpty()) fail(QStringLiteral("年龄不能为空！"));
    // A code of 0 counts as nothing chosen for the department and the work type.
    if (cmbBm->HiddenValue().toInt() == 0) fail(QStringLiteral("部门末选择！"));
    if (cmbGZ->HiddenValue().toInt() == 0) fail(QStringLiteral("工种末选择！"));
    // The card is looked up only when it reads without error, so a card in error skips the
    // duplicate check.
    if (txtSFZH->IsError())
        fail(QStringLiteral("身份证号输入有误！"));
    else if (!taken("SFZH", txtSFZH->fnGetCardValue(), "身份证号"))
        return message;
    // Index 0 is 是: only then are the situation and the two certificate numbers required, and only
    // then are those numbers checked against other persons.
    if (cmbJkcj->currentIndex() == 0) {
        if (fnTrimBlanks(txtCJQK->text()).isEmpty()) fail(QStringLiteral("残疾情况不能为空！"));
        if (fnTrimBlanks(txtCJZH->Text()).isEmpty()) fail(QStringLiteral("残疾证号不能为空！"));
        if (fnTrimBlanks(txtSGZH->text()).isEmpty()) fail(QStringLiteral("上岗证号不能为空！"));
        if (!taken("CJZH", txtCJZH->Text(), "残疾证号")) return message;
        if (!taken("SGZH", txtSGZH->text(), "上岗证号")) return message;
    }
    // Without an entry date a person counts in no period, report or age band. A new person keeps every date
    // the form filled in; an edited person keeps every stored date (emptied, the birth date would drop the
    // person from every age band unsaid), and a date stored empty may stay empty.
    const struct {
        DateField* field;
        const char* column;
        const char* caption;
    } dates[] = {{dtJCRQ, "JCRQ", "进厂时间"},
                 {dtCSRQ, "CSRQ", "出生日期"},
                 {dtSYKSRQ, "SYKSRQ", "试用开始时间"},
                 {dtSYJSRQ, "SYJSRQ", "试用结束时间"},
                 {dtHTKSRQ, "HTKSRQ", "合同开始时间"},
                 {dtHTJSRQ, "HTJSRQ", "合同结束时间"},
                 {dtHDRQ, "HDRQ", "核定日期"},
                 {dtSGZFZRQ, "SGZFZRQ", "上岗证发证日期"},
                 {dtCJZFZRQ, "CJZFZRQ", "残疾证发证日期"},
                 {dtBXJCSRQ, "BXJCSRQ", "保险金初始日期"}};
    for (const auto& d : dates) {
        if (!d.field->isEmpty()) continue;
        // For an edited person, a date other than the entry date may stay empty only when it was
        // Null in the loaded row. Editing a person whose HDRQ is stored Null passes with 核定日期
        // empty, but emptying a stored 出生日期 fails; the entry date must always be filled.
        if (!IsNew() && d.field != dtJCRQ && m_loaded.value(QLatin1String(d.column)).isNull()) continue;
        fail(QString::fromUtf8(d.caption) + QStringLiteral("不能为空！"));
        // The first empty date in array order is kept, so the entry date wins when several dates
        // are empty.
        if (!m_emptyDate) m_emptyDate = d.field;
    }
    return message;
}

void frmPeopleModify::focusEmptyDate() {
    // Nothing to focus when the last check found every date filled.
    if (!m_emptyDate) return;
    // A DateField's parent is the page frame dateBox gave it, and that frame names the tab to
    // show.
    const QWidget* frame = m_emptyDate->parentWidget();
    // The disability tab is absent for a healthy person: then the message alone tells.
    if (selectTab(frame == frmBaseInfo    ? QStringLiteral("BaseInfo")
                  : frame == frmOtherInfo ? QStringLiteral("OtherInfo")
                                          : QStringLiteral("CjInfo")))
        m_emptyDate->setFocus();
}

void frmPeopleModify::fnSaveData() {
    // A save that comes before the box being typed into has been left (a toolbar click or a shortcut keeps
    // the focus there) reads it as leaving it would: a date being typed is taken, or refused and nothing
    // saved; a card typed since fills what the card fills, as Enter does.
    for (QWidget* f = QApplication::focusWidget(); f && f != this; f = f->parentWidget())
        if (auto* date = qobject_cast<Platform::DateEdit*>(f)) {
            // The nearest DateEdit around the focus is committed, and only that one; a refusal
            // ends the save before any check.
            if (!date->commitTyping()) return;
            break;
        }
    if (txtSFZH->typedSinceRead()) fnCardFill();
    // An earlier save whose outcome is unknown is settled first: stored, this press saves the form over
    // what it left (an add becomes an edit of the person it added); not stored, the form is saved as it
    // would have been.
    if (m_unsettled.pending()) {
        try {
            // Settling runs on strConnection before fnCheckData, so m_loaded, which the date check
            // consults, is already replaced when the checks run.
            const Platform::Outcome outcome = m_unsettled.settle(strConnection);
            // A form filled anew since (another person, or a new one) continues from its own load.
            if (outcome == Platform::Outcome::Stored && m_writtenShown) {
                // m_written is the row reread inside the transaction whose commit went unanswered,
                // so the next requireUnchanged compares with what that save wrote.
                m_loaded = m_written;
                if (IsNew()) m_addedId = m_writtenId;
            }
            // Cleared on either outcome, so the written row is used at most once.
            m_writtenShown = false;
        } catch (const Platform::DbError& e) {
            // Not yet learned: this press writes nothing, and its one message says so.
            inform(e.description(), Platform::MsgExclamation);
            return;
        }
    }
    bool lookupFailed = false;
    const QString message = fnCheckData(lookupFailed);
    if (lookupFailed) return; // the lookup has said why
    if (!message.isEmpty()) {
        // Check failures show as MsgCritical; the database failures below show as MsgExclamation.
        inform(message, Platform::MsgCritical);
        focusEmptyDate();
        return;
    }
    auto hidden = [](const cmbRelationLink* c) { return c->HiddenValue().toInt(); };
    // Optional texts go through fnBlankIfEmpty; the employee code, trimmed, goes through notNull
    // instead.
    auto optional = [](const QString& text) { return fnBlankIfEmpty(text); };
    // The name is trimmed once and used both in the row and in the success message.
    const QString name = fnTrimBlanks(txtXM->text());
    // Columns 2 to 47 in their order.
    const QVariantList values = {notNull(fnTrimBlanks(txtZGBM->text())),
                                 name,
                                 cmbXB->currentIndex(),
                                 txtSFZH->fnGetCardValue(),
                                 dateValue(dtCSRQ),
                                 txtNL->Text(),
                                 hidden(cmbJG),
                                 hidden(cmbMZ),
                                 hidden(cmbSF),
                                 optional(txtBYXX->text()),
                                 hidden(cmbXL),
                                 optional(txtZY->text()),
                                 hidden(cmbZZMM),
                                 hidden(cmbHYZK),
                                 cmbRYLX->currentIndex(),
                                 cmbJkcj->currentIndex(),
                                 hidden(cmbBm),
                                 hidden(cmbGZ),
                                 hidden(cmbZC),
                                 dateValue(dtJCRQ),
                                 optional(txtJTZZ->text()),
                                 optional(txtLXDH->text()),
                                 dateValue(dtHTKSRQ),
                                 dateValue(dtHTJSRQ),
                                 dateValue(dtSYKSRQ),
                                 dateValue(dtSYJSRQ),
                                 Platform::leadingNumber(txtPXF->Text()),
                                 optional(txtYHZH->text()),
                                 hidden(cmbRYZT),
                                 optional(memoText(txtGZJL)),
                                 optional(memoText(txtBZ)),
                                 optional(txtCJQK->text()),
                                 optional(txtCJYY->text()),
                                 optional(txtCJZH->Text()),
                                 optional(txtSGZH->text()),
                                 hidden(cmbCJZFZJG),
                                 dateValue(dtCJZFZRQ),
                                 optional(txtCJCD->text()),
                                 hidden(cmbYGFS),
                                 hidden(cmbYGQX),
                                 dateValue(dtHDRQ),
                                 hidden(cmbSGZFZJG),
                                 dateValue(dtSGZFZRQ),
                                 optional(txtBXJH->text()),
                                 dateValue(dtBXJCSRQ),
                                 optional(txtDJBH->text())};
    const QStringList& columns = writtenColumns();
    // 0 means no row yet, so an insert; any other id is updated in place.
    qint32 rowId = ownRow();
    Platform::LoadedRow written;
    try {
        Platform::Transaction trans(strConnection);
        if (rowId == 0) {
            // The new id comes from fnGetMaxId on the transaction's connection, so the id, the
            // insert and the reread all belong to this transaction.
            const qint32 newId =
                fnGetMaxId(trans.connection(), QStringLiteral("MIRTPEOPLE"), QStringLiteral("ID"));
            QVariantList params = {newId};
            params += values;
            // After ID and the 46 values come the three fixed values for YXX, LCRQ and LZYY, and
            // YXX=0 marks the row as not deleted.
            params << 0 << QDate(2999, 12, 12) << QStringLiteral(" ");
            // One placeholder for ID plus ",?" repeated 46+3=49 times gives 50, which matches the
            // 1+46+3 parameters.
            trans.execute(QStringLiteral("INSERT INTO MIRTPEOPLE(ID,") + columns.join(QLatin1Char(',')) +
                              QStringLiteral(",YXX,LCRQ,LZYY) VALUES(?") +
                              QStringLiteral(",?").repeated(columns.size() + 3) + QStringLiteral(")"),
                          params);
            // The inserted row is reread inside the transaction, so the next update is compared
            // with what was actually stored.
            written = personRow(newId).reloaded(trans.connection());
            // rowId is set before the commit, so a kept unknown outcome records the new id.
            rowId = newId;
        } else {
            // A person another operator changed, transferred, converted or let go since loading (or since
            // this window's own save) is not written back.
            m_loaded.requireUnchanged(trans.connection());
            QVariantList params = values;
            params << rowId;
            // The join with "=?," plus the final "=?" yields A=?,B=?,…; the 46 values and then the
            // id fill the 47 placeholders.
            trans.execute(QStringLiteral("UPDATE MIRTPEOPLE SET ") + columns.join(QStringLiteral("=?,")) +
                              QStringLiteral("=? WHERE ID=?"),
                          params);
            written = m_loaded.reloaded(trans.connection());
        }
        trans.commit();
        // m_loaded becomes the row as written only after the commit, so the next update is
        // compared with this save's own result.
        m_loaded = written;
    } catch (const Platform::DbError& e) {
        // keep decides whether the outcome is unknown and holds it, so the next press settles it.
        if (m_unsettled.keep(e)) {
            // Not "failed": the clerk is told it may be stored, and the next press finds out.
            m_written = written;
            m_writtenId = rowId;
            m_writtenShown = true;
            inform(e.description(), Platform::MsgExclamation);
        } else if (Platform::LoadedRow::isChanged(e)) {
            fnShowDbFailure(QString(), e);
        } else {
            inform(Platform::withReason(QStringLiteral("保存人员信息失败，失败原因："), e.description()),
                   Platform::MsgExclamation);
        }
        // Every failure leaves the form's contents in place for another try.
        return;
    }
    // A successful add clears the form for the next person; an edit stays on the same person, with
    // m_loaded now the saved row.
    if (IsNew()) {
        inform(QStringLiteral("新增人员（") + name + QStringLiteral("）成功！"));
        fnInitForm();
    } else {
        inform(QStringLiteral("修改人员（") + name + QStringLiteral("）信息成功！"));
    }
}

} // namespace MirtManage
