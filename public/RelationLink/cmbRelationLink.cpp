/*
 * Implements an editable lookup combo whose items are the names read from one table, with a hidden
 * key for each item kept in m_hiddenKeys at the same index. While the operator types, the
 * uppercased text is searched with a LIKE query, and the matches fill one model shared by a tree
 * view (report view) and a list view (the other views). A pick from the list, by Enter, a
 * double-click or leaving the list, is turned back into a combo item through fnPickListText and
 * selectIndex, and both raise Change. The event filter sends key presses from the combo to
 * comboKey and from the list views to listKey, and it closes the list when the list loses the
 * focus. fnFillCodeName stores the connection that the search uses, so a search made before any
 * fill only reports error 91.
 */
#include "cmbRelationLink.h"

#include "Dataspy/DataSpy.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/SqlNames.h"
#include "data/Values.h"
#include "ui/Behaviours.h"
#include "ui/Keys.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <cmath>

namespace MirtComboRelation {

namespace {
using Platform::classicKeyCode;
using Platform::classicShift;

// Every message box in this file takes this title.
const QString& kTitle = Platform::kMsgTitle;

// The gap between the combo and its list: 50 twips.
int listGap() {
    // Used by placeList as the space between the bottom of the combo and the top of the list.
    return Platform::twips(50);
}

bool isNull(const QVariant& v) {
    // A default-constructed QVariant and a null one are both treated as null, by fnExchangeNull,
    // by the fill and by reselectFromBuffer.
    return !v.isValid() || v.isNull();
}

QString valueText(const QVariant& v) {
    // Fill keys, search cells and the buffered code all become text through this one helper, so
    // they compare in the same form.
    return MirtDataSpy::DataSpy::cellText(v);
}

// A whole number read from a hidden key or a filter entry; a text that is not a number is an error.
qint64 wholeNumber(const QString& text) {
    // Surrounding spaces are ignored. Magnitudes above 9e18 are refused, so the rounded value
    // always fits in qint64. For example, " 12.5 " rounds half-even to 12 and "13.5" rounds to 14.
    // A text that is not a number raises error 13.
    bool ok = false;
    double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 9.0e18)
        throw Platform::DbError(13, QStringLiteral("类型不匹配：%1").arg(text));
    return qint64(Platform::roundHalfEven(v));
}

double numberOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
        return Platform::leadingNumber(v.toString());
    bool ok = false;
    double d = v.toDouble(&ok);
    return ok ? d : Platform::leadingNumber(v.toString());
}

// A comma-separated setting; an empty text has no entries.
QStringList entries(const QString& text) {
    // Qt splits an empty text into one empty entry. This guard gives it zero entries instead, so
    // an empty header and an empty width list still count as matching sizes. "a,,b" still gives
    // three entries, the middle one empty.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

// Table and column names are joined into the statements: only plain names get there.
void requirePlainNames(const QStringList& names) {
    // Each name is checked after trimming. The first name that fails raises error -1 with that
    // name, before any statement is run.
    for (const QString& name : names)
        if (!Platform::isPlainName(name.trimmed(), true))
            throw Platform::DbError(-1, QStringLiteral("表名或字段名无效：%1").arg(name));
}

} // namespace

