#include "wizard/wizard_program.h"

#include <QFileInfo>
#include <QVersionNumber>

#include "common/common_mervane_convertor.h"
#include "tk/files/tk_exe_path.h"
#include "tk/tk_product.h"
#include "tk/tk_trace_log.h"
#include "wizard/pages/wizard_db2_settings_page.h"
#include "wizard/pages/wizard_finish_page.h"
#include "wizard/pages/wizard_progress_page.h"
#include "wizard/pages/wizard_sel_file_page.h"
#include "wizard/pages/wizard_sel_tables_page.h"
#include "wizard/pages/wizard_ugl_page.h"
#include "wizard/pages/wizard_welcome_page.h"
#include "wizard/wizard_artwork.h"
#include "wizard/wizard_settings_record.h"
#include "wizard/wizard_shell.h"

namespace {

// Beside the program under its name (a build tree), else where installation puts it, found
// relative to the program so that a staged or moved installation finds its own help.
QString default_help_file() {
    const QFileInfo executable(QString::fromStdU16String(tk_executable_wpath()));
    const QString name = executable.completeBaseName() + QStringLiteral(".html");
    const QString beside = executable.absolutePath() + QLatin1Char('/') + name;
    const QString installed = executable.absolutePath() + QLatin1Char('/') +
                              QLatin1String(tk_product_help_dir_from_bindir) + QLatin1Char('/') +
                              name;
    return !QFileInfo(beside).isFile() && QFileInfo(installed).isFile() ? installed : beside;
}

}  // namespace

QString wizard_program::title() {
    return QStringLiteral("%1 %2.%3")
        .arg(QLatin1String(tk_product_name))
        .arg(tk_product_major_version)
        .arg(tk_product_minor_version);
}

wizard_program::wizard_program(const options& options) : options_(options) {
    settings_ = std::make_unique<mervane_convertor>();
    // The wizard's defaults, before the record of the last settings is read.
    settings_->set_destination_format(1);
    settings_->set_uppercase(true);
    if (options_.secrets != nullptr) {
        serialize(*settings_, false, options_.settings_root, *options_.secrets);
    }
    if (!options_.arguments.isEmpty()) {
        // The whole command line names one profile; one that cannot be read changes nothing.
        try {
            settings_->load_profile_file(
                options_.arguments.join(QLatin1Char(' ')).toStdU16String());
        } catch (const tk_exception&) {
        }
    }
    shell_ =
        std::make_unique<wizard_shell>(title(), wizard_icon(), wizard_watermark(), wizard_header());
    shell_->set_help_file(options_.help_file.isEmpty() ? default_help_file() : options_.help_file);
    welcome_ = new welcome_page;
    db2_page_ = new db2_settings_page2;
    security_ = new ugl_page;
    source_ = new sel_file_page;
    tables_ = new sel_tables_page;
    progress_ = new progress_page;
    finish_ = new gui_finish_page(
        QStringLiteral("Wizard has converted your MS Access database into\nDB2 database "
                       "successfully.\n\nClick 'Finish' to exit the wizard."),
        QStringLiteral("There were some errors while converting the database.\nClick 'Finish' to "
                       "exit the wizard."));
    shell_->add_page(welcome_);
    shell_->add_page(db2_page_);
    shell_->add_page(security_);
    shell_->add_page(source_);
    shell_->add_page(tables_);
    shell_->add_page(progress_);
    shell_->add_page(finish_);
}

wizard_program::~wizard_program() {
    // A run still going is stopped before anything it uses goes away.
    progress_->stop_run();
    shell_.reset();
    if (options_.secrets != nullptr) {
        serialize(*settings_, true, options_.settings_root, *options_.secrets);
    }
    settings_.reset();
}

int wizard_program::exec() {
    return shell_->exec();
}

bool wizard_check_qt_version(const char* runtime_version) {
    const QVersionNumber runtime = QVersionNumber::fromString(QLatin1String(runtime_version));
    const QVersionNumber built = QVersionNumber::fromString(QLatin1String(QT_VERSION_STR));
    TK_TRACE(1, "Qt version=%X",
             static_cast<unsigned>(runtime.majorVersion() * 65536 + runtime.minorVersion()));
    if (runtime.majorVersion() != built.majorVersion() || runtime < built) {
        wizard_shell::error(
            QStringLiteral("Incorrect version of Qt. Qt %1\nor later is required to "
                           "proceed with the application.")
                .arg(QLatin1String(QT_VERSION_STR)));
        return false;
    }
    return true;
}
