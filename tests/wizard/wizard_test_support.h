// The wizard as the program makes it, driven through its widgets, and a user at the
// keyboard who answers the boxes and dialogs it shows.
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db2lite_fixture.h"
#include "support_temp_folder.h"
#include "tk/settings/tk_reg_key.h"
#include "wizard/pages/wizard_page.h"
#include "wizard/wizard_program.h"
#include "wizard/wizard_secret_store.h"

class wizard_page;

// A keyring that answers from memory.
class memory_secret_store : public wizard_secret_store {
  public:
    std::optional<std::u16string> read(const std::string& key) override;
    bool write(const std::string& key, const std::u16string& secret) override;
    std::map<std::string, std::u16string> secrets;
};

// What a box or dialog showed: its caption, its text, and the object name of the dialog.
struct shown_box {
    QString caption;
    QString text;
    QString name;
};

// Answers each modal box or dialog the application shows with the next queued action, as
// soon as it appears (it polls, so it also answers the boxes a run's thread asks the GUI
// thread to show). A box nobody queued an answer for is recorded and closed with Escape.
class modal_answerer : public QObject {
    Q_OBJECT
  public:
    using action = std::function<void(QWidget*)>;
    explicit modal_answerer(QWidget* ignored = nullptr);

    void then(action answer) { answers_.push_back(std::move(answer)); }
    // Common answers.
    static action press(int standard_button);  // a QMessageBox::StandardButton
    static action click(const char* object_name);
    static action key(int qt_key);
    static action tick_and_click(const char* check_name, const char* button_name);

    std::vector<shown_box> shown;
    int unexpected = 0;
    bool idle() const { return answers_.empty(); }

  private:
    void poll();

    QPointer<QWidget> ignored_;
    QPointer<QWidget> last_;
    std::deque<action> answers_;
    QTimer timer_;
};

// Records the URLs the wizard hands to the desktop (help pages, bug-report mails).
class url_recorder : public QObject {
    Q_OBJECT
  public:
    url_recorder();
    ~url_recorder() override;
    std::vector<QUrl> urls;

  public Q_SLOTS:
    void open(const QUrl& url) { urls.push_back(url); }
};

// One wizard with its settings record in a folder of its own.
class wizard_harness {
  public:
    explicit wizard_harness(QStringList arguments = {}, QString help_file = {});
    ~wizard_harness();

    wizard_program& program() { return *program_; }
    wizard_shell& shell();
    mervane_convertor& settings();
    int current() const;
    wizard_page* page() const;

    // Presses a sheet button once the queued button states have been applied.
    void next();
    void back();
    // The control with this object name on the current page (or the sheet).
    template <class W>
    W* find(const QString& name) const;
    void type(const QString& name, const QString& text);
    QString text(const QString& name) const;
    void tick(const QString& name);

    // Fills the DB2 page with the fixture's connection and goes past it.
    void pass_db2_page(const db2lite_fixture& database);
    // From the security page, past the source page with this file.
    void pass_source_page(const QString& source, const QString& schema = QStringLiteral("WIZ"));

    modal_answerer& boxes() { return *boxes_; }
    temp_folder& folder() { return folder_; }
    const tk_reg_root& root() const { return root_; }
    memory_secret_store& secrets() { return secrets_; }
    void end();

  private:
    temp_folder folder_;
    tk_reg_root root_;
    memory_secret_store secrets_;
    std::unique_ptr<wizard_program> program_;
    std::unique_ptr<modal_answerer> boxes_;
};

template <class W>
W* wizard_harness::find(const QString& name) const {
    QWidget* scope = page();
    W* found = scope != nullptr ? scope->findChild<W*>(name) : nullptr;
    return found;
}

QString fixture_path(const std::string& name);
// Lets the events of the GUI thread run for a while.
void settle(int milliseconds = 0);
