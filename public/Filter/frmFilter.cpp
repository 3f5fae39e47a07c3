/*
 * Runs the condition dialog: a model of nineteen condition rows, each holding the texts of field,
 * operator, value and link, shown in a table with editors laid over the current row. Editor
 * signals copy their text into the current row's cells; m_realClick keeps them from writing back
 * while the code itself moves a selection. fnShowHiddenControl loads a row into the editors and
 * picks the value editor from the field's entry and type. OK copies the rows, resolves bracketed
 * values to keys through the combos, and stores the text from fnBuildCondition in the shared
 * filter state.
 */
#include "frmFilter.h"
#include "cmbCodes.h"
#include "cmbFatherLink.h"
#include "mdlFilter.h"
#include "ui/Behaviours.h"

#include "NumericText.h"
#include "data/Values.h"
#include "ui/Clock.h"
#include "ui/DateField.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace MirtFilter {

namespace {

// One hook for the whole process, shared by every dialog until it is replaced.
frmFilter::ShowHook& showHook() {
    static frmFilter::ShowHook hook;
    return hook;
}

} // namespace

// The cells of the condition rows; the headings are the view's header, grid row r is model row r - 1.
class FilterGridModel : public QAbstractTableModel {
public:
    explicit FilterGridModel(QObject* parent) : QAbstractTableModel(parent) { clear(); }