cmbRelationLink::cmbRelationLink(QWidget* parent) : QWidget(parent) {
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("cmbFatherCode"));
    m_combo->setEditable(true);
    // The items come from the table only: no typed text becomes an item, and no inline completion competes
    // with the search list.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setCompleter(nullptr);
    // Nor does Enter or leaving the combo choose the item whose name was typed: only a pick chooses.
    QObject::disconnect(m_combo->lineEdit(), SIGNAL(returnPressed()), m_combo, nullptr);
    QObject::disconnect(m_combo->lineEdit(), SIGNAL(editingFinished()), m_combo, nullptr);
    // Sends the combo's key presses to comboKey, and lets Esc be caught as a shortcut override
    // while the list is open.
    m_combo->installEventFilter(this);
    // textEdited fires only for the operator's edits and not for setText, so the setText calls
    // inside textTyped do not call it again.
    connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, &cmbRelationLink::textTyped);
    // Entered by a click as by Tab: the name is selected, so a typed initial starts a new search.
    Platform::installSelectOnEntry();
    // activated fires whenever the operator picks from the combo's own popup, even when the same
    // item is picked again.
    connect(m_combo, &QComboBox::activated, this, [this] { emit Change(); });

    // One model serves both views, so changing View keeps the current rows and headers.
    m_model = new QStandardItemModel(this);
    // The list container starts as a hidden child of this control. placeList moves it onto the
    // host window only while it is shown.
    m_drop = new QWidget(this);
    m_drop->hide();
    m_report = new QTreeView(m_drop);
    m_report->setRootIsDecorated(false);
    m_report->setUniformRowHeights(true);
    m_report->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The section widths come from ListColumnWidth in fnSetListView, so the last column is not
    // stretched over them.
    m_report->header()->setStretchLastSection(false);
    m_icons = new QListView(m_drop);
    // With wrapping and Adjust, the icon layouts reflow whenever the list's size changes.
    m_icons->setWrapping(true);
    m_icons->setResizeMode(QListView::Adjust);
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(m_report), static_cast<QAbstractItemView*>(m_icons)}) {
        v->setObjectName(QStringLiteral("ListView1"));
        v->setModel(m_model);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        // Reached with the arrow keys from the combo, never by Tab.
        v->setFocusPolicy(Qt::ClickFocus);
        // Each view's key presses, its Esc override and its focus-out reach eventFilter.
        v->installEventFilter(this);
        v->hide();
        // A double-click picks the name in the selected row, whichever column was clicked.
        connect(v, &QAbstractItemView::doubleClicked, this, [this] { fnPickListText(selectedListText()); });
    }

    // Each image list holds one icon. Since setLargeIcon and setSmallIcon cap the number at the
    // list size, and addListItem needs a number from 1 to that size, only the number 1 shows an
    // icon. For example, 3 is stored as 1, and 0 shows none.
    const QIcon image = style()->standardIcon(QStyle::SP_FileIcon);
    m_largeImages << image;
    m_smallImages << image;

    // This calls the class's own setFont, which records the font and sizes the control to the
    // combo's height.
    setFont(m_combo->font());
    // With the report view the tree is visible and the icon list hidden. No placement happens,
    // because the list is not shown.
    setView(lvwReport);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The initial size is ComboWidth in twips by the combo's height, as sizeHint gives.
    resize(sizeHint());
}

cmbRelationLink::~cmbRelationLink() {
    // The list may live on the host window; it goes with the control.
    m_picking = true;
    // While the list is shown its parent is the host window, so deleting this control would not
    // delete it. If the host already destroyed it, the QPointer is null and the delete does
    // nothing.
    delete m_drop.data();
}

// ---- properties

void cmbRelationLink::setEnabled(bool value) {
    m_enabled = value;
    m_combo->setEnabled(value);
}

void cmbRelationLink::setComboWidth(int value) {
    // The width is in twips; for example, 1300 twips is about 87 pixels at 15 to a pixel. The
    // height is kept, so a control that has grown to hold its list is not shrunk here.
    m_comboWidth = value;
    updateGeometry();
    resize(Platform::twips(m_comboWidth), height());
    m_combo->setGeometry(0, 0, Platform::twips(m_comboWidth), comboHeight());
}

void cmbRelationLink::setListWidth(int value) {
    m_listWidth = value;
    // A hidden list gets its size when showList places it.
    if (listShown()) placeList();
}

void cmbRelationLink::setListHeight(int value) {
    m_listHeight = value;
    if (listShown()) placeList();
}

void cmbRelationLink::setFont(const QFont& value) {
    m_font = value;
    m_combo->setFont(value);
    m_report->setFont(value);
    m_icons->setFont(value);
    updateGeometry();
    // A control that is its own window and is showing its list keeps its grown height. In every
    // other case its height follows the combo under the new font.
    resize(width(), listShown() && window() == this ? height() : comboHeight());
    m_combo->setGeometry(0, 0, Platform::twips(m_comboWidth), comboHeight());
}

