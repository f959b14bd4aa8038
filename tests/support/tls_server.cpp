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

extern char** environ;

namespace tvcheck::testing {
namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("TlsServer: cannot write " + path);
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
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

// A port that was free a moment ago; nginx binds it right after.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  if (fd < 0 ||
      bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("TlsServer: no free port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(port);
  bool ok =
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// A CA, and a server certificate it signed for 127.0.0.1 and localhost.
void MakeCertificates(const std::string& dir) {
  WriteFile(dir + "/server.ext",
            "basicConstraints=CA:FALSE\n"
            "keyUsage=digitalSignature,keyEncipherment\n"
            "extendedKeyUsage=serverAuth\n"
            "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
  const std::string quiet = " >/dev/null 2>&1";
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1";
  Run("cd '" + dir + "' && openssl req -x509 -nodes" + ec +
      " -keyout ca.key -out ca.pem -days 2 -subj '/CN=tvcheck test CA'"
      " -addext basicConstraints=critical,CA:TRUE"
      " -addext keyUsage=critical,keyCertSign,cRLSign" +
      quiet);
  Run("cd '" + dir + "' && openssl req -nodes" + ec +
      " -keyout server.key -out server.csr -subj '/CN=127.0.0.1'" + quiet);
  Run("cd '" + dir +
      "' && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key"
      " -CAcreateserial -out server.pem -days 2 -extfile server.ext" +
      quiet);
}

}  // namespace

TlsServer::TlsServer() {
  char pattern[] = "/tmp/tvcheck-tls-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    throw std::runtime_error("TlsServer: no temporary directory");
  }
  dir_ = pattern;
  std::filesystem::create_directories(dir_ + "/www");
  std::filesystem::create_directories(dir_ + "/temp");
  MakeCertificates(dir_);
  port_ = FreePort();
  WriteFile(dir_ + "/nginx.conf",
            "daemon off;\n"
            "master_process off;\n"
            "worker_processes 1;\n"
            "pid " +
                dir_ +
                "/nginx.pid;\n"
                "error_log " +
                dir_ +
                "/error.log warn;\n"
                "events { worker_connections 64; }\n"
                "http {\n"
                "  access_log off;\n"
                "  default_type text/html;\n"
                "  client_body_temp_path " +
                dir_ +
                "/temp/body;\n"
                "  proxy_temp_path " +
                dir_ +
                "/temp/proxy;\n"
                "  fastcgi_temp_path " +
                dir_ +
                "/temp/fastcgi;\n"
                "  uwsgi_temp_path " +
                dir_ +
                "/temp/uwsgi;\n"
                "  scgi_temp_path " +
                dir_ +
                "/temp/scgi;\n"
                "  server {\n"
                "    listen 127.0.0.1:" +
                std::to_string(port_) +
                " ssl;\n"
                "    ssl_certificate " +
                dir_ +
                "/server.pem;\n"
                "    ssl_certificate_key " +
                dir_ +
                "/server.key;\n"
                "    root " +
                dir_ +
                "/www;\n"
                "  }\n"
                "}\n");
  std::string prefix = dir_ + "/";
  std::string conf = dir_ + "/nginx.conf";
  std::string errorLog = dir_ + "/error.log";
  const char* argv[] = {kNginx,       "-p", prefix.c_str(),   "-c",
                        conf.c_str(), "-e", errorLog.c_str(), nullptr};
  if (posix_spawn(&pid_, kNginx, nullptr, nullptr,
                  const_cast<char* const*>(argv), environ) != 0) {
    pid_ = -1;
    throw std::runtime_error("TlsServer: cannot start nginx");
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Accepts(port_)) {
    int status = 0;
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

TlsServer::~TlsServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string TlsServer::Url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void TlsServer::AddFile(std::string_view path, std::string_view content) const {
  std::filesystem::path file = dir_ + "/www" + std::string(path);
  std::filesystem::create_directories(file.parent_path());
  WriteFile(file.string(), content);
}

}  // namespace tvcheck::testing
