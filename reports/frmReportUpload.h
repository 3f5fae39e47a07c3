#pragma once
// The government form window: one form of one year (or month) kept in its own file below reportupload/,
// created from its template, filled with the company row at every opening, typed into and saved.
// The selection dialog sets the properties, calls fnOpen, then shows the window modally.
#include "mdlReportFile.h"
#include "ui/Forms.h"

#include <QString>
#include <QWidget>

namespace Platform {
class KeyedToolBar;
class SheetView;
} // namespace Platform

namespace MirtManage {

class frmReportUpload : public QWidget, public Platform::FormBase {
    Q_OBJECT

public:
    struct State {
        QString path;             // folder of the form's files, ending in "/"
        QString FileName;         // the form's file inside path
        QString TemplateFileName; // the template inside the home's relationreport/
        QString CurrentModule;    // the form's title, proposed by "Export"
        int CurrentRow = 0;       // the cell found by the last relation search
        int CurrentCol = 0;
    };
    static QString path() { return Platform::formState<frmReportUpload>().path; }
    static void setPath(const QString& v) { Platform::formState<frmReportUpload>().path = v; }
    static QString FileName() { return Platform::formState<frmReportUpload>().FileName; }
    static void setFileName(const QString& v) { Platform::formState<frmReportUpload>().FileName = v; }
    static QString TemplateFileName() { return Platform::formState<frmReportUpload>().TemplateFileName; }
    static void setTemplateFileName(const QString& v) {
        Platform::formState<frmReportUpload>().TemplateFileName = v;
    }
    static QString CurrentModule() { return Platform::formState<frmReportUpload>().CurrentModule; }
    static void setCurrentModule(const QString& v) {
        Platform::formState<frmReportUpload>().CurrentModule = v;
    }
    static int CurrentRow() { return Platform::formState<frmReportUpload>().CurrentRow; }
    static int CurrentCol() { return Platform::formState<frmReportUpload>().CurrentCol; }

    frmReportUpload();

    QWidget* CoolBar1;
    Platform::KeyedToolBar* Toolbar1;
    Platform::SheetView* Cell1;

    // Copies the template when the form's file is missing, opens the file and fills the company cells. A
    // template or form that cannot be opened, or a form that cannot be made, is said, and the empty sheet is
    // then never saved or exported; an empty form is said and shows the template in its place.
    void fnOpen();

protected:
    bool formCheck() override;

private:
    void fnFillCompanyInfo();
    // The first cell (rows outer, columns inner, margins left out) whose key equals strKey in any case.
    bool fnFindRelationCell(const QString& strKey);
    void fnSaveAs();
    void fnSave();
    void fnClickToolBar(const QString& strKey);

    ReportFile m_file; // the form's file, while it is open
};

} // namespace MirtManage
