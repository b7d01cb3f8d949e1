#pragma once

#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWizard>
#include <string>
#include <vector>

class wizard_page;

// The wizard's sheet: one modal QWizard in the modern style holding the seven pages. It
// runs each page's checks on Next and Back, its page_init on every activation, the Cancel
// question (also for Escape and the close box) and the help; it shows the program's message
// boxes and keeps the texts of the errors a run reported, for the finish page.
class wizard_shell : public QWizard {
    Q_OBJECT
  public:
    static constexpr int max_errors = 20;
    static constexpr int timer_id = 0x10000;
    // Ids of the sheet's own buttons, as the pages name them.
    static constexpr int id_cancel = 2;
    static constexpr int id_help = 9;

    wizard_shell(QString title, QPixmap icon_source, QPixmap watermark, const QPixmap& header);
    ~wizard_shell() override;

    // One shell per process: a second one is an internal error, as is asking for it when
    // there is none. (A QWidget's destructor cannot raise, so the shell keeps its instance
    // itself instead of through tk_singleton.)
    static bool exists() noexcept { return instance_ != nullptr; }
    static wizard_shell* instance();
    static wizard_shell& ref() { return *instance(); }

    static bool is_initialized();

    // Message boxes with the program's captions: "Error", "Message", "Question" before the
    // sheet is set up, the title followed by " Error" and so on afterwards.
    static void error(const QString& text);
    static void message(const QString& text);
    // True for Yes; No is the default button.
    static bool question(const QString& text);
    // The caption of a box or dialog of this kind ("Error", "Message", "Question").
    static QString caption(const char* kind);

    const QString& title() const noexcept { return title_; }

    void add_page(wizard_page* page);
    wizard_page* page_by_template(int template_id) const;
    wizard_page* current_wizard_page() const;

    // Sets the title and icon and centres the sheet; does something the first time only.
    void initialize();
    void enable_button(int control_id, bool enable);
    // The navigation buttons a page shows; the request is queued so that the last one made
    // while a page becomes active is the one that holds.
    void post_buttons(bool back, bool next, bool finish);

    // Opens the help file at a topic, or at its start for no topic; a missing file is
    // reported and the wizard goes on.
    void display_help();
    void display_help(int topic);
    const QString& help_file() const noexcept { return help_file_; }
    void set_help_file(QString path) { help_file_ = std::move(path); }

    // The progress timer: ticks go to the current page.
    void start_timer(int milliseconds);
    void kill_timer();
    bool timer_running() const { return timer_.isActive(); }

    // Goes to the page with this template id, forward or back.
    void go_to_page(int template_id);

    // Texts of the errors of a run, at most max_errors; appended from the run's thread,
    // read after the run has ended.
    void append_error(const std::string& text);
    const std::vector<std::string>& errors() const noexcept { return errors_; }

    int nextId() const override;
    // The template id of the page after this one in the sheet, -1 after the last.
    int following(int template_id) const;

  public Q_SLOTS:
    void reject() override;
    void accept() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void on_next_clicked();
    void on_back_clicked();
    void on_page_changed(int id);
    void apply_buttons();

    static inline wizard_shell* instance_ = nullptr;

    QString title_;
    QPixmap icon_source_;
    QPixmap watermark_;
    bool initialized_ = false;
    QTimer timer_;
    QString help_file_;
    std::vector<std::string> errors_;
    std::vector<wizard_page*> pages_;
    // Where Next goes when a page names a page other than the following one.
    int pending_next_ = -1;
    struct buttons {
        bool back = false, next = false, finish = false;
    } buttons_;
    bool buttons_posted_ = false;
};
