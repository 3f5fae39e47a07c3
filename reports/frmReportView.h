#pragma once
// The report viewer: opens any report file, shows it, saves it under another name, exports it to Excel,
// previews and prints it.
#include "mdlReportFile.h"
#include "ui/Forms.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace Platform {
class KeyedToolBar;
class SheetView;
} // namespace Platform

namespace MirtManage {

class frmReportView : public QWidget, public Platform::FormBase {
    Q_OBJECT

public:
    frmReportView();

    QWidget* CoolBar1;
    Platform::KeyedToolBar* Toolbar1;
    Platform::SheetView* rs_Cell;

    // The last file opened ("" before any).
    QString FileName() const { return m_file.file(); }

protected:
    void formLoad() override;
    bool formCheck() override;
    void formActivate() override;

private:
    void init_cell();
    // The file buttons: each enabled when the group is granted it and a file is open.
    void fnSetFileButtons();
    void fnOpenReport();
    void fnSaveReport();
    void fnExportExcel();
    void fnClickToolBar(const QString& strKey);

    ReportFile m_file;     // the file shown
    QStringList m_granted; // the file buttons the group holds, from the last rights check
};

} // namespace MirtManage
