/*
 * Starts one nginx as a child process over a fresh temporary directory that holds its
 * certificates, configuration, logs and document root, and on destruction stops it and deletes the
 * directory. The constructor makes the certificates with the openssl command line, writes one
 * server block per asked certificate kind on a port picked beforehand, spawns nginx, and returns
 * only once each such port takes connections. Port, Url and CaFile read the state the constructor
 * left. AddFile writes under the document root, which nginx reads on each request.
 */
#include "tests/support/tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/loopback_server.h"

// posix_spawn is given this so that nginx runs with the test's own environment.
extern char** environ;

namespace tvcheck::testing {
namespace {

// An absolute path, because posix_spawn, unlike posix_spawnp, does not search PATH.
constexpr const char* kNginx = "/usr/sbin/nginx";

void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  // The stream state is checked after writing, so a file that could not be opened or fully written
  // throws instead of leaving a short certificate or config behind.
  if (!out) throw std::runtime_error("TlsServer: cannot write " + path);
}

void Run(const std::string& command) {
  // Output is discarded; any nonzero status, including a shell that could not run the command,
  // becomes an exception naming the command.
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("TlsServer: failed: " + command);
  }
}

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// A plain TCP connect with no TLS handshake, which is enough to tell that nginx has bound the port
// and listens on it.
bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(port);
  bool ok =
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// Indexed by the CertKind value, so the order must follow the enum; the names become the
// certificate and key file names.
constexpr const char* kKindNames[] = {"good", "untrusted", "expired",
                                      "wronghost"};

// The CA, and <kind>.pem with <kind>.key for each kind asked for.
void MakeCertificates(const std::string& dir,
                      std::initializer_list<CertKind> kinds) {
  // Every command runs inside dir, so the relative key, request and certificate names all land
  // there.
  const std::string in = "cd '" + dir + "' && ";
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1";
  const std::string serverUse =
      "basicConstraints=CA:FALSE\n"
      "keyUsage=digitalSignature,keyEncipherment\n"
      "extendedKeyUsage=serverAuth\n";
  const std::string loopbackNames = "IP:127.0.0.1,DNS:localhost";
  // Both extension files mark a server certificate that is not a CA; only the subject names
  // differ.
  WriteFile(dir + "/loopback.ext",
            serverUse + "subjectAltName=" + loopbackNames + "\n");
  WriteFile(dir + "/other.ext",
            serverUse + "subjectAltName=DNS:other.invalid\n");
  // The CA is self-signed and valid for two days; its key signs the certificate of every kind
  // except kUntrusted.
  Run(in + "openssl req -x509 -nodes" + ec +
      " -keyout ca.key -out ca.pem -days 2 -subj '/CN=tvcheck test CA'"
      " -addext basicConstraints=critical,CA:TRUE"
      " -addext keyUsage=critical,keyCertSign,cRLSign");
  const auto signedByCa = [&](const std::string& name, const std::string& ext,
                              const std::string& days) {
    Run(in + "openssl req -nodes" + ec + " -keyout " + name + ".key -out " +
        name + ".csr -subj '/CN=127.0.0.1'");
    Run(in + "openssl x509 -req -in " + name +
        ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -out " + name +
        ".pem -days " + days + " -extfile " + ext);
  };
  for (const CertKind kind : kinds) {
    switch (kind) {
      case CertKind::kGood:
        signedByCa("good", "loopback.ext", "2");
        break;
      case CertKind::kUntrusted:
        // Self-signed: not issued by the CA the client trusts.
        Run(in + "openssl req -x509 -nodes" + ec +
            " -keyout untrusted.key -out untrusted.pem -days 2"
            " -subj '/CN=127.0.0.1' -addext subjectAltName=" +
            loopbackNames +
            " -addext basicConstraints=CA:FALSE"
            " -addext extendedKeyUsage=serverAuth");
        break;
      case CertKind::kExpired:
        // A negative validity ends the certificate a day before it begins:
        // now.
        signedByCa("expired", "loopback.ext", "-1");
        break;
      case CertKind::kWrongHost:
        signedByCa("wronghost", "other.ext", "2");
        break;
    }
  }
}

}  // namespace

