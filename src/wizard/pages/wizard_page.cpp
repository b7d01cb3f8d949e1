#include "wizard/pages/wizard_page.h"

#include <QLabel>

#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "wizard/wizard_shell.h"

wizard_page::wizard_page(int template_id, position where, int help_topic,
                         const QString& header_title, const QString& header_subtitle)
    : template_id_(template_id), position_(where), help_topic_(help_topic) {
    setObjectName(QStringLiteral("page_%1").arg(template_id));
    setTitle(header_title);
    setSubTitle(header_subtitle);
}

void wizard_page::activate() {
    TK_TRACE(1, "wizard_page::OnSetActive");
    shell().post_buttons(position_ == position::interior, position_ != position::last,
                         position_ == position::last);
    shell().initialize();
    page_init();
}

void wizard_page::on_help() {
    if (help_topic_ == topic_none) {
        return;
    }
    if (help_topic_ == topic_default) {
        shell().display_help();
    } else {
        shell().display_help(help_topic_);
    }
}

bool wizard_page::on_cancel() {
    TK_TRACE(2, "wizard_page::on_cancel");
    return wizard_shell::question(QStringLiteral("Are you sure you want to exit the wizard?"));
}

int wizard_page::nextId() const {
    return wizard_shell::exists() ? wizard_shell::ref().following(template_id_) : -1;
}

QWidget* wizard_page::control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void wizard_page::enable_ctrl(int id, bool enable) {
    TK_TRACE(1, "wizard_page::enable_ctrl(%d=%d)", id, enable ? 1 : 0);
    if (QWidget* widget = control(id)) {
        widget->setEnabled(enable);
        if (enable) {
            widget->setFocus();
        }
    }
}

bool wizard_page::invert_chbox(int id) {
    TK_TRACE(1, "wizard_page::invert_chbox(%d)", id);
    auto* box = qobject_cast<QCheckBox*>(control(id));
    if (box == nullptr) {
        throw tk_mail_assertion("..\\GUI2/g_wiz_pg", 122);
    }
    box->setChecked(!box->isChecked());
    return box->isChecked();
}

QLabel* wizard_page::make_text(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(false);
    if (buddy != nullptr) {
        label->setBuddy(buddy);
    }
    return label;
}

wizard_shell& wizard_page::shell() const {
    return wizard_shell::ref();
}