void cmbRelationLink::setSearchType(SearchStyle value) {
    m_searchType = value;
    // Only SearchCodes writes names. Switching back to SearchFatherCodes leaves the CODES names in
    // place until they are set again.
    if (value == SearchCodes) {
        m_tableName = QStringLiteral("CODES");
        m_fillFieldName = QStringLiteral("CODE_NAME");
        m_hiddenFieldName = QStringLiteral("CODE_ID");
        m_orderFieldName = QStringLiteral("CODE_ID");
    }
}

void cmbRelationLink::setView(LvwStyle value) {
    m_view = value;
    // lvwIcon lays out 32-pixel icons left to right, and wrapping turns them into a grid.
    // lvwSmallIcon flows 16-pixel icons the same way. lvwList stacks them top to bottom. lvwReport
    // uses the tree and changes nothing on the list view.
    switch (value) {
    case lvwIcon:
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setIconSize(QSize(32, 32));
        break;
    case lvwSmallIcon:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setIconSize(QSize(16, 16));
        break;
    case lvwList:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setIconSize(QSize(16, 16));
        break;
    case lvwReport:
        break;
    }
    m_report->setVisible(value == lvwReport);
    m_icons->setVisible(value != lvwReport);
    if (listShown()) placeList();
}

void cmbRelationLink::setLargeIcon(int value) {
    // For example, 5 is stored as 1 with one image, while 0 and negative values are stored as
    // given and show no icon.
    m_largeIcon = qMin(value, int(m_largeImages.size()));
}

void cmbRelationLink::setSmallIcon(int value) {
    m_smallIcon = qMin(value, int(m_smallImages.size()));
}

QAbstractItemView* cmbRelationLink::ListView1() const {
    // Every selection read and every focus move goes through this method, so picks always come
    // from the visible view.
    return m_view == lvwReport ? static_cast<QAbstractItemView*>(m_report) : m_icons;
}

// ---- reading the selection

int cmbRelationLink::ListCount() const {
    return m_combo->count();
}

void cmbRelationLink::SelectItem(int intIndex) {
    // -1 is refused, so this method cannot leave the combo with no item selected.
    if (intIndex < 0 || intIndex >= m_combo->count()) return;
    selectIndex(intIndex);
}

QVariant cmbRelationLink::HiddenValue() const {
    const int i = m_combo->currentIndex();
    // Index -1, which is what typing leaves, gives the integer 0. So does an index with no stored
    // key, for example before any fill.
    if (i < 0 || i >= m_hiddenKeys.size()) return 0;
    if (m_hiddenType == Numeric) return Platform::leadingNumber(m_hiddenKeys[i]);
    return m_hiddenKeys[i];
}

QString cmbRelationLink::TEXT() const {
    // The value is trimmed, while setTEXT compares the untrimmed text.
    return m_combo->currentText().trimmed();
}

void cmbRelationLink::setTEXT(const QString& value) {
    // Setting the text already shown does nothing, with no search and no Change.
    if (value == m_combo->currentText()) return;
    textTyped(value);
}

QVariant cmbRelationLink::fnExchangeNull(const QVariant& strValue,
                                         const std::optional<QVariant>& vntToValue) {
    // For example, a null value without vntToValue gives "", and with vntToValue 0 it gives 0.
    if (isNull(strValue)) return vntToValue ? *vntToValue : QVariant(QString());
    return strValue;
}

void cmbRelationLink::selectIndex(int index) {
    m_combo->setCurrentIndex(index);
    const QString text = m_combo->itemText(index);
    // fnPickListText and the Esc handlers fall back to this text.
    m_rememberText = text; // the item chosen last, which a pick of nothing keeps
    // The text is set only when it differs, so a matching edit keeps its caret and selection.
    if (m_combo->lineEdit()->text() != text) m_combo->lineEdit()->setText(text);
    // Change is raised even when the index did not change.
    emit Change();
}

