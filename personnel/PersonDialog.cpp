/*
 * Builds the controls the person dialogs share: date pickers reaching back to the year 1753, code
 * combos that search one code type, and OK and Cancel buttons that answer Enter.
 */
#include "personnel/PersonDialog.h"

#include "RelationLink/cmbRelationLink.h"

#include <QPushButton>

namespace MirtManage {

Platform::DateEdit* fnDatePicker(QWidget* parent, const char* name) {
    Platform::DateEdit* d = Platform::makeDatePicker(parent, name);
    d->setMinimumDate(QDate(1753, 1, 1));
    return d;
}

MirtComboRelation::cmbRelationLink* fnCodeBox(QWidget* parent, const char* name, int typeCode, int width) {
    auto* box = new MirtComboRelation::cmbRelationLink(parent);
    box->setObjectName(QLatin1String(name));
    box->setSearchType(MirtComboRelation::SearchCodes);
    box->setTypeCode(typeCode);
    box->setComboWidth(width);
    return box;
}

Platform::OkCancel fnOkCancel(QWidget* dialog) {
    const Platform::OkCancel buttons = Platform::makeOkCancel(dialog);
    // Both buttons become auto-default; in a QDialog an auto-default button can serve as the
    // default, which Enter presses.
    fnTakeEnter({buttons.ok, buttons.cancel});
    return buttons;
}

void fnTakeEnter(const QList<QPushButton*>& buttons) {
    for (QPushButton* b : buttons)
        b->setAutoDefault(true);
}

} // namespace MirtManage
