// The page worker of the pool tests: the program's own worker loop, with
// documents whose names ask it to crash or to hang, and a record of every
// worker process started.
#include "pages/prepare.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

int main()
{
    const QString record = qEnvironmentVariable("VERDOLINA_TEST_WORKER_RECORD");
    if (!record.isEmpty()) {
        QFile f(QDir(record).filePath(QString::number(::getpid())));
        f.open(QIODevice::WriteOnly);
    }
    return verdolina::pages::run_worker(stdin, stdout, [](const QString& path, const QString& rel, QString& failure) {
        if (path.contains("crash"))
            std::abort();
        if (path.contains("hang"))
            std::this_thread::sleep_for(std::chrono::minutes(5));
        return verdolina::pages::prepare_document_quiet(path, rel, failure);
    });
}