// ---- filling

QString cmbRelationLink::fillStatement() const {
    requirePlainNames({m_fillFieldName, m_hiddenFieldName, m_tableName});
    // For example, SearchCodes with TypeCode 5 and condition X=1 gives SELECT CODE_NAME,CODE_ID
    // FROM CODES WHERE CODE_TYPE=5 AND CODE_ID<>0 AND X=1 ORDER BY CODE_ID.
    QString sql = QStringLiteral("SELECT ") + m_fillFieldName + QLatin1Char(',') + m_hiddenFieldName +
                  QStringLiteral(" FROM ") + m_tableName;
    if (m_searchType == SearchCodes) {
        sql += QStringLiteral(" WHERE CODE_TYPE=") + QString::number(m_typeCode) +
               QStringLiteral(" AND CODE_ID<>0");
        if (!m_condition.isEmpty()) sql += QStringLiteral(" AND ") + m_condition;
    } else if (!m_condition.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + m_condition;
    }
    // An empty order field is allowed and adds no ORDER BY. A non-empty one is checked like the
    // other names.
    if (!m_orderFieldName.isEmpty()) {
        requirePlainNames({m_orderFieldName});
        sql += QStringLiteral(" ORDER BY ") + m_orderFieldName;
    }
    return sql;
}

void cmbRelationLink::fnFillCodeName(const Platform::Connection& objDataConn, const QVariant& lngInitCode,
                                     const QString& strCondition, bool blFromBuffer,
                                     const QString& strBlankString) {
    // The buffered path uses neither the connection nor the condition, and it does not replace the
    // stored ones.
    if (blFromBuffer) {
        reselectFromBuffer(lngInitCode);
        return;
    }
    m_conn = &objDataConn;
    // The same condition is also appended to every later search.
    m_condition = strCondition;
    QString sql;
    Platform::Recordset rs;
    try {
        sql = fillStatement();
        rs = m_conn->query(sql); // the condition is the caller's whole text, run as one statement only
    } catch (const Platform::DbError& e) {
        Platform::msgBox(Platform::withReason(QStringLiteral("fnFillCodeName:SQL=") + sql, e.description()),
                         Platform::MsgOkOnly, Platform::MsgExclamation, kTitle);
        return;
    }

    try {
        m_combo->clear();
        m_hiddenKeys.clear();
        // The blank item sits at index 0 and uses its own text as its key, so the item list and
        // the key list start out paired.
        m_combo->addItem(strBlankString);
        m_hiddenKeys << strBlankString;

        // The filter is parsed on the first row only, so an empty result never parses it. An entry
        // that is not a number raises error 13 and ends the load. For example, filter "1, 3" with
        // keys "3.0" and "2" loads the first row and skips the second.
        std::optional<QList<qint64>> allowed;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QVariant key = rs.value(1);
            // Checked before either list grows, so that names and keys stay paired.
            if (isNull(key)) throw Platform::DbError(94, QStringLiteral("无效使用 Null"));
            const QString keyText = valueText(key);
            if (!m_modalityFilter.isEmpty()) {
                if (!allowed) {
                    allowed.emplace();
                    for (const QString& entry : entries(m_modalityFilter))
                        allowed->append(wholeNumber(entry));
                }
                if (!allowed->contains(wholeNumber(keyText))) continue;
            }
            m_combo->addItem(valueText(rs.value(0)));
            m_hiddenKeys << keyText;
        }

        int match = -1;
        // Every key, the blank one included, is compared by its leading number, and the first
        // equal key wins. A null initial code raises error 94 after the items are loaded, so the
        // items stay but none is selected.
        if (m_hiddenType == Numeric) {
            if (isNull(lngInitCode)) throw Platform::DbError(94, QStringLiteral("无效使用 Null"));
            const double wanted = numberOf(lngInitCode);
            for (int i = 0; i < m_hiddenKeys.size() && match < 0; ++i)
                if (Platform::leadingNumber(m_hiddenKeys[i]) == wanted) match = i;
        } else if (lngInitCode.typeId() == QMetaType::QString) {
            // A text code equals a text key of the same characters; a number never does.
            match = int(m_hiddenKeys.indexOf(lngInitCode.toString()));
        }
        // With no match, the blank item is chosen, so every successful load raises Change.
        selectIndex(match >= 0 ? match : 0);
        // The list's headers and widths are rebuilt after each load, so header or width changes
        // made since take effect.
        fnSetListView();
        // This flag is set only when the whole load succeeded. An error part-way leaves the rows
        // read so far with no item selected.
        m_hasFillData = true;
    } catch (const Platform::DbError& e) {
        Platform::msgBox(
            Platform::withReason(QStringLiteral("fnFillCodeName:SQL=") + sql + QStringLiteral("\n错误原因："),
                                 e.description()),
            Platform::MsgOkOnly, Platform::MsgInformation, kTitle);
    }
}

