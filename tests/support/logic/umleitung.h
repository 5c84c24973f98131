#pragma once

// Output captures for the tests. The program writes diagnostic lines on
// standard output and standard error; a test sends them elsewhere while it
// lives. GoogleTest writes its failure texts to standard output as well, and
// a capture must never swallow them: while one lives, every failure is also
// written to the output as it was before the capture, so that it reaches
// ctest's log.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <cstdio>
#include <string>

namespace umleitung {

// Writes each failed assertion to a descriptor of its own.
class Durchreicher : public testing::EmptyTestEventListener {
  public:
    explicit Durchreicher(int fd) : fd_(fd) {}
    void OnTestPartResult(const testing::TestPartResult& r) override {
        if (!r.failed()) {
            return;
        }
        const std::string text = std::string(r.file_name() != nullptr ? r.file_name() : "?") + ":" +
                                 std::to_string(r.line_number()) + ": Failure\n" + r.message() +
                                 "\n";
        for (size_t geschrieben = 0; geschrieben < text.size();) {
            const ssize_t n = ::write(fd_, text.data() + geschrieben, text.size() - geschrieben);
            if (n <= 0) {
                break;
            }
            geschrieben += size_t(n);
        }
    }

  private:
    int fd_;
};

// Standard output, and with `auchFehler` standard error too, go to `ziel`
// while it lives; failures go on to the output as it was.
class Umleitung {
  public:
    Umleitung(int ziel, bool auchFehler) {
        std::fflush(stdout);
        std::fflush(stderr);
        alt_[0] = ::dup(STDOUT_FILENO);
        alt_[1] = auchFehler ? ::dup(STDERR_FILENO) : -1;
        durchreicher_ = new Durchreicher(alt_[0]);
        testing::UnitTest::GetInstance()->listeners().Append(durchreicher_);
        if (ziel >= 0) {
            ::dup2(ziel, STDOUT_FILENO);
            if (auchFehler) {
                ::dup2(ziel, STDERR_FILENO);
            }
        }
    }
    ~Umleitung() { ende(); }
    Umleitung(const Umleitung&) = delete;
    Umleitung& operator=(const Umleitung&) = delete;

    // Everything back to where it went before.
    void ende() {
        if (durchreicher_ == nullptr) {
            return;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        testing::UnitTest::GetInstance()->listeners().Release(durchreicher_);
        delete durchreicher_;
        durchreicher_ = nullptr;
        for (int i = 0; i < 2; ++i) {
            if (alt_[i] >= 0) {
                ::dup2(alt_[i], i == 0 ? STDOUT_FILENO : STDERR_FILENO);
                ::close(alt_[i]);
                alt_[i] = -1;
            }
        }
    }

  private:
    int alt_[2] = {-1, -1};
    Durchreicher* durchreicher_ = nullptr;
};

}  // namespace umleitung

namespace szenario {

// Standard output goes to /dev/null while it lives: the cycle writes a few
// diagnostic lines every minute.
class Stumm {
  public:
    Stumm() : nichts_(::open("/dev/null", O_WRONLY | O_CLOEXEC)), umleitung_(nichts_, false) {}
    ~Stumm() {
        umleitung_.ende();
        if (nichts_ >= 0) {
            ::close(nichts_);
        }
    }
    Stumm(const Stumm&) = delete;
    Stumm& operator=(const Stumm&) = delete;

  private:
    int nichts_;
    umleitung::Umleitung umleitung_;
};

}  // namespace szenario

// Standard output and standard error go to a file while it lives, to be read
// at the end.
class Mitschnitt {
  public:
    Mitschnitt() : offen_(datei_.open()), umleitung_(offen_ ? datei_.handle() : -1, true) {}
    Mitschnitt(const Mitschnitt&) = delete;
    Mitschnitt& operator=(const Mitschnitt&) = delete;

    // Both back to where they went before; the text written meanwhile.
    QByteArray ende() {
        umleitung_.ende();
        QFile f(datei_.fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private:
    QTemporaryFile datei_;
    bool offen_;
    umleitung::Umleitung umleitung_;
};
