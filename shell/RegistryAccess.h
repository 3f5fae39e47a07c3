#pragma once
// The settings store of the connection. Plain values live in QSettings ("Quorvik", "MirtPeople");
// a value read or written with a protect key (the database password) lives only in the desktop's
// credential store, under an entry the protect key names. Without a credential store such a value
// is not kept at all: the operator types it again, it is never written in clear.
#include <QString>
#include <memory>
#include <optional>

namespace MirtManage {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // nullopt: the store cannot be reached; "" for an entry it does not hold.
    virtual std::optional<QString> read(const QString& entry) = 0;
    virtual bool write(const QString& entry, const QString& secret) = 0;
};

// The desktop's credential store through QtKeychain.
std::unique_ptr<CredentialStore> makeKeychainStore();

class RegistryAccess {
public:
    RegistryAccess();
    ~RegistryAccess();

    QString ReadValue(const QString& strKeyPath, const QString& strValueName,
                      const QString& strProtectKey = QString());
    // True when the value was stored; a protected value without a credential store is not.
    bool WriteValue(const QString& strKeyPath, const QString& strValueName, const QString& strValue,
                    const QString& strProtectKey = QString());
    void RemoveValue(const QString& strKeyPath, const QString& strValueName); // a plain value

    // Tests put a store of their own (or none) in place of the desktop's.
    void setCredentialStore(std::unique_ptr<CredentialStore> store);

private:
    std::unique_ptr<CredentialStore> m_store;
    bool m_storeChosen = false;
    CredentialStore* store();
};

RegistryAccess& objRegistry();

// Settings that replace built-in secrets, each defaulting to the value the program always used.
QString fnProtectKey();      // names the credential-store entry of the database password
QString fnLocalDbPassword(); // the local file's password (the SQLite file does not use it)

} // namespace MirtManage
