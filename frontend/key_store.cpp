// Where the program keeps the secrets a user gives it for a service.
#include "frontend/key_store.h"

#include <cstdlib>
#include <variant>

#include "frontend/credentials_file.h"
#include "frontend/secret_store.h"

namespace tvcheck {

std::vector<std::string> KeyedServices() { return {"tmdb", "bangumi"}; }

QString TokenVariable(const std::string& service) {
  return QStringLiteral("TVCHECK_%1_TOKEN")
      .arg(QString::fromStdString(service).toUpper());
}

KeptKey LookUpKey(const std::string& service) {
  const QByteArray variable = TokenVariable(service).toLatin1();
  if (const char* value = std::getenv(variable.constData());
      value != nullptr && *value != '\0') {
    return {KeyPlace::kEnvironment, value, {}};
  }
  const StoreAnswer stored =
      ReadFromSecretStore(QString::fromStdString(service));
  if (stored.kind == StoreAnswer::Kind::kDone && !stored.secret.empty()) {
    return {KeyPlace::kSecretStore, stored.secret, {}};
  }
  const auto filed = ReadCredential(service);
  if (const auto* secret = std::get_if<std::optional<std::string>>(&filed);
      secret != nullptr && *secret) {
    return {KeyPlace::kFile, **secret, CredentialsPath()};
  }
  return {};
}

KeepOutcome KeepKey(const std::string& service, const std::string& secret) {
  const StoreAnswer stored =
      WriteToSecretStore(QString::fromStdString(service), secret);
  if (stored.kind == StoreAnswer::Kind::kDone) {
    // A copy left in the file from a time without a store would outlive a
    // later logout from the store; what cannot be removed stays harmless
    // there, since the store is asked first.
    WriteCredential(service, std::nullopt);
    return {KeyPlace::kSecretStore, {}, {}};
  }
  if (stored.kind == StoreAnswer::Kind::kRefused) {
    return {KeyPlace::kNone,
            {},
            QStringLiteral("系统密钥库拒绝保存：%1").arg(stored.error)};
  }
  if (const std::optional<QString> error = WriteCredential(service, secret)) {
    return {KeyPlace::kNone, {}, *error};
  }
  return {KeyPlace::kFile, CredentialsPath(), {}};
}

ForgetOutcome ForgetKey(const std::string& service) {
  ForgetOutcome outcome;
  // Asked first: a store may report a deletion of nothing as done.
  const QString name = QString::fromStdString(service);
  if (ReadFromSecretStore(name).kind == StoreAnswer::Kind::kDone) {
    outcome.forgotten =
        DeleteFromSecretStore(name).kind == StoreAnswer::Kind::kDone;
  }
  bool removed = false;
  if (const std::optional<QString> error =
          WriteCredential(service, std::nullopt, &removed)) {
    outcome.error = *error;
  }
  outcome.forgotten |= removed;
  return outcome;
}

QString KeyPlaceText(const std::string& service, const KeptKey& key) {
  switch (key.place) {
    case KeyPlace::kEnvironment:
      return QStringLiteral("环境变量 ") + TokenVariable(service);
    case KeyPlace::kSecretStore:
      return QStringLiteral("系统密钥库");
    case KeyPlace::kFile:
      return QStringLiteral("文件 ") + key.filePath;
    case KeyPlace::kNone:
      break;
  }
  return {};
}

}  // namespace tvcheck
