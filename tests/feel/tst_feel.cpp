// What the operator meets first: Qt's own dialogs in Chinese, windows that open inside the screen and the MDI
// area with the focus on their first field, Alt+letter on toolbar captions, keyboard closing, columns that
// fit, a list left where it was after a print, and printed tables that repeat their column headers.
#include "PeopleFixture.h"
#include "personnel/frmDateTotal.h"
#include "personnel/frmPeopleModify.h"
#include "personnel/frmRetire.h"
#include "reports/frmPreview.h"
#include "reports/frmReportQkyb.h"
#include "reports/frmReportRsyb.h"
#include "reports/frmReportUpdateSelect.h"
#include "reports/frmReportYearSelect.h"
#include "salary/frmMoney.h"
#include "salary/frmMoneyStructDetail.h"
#include "settings/frmMonthDate.h"
#include "shell/frmMain.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlInitApp.h"

#include "DisplayGrid/DisplayGrid.h"
#include "sheet/SheetPrint.h"
#include "sheet/SheetRenderer.h"
#include "sheet/SheetView.h"
#include "ui/FileDialogs.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

using namespace MirtManage;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;
using RightsFixture::exec;

namespace {

// An MDI child that asks for more room than any screen has.
class frmHuge : public QWidget, public Platform::FormBase {
public:
    frmHuge() {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("txtField"));
        // The requested 3000 by 2000 is larger than the MDI area, so showMdiChild has to fit the
        // window.
        resize(3000, 2000);
    }
};

// The name of the focused control (or of the named control it belongs to).
QString focusedName(QWidget* window) {
    // Starts at the focus widget and climbs through parents, stopping before the window itself; a
    // nameless inner child reports its nearest named ancestor, and no focus or no named widget
    // gives an empty string.
    for (QWidget* w = window->focusWidget(); w && w != window; w = w->parentWidget())
        if (!w->objectName().isEmpty()) return w->objectName();
    return QString();
}

// Copies a delivered report template into the session's report folder, creating the folder first;
// the print tests call it before printing.
void copyTemplate(const RightsFixture::Session& s, const QString& name) {
    QDir().mkpath(s.home.file(QStringLiteral("report")));
    QFile::copy(TestSupport::deliveredDir() + QStringLiteral("/report/") + name,
                s.home.file(QStringLiteral("report/") + name));
}

// The grid's table view is its child named grid; widths, scroll bars and the current index are
// read from it.
QTableView* viewOf(MirtDisplayGrid::DisplayGrid& grid) {
    return grid.findChild<QTableView*>(QStringLiteral("grid"));
}

} // namespace

