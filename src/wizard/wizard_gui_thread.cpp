#include "wizard/wizard_gui_thread.h"

#include <QCoreApplication>
#include <QThread>

void wizard_on_gui_thread(const std::function<void()>& work) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(application, work, Qt::BlockingQueuedConnection);
}
