#pragma once
// The query-condition dialog: every grid row is one condition (field, operator, value, link to the next
// row), edited through the controls laid over the current row. OK turns the rows into the condition text.
#include "filter_export.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace MirtNumberText {
class NumericValueText;
}

namespace MirtFilter {

class cmbCodes;
class cmbFatherLink;
class FilterGridModel;

class MIRTFILTER_EXPORT frmFilter : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CurrentSelectRow READ CurrentSelectRow WRITE setCurrentSelectRow)
    Q_PROPERTY(int CurrentSelectCol READ CurrentSelectCol WRITE setCurrentSelectCol)
    Q_PROPERTY(bool RealClick READ RealClick WRITE setRealClick)

public:
    static constexpr int kRows = 20; // the heading row 0 and the condition rows 1 to 19
    static constexpr int kCols = 4;

    explicit frmFilter(QWidget* parent = nullptr);
    ~frmFilter() override;

    // Shows the dialog modally. While a hook is installed (tests), the hook runs with the dialog in place of
    // the modal loop and closes it through cmdOK or cmdCancel.
    int showModal();
    using ShowHook = std::function<void(frmFilter&)>;
    static void setShowHook(ShowHook hook);

    void fnInitForm();
    void fnShowHiddenControl(int intCurrentRow, bool blIsInit);
    void fnHiddenAllControl();
    int fnGetComboIndex(const QString& strCaption, QComboBox* objCombo);
    void fnGetResult();

    int CurrentSelectRow() const { return m_currentSelectRow; }
    void setCurrentSelectRow(int value) { m_currentSelectRow = value; }
    int CurrentSelectCol() const { return m_currentSelectCol; }
    void setCurrentSelectCol(int value) { m_currentSelectCol = value; }
    bool RealClick() const { return m_realClick; }
    void setRealClick(bool value) { m_realClick = value; }

    // The grid's cells; row 0 holds the headings.
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The grid's current cell.
    int gridRow() const { return m_gridRow; }
    int gridCol() const;
    // What a click on a cell of the grid does.
    void gridClick(int row, int col);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeEditors();
    void setGridCurrent(int row, int col);
    void valueChanged(const QString& text);
    void fieldClicked();
    void operatorClicked();
    void linkClicked();
    void okClicked();

    QTableView* gridFilter;
    FilterGridModel* m_model;
    QComboBox* cmbField;
    QComboBox* cmbOperator;
    QComboBox* cmbOther;
    QLineEdit* txtStringValue;
    MirtNumberText::NumericValueText* txtNumber;
    QDateEdit* dtpDate;
    cmbCodes* m_cmbCodes;
    cmbFatherLink* cmbLink;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    int m_currentSelectRow = 1;
    int m_currentSelectCol = 0;
    bool m_realClick = false;
    int m_gridRow = 1;
};

} // namespace MirtFilter
