// Where the program keeps the secrets a user gives it for a service ("tmdb":
// a TMDB key, "bangumi": a Bangumi access token): the desktop's secret
// store, or, where no store answers, the credentials file only the user may
// read (credentials_file.h). A secret is looked up the same way: the store,
// then the file; TVCHECK_<SERVICE>_TOKEN, when set and not empty, comes
// before both. A secret is never printed or logged by any of this.
#ifndef TVCHECK_FRONTEND_KEY_STORE_H_
#define TVCHECK_FRONTEND_KEY_STORE_H_

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace tvcheck {

// The services that keep a secret, in the order they are listed.
std::vector<std::string> KeyedServices();

// "TVCHECK_TMDB_TOKEN" for "tmdb".
QString TokenVariable(const std::string& service);

enum class KeyPlace { kNone, kEnvironment, kSecretStore, kFile };

struct KeptKey {
  KeyPlace place = KeyPlace::kNone;
  std::string secret;  // "" for kNone
  QString filePath;    // kFile: the credentials file
};

// The service's secret, from the environment, the store or the file, in
// that order; kNone when none holds one.
KeptKey LookUpKey(const std::string& service);

struct KeepOutcome {
  // Where it was kept: kSecretStore or kFile; kNone when it was not.
  KeyPlace place = KeyPlace::kNone;
  QString filePath;  // kFile
  QString error;     // kNone: why not, in Chinese
};

// Keeps the secret in the store, or, where no store answers, in the file.
// Kept in the store, it is taken out of the file, so that it is kept in one
// place only. Nothing is changed when it cannot be kept.
KeepOutcome KeepKey(const std::string& service, const std::string& secret);

struct ForgetOutcome {
  bool forgotten = false;  // there was one, and it is gone
  QString error;           // why it could not be taken out of the file
};

// Takes the service's secret out of the store and the file.
ForgetOutcome ForgetKey(const std::string& service);

// Where a kept key is, as the command line says it: "系统密钥库", "文件
// PATH", "环境变量 TVCHECK_TMDB_TOKEN".
QString KeyPlaceText(const std::string& service, const KeptKey& key);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_KEY_STORE_H_
