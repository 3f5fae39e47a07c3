#include "mdlInitApp.h"
#include "frmFrame.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "frmUser.h"
#include "mdlDbProcess.h"
#include "mdlDefineValue.h"
#include "mdlFileFunction.h"
#include "mdlLogin.h"
#include "mdlPublicFunction.h"
#include "personnel/frmPeople.h"
#include "settings/frmCodes.h"

#include "data/DbError.h"
#include "data/Values.h"
#include "ui/Clock.h"
#include "ui/Forms.h"

#include <QApplication>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

#include <sys/stat.h>

namespace MirtManage {

namespace {
bool exiting = false;
std::function<void()> endProgram = [] { QCoreApplication::exit(0); };

// A percentage read from the company row; what cannot be a percentage counts as 0.
int percentOf(const QVariant& value) {
    double v = Platform::roundHalfEven(Platform::leadingNumber(fnExchangeNull(value).toString()));
    return (v >= 0 && v <= 100) ? int(v) : 0;
}
} // namespace

bool fnExiting() {
    return exiting;
}

void fnSetEndProgram(std::function<void()> end) {
    endProgram = std::move(end);
}

bool fnLoadQtTranslations() {
    static QTranslator* translator = nullptr;
    if (translator) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

void fnShowLogin() {
    Platform::showModal(Platform::form<frmLogin>());
}

bool Main() {
    frmMain::setExitHandler(fnExitSystem);
    fnShowLogin();
    return Platform::isLoaded<frmMain>();
}

void fnShowMainWindows() {
    Platform::form<frmMain>()->show();
    Platform::showMdiChild(Platform::form<frmFrame>());
}

void fnExitSystem() {
    exiting = true;
    // The windows go first: each one activated while another unloads checks its rights, which needs the
    // connection.
    Platform::unloadForm<frmFrame>();
    Platform::unloadForm<frmLogin>();
    Platform::unloadForm<frmCodes>();
    Platform::unloadForm<frmUser>();
    Platform::unloadForm<frmPeople>();
    // Whatever is still open goes without its closing handlers (the main window's question among them).
    Platform::destroyAllForms();
    cnnMain.close();
    exiting = false;
    endProgram();
}

void fnInitApp() {
    strSearchFields = {QStringLiteral("XM"),
                       QStringLiteral("SFZH"),
                       QStringLiteral("JTZZ"),
                       QStringLiteral("SGZH"),
                       QStringLiteral("CJZH"),
                       QString(),
                       QString()};
    strIniFile = QDir(strAppPath).filePath(QStringLiteral("quorvik.ini"));
    double year =
        Platform::roundHalfEven(Platform::leadingNumber(fnReadIni(strIniFile, QStringLiteral("DateRange"))));
    intStartYear = (year < 1990 || year > Platform::today().year()) ? 2000 : int(year);
    fnReadCompanyInfo();
}

void fnReadCompanyInfo() {
    Platform::Recordset rs;
    int result = fnGetRecordset(QStringLiteral("SELECT * FROM COMPANYINFO "), rs);
    // Without the table the start-up fails, and with it the connection.
    if (result != 0) throw Platform::DbError(result, QStringLiteral("无法读取企业信息（COMPANYINFO）"));
    if (!rs.eof() && !rs.bof()) {
        strCompanyName = fnExchangeNull(rs.value(QStringLiteral("GSMC"))).toString();
        intFscRybl = percentOf(rs.value(QStringLiteral("FSCRYBL")));
        intCjRybl = percentOf(rs.value(QStringLiteral("CJRYBL")));
    }
}

QString fnResolveHome(const QStringList& arguments, QString* error) {
    QString given;
    bool asked = false;
    const int at = int(arguments.indexOf(QStringLiteral("--home")));
    if (at >= 0) {
        asked = true;
        given = arguments.value(at + 1);
    } else {
        for (const QString& a : arguments)
            if (a.startsWith(QStringLiteral("--home="))) {
                asked = true;
                given = a.mid(7);
            }
    }
    if (asked) {
        // An empty folder name would make the current folder the home.
        if (given.trimmed().isEmpty()) {
            if (error) *error = QStringLiteral("参数 --home 需要一个程序目录，例如 --home /home/user/mirt");
            return QString();
        }
        return QDir(given).absolutePath();
    }
    QString env = qEnvironmentVariable("MIRT_HOME");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

namespace {
// What a file the clerk makes gets: read and write as the umask leaves them.
QFile::Permissions newFilePermissions() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFile::Permissions perms;
    if (mode & S_IRUSR) perms |= QFile::ReadOwner | QFile::ReadUser;
    if (mode & S_IWUSR) perms |= QFile::WriteOwner | QFile::WriteUser;
    if (mode & S_IRGRP) perms |= QFile::ReadGroup;
    if (mode & S_IWGRP) perms |= QFile::WriteGroup;
    if (mode & S_IROTH) perms |= QFile::ReadOther;
    if (mode & S_IWOTH) perms |= QFile::WriteOther;
    return perms;
}
} // namespace

bool fnPrepareHome(const QString& home, const QString& deliveredDir, QString* error, QString* warning) {
    QDir dir(home);
    if (!dir.mkpath(QStringLiteral("."))) {
        if (error) *error = QStringLiteral("无法创建程序目录：%1").arg(home);
        return false;
    }
    // A home filled before holds mdb/. Its database gone means lost data: a fresh copy would hide the loss
    // and bring back the first operator with an empty password.
    const QString database = QStringLiteral("mdb/mirtmanage.db");
    const bool databaseLost = dir.exists(QStringLiteral("mdb")) && !QFileInfo::exists(dir.filePath(database));
    if (databaseLost && warning)
        *warning = QStringLiteral(
                       "程序目录中的数据库文件不见了：%1\n请从备份恢复该文件；程序不会用空白数据库代替它。")
                       .arg(QDir::toNativeSeparators(dir.filePath(database)));
    QDirIterator it(deliveredDir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString src = it.next();
        QString rel = QDir(deliveredDir).relativeFilePath(src);
        QString dst = dir.filePath(rel);
        if (it.fileInfo().isDir()) {
            dir.mkpath(rel);
            continue;
        }
        if (QFile::exists(dst)) continue; // never overwrite what the home already holds
        if (databaseLost && rel == database) continue;
        dir.mkpath(QFileInfo(rel).path());
        if (!QFile::copy(src, dst)) {
            if (error) *error = QStringLiteral("无法复制文件：%1").arg(dst);
            return false;
        }
        // The database holds people's data: readable by its owner only. Every other file is the clerk's
        // own new file, with the mode the umask gives, never the delivered file's (which may be read-only).
        QFile::setPermissions(dst, rel.startsWith(QStringLiteral("mdb/")) ? QFile::ReadOwner | QFile::WriteOwner
                                                                         : newFilePermissions());
    }
    for (const char* sub : {"mdb", "report", "relationreport", "reportupload"})
        dir.mkpath(QString::fromLatin1(sub));
    return true;
}

} // namespace MirtManage
