#pragma once
// The one COMPANYINFO row that the company, warning-line and retirement-age dialogs edit, and the numeric
// boxes of the latter two: a number box beside a stepper.
#include "data/DialogSave.h"
#include "data/LoadedRow.h"
#include "data/Recordset.h"

#include <QVariant>

#include <utility>

class QGridLayout;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace MirtManage {

// COMPANYINFO read whole; when it has no row, row 1 is made and the table read again. Throws
// Platform::DbError (the dialogs then open with their defaults, and a later save changes no row and says so).
Platform::Recordset fnOpenCompanyInfo();

// One row of `grid` (laid out on `parent`) from `column` on: the caption, a number box and its stepper (only
// its arrows show; `lowest` to `highest`, at `lowest`), joined by Platform::installSteppedBox: the box takes
// typing, Up and Down and paste within the stepper's bounds, and each step writes its value into the box.
std::pair<QLineEdit*, QSpinBox*> fnAddStepped(QWidget* parent, QGridLayout* grid, int row, int column,
                                              const char* caption, const char* boxName, const char* upName,
                                              int lowest, int highest);
// Shows a stored value in the box (nullValue when Null), as stored even outside the stepper's bounds; the
// stepper takes the box's leading number, held at its nearest bound, without writing the box.
void fnShowStepped(QLineEdit* box, QSpinBox* up, const QVariant& value, int nullValue);
// The box's leading number as a whole number (0 when it has none): what a save writes.
int fnSteppedValue(const QLineEdit* box);

// What a stepped dialog last saw of COMPANYINFO (loaded) and of its boxes (shown), and a save of unknown
// outcome kept until the dialog's next save settles it: stored, the row as that save left it and the values
// it wrote are what the dialog last saw; not stored, what it saw before.
struct SteppedRow {
    Platform::LoadedRow loaded;
    QList<int> shown;
    Platform::DialogSave save;
};

// Writes to COMPANYINFO the stepped values the clerk changed (typed differs from shown, column by column),
// each only over the value row.loaded holds for it; a value left as shown is not written back, so another
// clerk's change to it stays. An earlier save of unknown outcome is settled first. Gives the values stored
// afterwards. Pressed again unchanged over its own save found stored, the values that save wrote are checked
// still to hold what it left. Throws Platform::DbError (number LoadedRow::Changed when a changed column was
// changed elsewhere since loading; DbError::OutcomeNotYetKnown while the earlier save cannot be settled);
// nothing is written then.
QVariantList fnSaveSteppedChanges(SteppedRow& row, const QStringList& columns, const QList<int>& typed);

} // namespace MirtManage
