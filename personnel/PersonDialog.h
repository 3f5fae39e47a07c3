#pragma once
// What the person dialogs build alike: their date pickers, their code boxes and their OK and Cancel.
#include "ui/WindowKit.h"

#include <QList>

class QPushButton;
class QWidget;

namespace MirtComboRelation {
class cmbRelationLink;
}

namespace MirtManage {

// A date picker as the roster's dialogs use it: yyyy-MM-dd, a calendar, old dates reachable.
Platform::DateEdit* fnDatePicker(QWidget* parent, const char* name);

// A box of the codes of one type, `width` twips wide.
MirtComboRelation::cmbRelationLink* fnCodeBox(QWidget* parent, const char* name, int typeCode, int width);

// The kit's OK and Cancel, which in the person dialogs take Enter as they always have: Enter in a field
// presses OK.
Platform::OkCancel fnOkCancel(QWidget* dialog);
// The same for other command buttons of these dialogs.
void fnTakeEnter(const QList<QPushButton*>& buttons);

} // namespace MirtManage
