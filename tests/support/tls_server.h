// A real HTTPS server for tests: nginx on a free loopback port, serving files
// from its own temporary document root with a certificate for 127.0.0.1 and
// localhost, signed by a CA generated for this run (openssl CLI). Clients
// verify it only when told to trust CaFile().
#ifndef TVCHECK_TESTS_SUPPORT_TLS_SERVER_H_
#define TVCHECK_TESTS_SUPPORT_TLS_SERVER_H_

#include <sys/types.h>

#include <string>
#include <string_view>

namespace tvcheck::testing {

class TlsServer {
 public:
  // Throws std::runtime_error when the certificates or nginx fail.
  TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;
  ~TlsServer();

  int Port() const { return port_; }
  // "https://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path = "/") const;
  // The PEM file of the CA that signed the server certificate.
  std::string CaFile() const { return dir_ + "/ca.pem"; }
  // Serves content at path ("/a/b.html"); takes effect at once.
  void AddFile(std::string_view path, std::string_view content) const;

 private:
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_TLS_SERVER_H_