TlsServer::TlsServer(std::initializer_list<CertKind> kinds,
                     std::string_view serverConfig) {
  // mkdtemp fills in the six X characters in place, so pattern then holds the path of the created
  // directory.
  char pattern[] = "/tmp/tvcheck-tls-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    throw std::runtime_error("TlsServer: no temporary directory");
  }
  dir_ = pattern;
  std::filesystem::create_directories(dir_ + "/www");
  // The config points nginx's temporary paths here, so that it writes nothing outside dir_.
  std::filesystem::create_directories(dir_ + "/temp");
  MakeCertificates(dir_, kinds);
  std::string servers;
  for (const CertKind kind : kinds) {
    const std::string name = kKindNames[static_cast<int>(kind)];
    // A reference into ports_, so the chosen port is stored under the kind's index as soon as it
    // is picked.
    int& port = ports_[static_cast<std::size_t>(kind)];
    port = FreeLoopbackPort();  // nginx binds it right after
    servers += "  server {\n    listen 127.0.0.1:" + std::to_string(port) +
               " ssl;\n    ssl_certificate " + dir_ + "/" + name +
               ".pem;\n    ssl_certificate_key " + dir_ + "/" + name +
               ".key;\n    root " + dir_ + "/www;\n    " +
               std::string(serverConfig) + "\n  }\n";
  }
  const std::string temp = dir_ + "/temp/";
  // daemon off and master_process off keep nginx as one foreground process, so pid_ is the process
  // that serves and the one SIGTERM stops.
  WriteFile(dir_ + "/nginx.conf",
            "daemon off;\nmaster_process off;\nworker_processes 1;\n"
            "pid " +
                dir_ + "/nginx.pid;\nerror_log " + dir_ +
                "/error.log warn;\nevents { worker_connections 64; }\n"
                "http {\n  access_log off;\n  default_type text/html;\n"
                "  client_body_temp_path " +
                temp + "body;\n  proxy_temp_path " + temp +
                "proxy;\n  fastcgi_temp_path " + temp +
                "fastcgi;\n  uwsgi_temp_path " + temp +
                "uwsgi;\n  scgi_temp_path " + temp + "scgi;\n" + servers +
                "}\n");
  const std::string prefix = dir_ + "/";
  const std::string conf = dir_ + "/nginx.conf";
  const std::string errorLog = dir_ + "/error.log";
  // -p makes relative paths resolve under dir_, and -e sends even the errors nginx logs before it
  // reads its config to this run's log.
  const char* argv[] = {kNginx,       "-p", prefix.c_str(),   "-c",
                        conf.c_str(), "-e", errorLog.c_str(), nullptr};
  if (posix_spawn(&pid_, kNginx, nullptr, nullptr,
                  const_cast<char* const*>(argv), environ) != 0) {
    pid_ = -1;
    throw std::runtime_error("TlsServer: cannot start nginx");
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polled every 20 ms against one shared ten-second deadline; kinds that were not asked for keep
  // port 0 and are skipped.
  for (const int port : ports_) {
    while (port != 0 && !Accepts(port)) {
      int status = 0;
      // The wait ends either when nginx exits early (waitpid reaps it) or when the deadline
      // passes; nginx is then killed and reaped, so no child is left behind.
      if (waitpid(pid_, &status, WNOHANG) == pid_ ||
          std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        throw std::runtime_error("TlsServer: nginx did not start, see " +
                                 errorLog);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

TlsServer::~TlsServer() {
  // SIGTERM comes first, then a blocking wait, so nginx has stopped reading dir_ before it is
  // removed; errors while removing are ignored because a destructor must not throw.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

int TlsServer::Port(CertKind kind) const {
  // ports_ holds 0 for any kind the constructor was not given.
  const int port = ports_[static_cast<std::size_t>(kind)];
  if (port == 0) {
    throw std::logic_error("TlsServer: no port for that certificate kind");
  }
  return port;
}

std::string TlsServer::Url(CertKind kind, std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(Port(kind)) + std::string(path);
}

void TlsServer::AddFile(std::string_view path, std::string_view content) const {
  // path is appended to the document root, so "/a/b.html" becomes dir_/www/a/b.html, and its
  // directories are created first.
  std::filesystem::path file = dir_ + "/www" + std::string(path);
  std::filesystem::create_directories(file.parent_path());
  WriteFile(file.string(), content);
}

}  // namespace tvcheck::testing
