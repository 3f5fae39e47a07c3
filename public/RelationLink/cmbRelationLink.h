#pragma once
// The code-lookup combo: an editable combo whose items are the names of one table (one code type of CODES, or
// any table), each carrying a hidden key, with a search by input code while the operator types and a
// drop-down list of the matches.
#include "relationlink_export.h"

#include <QFont>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <optional>

class QAbstractItemView;
class QComboBox;
class QKeyEvent;
class QListView;
class QStandardItemModel;
class QTreeView;

namespace Platform {
class Connection;
}
namespace MirtDataSpy {
class DataSpy;
}

namespace MirtComboRelation {
Q_NAMESPACE_EXPORT(RELATIONLINK_EXPORT)

enum SearchStyle { SearchCodes = 0, SearchFatherCodes = 1 };
Q_ENUM_NS(SearchStyle)

enum LvwStyle { lvwIcon = 0, lvwSmallIcon = 1, lvwList = 2, lvwReport = 3 };
Q_ENUM_NS(LvwStyle)

enum HiddenValueType { Char = 0, Numeric = 1 };
Q_ENUM_NS(HiddenValueType)

enum UpDownKey { intUpKey = 0, intDownKey = 1 };
Q_ENUM_NS(UpDownKey)

// Sizes at the interface are twips (15 to a pixel). The persisted properties are declared in the order in
// which they are stored and restored: SearchType comes after the table and field names, so restoring
// SearchCodes puts the CODES names back whatever was stored for them.
//
// The drop-down list is drawn over the host window under the combo (the control itself keeps the combo's
// size, so host layouts do not move); a control that is its own window grows to hold the list instead.
//
// KeyDown carries the classic key codes (Enter 13, Escape 27, Up 38, Down 40, letters 65-90) and the shift
// state 1 Shift, 2 Ctrl, 4 Alt.
class RELATIONLINK_EXPORT cmbRelationLink : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(int ComboWidth READ ComboWidth WRITE setComboWidth)
    Q_PROPERTY(int ListWidth READ ListWidth WRITE setListWidth)
    Q_PROPERTY(int ListHeight READ ListHeight WRITE setListHeight)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(QString ListViewHeader READ ListViewHeader WRITE setListViewHeader)
    Q_PROPERTY(QString ListColumnWidth READ ListColumnWidth WRITE setListColumnWidth)
    Q_PROPERTY(QString ListField READ ListField WRITE setListField)
    Q_PROPERTY(QString TableName READ TableName WRITE setTableName)
    Q_PROPERTY(QString FillFieldName READ FillFieldName WRITE setFillFieldName)
    Q_PROPERTY(QString HiddenFieldName READ HiddenFieldName WRITE setHiddenFieldName)
    Q_PROPERTY(QString OrderFieldName READ OrderFieldName WRITE setOrderFieldName)
    Q_PROPERTY(QString SearchField READ SearchField WRITE setSearchField)
    Q_PROPERTY(MirtComboRelation::SearchStyle SearchType READ SearchType WRITE setSearchType)
    Q_PROPERTY(int TypeCode READ TypeCode WRITE setTypeCode)
    Q_PROPERTY(MirtComboRelation::LvwStyle View READ View WRITE setView)
    Q_PROPERTY(int LargeIcon READ LargeIcon WRITE setLargeIcon)
    Q_PROPERTY(int SmallIcon READ SmallIcon WRITE setSmallIcon)
    Q_PROPERTY(bool UseIcon READ UseIcon WRITE setUseIcon)
    Q_PROPERTY(bool ComboInput READ ComboInput WRITE setComboInput)
    Q_PROPERTY(QString ModalityFilter READ ModalityFilter WRITE setModalityFilter)
    Q_PROPERTY(MirtComboRelation::HiddenValueType HiddenType READ HiddenType WRITE setHiddenType)
    Q_PROPERTY(bool HasFillData READ HasFillData WRITE setHasFillData)

public:
    explicit cmbRelationLink(QWidget* parent = nullptr);
    ~cmbRelationLink() override;

