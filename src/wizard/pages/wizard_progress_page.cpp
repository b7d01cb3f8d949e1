#include "wizard/pages/wizard_progress_page.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "common/common_mervane_convertor.h"
#include "tk/tk_trace_log.h"
#include "wizard/pages/wizard_finish_page.h"
#include "wizard/wizard_shell.h"

int wizard_progress_percent(std::uint32_t tables, std::uint32_t table_index, std::uint32_t records,
                            std::uint32_t record) {
    if (tables == 0) {
        return 0;
    }
    std::int64_t percent = std::int64_t{table_index} * 100 / tables;
    if (records != 0) {
        percent += std::int64_t{record} * 100 / records / tables;
    }
    return static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100));
}

tk_runnable* conversion_thread::create_runnable() {
    return &settings_;
}

progress_page::progress_page()
    : wizard_page(id, position::interior, topic_default, QStringLiteral("Step 5 of 5"),
                  QStringLiteral("Database converting is in progress")) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_text(QStringLiteral(
        "Database converting is in progress. Please wait until the wizard completes\n"
        "converting your MS Access database into DB2 server.")));
    layout->addSpacing(16);
    auto* activity = add_control(1323, "text", make_text(QString()));
    activity->setTextFormat(Qt::PlainText);
    layout->addWidget(activity);
    auto* bar = add_control(1321, "progress", new QProgressBar(this));
    bar->setRange(0, 100);
    layout->addWidget(bar);
    layout->addStretch(1);
}

progress_page::~progress_page() {
    stop_run();
}

bool progress_page::page_init() {
    TK_TRACE(2, "progress_page::page_init");
    shell().post_buttons(false, false, false);
    static_cast<QProgressBar*>(control(1321))->setValue(0);
    static_cast<QLabel*>(control(1323))->clear();
    mervane_convertor& settings = mervane_convertor::ref();
    settings.finished_flag().store(false);
    thread_ = std::make_unique<conversion_thread>(settings);
    shell().start_timer(tick_milliseconds);
    thread_->start();
    return true;
}

void progress_page::on_timer(int timer_id) {
    if (timer_id != wizard_shell::timer_id) {
        return;
    }
    const mervane_convertor& settings = mervane_convertor::ref();
    const bool finished = settings.finished();
    static_cast<QProgressBar*>(control(1321))
        ->setValue(wizard_progress_percent(settings.table_count(), settings.current_table_index(),
                                           settings.current_table_records(),
                                           settings.current_record()));
    const std::u16string table = settings.current_table_name();
    static_cast<QLabel*>(control(1323))
        ->setText(
            table.empty()
                ? QString()
                : QStringLiteral("Processing table '%1'").arg(QString::fromStdU16String(table)));
    if (finished) {
        shell().kill_timer();
        if (thread_) {
            // The run has set its flag on its way out; the thread ends right after.
            while (thread_->is_running()) {
                QThread::msleep(1);
            }
            thread_->release();
        }
        shell().go_to_page(gui_finish_page::id);
    }
}

bool progress_page::run_active() const {
    return thread_ && thread_->is_running();
}

void progress_page::stop_run() {
    if (!thread_) {
        return;
    }
    if (thread_->is_running()) {
        mervane_convertor::ref().request_stop();
        // The run may be waiting for an answer on this thread: keep serving its requests
        // (they return at once now) until it has ended.
        while (thread_->is_running()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
    }
    thread_.reset();
    if (wizard_shell::exists()) {
        wizard_shell::ref().kill_timer();
    }
}
