#include "store/instanzsperre.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <memory>

#include "core/ausgabe.h"
#include "store/speicher.h"

QString InstanzSperre::dateiPfad(const QString& dokumente) {
    return QDir(dokumente).filePath(QStringLiteral("kelvaro.sqlite.lock"));
}

InstanzSperre::InstanzSperre(const QString& dokumente) {
    QDir().mkpath(dokumente);
    const QByteArray pfad = QFile::encodeName(dateiPfad(dokumente));
    int fd = ::open(pfad.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A folder that cannot be written: the store itself carries the lock.
        fd = ::open(pfad.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        fd = ::open(QFile::encodeName(QDir(dokumente).filePath(QStringLiteral("kelvaro.sqlite")))
                        .constData(),
                    O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        // Nothing to lock and nothing to write to: a second instance could not
        // write either. Left open rather than refusing to start.
        diagnose(QStringLiteral("Keine Instanzsperre möglich in %1").arg(dokumente));
        fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        return;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

InstanzSperre::~InstanzSperre() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool sperreInstanz(const QString& dokumente) {
    Speicher& s = speicher();
    if (s.instanzSperre) {
        return true;
    }
    auto sperre = std::make_shared<InstanzSperre>(dokumente);
    if (!sperre->gehalten()) {
        return false;
    }
    s.instanzSperre = std::move(sperre);
    return true;
}
