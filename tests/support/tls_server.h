// A real HTTPS server for tests: one nginx serving the same files from its own
// temporary document root on one loopback port per certificate kind asked
// for. The certificates are made for this run with the openssl CLI; a client
// that trusts only CaFile() accepts the kGood port alone.
#ifndef TVCHECK_TESTS_SUPPORT_TLS_SERVER_H_
#define TVCHECK_TESTS_SUPPORT_TLS_SERVER_H_

#include <sys/types.h>

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tvcheck::testing {

enum class CertKind {
  kGood,       // signed by the CA, for 127.0.0.1 and localhost, valid now
  kUntrusted,  // self-signed, for 127.0.0.1 and localhost, valid now
  kExpired,    // signed by the CA, for 127.0.0.1 and localhost, expired
  kWrongHost,  // signed by the CA, valid now, for another host only
};

class TlsServer {
 public:
  // Throws std::runtime_error when the certificates or nginx fail.
  // serverConfig: nginx directives added to each port's server block
  // ("location /n { return 200 \"$connection\"; }").
  explicit TlsServer(std::initializer_list<CertKind> kinds = {CertKind::kGood},
                     std::string_view serverConfig = "");
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;
  ~TlsServer();

  // The port with the kind's certificate; throws std::logic_error when the
  // server was not asked for that kind.
  int Port(CertKind kind = CertKind::kGood) const;
  // "https://127.0.0.1:<port of kind>" followed by path.
  std::string Url(std::string_view path = "/") const {
    return Url(CertKind::kGood, path);
  }
  std::string Url(CertKind kind, std::string_view path = "/") const;
  // The PEM file of the CA that signed the kGood, kExpired and kWrongHost
  // certificates.
  std::string CaFile() const { return dir_ + "/ca.pem"; }
  // Serves content at path ("/a/b.html") on every port; takes effect at once.
  void AddFile(std::string_view path, std::string_view content) const;

 private:
  std::string dir_;
  std::array<int, 4> ports_ = {};  // by CertKind; 0: not served
  pid_t pid_ = -1;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_TLS_SERVER_H_
