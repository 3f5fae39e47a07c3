/*
 * Builds the shared window pieces. Each widget is created with its parent and given an object
 * name, so the parent frees it. makeCoolBar fills its toolbar through addToolButtons, makeOkCancel
 * builds its pair with makeButton and buttonRow, and makeArrowButton also starts from makeButton.
 */
#include "WindowKit.h"

#include "Behaviours.h"
#include "KeyedToolBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>

namespace Platform {

KeyedToolBar* makeCoolBar(QWidget* window, QWidget*& coolBar, const QList<ToolButton>& buttons,
                          const char* toolbarName) {
    // coolBar is set through the reference before anything else, so the caller holds the strip
    // although only the toolbar is returned.
    coolBar = new QWidget(window);
    coolBar->setObjectName(QStringLiteral("CoolBar1"));
    auto* toolbar = new KeyedToolBar(coolBar);
    toolbar->setObjectName(QLatin1String(toolbarName));
    addToolButtons(toolbar, buttons);
    auto* layout = new QHBoxLayout(coolBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    return toolbar;
}

void addToolButtons(KeyedToolBar* toolbar, const QList<ToolButton>& buttons) {
    for (const ToolButton& b : buttons) {
        // A null key and an empty key both give a separator, and the rest of that entry is never
        // read.
        if (!b.key || !*b.key) {
            toolbar->addSeparatorButton();
            continue;
        }
        const QIcon standard = toolbar->style()->standardIcon(b.icon);
        toolbar->addButton(QString::fromLatin1(b.key), QString::fromUtf8(b.caption),
                           b.theme ? QIcon::fromTheme(QString::fromLatin1(b.theme), standard) : standard,
                           QString::fromUtf8(b.tip));
    }
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout* buttonRow(const QList<QAbstractButton*>& buttons) {
    auto* row = new QHBoxLayout;
    // The stretch goes in first and pushes the buttons to the right. The row has no parent, so the
    // caller must put it into a layout.
    row->addStretch();
    for (QAbstractButton* b : buttons)
        row->addWidget(b);
    return row;
}

OkCancel makeOkCancel(QWidget* dialog, const char* okName, const char* cancelName) {
    OkCancel pair;
    pair.ok = makeButton(dialog, okName, QStringLiteral("确定(&O)"));
    pair.cancel = makeButton(dialog, cancelName, QStringLiteral("取消(&Q)"));
    pair.row = buttonRow({pair.ok, pair.cancel});
    setCancelButton(dialog, pair.cancel);
    return pair;
}

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    release();
}

void WaitCursor::release() {
    // m_active makes the restore run only once: release() followed by the destructor pops the
    // override cursor only one time.
    if (!m_active) return;
    m_active = false;
    QApplication::restoreOverrideCursor();
}

DateEdit* makeDatePicker(QWidget* parent, const char* name) {
    auto* picker = new DateEdit(parent);
    picker->setObjectName(QLatin1String(name));
    return picker;
}

QPushButton* makeArrowButton(QWidget* parent, const char* name, Qt::ArrowType direction) {
    QPushButton* button = makeButton(parent, name, QString());
    button->setIcon(
        parent->style()->standardIcon(direction == Qt::UpArrow ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    return button;
}

bool moveCurrentEntry(QListWidget* list, int step) {
    const int from = list->currentRow();
    const int to = from + step;
    // With 5 entries, row 4 and step +1 give to = 5, which equals count, so nothing moves. Step -1
    // from row 0 gives -1 and is refused too.
    if (from < 0 || to < 0 || to >= list->count()) return false;
    QListWidgetItem* item = list->takeItem(from);
    list->insertItem(to, item);
    list->setCurrentRow(to);
    return true;
}

} // namespace Platform
