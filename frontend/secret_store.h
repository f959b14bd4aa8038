// The desktop's secret store (the freedesktop Secret Service, or KWallet)
// through QtKeychain, one secret per service name, under the program's
// name. Each call waits for the store's answer; a QCoreApplication must
// exist.
#ifndef TVCHECK_FRONTEND_SECRET_STORE_H_
#define TVCHECK_FRONTEND_SECRET_STORE_H_

#include <QString>
#include <string>

namespace tvcheck {

struct StoreAnswer {
  enum class Kind {
    kDone,      // read, written or deleted
    kNotFound,  // the store holds no such secret
    kNoStore,   // no store answers (no session bus, or no service on it)
    kRefused,   // a store answered, and refused (access denied, locked)
  };
  Kind kind = Kind::kNoStore;
  std::string secret;  // kDone after a read
  QString error;       // the store's own words when not kDone
};

StoreAnswer ReadFromSecretStore(const QString& service);
StoreAnswer WriteToSecretStore(const QString& service,
                               const std::string& secret);
StoreAnswer DeleteFromSecretStore(const QString& service);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_SECRET_STORE_H_
