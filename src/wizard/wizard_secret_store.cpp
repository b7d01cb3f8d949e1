#include "wizard/wizard_secret_store.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>

#include "tk/tk_trace_log.h"

namespace {

const QString service = QStringLiteral("Mervane");

// Runs a keyring job to its end. The plain-text fallback stays off: a secret is kept in the
// keyring or not at all.
bool run_job(QKeychain::Job& job) {
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    if (job.error() != QKeychain::NoError) {
        TK_TRACE(2, "keyring: %s", job.errorString().toLocal8Bit().constData());
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::u16string> wizard_keyring::read(const std::string& key) {
    QKeychain::ReadPasswordJob job(service);
    job.setKey(QString::fromStdString(key));
    if (!run_job(job)) {
        return std::nullopt;
    }
    return job.textData().toStdU16String();
}

bool wizard_keyring::write(const std::string& key, const std::u16string& secret) {
    if (secret.empty()) {
        QKeychain::DeletePasswordJob job(service);
        job.setKey(QString::fromStdString(key));
        return run_job(job);
    }
    QKeychain::WritePasswordJob job(service);
    job.setKey(QString::fromStdString(key));
    job.setTextData(QString::fromStdU16String(secret));
    return run_job(job);
}