    int rowCount(const QModelIndex& parent = {}) const override {
        // Nineteen model rows, standing for grid rows 1 to 19.
        return parent.isValid() ? 0 : frmFilter::kRows - 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : frmFilter::kCols;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        switch (role) {
        case Qt::DisplayRole:
            return m_cells[index.row()][index.column()];
        case Qt::TextAlignmentRole:
            return int(index.column() == 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        case Qt::BackgroundRole:
            // Grid rows alternate white (odd) and light grey (even).
            return (index.row() + 1) % 2 == 1 ? QColor(255, 255, 255) : QColor(247, 247, 247);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return heading(section);
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    static QString heading(int col) {
        static const QStringList headings = {QStringLiteral("字段"), QStringLiteral("条件"),
                                             QStringLiteral("值"), QStringLiteral("和")};
        return headings.value(col);
    }

    QString cell(int row, int col) const {
        // Row 0 answers with the heading text, so gridClick always finds a filled row above row 1.
        if (row == 0) return heading(col);
        if (row < 1 || row >= frmFilter::kRows || col < 0 || col >= frmFilter::kCols) return {};
        return m_cells[row - 1][col];
    }

    void setCell(int row, int col, const QString& text) {
        if (row < 1 || row >= frmFilter::kRows || col < 0 || col >= frmFilter::kCols) return;
        // No dataChanged is sent when the text is the same.
        if (m_cells[row - 1][col] == text) return;
        m_cells[row - 1][col] = text;
        const QModelIndex at = index(row - 1, col);
        emit dataChanged(at, at, {Qt::DisplayRole});
    }

    void clear() {
        beginResetModel();
        // Nineteen rows of four empty texts; the reset makes the view drop everything it showed.
        m_cells = QVector<QStringList>(frmFilter::kRows - 1, QStringList(frmFilter::kCols, QString()));
        endResetModel();
    }

private:
    QVector<QStringList> m_cells;
};

frmFilter::frmFilter(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("组合查询"));

    gridFilter = new QTableView(this);
    gridFilter->setObjectName(QStringLiteral("gridFilter"));
    // The model is owned by the view and destroyed with it.
    m_model = new FilterGridModel(gridFilter);
    gridFilter->setModel(m_model);
    gridFilter->verticalHeader()->hide();
    gridFilter->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gridFilter->horizontalHeader()->setHighlightSections(false);
    gridFilter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridFilter->setSelectionMode(QAbstractItemView::SingleSelection);
    gridFilter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridFilter->setMinimumSize(Platform::twips(9000), Platform::twips(5000));

    // The editors lie over the current row's cells inside the grid's viewport.
    QWidget* over = gridFilter->viewport();
    // Parented to the viewport so they are clipped to the cell area and drawn over the cells.
    cmbField = new QComboBox(over);
    cmbField->setObjectName(QStringLiteral("cmbField"));
    cmbOperator = new QComboBox(over);
    cmbOperator->setObjectName(QStringLiteral("cmbOperator"));
    cmbOther = new QComboBox(over);
    cmbOther->setObjectName(QStringLiteral("cmbOther"));
    txtStringValue = new QLineEdit(over);
    txtStringValue->setObjectName(QStringLiteral("txtStringValue"));
    txtNumber = new MirtNumberText::NumericValueText(over);
    txtNumber->setObjectName(QStringLiteral("txtNumber"));
    dtpDate = new Platform::DateEdit(over);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    m_cmbCodes = new cmbCodes(over);
    m_cmbCodes->setObjectName(QStringLiteral("cmbCodes"));
    cmbLink = new cmbFatherLink(over);
    cmbLink->setObjectName(QStringLiteral("cmbLink"));

    cmdOK = new QPushButton(QStringLiteral("(&O)确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("(&C)取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter belongs to the editors; only a click (or Alt+O) confirms.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gridFilter);
    layout->addLayout(buttons);

    connect(gridFilter, &QTableView::clicked, this,
            [this](const QModelIndex& index) { gridClick(index.row() + 1, index.column()); });
    // Scrolling moves the current row, so the editors are moved with it.
    connect(gridFilter->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEditors(); });
    // A resize of the viewport changes the column widths; eventFilter re-places the editors then.
    gridFilter->viewport()->installEventFilter(this);

    connect(cmbField, &QComboBox::currentIndexChanged, this, [this] { fieldClicked(); });
    connect(cmbOperator, &QComboBox::currentIndexChanged, this, [this] { operatorClicked(); });
    connect(cmbOther, &QComboBox::currentIndexChanged, this, [this] { linkClicked(); });
    // Typed values follow at every change; the lists and the picker only when the operator moves them.
    connect(txtStringValue, &QLineEdit::textChanged, this,
            [this](const QString& text) { valueChanged(text); });
    connect(txtNumber, &MirtNumberText::NumericValueText::Change, this,
            [this] { valueChanged(txtNumber->Value()); });
    connect(dtpDate, &QDateEdit::dateChanged, this, [this](QDate date) {
        // Without the m_realClick check, a date set from a cell while a row loads would be written
        // back as an edit.
        if (m_realClick) valueChanged(fnDateText(date));
    });
    connect(m_cmbCodes, &cmbCodes::Change, this, [this] {
        if (m_realClick) valueChanged(m_cmbCodes->Text());
    });
    connect(cmbLink, &cmbFatherLink::Change, this, [this] {
        if (m_realClick) valueChanged(cmbLink->Text());
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    fnInitForm();
}

frmFilter::~frmFilter() = default;

void frmFilter::setShowHook(ShowHook hook) {
    showHook() = std::move(hook);
}

int frmFilter::showModal() {
    if (showHook()) {
        showHook()(*this);
        // The hook closes the dialog through accept or reject, which set result(); no event loop
        // runs.
        return result();
    }
    return exec();
}

void frmFilter::fnInitForm() {
    // Keeps the handlers from writing the combos' choices into cells while the form is rebuilt.
    m_realClick = false;
    m_model->clear();
    // 350 twips, unless the lists laid over a row need more.
    const int rowHeight = qMax(Platform::twips(350), cmbField->sizeHint().height());
    // Lets the default size below take effect even when it is smaller than the header's usual
    // minimum.
    gridFilter->verticalHeader()->setMinimumSectionSize(1);
    gridFilter->verticalHeader()->setDefaultSectionSize(rowHeight);
    gridFilter->horizontalHeader()->setFixedHeight(rowHeight);

    // Refilling a combo changes its current index; blocking signals keeps these changes from
    // reaching any handler.
    cmbOperator->blockSignals(true);
    cmbOperator->clear();
    cmbOperator->addItems(fnOperatorCaptions());
    cmbOperator->setCurrentIndex(0);
    cmbOperator->blockSignals(false);
    cmbOther->blockSignals(true);
    cmbOther->clear();
    cmbOther->addItems(fnLinkCaptions());
    cmbOther->setCurrentIndex(0);
    cmbOther->blockSignals(false);
    cmbField->blockSignals(true);
    cmbField->clear();
    // Captions keep the order of the field entries and types, so a field combo index is also a
    // field index.
    cmbField->addItems(g_filterState().captions);
    cmbField->setCurrentIndex(0);
    cmbField->blockSignals(false);

    m_currentSelectCol = 0;
    m_currentSelectRow = 1;
    setGridCurrent(1, 0);
    // Row 1 is loaded with blIsInit true, so its cells receive the first field, the first
    // operator, that field's value and the empty link.
    fnShowHiddenControl(1, true);
    m_realClick = true;
}

// Leaves the three lists visible and every value editor hidden; fnShowHiddenControl then shows at
// most one value editor.
void frmFilter::fnHiddenAllControl() {
    cmbField->show();
    cmbOperator->show();
    cmbOther->show();
    txtStringValue->hide();
    txtNumber->hide();
    dtpDate->hide();
    m_cmbCodes->hide();
    cmbLink->hide();
}

int frmFilter::fnGetComboIndex(const QString& strCaption, QComboBox* objCombo) {
    // The selection change below reaches the handlers with m_realClick false and is ignored.
    // m_realClick is true afterwards, whatever it was before.
    m_realClick = false;
    int index = objCombo->findText(strCaption.trimmed(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An empty or unknown caption selects item 0; for the link list that is the empty caption.
    if (index < 0) index = 0;
    objCombo->setCurrentIndex(index);
    m_realClick = true;
    return index;
}

// Loads grid row intCurrentRow into the editors, moves them over it and shows the value editor its
// field needs. With blIsInit true, each editor's choice is written back into the row's cells,
// which fills a new row with defaults; with false, the cells stay as they are.
void frmFilter::fnShowHiddenControl(int intCurrentRow, bool blIsInit) {
    const int r = intCurrentRow;
    fnHiddenAllControl();
    // The current cell moves to the row first, so placeEditors puts the editors over it and value
    // editors write to this row.
    setGridCurrent(r, gridCol());
    placeEditors();

    // The field is set before the value, because the field's entry and type decide which editor
    // holds the value.
    fnGetComboIndex(TextMatrix(r, 0), cmbField);
    if (blIsInit) setTextMatrix(r, 0, cmbField->currentText());
    fnGetComboIndex(TextMatrix(r, 1), cmbOperator);
    if (blIsInit) setTextMatrix(r, 1, cmbOperator->currentText());

    const FilterState& state = g_filterState();
    const int field = cmbField->currentIndex();
    const QString spec = state.specs.value(field);
    const QString type = state.types.value(field).trimmed();
    // Read after the field is set and written back, so it is the row's value text.
    const QString cell = TextMatrix(r, 2);
    if (g_fnIsRelaTable(spec) && g_fnIsFromCODES(spec)) {
        m_cmbCodes->show();
        // Element 1 of the bracket list is the code type. Example: "BM[CODES|8]" gives the list
        // "CODES|8" and code type 8.
        m_cmbCodes->fnFillCodeName(g_fnGetRelaTableValue(spec, 1).trimmed().toInt(), cell);
        if (blIsInit) setTextMatrix(r, 2, m_cmbCodes->Text());
    } else if (g_fnIsRelaTable(spec)) {
        const QString table = g_fnGetRelaTableValue(spec, 0);
        const QString upper = table.toUpper();
        QString condition;
        // Only these three tables are narrowed to the caller's ModalityTypeCode.
        if (upper == QLatin1String("BODY") || upper == QLatin1String("BODY_DETAIL") ||
            upper == QLatin1String("MODALITY"))
            condition = QStringLiteral("TYPE_CODE=") + QString::number(state.modalityTypeCode);
        const QString key = g_fnGetRelaTableValue(spec, 2);
        cmbLink->show();
        // Element 0 is the table, element 1 the shown column and element 2 the key column, which
        // also orders the rows.
        cmbLink->fnFillCodeName(table, g_fnGetRelaTableValue(spec, 1), key, key, cell, condition);
        if (blIsInit) setTextMatrix(r, 2, cmbLink->Text());
    } else if (type == QLatin1String("1")) {
        txtNumber->show();
        txtNumber->setValue(cell);
        if (blIsInit) setTextMatrix(r, 2, txtNumber->Value());
    } else if (type == QLatin1String("0")) {
        txtStringValue->show();
        txtStringValue->setText(cell);
        if (blIsInit) setTextMatrix(r, 2, txtStringValue->text());
    } else if (type == QLatin1String("2")) {
        dtpDate->show();
        // An empty cell, or one that is no date, shows today's date.
        dtpDate->setDate(cell.isEmpty() || !Platform::isDate(cell) ? Platform::today()
                                                                   : Platform::parseDate(cell));
        if (blIsInit) setTextMatrix(r, 2, fnDateText(dtpDate->date()));
    }

    fnGetComboIndex(TextMatrix(r, 3), cmbOther);
    if (blIsInit) setTextMatrix(r, 3, cmbOther->currentText());
    // The current cell returns to the column chosen last, after the row has been loaded in column
    // gridCol().
    setGridCurrent(r, m_currentSelectCol);
}

void frmFilter::fnGetResult() {
    QList<FilterRow> rows;
    // The rows list is a copy taken before any resolving starts.
    for (int r = 1; r < kRows; ++r)
        rows.append({TextMatrix(r, 0), TextMatrix(r, 1), TextMatrix(r, 2), TextMatrix(r, 3)});
    // A bracketed value is looked up through its combo, loaded for the row as the operator saw it.
    const KeyResolver resolve = [this](int row, int field, const QString&) -> QVariant {
        const int r = row + 1;
        // Loading the row moves the current row, m_gridRow, and the editors to that row.
        m_currentSelectRow = r;
        fnShowHiddenControl(r, false);
        const QString cell = TextMatrix(r, 2);
        // fnGetValue matches the cell text exactly against the items loaded for this row; an
        // unmatched text gives a null key.
        if (g_fnIsFromCODES(g_filterState().specs.value(field))) return m_cmbCodes->fnGetValue(cell);
        return cmbLink->fnGetValue(cell);
    };
    g_filterState().result = fnBuildCondition(g_filterState(), rows, resolve);
}

QString frmFilter::TextMatrix(int row, int col) const {
    return m_model->cell(row, col);
}

void frmFilter::setTextMatrix(int row, int col, const QString& text) {
    m_model->setCell(row, col, text);
}

int frmFilter::gridCol() const {
    const QModelIndex current = gridFilter->currentIndex();
    return current.isValid() ? current.column() : 0;
}

void frmFilter::setGridCurrent(int row, int col) {
    m_gridRow = row;
    // Grid row r is model row r - 1.
    gridFilter->setCurrentIndex(m_model->index(row - 1, col));
}

void frmFilter::gridClick(int row, int col) {
    // Clicks outside the condition rows are ignored.
    if (row < 1 || row >= kRows || col < 0 || col >= kCols) return;
    // A row may only be started right below a filled one (row 1 sits below the headings).
    if (!TextMatrix(row - 1, 0).trimmed().isEmpty()) {
        m_currentSelectRow = row;
        m_currentSelectCol = col;
        fnShowHiddenControl(row, true);
    } else {
        setGridCurrent(m_currentSelectRow, m_currentSelectCol);
    }
}

void frmFilter::valueChanged(const QString& text) {
    // m_gridRow is the row the editors lie over, set by setGridCurrent.
    setTextMatrix(m_gridRow, 2, text);
}

void frmFilter::fieldClicked() {
    if (!m_realClick) return;
    setTextMatrix(m_gridRow, 0, cmbField->currentText());
    // A new field may need another value editor, so the row is loaded again with blIsInit true,
    // writing its defaults.
    fnShowHiddenControl(m_gridRow, true);
}

void frmFilter::operatorClicked() {
    if (!m_realClick) return;
    setTextMatrix(m_gridRow, 1, cmbOperator->currentText());
}

void frmFilter::linkClicked() {
    if (!m_realClick) return;
    const QString caption = cmbOther->currentText();
    setTextMatrix(m_gridRow, 3, caption);
    if (caption.trimmed().isEmpty()) {
        // Only the next row is cleared; fnBuildCondition stops at the first row without a field,
        // so rows after it are not read.
        for (int col = 0; col < kCols; ++col)
            setTextMatrix(m_gridRow + 1, col, QString()); // the last row has no next row: nothing happens
    } else {
        fnShowHiddenControl(m_gridRow, true);
    }
}

void frmFilter::okClicked() {
    // The condition is built before the cells are cleared.
    fnGetResult();
    g_filterState().confirmed = true;
    m_model->clear();
    // The dialog closes with no editor change writing into the cells.
    m_realClick = false;
    accept();
}

bool frmFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gridFilter->viewport() && event->type() == QEvent::Resize) placeEditors();
    return QDialog::eventFilter(watched, event);
}

// Column widths follow the grid's width; the editors cover their cells of the current row.
void frmFilter::placeEditors() {
    const int width = gridFilter->viewport()->width();
    // The shares add up to 0.94 of the width. Example: a 600 pixel viewport gives columns of 180,
    // 108, 180 and 96 pixels.
    const double shares[kCols] = {0.30, 0.18, 0.30, 0.16};
    for (int col = 0; col < kCols; ++col)
        gridFilter->setColumnWidth(col, int(std::lround(width * shares[col])));

    // If 35 twips comes to no pixels, 2 pixels are used, so the lists still sit inside their
    // cells.
    const int narrower = Platform::twips(35) > 0 ? Platform::twips(35) : 2;
    auto cellRect = [this](int col) { return gridFilter->visualRect(m_model->index(m_gridRow - 1, col)); };
    const QRect field = cellRect(0), op = cellRect(1), value = cellRect(2), link = cellRect(3);
    cmbField->setGeometry(field.left(), field.top(), field.width() - narrower, field.height());
    cmbOperator->setGeometry(op.left(), op.top(), op.width() - narrower, op.height());
    cmbOther->setGeometry(link.left(), link.top(), link.width() - narrower, link.height());
    for (QWidget* editor : {static_cast<QWidget*>(txtNumber), static_cast<QWidget*>(dtpDate)})
        editor->setGeometry(value);
    // Both code combos keep their own height and take only the cell's position and width.
    m_cmbCodes->setGeometry(value.left(), value.top(), value.width(), m_cmbCodes->height());
    cmbLink->setGeometry(value.left(), value.top(), value.width(), cmbLink->height());
    txtStringValue->setGeometry(value.left(), value.top(), value.width() - narrower,
                                value.height() - narrower);
}

} // namespace MirtFilter
