// The desktop's secret store through QtKeychain.
#include "frontend/secret_store.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <memory>

#include "frontend/check_log.h"

namespace tvcheck {
namespace {

// The name the secrets are kept under in the store.
const QString kStoreService = QStringLiteral("tvcheck");

// Runs the job to its end and says how it went.
StoreAnswer Run(QKeychain::Job& job, const QString& service) {
  job.setAutoDelete(false);
  // Never the plain-text settings file QtKeychain would fall back to: the
  // program keeps its own fallback file, and says so.
  job.setInsecureFallback(false);
  job.setKey(service);
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  loop.exec();
  StoreAnswer answer;
  answer.error = job.errorString();
  switch (job.error()) {
    case QKeychain::NoError:
      answer.kind = StoreAnswer::Kind::kDone;
      break;
    case QKeychain::EntryNotFound:
      answer.kind = StoreAnswer::Kind::kNotFound;
      break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
      answer.kind = StoreAnswer::Kind::kRefused;
      break;
    default:
      answer.kind = StoreAnswer::Kind::kNoStore;
      break;
  }
  if (answer.kind != StoreAnswer::Kind::kDone) {
    qCDebug(lcCheck).noquote()
        << "secret store:" << service << job.error() << answer.error;
  }
  return answer;
}

}  // namespace

StoreAnswer ReadFromSecretStore(const QString& service) {
  QKeychain::ReadPasswordJob job(kStoreService);
  StoreAnswer answer = Run(job, service);
  if (answer.kind == StoreAnswer::Kind::kDone) {
    answer.secret = job.textData().toStdString();
  }
  return answer;
}

StoreAnswer WriteToSecretStore(const QString& service,
                               const std::string& secret) {
  QKeychain::WritePasswordJob job(kStoreService);
  job.setTextData(QString::fromStdString(secret));
  return Run(job, service);
}

StoreAnswer DeleteFromSecretStore(const QString& service) {
  QKeychain::DeletePasswordJob job(kStoreService);
  return Run(job, service);
}

}  // namespace tvcheck