void cmbRelationLink::reselectFromBuffer(const QVariant& code) {
    if (isNull(code)) return;
    // The code is compared as text, so the number 12 finds the key "12".
    const int i = int(m_hiddenKeys.indexOf(valueText(code)));
    if (i >= 0 && i < m_combo->count()) selectIndex(i);
}

// ---- the search list

void cmbRelationLink::fnSetListView() {
    // clear also removes the header labels, which are set again below.
    m_model->clear();
    const QStringList captions = entries(m_listViewHeader);
    const QStringList widths = entries(m_listColumnWidth);
    // The defaults give one caption and one width. A mismatch shows a message and leaves the model
    // with no columns.
    if (captions.size() != widths.size()) {
        Platform::msgBox(QStringLiteral("fnSetListView:"), Platform::MsgOkOnly, Platform::MsgExclamation,
                         kTitle);
        return;
    }
    QList<int> sections;
    for (const QString& w : widths) {
        bool ok = false;
        const double percent = w.trimmed().toDouble(&ok);
        if (!ok) {
            Platform::msgBox(QStringLiteral("fnSetListView:类型不匹配：") + w, Platform::MsgOkOnly,
                             Platform::MsgExclamation, kTitle);
            return;
        }
        // Widths are percentages of ListWidth. For example, 85 of 1800 twips is 1530 twips, which
        // is about 102 pixels.
        sections << Platform::twips(qRound(percent / 100.0 * m_listWidth));
    }
    m_model->setHorizontalHeaderLabels(captions);
    // The sections are sized after the labels are set, because the columns must exist first.
    for (int i = 0; i < sections.size(); ++i)
        m_report->header()->resizeSection(i, sections[i]);
}

cmbRelationLink::Statement cmbRelationLink::searchStatement(const QString& text) const {
    requirePlainNames(QStringList{m_fillFieldName, m_searchField, m_tableName} +
                      entries(m_listField.trimmed()));
    // Query columns 0 and 1 are the name and the search field, so ListField "A,B" puts A at column
    // 2 and B at column 3.
    const QString extra = m_listField.trimmed().isEmpty() ? QString() : QLatin1Char(',') + m_listField;
    QString head = QStringLiteral("SELECT ") + m_fillFieldName + QLatin1Char(',') + m_searchField + extra +
                   QStringLiteral(" FROM ") + m_tableName + QStringLiteral(" WHERE ");
    if (m_searchType == SearchCodes)
        head += QStringLiteral("CODE_TYPE=") + QString::number(m_typeCode) +
                QStringLiteral(" AND CODE_ID<>0 AND ");
    head += m_searchField + QStringLiteral(" LIKE ");

    // The typed text is a value, never part of the statement; its wildcard characters match themselves.
    QString pattern = text;
    // The backslash is doubled first, so the escapes added for % and _ are not doubled in turn.
    // For example, "A_1" becomes "A\_1%" with ESCAPE '\', and "ZH" becomes "ZH%" with no ESCAPE
    // clause.
    const bool escaped = pattern.contains(QLatin1Char('\\')) || pattern.contains(QLatin1Char('%')) ||
                         pattern.contains(QLatin1Char('_'));
    if (escaped) {
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        pattern.replace(QLatin1Char('%'), QStringLiteral("\\%"));
        pattern.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    }
    pattern += QLatin1Char('%');
    const QString escapeClause = escaped ? QStringLiteral(" ESCAPE '\\'") : QString();
    const QString tail = m_condition.isEmpty() ? QString() : QStringLiteral(" AND ") + m_condition;

    Statement st;
    st.sql = head + QLatin1Char('?') + escapeClause + tail;
    st.params << pattern;
    // Only the message text uses this form. Quotes are doubled so it reads as a SQL literal: "O'N"
    // shows as 'O''N%'.
    QString quoted = pattern;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    st.shown = head + QLatin1Char('\'') + quoted + QLatin1Char('\'') + escapeClause + tail;
    return st;
}

