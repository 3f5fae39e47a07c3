/*
 * Keeps the program's settings in two places. Plain values go through QSettings under the
 * application's fixed organisation and application names. A value with a protect key goes to a
 * CredentialStore instead, and only there. That store is the QtKeychain one by default, made on
 * first use, or whatever a test put in its place. Registry-style key paths are turned into
 * QSettings groups by stripping the application's root. Keychain jobs are waited for on a local
 * event loop for at most five seconds, and objRegistry hands out the one shared instance.
 */
#include "RegistryAccess.h"

#include <QEventLoop>
#include <QSettings>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace MirtManage {

namespace {
const QString kOrganisation = QStringLiteral("Quorvik");
const QString kApplication = QStringLiteral("MirtPeople");
const QString kService = QStringLiteral("Quorvik/MirtPeople");

// "SoftWare\Quorvik\MirtPeople\" is the application's own root; anything below it becomes a group.
QString groupOf(const QString& keyPath) {
    QString path = keyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString root = QStringLiteral("SoftWare/Quorvik/MirtPeople");
    if (path.startsWith(root, Qt::CaseInsensitive)) path = path.mid(root.size());
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// An empty group keeps the name at the top level; group "Login" with name "Server" gives
// "Login/Server".
QString settingKey(const QString& keyPath, const QString& name) {
    QString group = groupOf(keyPath);
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

class KeychainStore : public CredentialStore {
public:
    std::optional<QString> read(const QString& entry) override {
        QKeychain::ReadPasswordJob job(kService);
        // The job lives on this stack frame, so it must not delete itself once it has finished.
        job.setAutoDelete(false);
        job.setKey(entry);
        if (!run(job)) {
            // A missing entry reads as an empty string; any other failure means the store could
            // not be reached.
            if (job.error() == QKeychain::EntryNotFound) return QString();
            return std::nullopt;
        }
        return job.textData();
    }
    bool write(const QString& entry, const QString& secret) override {
        QKeychain::WritePasswordJob job(kService);
        job.setAutoDelete(false);
        job.setKey(entry);
        job.setTextData(secret);
        return run(job);
    }

private:
    // Blocks until the job reports finished or five seconds pass, whichever comes first, and then
    // reports success as the job's error being NoError.
    static bool run(QKeychain::Job& job) {
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        // A store that never answers must not hold up the login window.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        return job.error() == QKeychain::NoError;
    }
};
} // namespace

std::unique_ptr<CredentialStore> makeKeychainStore() {
    return std::make_unique<KeychainStore>();
}

RegistryAccess::RegistryAccess() = default;
RegistryAccess::~RegistryAccess() = default;

// m_storeChosen is kept apart from m_store so that a null store set by a test stays null instead
// of being replaced by the keychain on the next call.
CredentialStore* RegistryAccess::store() {
    if (!m_storeChosen) {
        m_store = makeKeychainStore();
        m_storeChosen = true;
    }
    return m_store.get();
}

void RegistryAccess::setCredentialStore(std::unique_ptr<CredentialStore> store) {
    m_store = std::move(store);
    m_storeChosen = true;
}

QString RegistryAccess::ReadValue(const QString& strKeyPath, const QString& strValueName,
                                  const QString& strProtectKey) {
    if (!strProtectKey.isEmpty()) {
        CredentialStore* s = store();
        if (!s) return QString();
        // The entry is the protect key, a '/', and the value name; the key path plays no part. A
        // store that cannot be reached reads as an empty value.
        return s->read(strProtectKey + QLatin1Char('/') + strValueName).value_or(QString());
    }
    QSettings settings(kOrganisation, kApplication);
    return settings.value(settingKey(strKeyPath, strValueName)).toString();
}

bool RegistryAccess::WriteValue(const QString& strKeyPath, const QString& strValueName,
                                const QString& strValue, const QString& strProtectKey) {
    if (!strProtectKey.isEmpty()) {
        CredentialStore* s = store();
        return s && s->write(strProtectKey + QLatin1Char('/') + strValueName, strValue);
    }
    QSettings settings(kOrganisation, kApplication);
    settings.setValue(settingKey(strKeyPath, strValueName), strValue);
    // Synced before the status is read, so a failed write shows up in the return value.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void RegistryAccess::RemoveValue(const QString& strKeyPath, const QString& strValueName) {
    QSettings settings(kOrganisation, kApplication);
    settings.remove(settingKey(strKeyPath, strValueName));
    settings.sync();
}

// A function-local static, created on the first call and shared by every caller after that.
RegistryAccess& objRegistry() {
    static RegistryAccess instance;
    return instance;
}

// The stored setting wins; the built-in default applies only while no such setting exists.
QString fnProtectKey() {
    return QSettings(kOrganisation, kApplication)
        .value(QStringLiteral("Security/ProtectKey"), QStringLiteral("Tabvoxel-QdimWorker"))
        .toString();
}

QString fnLocalDbPassword() {
    return QSettings(kOrganisation, kApplication)
        .value(QStringLiteral("Security/LocalDbPassword"), QStringLiteral("kqzw57318846"))
        .toString();
}

} // namespace MirtManage
