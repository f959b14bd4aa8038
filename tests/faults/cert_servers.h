// Real HTTPS servers with faulty certificates, for the fetcher's refusal of
// them: one nginx with four loopback ports, all serving the same files. The
// certificates are made with the openssl CLI for this run; a client that
// trusts only CaFile() accepts the "good" port alone.
#ifndef TVCHECK_TESTS_FAULTS_CERT_SERVERS_H_
#define TVCHECK_TESTS_FAULTS_CERT_SERVERS_H_

#include <sys/types.h>

#include <string>
#include <string_view>

namespace tvcheck::testing {

enum class CertKind {
  kGood,       // signed by the CA, for 127.0.0.1, valid now
  kUntrusted,  // self-signed, for 127.0.0.1, valid now
  kExpired,    // signed by the CA, for 127.0.0.1, expired
  kWrongHost,  // signed by the CA, valid now, for another host only
};

class CertServers {
 public:
  // Throws std::runtime_error when openssl or nginx fail.
  CertServers();
  CertServers(const CertServers&) = delete;
  CertServers& operator=(const CertServers&) = delete;
  ~CertServers();

  // "https://127.0.0.1:<port of kind>" followed by path.
  std::string Url(CertKind kind, std::string_view path = "/") const;
  std::string CaFile() const { return dir_ + "/ca.pem"; }
  // Serves content at path ("/s") on every port.
  void AddFile(std::string_view path, std::string_view content) const;

 private:
  std::string dir_;
  int ports_[4] = {};
  pid_t pid_ = -1;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_FAULTS_CERT_SERVERS_H_
