// mirtdb: builds the delivered database.
//   mirtdb create [--force] PATH                         the SQLite file (the build runs this); an existing
//                                                        file is replaced only with --force
//   mirtdb init --host H --port P --db D --user U        the same schema and rows on an empty PostgreSQL
//   database
// The server password comes from PGPASSWORD or a prompt, never from the command line.
#include "Builder.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sodium.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Returns 1, the exit status for a failed operation, which differs from usage()'s 2.
int fail(const QString& message) {
    std::fprintf(stderr, "mirtdb: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// Prints the optional problem before the synopsis and returns 2, which callers pass straight
// through as the exit status.
int usage(const QString& problem = {}) {
    if (!problem.isEmpty()) std::fprintf(stderr, "mirtdb: %s\n", problem.toLocal8Bit().constData());
    std::fprintf(stderr,
                 "usage: mirtdb create [--force] PATH\n"
                 "       mirtdb init [--host HOST] [--port PORT] --db DATABASE --user USER\n"
                 "The PostgreSQL password is read from PGPASSWORD, or asked for when it is not set.\n");
    return 2;
}

// Removes the database file and the side files SQLite can leave beside it; a file that does not
// exist just makes QFile::remove return false.
void removeSqliteFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// Returns 0 on success, 2 when the path is missing, and 1 for any other failure.
int create(const QString& target, bool force) {
    const QFileInfo info(target);
    // A path ending in a separator, e.g. "db/", has an empty file name and is rejected as a usage
    // error.
    if (info.fileName().isEmpty()) return usage(QStringLiteral("create needs the path of the database file"));
    // An existing file may hold an enterprise's data: it is replaced only when asked for.
    if (info.exists() && !force)
        return fail(QStringLiteral("%1 exists; nothing was changed (use --force to replace it)").arg(target));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));

    // Built beside the target under another name and renamed at the end, so a failure leaves no half-built
    // file.
    const QString temp =
        info.absoluteFilePath() + QStringLiteral(".tmp%1").arg(QCoreApplication::applicationPid());
    // Clears leftovers from an earlier run that had the same process ID, so that NewOnly below
    // does not fail on a stale file.
    removeSqliteFiles(temp);
    {
        QFile f(temp);
        // NewOnly fails if the file appears between the removal and this open. The owner-only
        // permissions are set before the connection writes any data into the file.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            return fail(QStringLiteral("cannot create %1: %2").arg(temp, f.errorString()));
    }
    try {
        Platform::ConnectionInfo ci;
        ci.kind = Platform::DbSqlite;
        ci.filePath = temp;
        Platform::Connection c;
        c.open(ci);
        c.beginTransaction();
        MirtDb::build(c);
        c.commit();
        // A single self-contained file: fold the write-ahead log back in (each program connection turns it on
        // again).
        c.query(QStringLiteral("PRAGMA journal_mode=DELETE"));
        c.close();
    } catch (const Platform::DbError& e) {
        removeSqliteFiles(temp);
        return fail(
            QStringLiteral("building %1 failed, nothing was written: %2").arg(target, e.description()));
    }
    // On POSIX, rename replaces an existing target in one step; this is where --force takes
    // effect, and the old file stays in place until then.
    if (std::rename(QFile::encodeName(temp).constData(),
                    QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        // errno is read before removeSqliteFiles, whose calls could change it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        removeSqliteFiles(temp);
        return fail(QStringLiteral("cannot move the new database to %1: %2").arg(target, reason));
    }
    // Side files left by the replaced database belong to its old contents, so they are removed
    // after the rename.
    QFile::remove(info.absoluteFilePath() + QStringLiteral("-wal"));
    QFile::remove(info.absoluteFilePath() + QStringLiteral("-shm"));
    return 0;
}

// Asks on the terminal without echo; reads one line when the input is not a terminal.
QString askPassword(const QString& user) {
    std::fprintf(stderr, "Password for PostgreSQL user %s: ", user.toLocal8Bit().constData());
    std::fflush(stderr);
    termios saved{};
    // Echo is turned off only when stdin is a terminal whose settings could be read; saved keeps
    // those settings for the restore.
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards any input typed ahead before the prompt.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        // Restores the saved settings and prints the newline that the unechoed Enter did not show.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    QString password = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    // Wipes the password bytes from the std::string buffer once they have been copied into the
    // QString.
    if (!line.empty()) sodium_memzero(line.data(), line.size());
    return password;
}

// Options come in pairs, in any order. Host and port default to localhost and 5432, while db and
// user must be given. Returns 0 on success, 2 for bad arguments, and 1 for connection, inspection
// or build failures.
int init(const QStringList& args) {
    QString host = QStringLiteral("localhost"), port = QStringLiteral("5432"), db, user;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        QString* target = a == QLatin1String("--host")   ? &host
                          : a == QLatin1String("--port") ? &port
                          : a == QLatin1String("--db")   ? &db
                          : a == QLatin1String("--user") ? &user
                                                         : nullptr;
        // Any word that is not one of the four options is rejected, including a stray value.
        if (!target) return usage(QStringLiteral("unknown argument %1").arg(a));
        // An option given as the last argument has no value, e.g. init --db with nothing after it.
        if (i + 1 >= args.size()) return usage(QStringLiteral("%1 needs a value").arg(a));
        *target = args.at(++i);
    }
    bool portOk = false;
    const int portNumber = port.toInt(&portOk);
    // E.g. "0", "70000" and "abc" are all rejected.
    if (!portOk || portNumber <= 0 || portNumber > 65535)
        return usage(QStringLiteral("bad port %1").arg(port));
    if (host.trimmed().isEmpty() || db.trimmed().isEmpty() || user.trimmed().isEmpty())
        return usage(QStringLiteral("init needs --db and --user (and a non-empty --host)"));

    Platform::ConnectionInfo ci;
    ci.kind = Platform::DbPostgres;
    // The port is written back as parsed, so "05432" becomes 5432.
    ci.server = host + QLatin1Char(':') + QString::number(portNumber);
    ci.database = db;
    ci.user = user;
    // A PGPASSWORD that is set but empty is used as it is and suppresses the prompt.
    ci.password =
        qEnvironmentVariableIsSet("PGPASSWORD") ? qEnvironmentVariable("PGPASSWORD") : askPassword(user);

    const QString where =
        QStringLiteral("database %1 on %2:%3 as %4").arg(db, host).arg(portNumber).arg(user);
    Platform::Connection c;
    try {
        c.open(ci);
    } catch (const Platform::DbError& e) {
        return fail(QStringLiteral("cannot connect to %1: %2").arg(where, e.description()));
    }
    try {
        QStringList wanted;
        // PostgreSQL folds unquoted names to lower case, so both sides are compared in lower case.
        for (const QString& t : MirtDb::tableNames())
            wanted << t.toLower();
        Platform::Recordset rs =
            c.query(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                   "WHERE table_schema = current_schema() ORDER BY table_name"));
        QStringList present;
        for (int i = 0; i < rs.recordCount(); ++i) {
            const QString name = rs.valueAt(i, 0).toString().toLower();
            if (wanted.contains(name)) present << name.toUpper();
        }
        // Only this system's tables block the build; other tables in the schema are ignored. The
        // names found are reported in upper case.
        if (!present.isEmpty())
            return fail(QStringLiteral("%1 already holds tables of this system (%2); nothing was changed")
                            .arg(where, present.join(QStringLiteral(", "))));
    } catch (const Platform::DbError& e) {
        return fail(QStringLiteral("cannot read the tables of %1: %2").arg(where, e.description()));
    }
    try {
        c.beginTransaction();
        MirtDb::build(c);
        c.commit();
    } catch (const Platform::DbError& e) {
        // Rolls back so that a failed build leaves no tables or rows behind.
        c.rollback();
        return fail(
            QStringLiteral("building %1 failed, nothing was created: %2").arg(where, e.description()));
    }
    std::fprintf(stderr, "mirtdb: %s is ready\n", where.toLocal8Bit().constData());
    return 0;
}

} // namespace

// Dispatches on the first argument; for create, --force may appear anywhere and is removed before
// the path count is checked.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("create")) {
        // removeAll drops every --force, so giving it twice is accepted.
        const bool force = args.removeAll(QStringLiteral("--force")) > 0;
        if (args.size() != 1) return usage(QStringLiteral("create takes exactly one path"));
        return create(args.first(), force);
    }
    if (command == QLatin1String("init")) return init(args);
    // Help prints the usage to stderr but exits with 0, unlike the other usage paths.
    if (command == QLatin1String("-h") || command == QLatin1String("--help")) {
        usage();
        return 0;
    }
    return usage(QStringLiteral("unknown command %1").arg(command));
}
