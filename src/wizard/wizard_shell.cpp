#include "wizard/wizard_shell.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "wizard/pages/wizard_page.h"

namespace {

QMessageBox::StandardButton show_box(QMessageBox::Icon icon, const char* kind, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton default_button) {
    QWidget* owner = wizard_shell::is_initialized() ? wizard_shell::instance() : nullptr;
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(icon, wizard_shell::caption(kind), shown, buttons, owner);
    box.setObjectName(QStringLiteral("message_box"));
    box.setDefaultButton(default_button);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

wizard_shell::wizard_shell(QString title, QPixmap icon_source, QPixmap watermark,
                           const QPixmap& header)
    : title_(std::move(title)), icon_source_(std::move(icon_source)) {
    if (instance_ != nullptr) {
        throw tk_mail_assertion("..\\TK/tk_singl", 35);
    }
    instance_ = this;
    setObjectName(QStringLiteral("wizard_shell"));
    setWizardStyle(QWizard::ModernStyle);
    setOptions(QWizard::HaveHelpButton | QWizard::IndependentPages |
               QWizard::NoBackButtonOnStartPage);
    // The watermark belongs to the welcome and finish pages only (add_page); the others show
    // the header with the logo.
    watermark_ = std::move(watermark);
    setPixmap(QWizard::LogoPixmap, header);
    setModal(true);
    // Room for the longest texts of the pages beside the watermark.
    setMinimumSize(680, 480);
    timer_.setObjectName(QStringLiteral("progress_timer"));
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (wizard_page* page = current_wizard_page()) {
            page->on_timer(timer_id);
        }
    });
    // Next and Back ask the page first; the page may stay or name another page.
    QAbstractButton* next = button(QWizard::NextButton);
    QAbstractButton* back = button(QWizard::BackButton);
    disconnect(next, SIGNAL(clicked()), this, SLOT(next()));
    disconnect(back, SIGNAL(clicked()), this, SLOT(back()));
    connect(next, &QAbstractButton::clicked, this, &wizard_shell::on_next_clicked);
    connect(back, &QAbstractButton::clicked, this, &wizard_shell::on_back_clicked);
    button(QWizard::NextButton)->setObjectName(QStringLiteral("button_next"));
    button(QWizard::BackButton)->setObjectName(QStringLiteral("button_back"));
    button(QWizard::FinishButton)->setObjectName(QStringLiteral("button_finish"));
    button(QWizard::CancelButton)->setObjectName(QStringLiteral("button_cancel"));
    button(QWizard::HelpButton)->setObjectName(QStringLiteral("button_help"));
    connect(this, &QWizard::helpRequested, this, [this] {
        if (wizard_page* page = current_wizard_page()) {
            page->on_help();
        }
    });
    connect(this, &QWizard::currentIdChanged, this, &wizard_shell::on_page_changed);
}

wizard_shell::~wizard_shell() {
    TK_TRACE(1, "wizard_shell::dtor");
    initialized_ = false;
    timer_.stop();
    errors_.clear();
    disconnect(this, &QWizard::currentIdChanged, this, &wizard_shell::on_page_changed);
    instance_ = nullptr;
}

wizard_shell* wizard_shell::instance() {
    if (instance_ == nullptr) {
        throw tk_mail_assertion("..\\TK/tk_singl", 59);
    }
    return instance_;
}

bool wizard_shell::is_initialized() {
    TK_TRACE(1, "wizard_shell::is_initialized");
    if (exists()) {
        TK_TRACE(1, "Singleton has been initialized");
        return instance()->initialized_;
    }
    TK_TRACE(1, "Before return false");
    return false;
}

QString wizard_shell::caption(const char* kind) {
    const QString name = QString::fromLatin1(kind);
    return is_initialized() ? instance()->title_ + QLatin1Char(' ') + name : name;
}

void wizard_shell::error(const QString& text) {
    TK_TRACE(1, "wizard_shell::error(%s)", text.toLocal8Bit().constData());
    show_box(QMessageBox::Critical, "Error", text, QMessageBox::Ok, QMessageBox::Ok);
    TK_TRACE(3, "%s", text.toLocal8Bit().constData());
}

void wizard_shell::message(const QString& text) {
    TK_TRACE(1, "wizard_shell::message(%s)", text.toLocal8Bit().constData());
    show_box(QMessageBox::Information, "Message", text, QMessageBox::Ok, QMessageBox::Ok);
    TK_TRACE(3, "%s", text.toLocal8Bit().constData());
}

bool wizard_shell::question(const QString& text) {
    return show_box(QMessageBox::Question, "Question", text, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No) == QMessageBox::Yes;
}

void wizard_shell::add_page(wizard_page* page) {
    pages_.push_back(page);
    if (page->where() != wizard_page::position::interior) {
        page->setPixmap(QWizard::WatermarkPixmap, watermark_);
    }
    setPage(page->template_id(), page);
}