class tst_feel : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before the other slots.
    void initTestCase() { TestSupport::usePrivateSettings(); }

    void qtDialogsSpeakChinese() {
        // fnLoadQtTranslations must report success before any text is checked.
        QVERIFY(fnLoadQtTranslations());
        for (const auto& [context, text] :
             {std::pair{"QFileDialog", "Look in:"}, std::pair{"QPrintPreviewDialog", "Print Preview"},
              std::pair{"QPlatformTheme", "Cancel"}}) {
            // A text that comes back unchanged means no translation is installed for that context.
            const QString translated = QCoreApplication::translate(context, text);
            QVERIFY2(translated != QLatin1String(text), text);
        }
    }

    // Each window opens with the focus where the operator types first. Esc presses a cancel button; a dialog
    // without one stays open.
    void focusOnOpening_data() {
        // escCloses is true for the two windows Esc must close; the other two must stay open after
        // Esc.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("escCloses");
        QTest::newRow("editor") << "frmPeopleModify"
                                << "txtXM" << false;
        QTest::newRow("leaving") << "frmRetire"
                                 << "dtLzDate" << true;
        QTest::newRow("accounting months") << "frmMonthDate"
                                           << "txt_year" << false;
        QTest::newRow("date query") << "frmDateTotal"
                                    << "optBefore" << true;
    }
    void focusOnOpening() {
        QFETCH(QString, window);
        QFETCH(QString, focused);
        QFETCH(bool, escCloses);
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        PeopleFixture::addPerson(1);
        MsgBoxRecorder msgs;
        QWidget* w = nullptr;
        // Each window needs its own static setup before its init call; frmMonthDate needs none and
        // is shown as created.
        if (window == "frmPeopleModify") {
            frmPeopleModify::setIsNew(true);
            frmPeopleModify::setIsNewJk(true);
            Platform::form<frmPeopleModify>()->fnInitForm();
            w = Platform::loadedForm<frmPeopleModify>();
        } else if (window == "frmRetire") {
            frmRetire::setPeopleId(1);
            frmRetire::setPeopleName(QStringLiteral("人员1"));
            Platform::form<frmRetire>()->fnIintNew();
            w = Platform::loadedForm<frmRetire>();
            // The name field on the leaving form must be outside the Tab chain, so the first typed
            // field is the date.
            QVERIFY(!(w->findChild<QWidget*>(QStringLiteral("txtName"))->focusPolicy() & Qt::TabFocus));
        } else if (window == "frmDateTotal") {
            frmDateTotal::setTOTALTYPE(0);
            Platform::form<frmDateTotal>()->fnInitForm();
            w = Platform::loadedForm<frmDateTotal>();
        } else {
            w = Platform::form<frmMonthDate>();
        }
        QString seen;
        bool closed = false;
        // The callback runs while the window is shown modally: it records the focus, checks the
        // month grid if there is one, then presses Esc.
        ModalDriver driver([&](QWidget* shown) {
            seen = focusedName(shown);
            if (auto* months = qobject_cast<frmMonthDate*>(shown)) { // all twelve months, no scrolling
                QTableView* view = viewOf(*months->gridMonth);
                QCOMPARE(view->model()->rowCount(), 12);
                QCOMPARE(view->verticalScrollBar()->maximum(), 0);
            }
            // The guard tells a deleted window from a hidden one; either counts as closed.
            QPointer<QWidget> guard(shown);
            // Esc goes to the focused control, as the operator's key would, or to the window when
            // nothing has focus.
            QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_Escape);
            QCoreApplication::processEvents();
            closed = !guard || !guard->isVisible();
        });
        Platform::showModal(w);
        QCOMPARE(seen, focused);
        QCOMPARE(closed, escCloses);
        // Forms are destroyed and deferred deletes flushed so the next data row builds its windows
        // anew.
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The month dialogs open on the year, where the operator starts.
    void monthDialogsOpenOnTheYear_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("salary month") << "frmMoney";
        QTest::newRow("personnel report") << "frmReportRsyb";
        QTest::newRow("situation report") << "frmReportQkyb";
        QTest::newRow("yearly forms") << "frmReportUpdateSelect";
    }
    void monthDialogsOpenOnTheYear() {
        QFETCH(QString, window);
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        intStartYear = 2020;
        MsgBoxRecorder msgs;
        // Any name not matched falls through to frmReportUpdateSelect.
        QWidget* w = window == "frmMoney"        ? static_cast<QWidget*>(Platform::form<frmMoney>())
                     : window == "frmReportRsyb" ? static_cast<QWidget*>(Platform::form<frmReportRsyb>())
                     : window == "frmReportQkyb"
                         ? static_cast<QWidget*>(Platform::form<frmReportQkyb>())
                         : static_cast<QWidget*>(Platform::form<frmReportUpdateSelect>());
        QString seen;
        // Only the focus at opening is recorded here.
        ModalDriver driver([&](QWidget* shown) { seen = focusedName(shown); });
        Platform::showModal(w);
        QCOMPARE(seen, QStringLiteral("cmbYear"));
    }

    // The salary item's width is a Tab stop after the name, and Up and Down there change it within its
    // bounds.
    void salaryItemWidthByKeyboard() {
        RightsFixture::Session s(Platform::DbSqlite);
        frmMoneyStructDetail::setIsNew(true);
        frmMoneyStructDetail* w = Platform::form<frmMoneyStructDetail>();
        w->fnInitFrom();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Focus is put on the name first, so the Tab tested is the one that leaves the name.
        w->txtName->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w->txtName, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->txtWidth);
        // A new item starts at width 3; two Ups make it 5.
        QCOMPARE(w->txtWidth->text(), QStringLiteral("3"));
        QTest::keyClick(w->txtWidth, Qt::Key_Up);
        QTest::keyClick(w->txtWidth, Qt::Key_Up);
        QCOMPARE(w->txtWidth->text(), QStringLiteral("5"));
        // Ten Downs from 5 would go below zero; the width stops at 1, its lower bound.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(w->txtWidth, Qt::Key_Down);
        QCOMPARE(w->txtWidth->text(), QStringLiteral("1"));
        QTest::keyClick(w->txtWidth, Qt::Key_Tab);
        // The Tab stop after the width is the OK button.
        QCOMPARE(QApplication::focusWidget(), w->cmdOK);
    }

    // The yearly dialog's month boxes show "12月" whole, inside their frame and the dialog.
    void yearlyMonthsShowWhole() {
        RightsFixture::Session s(Platform::DbSqlite);
        frmReportYearSelect::setPrintReportType(1);
        frmReportYearSelect* w = Platform::form<frmReportYearSelect>();
        w->fnInitForm();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (QComboBox* box : {w->cmbMinMonth, w->cmbMaxMonth}) {
            // Index 11 is the twelfth month, the text the boxes must show whole.
            box->setCurrentIndex(11);
            // The option is built as for a non-editable box, so subControlRect returns the area
            // the current text is drawn in.
            QStyleOptionComboBox opt;
            opt.initFrom(box);
            opt.editable = false;
            opt.currentText = box->currentText();
            const QRect text =
                box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
            QVERIFY2(text.width() >= box->fontMetrics().horizontalAdvance(QStringLiteral("12月")),
                     qPrintable(box->objectName() + QStringLiteral(" %1").arg(text.width())));
            QVERIFY(w->Frame1->rect().contains(box->geometry()));
        }
        QVERIFY(w->rect().contains(w->Frame1->geometry()));
        // Left to right, the first month box ends before Label4, and Label4 ends before the second
        // box.
        QVERIFY(w->cmbMinMonth->geometry().right() < w->Label4->x());
        QVERIFY(w->Label4->geometry().right() < w->cmbMaxMonth->x());
    }

    // The record editor keeps its size whichever tab is chosen.
    void editorKeepsItsSize() {
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        frmPeopleModify::setIsNew(true);
        frmPeopleModify::setIsNewJk(false);
        frmPeopleModify* w = Platform::form<frmPeopleModify>();
        w->fnInitForm();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QSize opened = w->size();
        // Tabs 2, 1 and 0 are visited and then 2 again, so both a change and a return are
        // measured.
        for (int tab : {2, 1, 0, 2}) {
            w->Tab1->setCurrentIndex(tab);
            // Events are processed so any layout change from the switch has happened before the
            // size is read.
            QCoreApplication::processEvents();
            QVERIFY2(w->size() == opened, qPrintable(QStringLiteral("tab %1: %2x%3, opened %4x%5")
                                                         .arg(tab)
                                                         .arg(w->width())
                                                         .arg(w->height())
                                                         .arg(opened.width())
                                                         .arg(opened.height())));
        }
    }

    // Alt+letter of a toolbar caption runs the button's command and types nothing into the field; an
    // Alt+letter that nothing answers types nothing either.
    void altLetterOnToolbars_data() {
        QTest::addColumn<char>("letter");
        QTest::addColumn<QString>("command");
        QTest::newRow("新增(&N)") << 'N' << "New";
        QTest::newRow("保存(&S)") << 'S' << "Save";
        QTest::newRow("关闭(&C)") << 'C' << "Exit";
        QTest::newRow("nothing on Z") << 'Z' << "";
    }
    void altLetterOnToolbars() {
        QFETCH(char, letter);
        QFETCH(QString, command);
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        MsgBoxRecorder msgs;
        // Any message box is answered No.
        msgs.answer(Platform::MsgNo);
        frmPeopleModify::setIsNew(true);
        frmPeopleModify::setIsNewJk(true);
        frmPeopleModify* w = Platform::form<frmPeopleModify>();
        w->fnInitForm();
        QStringList ran;
        // Records the command key of every toolbar button that fires.
        connect(w->Toolbar1, &Platform::KeyedToolBar::buttonClicked, this,
                [&](const QString& k) { ran << k; });
        QString typed;
        ModalDriver driver([&](QWidget*) {
            auto* name = w->findChild<QLineEdit*>(QStringLiteral("txtXM"));
            name->setText(QStringLiteral("肢体三级"));
            QPointer<QLineEdit> guard(name);
            // Letter keys run consecutively from Qt::Key_A, so the offset from A gives the key for
            // the letter.
            QTest::keyClick(name, Qt::Key(Qt::Key_A + (letter - 'A')), Qt::AltModifier);
            // If the command deleted the field, its text is taken as unchanged.
            typed = guard ? guard->text() : QStringLiteral("肢体三级");
            // The form is unloaded if the command left it open, so the modal show can end.
            if (Platform::isLoaded<frmPeopleModify>()) Platform::unloadForm<frmPeopleModify>();
        });
        Platform::showModal(w);
        QCOMPARE(ran, command.isEmpty() ? QStringList() : QStringList{command});
        QVERIFY2(typed == QStringLiteral("肢体三级") || command == "New",
                 qPrintable(typed)); // New empties the form
        // Whatever the command did, the pressed letter must not have been typed into the field.
        QVERIFY(!typed.contains(QChar(letter), Qt::CaseInsensitive));
    }

    // MDI children open inside the area, whatever size they ask for, and close with Ctrl+F4; the main
    // window keeps its geometry for the next start.
    void windowsInsideTheirRoom() {
        frmMain* main = Platform::form<frmMain>();
        const QRect screen = main->screen()->availableGeometry();
        // Before anything changes, the main window must lie inside the screen's available area.
        QVERIFY(screen.contains(main->geometry()));
        main->setGeometry(40, 30, 700, 500);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        frmHuge* huge = Platform::form<frmHuge>();
        // showMdiChild wraps the form in a QMdiSubWindow that becomes its parent; that frame's
        // geometry is checked against the area's viewport.
        Platform::showMdiChild(huge);
        auto* sub = qobject_cast<QMdiSubWindow*>(huge->parentWidget());
        QVERIFY(sub);
        QVERIFY2(main->MdiArea()->viewport()->rect().contains(sub->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(sub->x())
                                .arg(sub->y())
                                .arg(sub->width())
                                .arg(sub->height())));
        // Ctrl+F4 sent to the child's field must unload the form.
        QTest::keyClick(huge->findChild<QLineEdit*>(), Qt::Key_F4, Qt::ControlModifier);
        QVERIFY(!Platform::isLoaded<frmHuge>());

        bool ended = false;
        // The exit handler is replaced so exitSystem does not end the test program; it is cleared
        // again after the check.
        frmMain::setExitHandler([&] { ended = true; });
        frmMain::exitSystem();
        QVERIFY(ended);
        frmMain::setExitHandler({});
        // The geometry at exit is taken before every form is destroyed; a newly created main
        // window must come back with the same rectangle.
        const QRect left = main->geometry();
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmMain* again = Platform::form<frmMain>();
        QCOMPARE(again->geometry(), left);
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A date column is never narrower than a date, a header caption never narrower than its text (the widths
    // set stay as set); the top-left header cell paints its text.
    void gridFitsAndPaintsCorner() {
        MirtDisplayGrid::DisplayGrid grid;
        grid.setBufferPage(false);
        grid.setCols(3);
        grid.setRows(3);
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Captions fill the columns from 2 on; the cell at row 1, column 2 shows in view column 1,
        // and cell 0,0 paints the corner button.
        grid.InitHeader(QStringLiteral("出生日期,一个很长很长的标题"));
        grid.SetColWidth(2, 300);
        grid.SetColWidth(3, 300);
        // The corner is the view's direct QAbstractButton child; its image before any text is kept
        // to compare with later.
        auto* corner = viewOf(grid)->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(corner);
        const QImage blank = corner->grab().toImage();
        grid.SetCellText(1, 2, QStringLiteral("1980-01-01"));
        grid.SetCellText(0, 0, QStringLiteral("月份"));
        // Events are processed so widths reflect the new texts before they are measured.
        QCoreApplication::processEvents();
        const QFontMetrics cells(viewOf(grid)->font());
        QVERIFY(viewOf(grid)->columnWidth(1) >= cells.horizontalAdvance(QStringLiteral("1980-01-01")));
        const QFontMetrics header(viewOf(grid)->horizontalHeader()->font());
        QVERIFY(viewOf(grid)->columnWidth(2) >
                header.horizontalAdvance(QStringLiteral("一个很长很长的标题")));
        // GetColWidth still reports the width that was set.
        QCOMPARE(grid.GetColWidth(2), 300);
        QVERIFY(corner->grab().toImage() != blank);
    }

    // Printing the personnel list reads every cell through the grid's current cell: the list is left with the
    // same current cell and scroll position.
    void printLeavesTheListAsItWas() {
        RightsFixture::Session s(Platform::DbSqlite);
        copyTemplate(s, QStringLiteral("print.cll"));
        MirtDisplayGrid::DisplayGrid grid;
        grid.setBufferPage(false);
        grid.setCols(14);
        // Row 0 holds the headers and rows 1 to 60 the cells, each cell holding its row and column
        // such as 30-2.
        grid.setRows(61);
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QStringList header;
        for (int c = 2; c <= 14; ++c)
            header << QStringLiteral("列%1").arg(c);
        grid.InitHeader(header.join(QLatin1Char(',')));
        for (int r = 1; r <= 60; ++r)
            for (int c = 2; c <= 14; ++c)
                grid.SetCellText(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
        QCoreApplication::processEvents();
        // Row 30 is selected and both scroll bars are moved off zero, so a print that reset them
        // would show.
        grid.SelectRow(30);
        viewOf(grid)->verticalScrollBar()->setValue(viewOf(grid)->verticalScrollBar()->maximum() / 2);
        viewOf(grid)->horizontalScrollBar()->setValue(viewOf(grid)->horizontalScrollBar()->maximum() / 3);
        const auto before = grid.viewPosition();
        const QModelIndex current = viewOf(grid)->currentIndex();
        QVERIFY(before.v > 0 && before.h > 0);

        QTemporaryDir out;
        // Print output is recorded under the temporary folder, and its records are counted.
        Platform::SheetPrintRecorder printed(out.path());
        frmPreview* preview = Platform::form<frmPreview>();
        // One width per caption column, thirteen for columns 2 to 14.
        QVERIFY(preview->fnPrintPeopleInfo(grid, QStringList(13, QStringLiteral("1000"))));
        QCOMPARE(preview->Cell1->SheetPreview(true), 1);
        QCOMPARE(printed.records().size(), 1);

        // Row, column, selected row and both scroll values must match what they were before the
        // print, and so must the view's current index.
        const auto after = grid.viewPosition();
        QCOMPARE(after.row, before.row);
        QCOMPARE(after.col, before.col);
        QCOMPARE(after.currentSelectRow, before.currentSelectRow);
        QCOMPARE(after.h, before.h);
        QCOMPARE(after.v, before.v);
        QCOMPARE(viewOf(grid)->currentIndex(), current);
    }

    // A long roster prints its column headers again at the top of every later page.
    void rosterRepeatsItsHeader() {
        RightsFixture::Session s(Platform::DbSqlite);
        copyTemplate(s, QStringLiteral("hmc_gl.cll"));
        fnSetCodesMap();
        // The table is emptied so the roster holds exactly the 90 people inserted, ids 1 to 90.
        exec(QStringLiteral("DELETE FROM MIRTPEOPLE"));
        for (int id = 1; id <= 90; ++id)
            exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,BM,ZGBM,NL,JKCJ,RYLX,RYZT,JCRQ,LCRQ,YXX) "
                                "VALUES (?,?,1,?,30,1,0,1,?,?,0)"),
                 {id, QStringLiteral("人员%1").arg(id), QString::number(id), QDate(2001, 1, 1),
                  QDate(2999, 12, 12)});
        // Set before the form is created, so the roster's rows use height 26.
        frmPreview::setDefaultRowHeight(26);
        frmPreview* preview = Platform::form<frmPreview>();
        MsgBoxRecorder msgs;
        QVERIFY(preview->fnPrintPeopleHmc(frmPreview::HmcFilter{0, 2, 0, 2, true, true, {1}}));
        // No message box may appear while the roster is built.
        QCOMPARE(msgs.count(), 0);
        const Platform::SheetDocument& doc = preview->Cell1->document();
        const QList<Platform::SheetPrintPage> pages = Platform::sheetPages(doc);
        // At least three pages, so the repeat is checked on more than one later page.
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        // The first page repeats no titles; its own header rows start at row 4 or above.
        QVERIFY(pages[0].titles.isEmpty());
        QVERIFY(pages[0].cells.top() <= 4);
        const Platform::SheetRenderer renderer(doc);
        // room is the printable page height divided by page 1's scale, the height in sheet units
        // that a page can hold.
        const double room =
            Platform::sheetPrintableSize(Platform::sheetPageLayout(doc.pageSetup())).height() /
            pages[1].scale;
        for (int n = 1; n < pages.size(); ++n) {
            // Each later page repeats row 4 alone, from the same left column as its cells, with
            // the cells beginning below it; titles and cells together must fit the room within a
            // rounding tolerance.
            QCOMPARE(pages[n].titles.top(), 4);
            QCOMPARE(pages[n].titles.bottom(), 4);
            QCOMPARE(pages[n].titles.left(), pages[n].cells.left());
            QVERIFY(pages[n].cells.top() > 4);
            QVERIFY(renderer.areaRect(pages[n].titles).height() +
                        renderer.areaRect(pages[n].cells).height() <=
                    room + 1e-6);
        }
        // Rows follow on without a gap or a repeat.
        for (int n = 1; n < pages.size(); ++n)
            QCOMPARE(pages[n].cells.top(), pages[n - 1].cells.bottom() + 1);
        // The setting is kept in the report file.
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("roster.cll"));
        // Saving and reopening shows that the repeat rows, 4 to 4, are stored in the file's page
        // setup.
        QCOMPARE(preview->Cell1->SheetSaveFile(file), 1);
        Platform::SheetDocument reread;
        QCOMPARE(reread.SheetOpenFile(file), 1);
        QCOMPARE(reread.pageSetup().repeatFirstRow, 4);
        QCOMPARE(reread.pageSetup().repeatLastRow, 4);
    }

    // Every file dialog starts in one folder: the documents folder at first, then the last one chosen.
    void dialogsStartInTheRememberedFolder() {
        // Clearing the group makes the first dialog start from the default folder.
        QSettings().remove(QStringLiteral("FileDialogs"));
        QTemporaryDir chosen;
        Platform::FileDialogScript script;
        // The first dialog is answered with a file in the temporary folder, and the second is
        // cancelled with an empty answer.
        script.answer(chosen.filePath(QStringLiteral("a.xlsx")));
        script.answer(QString());
        Platform::getSaveFileName(nullptr, QString(), QStringLiteral("报表"), QStringLiteral("*.xlsx"));
        Platform::getOpenFileName(nullptr, QString(), QString(), QStringLiteral("*.cll"));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The default is the documents folder if it exists, otherwise the home folder; the save
        // request joins the default file name to it.
        const QString first = QFileInfo(documents).isDir() ? documents : QDir::homePath();
        QCOMPARE(script.requests().at(0).dir, QDir(first).filePath("报表"));
        // The open dialog starts in the folder of the file chosen before, even though that choice
        // was made in a save dialog.
        QCOMPARE(script.requests().at(1).dir, chosen.path());
    }
};

// QTEST_MAIN provides main() and the application object the widgets need.
QTEST_MAIN(tst_feel)
#include "tst_feel.moc"
