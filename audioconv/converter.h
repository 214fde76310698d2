#pragma once
// A batch of conversions: one encoder per file, at most as many at once as the machine has
// cores, each on a worker thread; results come back on the owner's thread in the order the
// encoders end.

#include "audioconv/conversion.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>

namespace platform {
class Trace;
}

namespace audioconv {

class Converter : public QObject {
    Q_OBJECT
public:
    explicit Converter(platform::Trace* trace = nullptr, QObject* parent = nullptr);
    ~Converter() override;

    // Encoders at once: the number of cores.
    static int parallelLimit();

    // False when a batch is still running or the list is empty.
    bool start(const QStringList& files, Direction direction);
    bool busy() const { return pending_ > 0; }
    // Waits for the running encoders (the window is closing).
    void waitForDone();

signals:
    void fileDone(const audioconv::FileResult& result);
    void progress(int done, int total);
    void finished(int succeeded, int failed);

private:
    void onFileDone(const FileResult& result);

    platform::Trace* trace_;
    QThreadPool pool_;
    int pending_ = 0;
    int total_ = 0;
    int succeeded_ = 0;
    int failed_ = 0;
};

}  // namespace audioconv