wizard_page* wizard_shell::page_by_template(int template_id) const {
    for (wizard_page* page : pages_) {
        if (page->template_id() == template_id) {
            return page;
        }
    }
    return nullptr;
}

wizard_page* wizard_shell::current_wizard_page() const {
    return page_by_template(currentId());
}

int wizard_shell::nextId() const {
    // While the sheet switches to the named page it asks again, for the new page's buttons.
    if (pending_next_ != -1 && pending_next_ != currentId()) {
        return pending_next_;
    }
    return following(currentId());
}

int wizard_shell::following(int template_id) const {
    for (size_t i = 0; i + 1 < pages_.size(); ++i) {
        if (pages_[i]->template_id() == template_id) {
            return pages_[i + 1]->template_id();
        }
    }
    return -1;
}

void wizard_shell::initialize() {
    if (initialized_) {
        return;
    }
    setWindowTitle(title_);
    setWindowIcon(QIcon(icon_source_));
    const QWidget* owner = parentWidget();
    const QRect area = owner != nullptr      ? owner->frameGeometry()
                       : screen() != nullptr ? screen()->availableGeometry()
                                             : QRect();
    if (area.isValid()) {
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
    initialized_ = true;
}

void wizard_shell::enable_button(int control_id, bool enable) {
    QAbstractButton* target = nullptr;
    switch (control_id) {
        case id_cancel:
            target = button(QWizard::CancelButton);
            break;
        case id_help:
            target = button(QWizard::HelpButton);
            break;
        default:
            break;
    }
    TK_TRACE(2, "wizard_shell::enable_button(%08X)", static_cast<unsigned>(control_id));
    if (target != nullptr) {
        target->setEnabled(enable);
    }
}

void wizard_shell::post_buttons(bool back, bool next, bool finish) {
    buttons_ = {back, next, finish};
    QMetaObject::invokeMethod(this, &wizard_shell::apply_buttons, Qt::QueuedConnection);
}

void wizard_shell::apply_buttons() {
    button(QWizard::BackButton)->setEnabled(buttons_.back);
    button(QWizard::NextButton)->setEnabled(buttons_.next);
    button(QWizard::FinishButton)->setEnabled(buttons_.finish);
}

void wizard_shell::display_help() {
    TK_TRACE(1, "wizard_shell::display_help");
    display_help(0);
}

void wizard_shell::display_help(int topic) {
    if (topic != 0) {
        TK_TRACE(1, "wizard_shell::display_help(%d)", topic);
    }
    if (!QFileInfo(help_file_).isFile()) {
        error(QStringLiteral("Help file does not exist. Reinstall the program."));
        return;
    }
    QUrl url = QUrl::fromLocalFile(QFileInfo(help_file_).absoluteFilePath());
    if (topic != 0) {
        url.setFragment(QStringLiteral("topic-%1").arg(topic));
    }
    QDesktopServices::openUrl(url);
}

void wizard_shell::start_timer(int milliseconds) {
    if (timer_.isActive()) {
        throw tk_mail_assertion("g_wiz_sh", 223);
    }
    timer_.start(milliseconds);
}

void wizard_shell::kill_timer() {
    timer_.stop();
}

void wizard_shell::go_to_page(int template_id) {
    if (visitedIds().contains(template_id)) {
        while (currentId() != template_id && visitedIds().size() > 1) {
            back();
        }
        return;
    }
    pending_next_ = template_id;
    next();
    pending_next_ = -1;
}

void wizard_shell::append_error(const std::string& text) {
    if (errors_.size() < max_errors) {
        errors_.push_back(text);
    }
}

void wizard_shell::on_next_clicked() {
    wizard_page* page = current_wizard_page();
    if (page == nullptr || !page->on_kill_active()) {
        return;
    }
    const int result = page->on_next();
    if (result == -1) {
        return;
    }
    go_to_page(result == 0 ? following(page->template_id()) : result);
}

void wizard_shell::on_back_clicked() {
    wizard_page* page = current_wizard_page();
    if (page == nullptr || !page->on_kill_active()) {
        return;
    }
    const int result = page->on_back();
    if (result == -1) {
        return;
    }
    if (result == 0) {
        back();
    } else {
        go_to_page(result);
    }
}

void wizard_shell::on_page_changed(int id) {
    if (wizard_page* page = page_by_template(id)) {
        page->activate();
    }
}

void wizard_shell::reject() {
    wizard_page* page = current_wizard_page();
    if (page != nullptr && !page->on_cancel()) {
        return;
    }
    QWizard::reject();
}

void wizard_shell::accept() {
    wizard_page* page = current_wizard_page();
    if (page != nullptr && !page->on_finish()) {
        return;
    }
    QWizard::accept();
}

void wizard_shell::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (wizard_page* page = current_wizard_page()) {
            page->on_help();
        }
        return;
    }
    QWizard::keyPressEvent(event);
}
