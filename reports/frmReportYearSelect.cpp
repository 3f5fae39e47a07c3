/*
 * Runs the year selection for four yearly reports: a year box with a stepper, plus a staff filter,
 * a content filter and a month range depending on the print report type. Controls sit at fixed
 * twip positions, and the optional ones are hidden in the constructor. fnInitForm shows those the
 * type needs; when some stay hidden, it moves the rest down and shortens the dialog. OK checks for
 * a four-digit year and passes the year, title and filters to the preview window. It has that
 * window build the chosen report and shows it only when built, and the dialog unloads after OK or
 * Cancel.
 */
#include "frmReportYearSelect.h"
#include "frmPreview.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/LengthLimit.h"
#include "ui/WindowKit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

namespace MirtManage {

namespace {
using Platform::twips;

// Names the widget and sets its geometry given in twips, returning it so creation and placement
// fit in one expression.
template <class W> W* place(W* w, const char* name, int left, int top, int width, int height) {
    w->setObjectName(QLatin1String(name));
    w->setGeometry(twips(left), twips(top), twips(width), twips(height));
    return w;
}

QComboBox* list(QWidget* parent, const char* name, const QStringList& items, int left, int top, int width) {
    auto* box = place(new QComboBox(parent), name, left, top, width, 300);
    box->addItems(items);
    return box;
}

// Moves the controls down by `dy` twips.
void moveDown(std::initializer_list<QWidget*> controls, int dy) {
    for (QWidget* w : controls)
        w->move(w->x(), w->y() + twips(dy));
}
} // namespace

frmReportYearSelect::frmReportYearSelect() {
    setObjectName(QStringLiteral("frmReportYearSelect"));
    setWindowTitle(QStringLiteral("条件选择"));
    setFixedSize(twips(4440), twips(2250));

    Label1 = place(new QLabel(QStringLiteral("年度"), this), "Label1", 1020, 240, 360, 225);
    txtYear = place(new QLineEdit(this), "txtYear", 1560, 210, 735, 270);
    // Four characters at most, matching the four-digit check in cmdOK_Click.
    Platform::limitLength(txtYear, 4);
    // Only the stepper's arrows show: the year is in the box, which takes typing too.
    UpDown1 = place(new QSpinBox(this), "UpDown1", 2280, 180, 240, 285);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The stepper drives the text in one direction only: typing does not move the stepper, and OK
    // reads the text.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) { txtYear->setText(QString::number(v)); });

    Label6 = place(new QLabel(QStringLiteral("人员过滤"), this), "Label6", 720, 630, 720, 225);
    cmbJkcj = list(this, "cmbJkcj",
                   {QStringLiteral("全部"), QStringLiteral("健康人员"), QStringLiteral("残疾人员")}, 1560,
                   630, 1095);
    Label2 = place(new QLabel(QStringLiteral("报表内容"), this), "Label2", 750, 1065, 720, 225);
    cmbGzKq =
        list(this, "cmbGzKq", {QStringLiteral("全部"), QStringLiteral("仅工资"), QStringLiteral("仅考勤")},
             1560, 1065, 1095);
    Frame1 = place(new QGroupBox(QStringLiteral("范围"), this), "Frame1", 750, 1500, 2535, 615);
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QString::number(m) + QStringLiteral("月");
    Label3 = place(new QLabel(QStringLiteral("从"), Frame1), "Label3", 120, 240, 180, 180);
    cmbMinMonth = list(Frame1, "cmbMinMonth", months, 480, 240, 735);
    Label4 = place(new QLabel(QStringLiteral("到"), Frame1), "Label4", 1320, 240, 180, 180);
    cmbMaxMonth = list(Frame1, "cmbMaxMonth", months, 1680, 240, 735);
    // The drawn width cuts "12月" with the style's arrow: the boxes take the room their months need, and the
    // frame and the dialog grow with them.
    const int monthWidth = qMax(cmbMinMonth->width(), cmbMinMonth->sizeHint().width());
    cmbMinMonth->resize(monthWidth, cmbMinMonth->height());
    // The label keeps its designed spacing whatever width the style needs. At the drawn sizes the
    // first box ends at 480 + 735 = 1215 twips and the label sits 105 further, at 1320. The second
    // box starts 360 past the label, at 1680.
    Label4->move(cmbMinMonth->geometry().right() + 1 + twips(105), Label4->y());
    cmbMaxMonth->setGeometry(Label4->x() + twips(360), cmbMaxMonth->y(), monthWidth, cmbMaxMonth->height());
    // The frame keeps a 120-twip margin after the second box: 1680 + 735 + 120 = 2535, its
    // designed width, so it grows only when the boxes widened.
    Frame1->resize(qMax(Frame1->width(), cmbMaxMonth->geometry().right() + 1 + twips(120)), Frame1->height());
    // The dialog only ever widens, keeping the same 120-twip margin after the frame; its height is
    // unchanged.
    if (Frame1->geometry().right() + 1 + twips(120) > width())
        setFixedSize(Frame1->geometry().right() + 1 + twips(120), height());
    for (QWidget* w : std::initializer_list<QWidget*>{Label6, cmbJkcj, Label2, cmbGzKq, Frame1})
        w->setVisible(false);

    cmdOK = Platform::makeButton(this, "cmdOK", QStringLiteral("确定(&O)"));
    cmdOK->setGeometry(twips(3105), twips(225), twips(1095), twips(420));
    cmdCancel = Platform::makeButton(this, "cmdCancel", QStringLiteral("取消(&Q)"));
    cmdCancel->setGeometry(twips(3105), twips(855), twips(1095), twips(420));
    Platform::setCancelButton(this, cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmReportYearSelect::fnInitForm() {
    // Years run from the first accounting year to the current year. Setting the stepper after the
    // text may emit valueChanged, which writes the same number back.
    UpDown1->setRange(intStartYear, Platform::today().year());
    txtYear->setText(QString::number(Platform::today().year()));
    UpDown1->setValue(txtYear->text().toInt());

    const int type = PrintReportType();
    // Type 1 shows every filter, defaulting to all staff, all content and months 1 to 12. Type 3
    // shows only the staff filter, moved down 200 twips. Other types show only the year, moved
    // down 400. Without the lower controls the height becomes 1875 twips, 600 below Cancel's
    // bottom edge at 855 + 420.
    const int shortHeight = twips(855 + 420 + 600); // below Cancel
    if (type == 1 || type == 3) {
        Label6->setVisible(true);
        cmbJkcj->setVisible(true);
        cmbJkcj->setCurrentIndex(0);
        if (type == 1) {
            Label2->setVisible(true);
            cmbGzKq->setVisible(true);
            Frame1->setVisible(true);
            cmbMinMonth->setCurrentIndex(0);
            cmbMaxMonth->setCurrentIndex(11);
            cmbGzKq->setCurrentIndex(0);
        } else {
            moveDown({Label1, txtYear, UpDown1, Label6, cmbJkcj}, 200);
            setFixedSize(width(), shortHeight);
        }
    } else {
        moveDown({Label1, txtYear, UpDown1}, 400);
        setFixedSize(width(), shortHeight);
    }
}

bool frmReportYearSelect::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmReportYearSelect::cmdOK_Click() {
    // Exactly four ASCII digits: 2023 passes, while 23 or " 2023" is refused and the dialog stays
    // open.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    const QString year = txtYear->text();
    if (!fourDigits.match(year).hasMatch()) {
        inform(QStringLiteral("请输入四位数字的年度！"));
        return;
    }
    // Indexed by type - 1: type 2 with year 2023 gives the title 2023年度工资出勤汇总表.
    static const char* const suffixes[] = {"工资出勤分月汇总表", "年度工资出勤汇总表", "参保情况表",
                                           "年度人事变动汇总表"};
    const int type = PrintReportType();
    // Types outside 1..4 skip the preview but still unload the dialog.
    if (type >= 1 && type <= 4) {
        frmPreview::setCurrentYear(year);
        frmPreview::setCurrentModule(year + QString::fromUtf8(suffixes[type - 1]));
        // Type 3 takes the staff filter through the preview's state, while type 1 passes it as an
        // argument.
        if (type == 3) frmPreview::setJkcj(cmbJkcj->currentIndex());
        frmPreview* preview = Platform::form<frmPreview>();
        bool built = false;
        // A null preview maps to case 0, so no builder runs on it.
        switch (preview ? type : 0) {
        case 0: // the preview window's rights refused it
            break;
        case 1:
            // The combo indexes are 0-based: index 0 is month 1 and index 11 is month 12.
            built = preview->fnGzCzFyhz(cmbMinMonth->currentIndex() + 1, cmbMaxMonth->currentIndex() + 1,
                                        cmbJkcj->currentIndex(), cmbGzKq->currentIndex());
            break;
        case 2:
            built = preview->fnYdGzCqHzb();
            break;
        case 3:
            built = preview->fnCbQk();
            break;
        default:
            built = preview->fnYdRsBdhz();
            break;
        }
        if (built) Platform::showModal(preview);
    }
    Platform::unloadForm(this);
}

void frmReportYearSelect::cmdCancel_Click() {
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

} // namespace MirtManage
