// The login and logout commands: a TMDB key or a Bangumi access token read
// from standard input, checked with the service before it is kept in the
// secret store (or the credentials file), listed, and forgotten. A key is
// never printed.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "bangumi/account.h"
#include "check/tmdb_source.h"
#include "cli/commands.h"
#include "cli/result_line.h"
#include "cli/secret_input.h"
#include "frontend/check_plan.h"
#include "frontend/key_store.h"
#include "text/inert_text.h"
#include "tmdb/look_up.h"

namespace tvcheck::cli {
namespace {

// Any name but "tmdb" is shown as Bangumi.
std::string DisplayName(const std::string& service) {
  return service == "tmdb" ? "TMDB" : "Bangumi";
}

// A line saying that the environment's secret still comes first, when set.
std::string EnvironmentNote(const std::string& service) {
  // The variable's name comes as a QString and is turned into bytes for getenv; an empty value
  // counts as unset, as --help says that only a non-empty variable comes first.
  const QByteArray variable = TokenVariable(service).toLatin1();
  const char* value = std::getenv(variable.constData());
  if (value == nullptr || *value == '\0') return "";
  return "注意：已设置环境变量 " + variable.toStdString() + "，它优先于保存的" +
         (service == "tmdb" ? "密钥" : "令牌") + "\n";
}

// A check's failure message on one line, without the "检测失败：" that a
// check starts it with.
std::string Unprefixed(std::string message) {
  // The prefix a check puts at the start is dropped, and line breaks become spaces, so that the
  // cause fits on the one stderr line that follows "无法验证…：".
  constexpr std::string_view kCheckFailed = "检测失败：";
  if (message.starts_with(kCheckFailed)) message.erase(0, kCheckFailed.size());
  std::ranges::replace(message, '\n', ' ');
  return message;
}

// One "service\tstate" line per keyed service, saying whether the key comes from the environment
// or from where it is kept; listing exits 0 whatever it finds.
int ListServices() {
  for (const std::string& service : KeyedServices()) {
    const KeptKey kept = LookUpKey(service);
    std::string said = "未登录";
    if (kept.place == KeyPlace::kEnvironment) {
      said = "已登录，使用" + KeyPlaceText(service, kept).toStdString();
    } else if (kept.place != KeyPlace::kNone) {
      said = "已登录，保存在" + KeyPlaceText(service, kept).toStdString();
    }
    Print(stdout, service + "\t" + said + "\n");
  }
  return kExitAllFound;
}

// Keeps the secret once the service took it, and says where.
int Keep(const std::string& service, const std::string& secret,
         const std::string& loggedIn) {
  // KeyPlace::kNone means the key was kept nowhere: the cause goes to stderr and the exit is the
  // I/O status.
  const KeepOutcome kept = KeepKey(service, secret);
  if (kept.place == KeyPlace::kNone) {
    Print(stderr, "tvcheck: 无法保存：" + kept.error.toStdString() + "\n");
    return kExitIoError;
  }
  std::string said = loggedIn + "\n";
  // Says whether the key went to the system secret store or to the file, naming the file's path.
  said += kept.place == KeyPlace::kSecretStore
              ? "保存在系统密钥库中\n"
              : "没有可用的系统密钥库，保存在文件 " +
                    kept.filePath.toStdString() + " 中（只有你能读写）\n";
  // The environment note comes last, because a set variable still wins over what was just kept.
  Print(stdout, said + EnvironmentNote(service));
  return kExitAllFound;
}

// What a read secret may be: nothing typed is a usage error, and so is a
// byte no header line can carry.
std::optional<std::string> SecretLine(const std::string& prompt,
                                      std::string_view what) {
  // A missing line (end of input with nothing read, or a line longer than kLongestSecretLine) and
  // a line of only spaces, tabs or CRs are both taken as nothing given.
  const std::optional<std::string> line = ReadSecretLine(prompt);
  if (!line || line->find_first_not_of(" \t\r") == std::string::npos) {
    Print(stderr,
          "tvcheck: 没有给出" + std::string(what) + "：请从标准输入给出一行\n");
    return std::nullopt;
  }
  return line;
}

int LoginTmdb(const Services& services) {
  const std::optional<std::string> line =
      SecretLine("TMDB 密钥（API 读访问令牌或 v3 API 密钥）：", "密钥");
  if (!line) return kExitUsage;
  // ReadApiKey turns the line into a key or refuses it; a refusal is a usage error, and TMDB is
  // never asked.
  const std::optional<tmdb::ApiKey> key = tmdb::ReadApiKey(*line);
  if (!key) {
    Print(stderr, "tvcheck: 密钥中不能有空格、控制字符或非 ASCII 字符\n");
    return kExitUsage;
  }
  tmdb::Settings settings{.base = services.tmdbBase,
                          .userAgent = ProgramAgent(),
                          .today = services.today,
                          .key = *key};
  // The key is kept only after TMDB accepts it; what is kept is the parsed key's value, not the
  // raw line.
  const tmdb::LookUp checked = tmdb::CheckKey(settings);
  if (checked.kind == tmdb::LookUp::Kind::kFound) {
    return Keep("tmdb", key->value, "已登录 TMDB");
  }
  // A 401 means the service refused the key: exit 1, the status --help gives for a refused login.
  // Any other failure cannot tell good from bad and exits as a failed fetch.
  if (checked.httpStatus == 401) {
    Print(stderr, "tvcheck: TMDB 拒绝了这个密钥\n");
    return kExitSomeNoCard;
  }
  // The failure is described against the same base address the check used.
  Print(stderr, "tvcheck: 无法验证密钥：" +
                    Unprefixed(TmdbFailure(checked, settings.base).message) +
                    "\n");
  return kExitFetchFailed;
}

int LoginBangumi(const Services& services) {
  const std::optional<std::string> line =
      SecretLine("Bangumi 个人令牌：", "令牌");
  if (!line) return kExitUsage;
  const std::optional<std::string> token = bangumi::ReadAccessToken(*line);
  if (!token) {
    Print(stderr, "tvcheck: 令牌中不能有空格、控制字符或非 ASCII 字符\n");
    return kExitUsage;
  }
  // A plan with only Bangumi supplies the Bangumi settings, among them its base address, that the
  // token check needs.
  const SourcePlan plan = MakePlan(services, {Source::kBangumi});
  const bangumi::TokenCheck checked = bangumi::CheckToken(*token, plan.bangumi);
  if (checked.lookUp.kind == bangumi::LookUp::Kind::kFound) {
    // The user and nickname come from the service, so they pass through InertText before they are
    // printed.
    return Keep("bangumi", *token,
                "已登录 Bangumi：" + InertText(checked.username) + "（" +
                    InertText(checked.nickname) + "）");
  }
  if (checked.lookUp.httpStatus == 401) {
    Print(stderr, "tvcheck: Bangumi 拒绝了这个令牌\n");
    return kExitSomeNoCard;
  }
  Print(stderr,
        "tvcheck: 无法验证令牌：" +
            Unprefixed(
                BangumiFailure(checked.lookUp, plan.bangumi.base).message) +
            "\n");
  return kExitFetchFailed;
}

// With no service named, login only lists; "tmdb" goes to TMDB and any other name to Bangumi.
int Login(const Arguments& args, const Services& services) {
  if (args.titles.empty()) return ListServices();
  return args.titles[0] == "tmdb" ? LoginTmdb(services)
                                  : LoginBangumi(services);
}

// The service is the first title; this command's entry declares Titles::kService.
int Logout(const Arguments& args, const Services&) {
  const std::string& service = args.titles[0];
  const ForgetOutcome forgot = ForgetKey(service);
  if (!forgot.error.isEmpty()) {
    Print(stderr, "tvcheck: " + forgot.error.toStdString() + "\n");
    return kExitIoError;
  }
  // Nothing kept is no error: the exit is still 0, and the environment note follows either way.
  Print(stdout, (forgot.forgotten ? "已退出 " + DisplayName(service)
                                  : DisplayName(service) + " 没有保存的" +
                                        (service == "tmdb" ? "密钥" : "令牌")) +
                    "\n" + EnvironmentNote(service));
  return kExitAllFound;
}

}  // namespace

// Titles::kServiceIfAny lets login stand without a service, which lists the services instead; it
// takes no options and never reads titles from "-".
CommandInfo LoginCommand() {
  return {Command::kLogin,
          "login",
          {},
          Titles::kServiceIfAny,
          false,
          "从标准输入读取服务的密钥（tmdb：TMDB 的 API 读访问令牌或\n"
          "v3 API 密钥；bangumi：Bangumi 个人令牌），向服务验证后保存\n"
          "在系统密钥库中（没有时保存在仅本用户可读的文件中）；\n"
          "不给服务时列出各服务是否已登录、密钥保存在哪里",
          &Login};
}

// Logout needs a service; a null run would hand it to the window program, so a function is given
// here.
CommandInfo LogoutCommand() {
  return {Command::kLogout,     "logout", {}, Titles::kService, false,
          "删除保存的服务密钥", &Logout};
}

}  // namespace tvcheck::cli