void cmbRelationLink::fnSearchCode(const QString& text) {
    Statement st;
    QString message = QStringLiteral("fnSearchCode:SQL=");
    Platform::Recordset rs;
    try {
        st = searchStatement(text);
        message += st.shown;
        // With no connection, error 91 is shown and the list stays closed.
        if (!m_conn) throw Platform::DbError(91, QStringLiteral("数据库连接未打开"));
        rs = m_conn->query(st.sql, st.params);
    } catch (const Platform::DbError& e) {
        Platform::msgBox(Platform::withReason(message, e.description()), Platform::MsgOkOnly,
                         Platform::MsgInformation, kTitle);
        return;
    }

    try {
        // removeRows keeps the headers and column widths that fnSetListView set, which clear would
        // drop.
        m_model->removeRows(0, m_model->rowCount());
        // The list opens before any row is added, so it shows empty when nothing matches.
        showList();
        const QStringList fields = entries(m_listField.trimmed());
        if (!m_dataSpy) {
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                QStringList subItems;
                for (int f = 0; f < fields.size(); ++f)
                    subItems << valueText(rs.value(2 + f));
                addListItem(valueText(rs.value(0)), subItems);
            }
            // Making the first row current lets Enter pick it without any arrow key.
            if (m_model->rowCount() > 0) ListView1()->setCurrentIndex(m_model->index(0, 0));
        } else {
            // The query has already run, but rows come from the view instead. A row matches when
            // its search field contains the typed text anywhere, not only at the start. No row is
            // made current in this path.
            MirtDataSpy::DataSpy& view = *m_dataSpy;
            if (view.RecordCount() > 0) view.MoveFirst();
            while (!view.Eof()) {
                if (view.Fields(m_searchField).contains(text)) {
                    QStringList subItems;
                    for (const QString& f : fields)
                        subItems << view.Fields(f.trimmed());
                    addListItem(view.Fields(m_fillFieldName), subItems);
                }
                view.MoveNext();
            }
        }
    } catch (const Platform::DbError&) {
        // Errors while reading rows show the statement without a reason.
        Platform::msgBox(message, Platform::MsgOkOnly, Platform::MsgInformation, kTitle);
    }
}

void cmbRelationLink::addListItem(const QString& text, const QStringList& subItems) {
    QList<QStandardItem*> row;
    auto* item = new QStandardItem(text);
    if (m_useIcon) {
        // lvwIcon takes the large image and number, and every other view takes the small ones. The
        // number counts from 1.
        const QList<QIcon>& images = m_view == lvwIcon ? m_largeImages : m_smallImages;
        const int number = m_view == lvwIcon ? m_largeIcon : m_smallIcon;
        if (number >= 1 && number <= images.size()) item->setIcon(images[number - 1]);
    }
    row << item;
    for (const QString& s : subItems)
        row << new QStandardItem(s);
    for (QStandardItem* i : row)
        i->setEditable(false);
    m_model->appendRow(row);
}

QString cmbRelationLink::selectedListText() const {
    const QModelIndexList selected = ListView1()->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return QString();
    // Column 0 of the first selected row is returned, whichever cell was clicked. Nothing selected
    // gives an empty text.
    return m_model->index(selected.first().row(), 0).data().toString();
}

