#include "wizard_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QTest>

#include "common/common_mervane_convertor.h"
#include "support_fixtures.h"
#include "wizard/pages/wizard_page.h"
#include "wizard/wizard_shell.h"

std::optional<std::u16string> memory_secret_store::read(const std::string& key) {
    const auto found = secrets.find(key);
    return found == secrets.end() ? std::u16string() : found->second;
}

bool memory_secret_store::write(const std::string& key, const std::u16string& secret) {
    if (secret.empty()) {
        secrets.erase(key);
    } else {
        secrets[key] = secret;
    }
    return true;
}

modal_answerer::modal_answerer(QWidget* ignored) : ignored_(ignored) {
    connect(&timer_, &QTimer::timeout, this, &modal_answerer::poll);
    timer_.start(5);
}

void modal_answerer::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == ignored_ || modal == last_ || !modal->isVisible()) {
        return;
    }
    last_ = modal;
    shown_box box{modal->windowTitle(), QString(), modal->objectName()};
    if (auto* message = qobject_cast<QMessageBox*>(modal)) {
        box.text = message->text();
    } else if (auto* label = modal->findChild<QWidget*>(QStringLiteral("text_1320"))) {
        box.text = label->property("text").toString();
    }
    shown.push_back(box);
    if (answers_.empty()) {
        ++unexpected;
        qWarning("unexpected box: %s: %s", qPrintable(box.caption), qPrintable(box.text));
        QTimer::singleShot(0, modal, [modal] { QTest::keyClick(modal, Qt::Key_Escape); });
        return;
    }
    // Answered once this tick has returned: a button that opens another box runs that box's
    // event loop inside the answer, and the timer does not fire again inside its own slot.
    QTimer::singleShot(0, modal, [modal, answer = std::move(answers_.front())] { answer(modal); });
    answers_.pop_front();
}

modal_answerer::action modal_answerer::press(int standard_button) {
    return [standard_button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY2(box != nullptr, "a message box was expected");
        box->button(static_cast<QMessageBox::StandardButton>(standard_button))->click();
    };
}

modal_answerer::action modal_answerer::click(const char* object_name) {
    const QString name = QString::fromLatin1(object_name);
    return [name](QWidget* modal) {
        auto* button = modal->findChild<QAbstractButton*>(name);
        QVERIFY2(button != nullptr, qPrintable(name));
        button->click();
    };
}

modal_answerer::action modal_answerer::key(int qt_key) {
    return [qt_key](QWidget* modal) { QTest::keyClick(modal, static_cast<Qt::Key>(qt_key)); };
}

modal_answerer::action modal_answerer::tick_and_click(const char* check_name,
                                                      const char* button_name) {
    const QString check = QString::fromLatin1(check_name);
    const QString name = QString::fromLatin1(button_name);
    return [check, name](QWidget* modal) {
        modal->findChild<QCheckBox*>(check)->click();
        modal->findChild<QAbstractButton*>(name)->click();
    };
}

url_recorder::url_recorder() {
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open");
}

url_recorder::~url_recorder() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

namespace {

// The offscreen platform warns on every resize that it cannot pass size hints on.
QtMessageHandler chained_handler = nullptr;
void quiet_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) {
        return;
    }
    if (chained_handler != nullptr) {
        chained_handler(type, context, message);
    }
}

}  // namespace

wizard_harness::wizard_harness(QStringList arguments, QString help_file)
    : folder_("mrv_wizard"), root_{folder_.path()} {
    chained_handler = qInstallMessageHandler(quiet_handler);
    wizard_program::options options;
    options.settings_root = &root_;
    options.secrets = &secrets_;
    options.arguments = std::move(arguments);
    options.help_file = help_file.isEmpty() ? folder_.path("missing-help.html").c_str() : help_file;
    program_ = std::make_unique<wizard_program>(options);
    boxes_ = std::make_unique<modal_answerer>(&program_->shell());
    program_->shell().show();
    settle();
}

wizard_harness::~wizard_harness() {
    end();
}

void wizard_harness::end() {
    boxes_.reset();
    program_.reset();
    if (chained_handler != nullptr) {
        qInstallMessageHandler(chained_handler);
        chained_handler = nullptr;
    }
}

wizard_shell& wizard_harness::shell() {
    return program_->shell();
}

mervane_convertor& wizard_harness::settings() {
    return program_->settings();
}

int wizard_harness::current() const {
    return program_->shell().currentId();
}

wizard_page* wizard_harness::page() const {
    return program_->shell().current_wizard_page();
}

void settle(int milliseconds) {
    QCoreApplication::processEvents();
    if (milliseconds > 0) {
        QTest::qWait(milliseconds);
    }
    QCoreApplication::processEvents();
}

void wizard_harness::next() {
    settle();
    QAbstractButton* button = shell().button(QWizard::NextButton);
    QVERIFY(button->isEnabled());
    button->click();
    settle();
}

void wizard_harness::back() {
    settle();
    QAbstractButton* button = shell().button(QWizard::BackButton);
    QVERIFY(button->isEnabled());
    button->click();
    settle();
}

void wizard_harness::type(const QString& name, const QString& text) {
    auto* edit = find<QLineEdit>(name);
    QVERIFY2(edit != nullptr, qPrintable(name));
    edit->setText(text);
}

QString wizard_harness::text(const QString& name) const {
    auto* edit = find<QLineEdit>(name);
    return edit != nullptr ? edit->text() : QStringLiteral("<no %1>").arg(name);
}

void wizard_harness::tick(const QString& name) {
    auto* box = find<QAbstractButton>(name);
    QVERIFY2(box != nullptr, qPrintable(name));
    box->click();
}

void wizard_harness::pass_db2_page(const db2lite_fixture& database) {
    if (current() == 103) {
        next();
    }
    type(QStringLiteral("edit_1014"), QString::fromStdString(database.dsn()));
    type(QStringLiteral("edit_1012"), QString::fromStdString(database.user()));
    type(QStringLiteral("edit_1013"), QString::fromStdString(database.password()));
    next();
    QCOMPARE(current(), 107);
}

void wizard_harness::pass_source_page(const QString& source, const QString& schema) {
    QCOMPARE(current(), 107);
    next();
    QCOMPARE(current(), 105);
    type(QStringLiteral("edit_1003"), source);
    type(QStringLiteral("edit_1004"), schema);
    next();
    QCOMPARE(current(), 127);
}

QString fixture_path(const std::string& name) {
    return QString::fromStdString(existing_fixture(name));
}