    // Loads the items (a blank item strBlankString first, then one per row) and selects the item whose hidden
    // key equals lngInitCode, else the blank item; raises Change. Keeps a reference to the connection for the
    // search: it must stay alive while the combo is used (the program's cnnMain does). With blFromBuffer only
    // the item of lngInitCode is reselected among the loaded items (nothing happens when none matches).
    // Failures are shown in a message box titled "提示信息".
    void fnFillCodeName(const Platform::Connection& objDataConn, const QVariant& lngInitCode = 0,
                        const QString& strCondition = QString(), bool blFromBuffer = false,
                        const QString& strBlankString = QString());
    // Selects an item (raising Change); an index outside the items does nothing.
    void SelectItem(int intIndex);
    // Number of items, the blank item included.
    int ListCount() const;
    // The hidden key of the selected item: Numeric its leading number (a double), Char its text. 0 when no
    // item is selected, which includes text the operator typed without picking an item.
    QVariant HiddenValue() const;
    // The combo's text, trimmed. Setting it reacts as typing does (search, Change) and leaves no item
    // selected.
    QString TEXT() const;
    void setTEXT(const QString& value);
    QString Condition() const { return m_condition; }
    void setCondition(const QString& value) { m_condition = value; }
    // Search rows are taken from this view instead of the query's rows (the query still runs). Not owned; the
    // caller keeps it alive while it is set. nullptr removes it.
    void setDataSpy(MirtDataSpy::DataSpy* value) { m_dataSpy = value; }
    // A null (or invalid) value gives vntToValue, or an empty text without one; anything else is returned as
    // is.
    static QVariant fnExchangeNull(const QVariant& strValue, const std::optional<QVariant>& vntToValue = {});

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool value); // applies to the combo only
    int ComboWidth() const { return m_comboWidth; }
    void setComboWidth(int value);
    int ListWidth() const { return m_listWidth; }
    void setListWidth(int value);
    int ListHeight() const { return m_listHeight; }
    void setListHeight(int value);
    QFont Font() const { return m_font; }
    void setFont(const QFont& value); // the combo and the list take it
    QString ListViewHeader() const { return m_listViewHeader; }
    void setListViewHeader(const QString& value) { m_listViewHeader = value; }
    QString ListColumnWidth() const { return m_listColumnWidth; }
    void setListColumnWidth(const QString& value) { m_listColumnWidth = value; }
    QString ListField() const { return m_listField; }
    void setListField(const QString& value) { m_listField = value; }
    QString TableName() const { return m_tableName; }
    void setTableName(const QString& value) { m_tableName = value; }
    QString FillFieldName() const { return m_fillFieldName; }
    void setFillFieldName(const QString& value) { m_fillFieldName = value; }
    QString HiddenFieldName() const { return m_hiddenFieldName; }
    void setHiddenFieldName(const QString& value) { m_hiddenFieldName = value; }
    QString OrderFieldName() const { return m_orderFieldName; }
    void setOrderFieldName(const QString& value) { m_orderFieldName = value; }
    // Empty switches the search while typing off.
    QString SearchField() const { return m_searchField; }
    void setSearchField(const QString& value) { m_searchField = value; }
    SearchStyle SearchType() const { return m_searchType; }
    void setSearchType(SearchStyle value); // SearchCodes also sets the CODES table and field names
    int TypeCode() const { return m_typeCode; }
    void setTypeCode(int value) { m_typeCode = value; }
    LvwStyle View() const { return m_view; }
    void setView(LvwStyle value);
    int LargeIcon() const { return m_largeIcon; }
    void setLargeIcon(int value); // at most the number of large images
    int SmallIcon() const { return m_smallIcon; }
    void setSmallIcon(int value); // at most the number of small images
    bool UseIcon() const { return m_useIcon; }
    void setUseIcon(bool value) { m_useIcon = value; }
    bool ComboInput() const { return m_comboInput; }
    void setComboInput(bool value) { m_comboInput = value; }
    // Comma-separated codes: when not empty, only rows whose hidden key is one of them are loaded.
    QString ModalityFilter() const { return m_modalityFilter; }
    void setModalityFilter(const QString& value) { m_modalityFilter = value; }
    HiddenValueType HiddenType() const { return m_hiddenType; }
    void setHiddenType(HiddenValueType value) { m_hiddenType = value; }
    bool HasFillData() const { return m_hasFillData; }
    void setHasFillData(bool value) { m_hasFillData = value; }

    // The constituent controls, for hosts that place or inspect them. The list is the view of the current
    // View.
    QComboBox* cmbFatherCode() const { return m_combo; }
    QAbstractItemView* ListView1() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void KeyDown(int KeyCode, int Shift);
    void Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Statement {
        QString sql; // what runs, the typed text bound as a value
        QVariantList params;
        QString shown; // what messages show, the typed text quoted in place
    };
    QString fillStatement() const;
    Statement searchStatement(const QString& text) const;

    void fnSearchCode(const QString& text);
    void fnPickListText(const QString& text, bool takeFocus = true);
    void fnSetListView();
    void reselectFromBuffer(const QVariant& code);
    void selectIndex(int index); // selects and raises Change
    void textTyped(const QString& text);
    bool comboKey(QKeyEvent* event);
    bool listKey(QKeyEvent* event);
    QString selectedListText() const;
    void addListItem(const QString& text, const QStringList& subItems);
    void showList();
    void hideList();
    bool listShown() const;
    void placeList();
    int comboHeight() const;

    QComboBox* m_combo;
    QStringList m_hiddenKeys; // the hidden key of each combo item, at the same index
    QPointer<QWidget> m_drop; // holds the list views; parented to the host window while shown
    QTreeView* m_report;
    QListView* m_icons;
    QStandardItemModel* m_model;
    QList<QIcon> m_largeImages;
    QList<QIcon> m_smallImages;

    const Platform::Connection* m_conn = nullptr;
    MirtDataSpy::DataSpy* m_dataSpy = nullptr;
    QString m_rememberText;
    QString m_condition;
    bool m_picking = false;

    bool m_enabled = true;
    int m_comboWidth = 1300;
    int m_listWidth = 1800;
    int m_listHeight = 1500;
    QFont m_font;
    QString m_listViewHeader = QStringLiteral("名称");
    QString m_listColumnWidth = QStringLiteral("85");
    QString m_listField;
    QString m_tableName;
    QString m_fillFieldName;
    QString m_hiddenFieldName;
    QString m_orderFieldName;
    QString m_searchField = QStringLiteral("PY_CODE");
    SearchStyle m_searchType = SearchFatherCodes;
    int m_typeCode = 0;
    LvwStyle m_view = lvwReport;
    int m_largeIcon = 1;
    int m_smallIcon = 1;
    bool m_useIcon = true;
    bool m_comboInput = false;
    QString m_modalityFilter;
    HiddenValueType m_hiddenType = Numeric;
    bool m_hasFillData = false;
};

} // namespace MirtComboRelation
