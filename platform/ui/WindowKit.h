#pragma once
// The pieces every window sets up the same way, as free functions so that each window still reads top down:
// the cool bar with its keyed toolbar, the dialog's row of command buttons, the wait cursor, and the up and
// down buttons of a list the operator puts in order.
#include "DateField.h"
#include "platform_export.h"

#include <QList>
#include <QStyle>

class QAbstractButton;
class QHBoxLayout;
class QListWidget;
class QPushButton;
class QWidget;

namespace Platform {

class KeyedToolBar;

// One toolbar button. An empty key makes a separator. The icon is the desktop theme's `theme` icon where it
// has one, else the style's `icon`.
struct ToolButton {
    const char* key = nullptr;
    const char* caption = nullptr;
    const char* tip = nullptr;
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    const char* theme = nullptr;
};

// The window's cool bar: the strip `coolBar` (named "CoolBar1") holding a keyed toolbar named `toolbarName`
// with one button per entry of `buttons`. The caller lays the strip out and connects buttonClicked.
PLATFORM_EXPORT KeyedToolBar* makeCoolBar(QWidget* window, QWidget*& coolBar,
                                          const QList<ToolButton>& buttons,
                                          const char* toolbarName = "Toolbar1");
// Appends buttons made the same way to a toolbar.
PLATFORM_EXPORT void addToolButtons(KeyedToolBar* toolbar, const QList<ToolButton>& buttons);

// A command button of a dialog: named, captioned and never an auto default, so Enter in a field moves on
// instead of committing the dialog.
PLATFORM_EXPORT QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption);
// The buttons side by side at the right of a row.
PLATFORM_EXPORT QHBoxLayout* buttonRow(const QList<QAbstractButton*>& buttons);

// The usual pair: "确定(&O)" and "取消(&Q)", in a row at the right; Esc anywhere in the dialog presses
// Cancel.
struct OkCancel {
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* row;
};
PLATFORM_EXPORT OkCancel makeOkCancel(QWidget* dialog, const char* okName = "cmdOK",
                                      const char* cancelName = "cmdCancel");

// The wait cursor for as long as the object lives; release() ends it early (before a message box, say).
class PLATFORM_EXPORT WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void release();

private:
    bool m_active = true;
};

// A date picker as the dialogs show one: the typed date box of DateField.h, yyyy-MM-dd with a calendar to
// drop down. Every date a window takes is entered in such a box, never in a plain date editor.
PLATFORM_EXPORT DateEdit* makeDatePicker(QWidget* parent, const char* name);

// The up or down arrow button beside a list the operator orders.
PLATFORM_EXPORT QPushButton* makeArrowButton(QWidget* parent, const char* name, Qt::ArrowType direction);
// Swaps the list's current entry with its neighbour `step` away (-1 up, +1 down), entry data and all, and
// keeps it current. False, and nothing moved, when there is no current entry or the neighbour is past an end.
PLATFORM_EXPORT bool moveCurrentEntry(QListWidget* list, int step);

} // namespace Platform
