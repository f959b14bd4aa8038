// The file that keeps the services' secrets where no secret store answers:
// $XDG_CONFIG_HOME/tvcheck/credentials, mode 0600 in a folder of mode 0700,
// one "service=secret" line each.
#ifndef TVCHECK_FRONTEND_CREDENTIALS_FILE_H_
#define TVCHECK_FRONTEND_CREDENTIALS_FILE_H_

#include <QString>
#include <optional>
#include <string>
#include <variant>

namespace tvcheck {

// The file's path.
QString CredentialsPath();

// What the file holds for a service: the secret, nothing when it holds
// none (or there is no file), or why it cannot be read, in Chinese.
std::variant<std::optional<std::string>, QString> ReadCredential(
    const std::string& service);

// Sets (a secret) or removes (nothing) the service's line, keeping the
// others'. The folder is made 0700 and the file written 0600; a file left
// with no line is removed. Returns why it failed, in Chinese. removed says
// whether a line was there to remove.
std::optional<QString> WriteCredential(const std::string& service,
                                       const std::optional<std::string>& secret,
                                       bool* removed = nullptr);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_CREDENTIALS_FILE_H_
