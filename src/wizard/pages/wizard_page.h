#pragma once

#include <QCheckBox>
#include <QString>
#include <QWizardPage>
#include <map>

class QLabel;
class wizard_shell;

// A check box that does not toggle itself: a click reaches the page, which toggles it with
// invert_chbox and acts on the new state.
class wizard_check_box : public QCheckBox {
    Q_OBJECT
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override {}
};

// The base of every page of the wizard. The shell calls activate() each time the page
// becomes current (Qt's initializePage runs only going forward), and asks on_next or
// on_back when the user presses Next or Back: 0 goes to the following or preceding page,
// -1 stays, any other value is the template id of the page to go to.
class wizard_page : public QWizardPage {
    Q_OBJECT
  public:
    // Help topics of a page: its own id, the help file's start, or none.
    static constexpr int topic_default = 0;
    static constexpr int topic_none = -1;

    enum class position { first, interior, last };

    wizard_page(int template_id, position where, int help_topic, const QString& header_title = {},
                const QString& header_subtitle = {});

    int template_id() const noexcept { return template_id_; }
    position where() const noexcept { return position_; }

    void activate();

    virtual bool page_init() = 0;
    virtual bool on_kill_active() { return true; }
    virtual bool on_finish() { return true; }
    virtual void on_help();
    virtual int on_next() { return 0; }
    virtual int on_back() { return 0; }
    virtual bool on_cancel();
    virtual void on_timer(int /*timer_id*/) {}

    int nextId() const override;
    bool isComplete() const override { return true; }

    // The control with this id on the page; null when there is none.
    QWidget* control(int id) const;
    void enable_ctrl(int id, bool enable);
    // Toggles the check box and returns its new state.
    bool invert_chbox(int id);

  protected:
    // Gives the control its object name (the kind and the id: edit_1003) and makes it
    // findable by id.
    template <class W>
    W* add_control(int id, const char* kind, W* widget) {
        widget->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(kind)).arg(id));
        controls_[id] = widget;
        return widget;
    }
    QLabel* make_text(const QString& text, QWidget* buddy = nullptr);
    wizard_shell& shell() const;

  private:
    int template_id_;
    position position_;
    int help_topic_;
    std::map<int, QWidget*> controls_;
};