void cmbRelationLink::fnPickListText(const QString& text, bool takeFocus) {
    // Moving the focus and hiding the list below cause focus-out events. This flag keeps
    // eventFilter from starting a second pick.
    m_picking = true;
    // Names are matched exactly, and the first of any duplicates wins.
    const auto indexOf = [this](const QString& name) {
        for (int i = 0; i < m_combo->count(); ++i)
            if (m_combo->itemText(i) == name) return i;
        return -1;
    };
    // Picking nothing (an empty list, no row selected) keeps the item chosen before, or the blank item.
    int found = text.isEmpty() ? -1 : indexOf(text);
    if (found < 0) found = indexOf(m_rememberText);
    // The focus moves before the list hides, so the list's focus-out arrives while m_picking is
    // still set.
    if (takeFocus) m_combo->setFocus(Qt::OtherFocusReason);
    hideList();
    if (found >= 0)
        selectIndex(found);
    else if (m_combo->count() > 0)
        selectIndex(0);
    m_picking = false;
}

void cmbRelationLink::textTyped(const QString& text) {
    QLineEdit* edit = m_combo->lineEdit();
    // The caret is saved before any setText, which would move it to the end.
    const int caret = edit->cursorPosition();
    // Typed text names no item: what the host reads is "nothing chosen" until an item is picked.
    if (m_combo->currentIndex() != -1) {
        // Blocking the combo's signals stops index-change signals here. Change is raised once, at
        // the end.
        const QSignalBlocker blocker(m_combo);
        m_combo->setCurrentIndex(-1);
    }
    // For example, with a search field, typed "zh" is shown as "ZH" and searched as "ZH%".
    const QString shown = m_searchField.isEmpty() ? text : text.toUpper();
    if (edit->text() != shown) edit->setText(shown);
    if (!m_searchField.isEmpty()) {
        fnSearchCode(shown);
        // After a search the caret goes to the end. Without one, it returns to where the operator
        // left it.
        edit->setCursorPosition(int(shown.size()));
    } else {
        edit->setCursorPosition(caret);
    }
    emit Change();
}

// ---- keys and focus

bool cmbRelationLink::comboKey(QKeyEvent* event) {
    const int code = classicKeyCode(event);
    bool consumed = false;
    // Up and Down only move the focus into the list. Later arrow keys go to the view itself, which
    // moves its own selection.
    if ((code == 38 || code == 40) && listShown()) {
        ListView1()->setFocus(Qt::OtherFocusReason);
        consumed = true;
    } else if (code == 13 && listShown()) {
        ListView1()->setFocus(Qt::OtherFocusReason);
        fnPickListText(selectedListText());
        consumed = true;
    } else if (code == 27 && listShown()) {
        // As Esc in the list: the list closes on the item chosen before, and the window never hears it.
        fnPickListText(m_rememberText);
        consumed = true;
    }
    // KeyDown is raised for every key pressed in the combo, whether it was consumed or not.
    emit KeyDown(code, classicShift(event->modifiers()));
    return consumed;
}

bool cmbRelationLink::listKey(QKeyEvent* event) {
    const int code = classicKeyCode(event);
    const int shift = classicShift(event->modifiers());
    const QString text = m_combo->lineEdit()->text();
    if (code == 13) {
        fnPickListText(selectedListText());
        emit KeyDown(code, shift);
        return true;
    }
    // Letters typed in the list go on searching in the combo.
    if (code >= 65 && code <= 90) {
        // Classic letter codes are the uppercase codes, so the a key appends "A". The focus stays
        // in the list while the search runs again.
        textTyped(text + QChar(code));
        emit KeyDown(code, shift);
        return true;
    }
    // Backspace and Esc in the list raise no KeyDown. Any other key falls through to the view, so
    // the arrows keep moving its selection.
    if (code == 8) {
        if (!text.isEmpty()) textTyped(text.left(text.size() - 1));
        return true;
    }
    if (code == 27) {
        fnPickListText(m_rememberText);
        return true;
    }
    emit KeyDown(code, shift);
    return false;
}

bool cmbRelationLink::eventFilter(QObject* watched, QEvent* event) {
    // Esc while the list is open closes the list only: it is not the window's shortcut (a cancel button's).
    if (event->type() == QEvent::ShortcutOverride && listShown() &&
        (watched == m_combo || watched == m_report || watched == m_icons)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    if (watched == m_combo) {
        if (event->type() == QEvent::KeyPress) return comboKey(static_cast<QKeyEvent*>(event));
        return false;
    }
    if (watched != m_report && watched != m_icons) return false;
    if (event->type() == QEvent::KeyPress) return listKey(static_cast<QKeyEvent*>(event));
    // Only the list views' focus-out closes the list. The combo losing the focus leaves it open.
    if (event->type() == QEvent::FocusOut && !m_picking && listShown()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window or a menu taking the focus for a while is not leaving the list.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        // The last accepted item comes back; the combo takes the focus only when the operator went nowhere
        // else, so a click into another field is not undone.
        QWidget* next = QApplication::focusWidget();
        // No focus widget at all counts as going nowhere, so the combo takes the focus back.
        const bool elsewhere =
            next && next != m_combo && !m_combo->isAncestorOf(next) && !m_drop->isAncestorOf(next);
        fnPickListText(m_rememberText, !elsewhere);
    }
    return false;
}

// ---- layout

int cmbRelationLink::comboHeight() const {
    // The height follows the combo's size hint, and so its font.
    return m_combo->sizeHint().height();
}

QSize cmbRelationLink::sizeHint() const {
    return QSize(Platform::twips(m_comboWidth), comboHeight());
}

bool cmbRelationLink::listShown() const {
    // The QPointer is null once the list has been destroyed, for example together with its host
    // window.
    return m_drop && !m_drop->isHidden();
}

void cmbRelationLink::placeList() {
    if (!m_drop) return;
    QWidget* host = window();
    const QSize size(Platform::twips(m_listWidth), Platform::twips(m_listHeight));
    const int top = comboHeight() + listGap();
    if (host == this) {
        // A control that is its own window grows to hold the list.
        if (m_drop->parentWidget() != this) m_drop->setParent(this);
        m_drop->setGeometry(QRect(QPoint(0, top), size));
        const int w = m_listWidth < m_comboWidth ? Platform::twips(m_comboWidth) : size.width();
        resize(w, top + size.height());
    } else {
        if (m_drop->parentWidget() != host) m_drop->setParent(host);
        // The point under the combo is mapped into host coordinates, and raising keeps the list
        // over its sibling widgets.
        m_drop->setGeometry(QRect(mapTo(host, QPoint(0, top)), size));
        m_drop->raise();
    }
    // The visible view fills the whole container.
    ListView1()->setGeometry(m_drop->rect());
}

void cmbRelationLink::showList() {
    if (!m_drop) return;
    placeList();
    // Visibility is set again here so the view matches the current View.
    m_report->setVisible(m_view == lvwReport);
    m_icons->setVisible(m_view != lvwReport);
    m_drop->show();
    m_drop->raise();
}

void cmbRelationLink::hideList() {
    // Repeated calls do nothing.
    if (!listShown()) return;
    m_drop->hide();
    // Back home while hidden, so the list never outlives the control on a window that goes first.
    if (m_drop->parentWidget() != this) m_drop->setParent(this);
    // A control that is its own window shrinks back to the combo.
    if (window() == this) resize(Platform::twips(m_comboWidth), comboHeight());
}

void cmbRelationLink::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The combo keeps its ComboWidth at the top left, whatever size the control is given.
    m_combo->setGeometry(0, 0, Platform::twips(m_comboWidth), comboHeight());
}

void cmbRelationLink::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // On a host window the list is moved with the control so it stays under the combo.
    if (listShown() && window() != this) placeList();
}

void cmbRelationLink::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hide made by the window system keeps the list. A hide by the program closes it.
    if (!event->spontaneous()) hideList();
}

} // namespace MirtComboRelation
